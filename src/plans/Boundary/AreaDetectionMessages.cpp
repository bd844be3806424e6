#include "plans/Boundary/AreaDetectionMessages.h"

namespace {
const SMessageText kAreaDetectionMessages[] = {
    {kMsgTriangulationCoarserThanRestDepth,
     "The surface triangulation tolerance (%s) is greater than the minimum material depth (%s) . "
     "Unwanted rest areas may be detected."},
    {kMsgReferenceCutterSmaller,
     "Reference cutter is smaller than the target cutter, are they the correct way round?"},
};
}  // namespace

std::span<const SMessageText> AreaDetectionMessageTexts()
{
    return kAreaDetectionMessages;
}
