/*
 * Walks the frag from start to end and feeds its points, with their tags, to the measurer.
 */
#include "Display/FragRangeVisit.h"

#include "Core/Quaternion.h"
#include "Display/EvaToolpathFrag.h"
#include "Machining/Toolpath/FragIterator.h"

void VisitFragRange(const EvaToolpathFrag& frag, CMeasureVectorRange& visitor,
                    const FragPosition& start, const FragPosition& end, std::int64_t stride,
                    std::int64_t offset)
{
    // The walk holds the read reference; unwinding releases it.
    CFragIterator walk(frag, start, end);
    // The identity rotation, so the walk hands on unturned points.
    const Quaternion identity{0.0, 0.0, 0.0, 1.0};
    walk.VisitPoints(visitor, identity, stride, offset);
}
