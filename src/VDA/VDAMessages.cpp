/*
 * Supplies the texts behind the VDA message ids, both the messages of the reader and evaluator and
 * the labels of the property pages. VDAMessageTexts hands the table out as a span over static
 * storage, which stays valid for the whole run.
 */
#include "VDA/VDAMessages.h"

namespace {
// The placeholders must agree in number, order and type with the arguments where a message is
// raised. The invalid start point, for instance, is raised with a name, an int and two doubles,
// matching %s, %d, %f and %f. The rows do not run in id order (4105 follows 5307), so a lookup
// must not assume that they do.
const SMessageText kVDAMessages[] = {
    {kMsgVDANameTooLong, "VDA name (%s) too long. Should be less than or equal to %d characters."},
    {kMsgVDABadElement, "Bad VDA element at record %d"},
    {kMsgVDABadHeader, "Bad VDA header "},
    {kMsgVDABadTrailer, "Bad VDA trailer"},
    {kMsgVDAElementAtLine, "The statement at line %llu of the VDA-FS file is no element that can "
                           "be read: correct its name, its keyword or its numbers there, or remove "
                           "it."},
    {kMsgVDAElementLeftOut,
     "The element %s of the VDA-FS file \"%s\" cannot be read at line %llu and was left out: "
     "correct the value there (a number where the line before says one is wrong), or remove the "
     "element. The rest of the file was read."},
    {kMsgVDANoElementRead,
     "None of the %d elements of the VDA-FS file \"%s\" could be read, so nothing was loaded: "
     "correct the lines the errors before name, or write the file again from the system it "
     "came from."},
    {kMsgVDATrailerAtLine, "The VDA-FS file ends at line %llu without its \"VDAEND = END\" "
                           "statement: it was cut short or never ended. Restore it whole from "
                           "where it came from."},
    {kMsgVDAInvalidStartPoint, "VDA closed curve set on surface %s: curve %d:  invalid start "
                               "point (%f). Setting to %f."},
    {kMsgVDABadSequenceNumber, "Bad VDA sequence number"},
    {kMsgVDAInvalidPatches,
     "Invalid number of patches in VDA surface %s. U patches: %d. V patches: %d"},
    {kMsgVDAVersionNumber, "VDAFS Version Number"},
    {kMsgVDARangeExceeded, "VDA curve on surface %s: PCurve s1-s2 range exceeds parametric range"},
    {5313, "Sending Firm"},
    {5314, "Contact Person"},
    {5315, "Telephone Number"},
    {5316, "Address"},
    {5317, "Generating System"},
    {5318, "Date Of Creation"},
    {5319, "Filename Of Sender"},
    {5320, "Project Name"},
    {5321, "Object Description"},
    {5322, "Variants"},
    {5323, "Confidentiality"},
    {5324, "Date Effective"},
    {5325, "Receiving Company's Name"},
    {kMsgVDAReceiverName, "Receiver's Name / Department"},
    {kMsgVDAFieldColumn, "Field"},
    {kMsgVDAValueColumn, "Value"},
    {kMsgVDAPropertiesCaption, "VDA File Properties"},
};
}  // namespace

// The span takes its length from the array, so a new row needs no count changed.
std::span<const SMessageText> VDAMessageTexts()
{
    return kVDAMessages;
}
