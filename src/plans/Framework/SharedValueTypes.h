#pragma once
#include <cstddef>
#include <vector>

#include "Core/FloatCompare.h"
#include "Core/ValueList.h"
#include "Geometry/Cxy.h"

class CToolDatabaseArchive;

// As EqualFloats, except that a pair with a NaN counts as equal: tests for a
// constant coordinate treat an unordered pair as no change.
bool EqualDoubles(double a, double b);
// Each coordinate rounded to the nearest float.
Cxy<float> ToFloatPoint2D(const Cxy<double>& point);
// Whether two points coincide at the precision they are stored in.
bool EqualAtFloatPrecision(const Cxy<double>& a, const Cxy<double>& b);

// An upper bound of the length of the set's text: its brackets, letter and
// separators, and each element as "true" or "false".
std::size_t TextLength(const MSet<bool>& set);

// A vector of reals in a tool catalogue: a 4-byte count, then the values.
// Reading takes an 8-byte count with the long-count option, of which the low
// 32 bits count; a count that the rest of the file cannot hold is refused
// with 5709 before the vector is sized.
CToolDatabaseArchive& WriteRealVector(CToolDatabaseArchive& archive,
                                      const std::vector<double>& values);
CToolDatabaseArchive& ReadRealVector(CToolDatabaseArchive& archive, std::vector<double>& values);
