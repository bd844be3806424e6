/*
 * Holds the message texts for the ids of the boundary and area detection plans and hands them out
 * as one table.
 */
#include "plans/Boundary/AreaDetectionMessages.h"

namespace {
// Each text's placeholders must match, in number, order and type, the arguments its caller formats
// it with; a %d given a string would break the formatting.
const SMessageText kAreaDetectionMessages[] = {
    {kMsgTriangulationCoarserThanRestDepth,
     "The surface triangulation tolerance (%s) is greater than the minimum material depth (%s) . "
     "Unwanted rest areas may be detected."},
    {kMsgReferenceCutterSmaller,
     "Reference cutter is smaller than the target cutter, are they the correct way round?"},
    {kMsgBoundariesInHoldsPlan,
     "The input BoundariesIn of a Boundaries plan (5159) is given the plan \"%s\" (%s), "
     "where it takes a boundary collection: the plan was not run. Give BoundariesIn the "
     "boundaries themselves, as Create2DBoundaryCollectionEx(0, 0, 0, Create2DBoundary(...)); "
     "where a plan makes the boundaries already, as a Boundaries plan does, read that plan in "
     "place of this one."},
    {kMsgBoundariesInHoldsOther,
     "The input BoundariesIn of a Boundaries plan (5159) is given an entity of type %d, %s, where "
     "it takes "
     "a boundary collection: the plan was not run. Give BoundariesIn the boundaries, as "
     "Create2DBoundaryCollectionEx(0, 0, 0, Create2DBoundary(...))."},
};
}  // namespace

// The span points into a static array, so it stays valid without a copy.
std::span<const SMessageText> AreaDetectionMessageTexts()
{
    return kAreaDetectionMessages;
}
