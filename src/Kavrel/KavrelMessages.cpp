#include "Kavrel/KavrelMessages.h"

namespace {
const SMessageText kKavrelMessages[] = {
    {kMsgKVColourName, "Kavrel Colour"},
    {kMsgKVPctrimMissing, "pctrim(%d) required by surface %s(%d) does not exist. The surface "
                          "will be loaded untrimmed."},
    {kMsgKVPCurveSurfaceMissing,
     "The part surface %s(%d), required by pcurve %s(%d) does not exist."},
    {kMsgKVBoundaryMemberMissing,
     "The pcurve %s(%d) which is a member of the boundary %s(%d) does not exist."},
    {kMsgKVFieldColumn, "Field"},
    {kMsgKVValueColumn, "Value"},
    {kMsgKVVersionFlag, "Version flag"},
    {kMsgKVItems, "Number of items"},
    {kMsgKVVariables, "Number of variables"},
    {kMsgKVSystemItems, "Number of system items"},
    {kMsgKVSymbols, "Number of symbols"},
    {kMsgKVHeaders, "Number of headers"},
    {kMsgKVStrings, "Number of strings"},
    {kMsgKVOriginalFileName, "Original filename"},
    {kMsgKVNameLists, "Number of namelists"},
    {kMsgKVViewWindows, "Number of view windows"},
    {kMsgKVSynonyms, "Number of synonyms"},
    {kMsgKVPropertiesCaption, "Kavrel File Properties"},
    {kMsgKVReals, "Number of reals"},
};
}  // namespace

std::span<const SMessageText> KavrelMessageTexts()
{
    return kKavrelMessages;
}
