/*
 * Pairs message ids with their texts. Each %s takes one string, in the order the formatting code
 * passes them, so a reordered text needs its caller changed too.
 */
#include "Tessellation/TessellationMessages.h"

namespace {
const SMessageText kTessellationMessages[] = {
    {kMsgWorkPlaneRotateStep, "Rotate %s\u00b0, axis %s %s %s"},
    {kMsgWorkPlaneTranslateStep, "Translate %s %s %s"},
    {kMsgWorkPlaneScaleStep, "Scale by factors %s %s %s"},
    {kMsgWorkPlaneMirrorStep, "Mirror in plane %s %s %s"},
    {kMsgDrillingDataName, "(%s,  %s,  %s)"},
    {kMsgToolpathName, "Toolpath"},
    {kMsgCircleTaskLabel, "C: %s R: %s"},
};

}  // namespace

std::span<const SMessageText> TessellationMessageTexts()
{
    return kTessellationMessages;
}
