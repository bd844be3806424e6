#pragma once
#include <cstdint>

#include "Machining/Toolpath/FragPosition.h"

class CMeasureVectorRange;
class EvaToolpathFrag;

// Feeds the part of the frag between start and end (backwards when the frag
// runs backwards) to the measurer, each point tagged vertex index × stride +
// offset, so that a collection visiting its frags in turn with its frag count
// as the stride can tell the frag and the vertex from the tag. Nothing is
// rotated here: the caller turns the measurer's direction. The toolpath is
// read only while the visit runs, and released on every way out.
void VisitFragRange(const EvaToolpathFrag& frag, CMeasureVectorRange& visitor,
                    const FragPosition& start, const FragPosition& end, std::int64_t stride,
                    std::int64_t offset);
