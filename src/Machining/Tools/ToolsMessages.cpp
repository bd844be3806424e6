#include "Machining/Tools/ToolsMessages.h"

namespace {
const SMessageText kToolsMessages[] = {
    {kMsgToolTypeEndMill, "End Mill"},
    {kMsgToolTypeToroidal, "Toroidal"},
    {kMsgToolTypeBallNose, "Ball Nose"},
    {kMsgToolTypeTaperedEndMill, "Tapered End Mill"},
    {kMsgToolTypeTaperedToroidal, "Tapered Toroidal"},
    {kMsgToolTypeTaperedBallNose, "Tapered Ball Nose"},
    {kMsgToolTypeDrill, "Drill"},
    {kMsgToolTypeReamer, "Reamer"},
    {kMsgToolTypeTap, "Tap"},
    {kMsgToolTypeBore, "Bore"},
    {kMsgToolTypeBoreMill, "Bore Mill"},
    {kMsgHolderOutlineDescription, "[dia: %s length: %s]"},
};
}  // namespace

std::span<const SMessageText> ToolsMessageTexts()
{
    return kToolsMessages;
}
