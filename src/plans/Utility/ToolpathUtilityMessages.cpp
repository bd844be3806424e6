/*
 * Pairs the message ids of the plans that load, split, combine and import toolpaths with their
 * printf-style texts. The table is private to this source file and ToolpathUtilityMessageTexts is
 * the way to it, so a new text needs both an id in the header and a row here.
 */
#include "plans/Utility/ToolpathUtilityMessages.h"

namespace {
// The placeholders of a text and the arguments passed with its id must agree in number, order and
// type, which the compiler cannot check through the table. For kMsgToolpathNumberBeyondInput with
// an input of 3 toolpaths, the last two arguments are 3 and 2.
const SMessageText kTexts[] = {
    {kMsgToolpathNumberOutOfRange,
     "The toolpath number %d is not among the %d toolpaths of the input plan."},
    {kMsgToolpathNumberBeyondInput,
     "ToolpathNumber is %d, and the input plan \"%s\" holds %d toolpaths: give ToolpathNumber "
     "a number from 0 to %d (the first is 0)."},
    {kMsgInputHoldsNoToolpath,
     "ToolpathNumber is %d, and the input plan \"%s\" holds no toolpath at all. CL data gives "
     "one toolpath for each tool it defines or loads before its moves: write the file again "
     "with its tool records, or give the plan another input."},
    {kMsgMemberNotToolpathCollection,
     "The toolpath number %d of the input plan is not a toolpath collection."},
    {kMsgSisterIndexBeyondPieces,
     "The sister tool index %d is beyond the %d pieces the toolpath was cut into."},
    {kMsgSisterToolpathWithoutFrags,
     "The toolpath has no frags: there is nothing to share among sister tools."},
    {kMsgCombineListsItself,
     "The combine plan \"%s\" lists itself among the plans it combines and would read its own "
     "output."},
    {kMsgSisterRotationDiffers,
     "The sister tool's rotation (A %g, B %g, C %g degrees) is not that of the toolpath it "
     "shares (A %g, B %g, C %g degrees), for whose tool axis the toolpath's moves were made. "
     "Give the sister tooling plan the toolpath's rotation."},
    {kMsgAPTImportFailedAt, "Failed to import specified APT file \"%s\". The line before names "
                            "the line of it to correct."},
    {kMsgAPTImportNotAFile, "Failed to import specified APT file \"%s\": it is a folder or "
                            "another thing that is not a file. Give the path of an APT file."},
    {kMsgAPTImportUnopened, "Failed to import specified APT file \"%s\": it cannot be opened (%s). "
                            "Make it readable, or give another file."},
    {kMsgAPTImportNothing, "The APT file \"%s\" holds no toolpath, so nothing was imported. Give "
                           "a file of FROM/, GOTO/ and END statements, as the APT writer plan "
                           "writes them."},
};
}  // namespace

std::span<const SMessageText> ToolpathUtilityMessageTexts()
{
    // The span refers to the static array itself and takes its length from it, so it stays valid
    // while the program runs and a new row needs no count changed.
    return kTexts;
}
