/*
 * Pairs the drilling dialogs' message ids with their English texts in one static table and hands
 * that table out as a span, so a reader uses the entries in place and the span stays valid for the
 * whole run.
 */
#include "Dialogs/Drilling/DrillingDialogMessages.h"

namespace {
const SMessageText kTexts[] = {
    {kMsgColumnPart, "Part"},
    {kMsgColumnStartDistance, "Start Dist"},
    {kMsgColumnEndDistance, "End Dist"},
    {kMsgColumnDepth, "Depth"},
    {kMsgColumnStartDiameter, "Start Diam"},
    {kMsgColumnEndDiameter, "End Diam"},
    {kMsgHoleShapeInvalid, "The hole shape is invalid.\nCheck that the depths are positive,\nand "
                           "that the diameters are non-increasing."},
    {kMsgDrillTechnologyTitle, "Tool::Drill::Advanced"},
    {kMsgReamerTechnologyTitle, "Tool::Reamer::Advanced"},
    {kMsgTapTechnologyTitle, "Tool::Tap::Advanced"},
    {kMsgBoreTechnologyTitle, "Tool::Bore::Advanced"},
};
}  // namespace

std::span<const SMessageText> DrillingDialogMessageTexts()
{
    return kTexts;
}
