#pragma once
#include <vector>

class CGridVal;
class EntityArchive;
class MsArray;

// The archive records of the geometry types. The records of FloatBox,
// CGridVal, GridC, CGrid and MsArray are their own Write and Read members,
// defined here beside the archive stream; these are the records of values
// that have no class of their own.

// Archive records of persistent point arrays: version, planar flag, three
// reserved doubles, the plane when planar, then the float list.
void WritePointArray(EntityArchive& archive, const MsArray& array);
// A version other than 1 raises archive error 5712 before anything else is
// read; a record that ends early raises 5709 and the array keeps what was
// read. A non-planar array keeps the direction and offset it had.
void ReadPointArray(EntityArchive& archive, MsArray& array);

// A count (8 bytes, read from 4 in archives without long counts), then the
// floats. The count is bounded by what the archive still holds (error 5709)
// before the list is sized.
void WriteFloatList(EntityArchive& archive, const std::vector<float>& floats);
void ReadFloatList(EntityArchive& archive, std::vector<float>& floats);

// Three consecutive doubles, as points of three doubles are stored.
void ReadThreeDoubles(EntityArchive& archive, double* three);

// Code list record: a count, then one code each.
void WriteGridValList(EntityArchive& archive, const std::vector<CGridVal>& values);
// The count is bounded by what the archive still holds (error 5709) before
// the list is sized.
void ReadGridValList(EntityArchive& archive, std::vector<CGridVal>& values);
