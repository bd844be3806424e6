/*
 * Maps the drilling cycle's message ids to their texts in one static table, handed out as a span.
 * Many texts are format strings whose %s places are filled in the order they stand, so moving a
 * value within a text must be matched wherever the message is raised. Some texts also name
 * parameters such as ToolBodyLength or DrillingGougeProtection literally, so renaming a parameter
 * means editing them too.
 */
#include "plans/Drilling/DrillingCycleMessages.h"

namespace {
// The placeholders are all %s, so numbers have to arrive already turned into text. Their order
// differs between rows: kMsgDrillWiderThanHole takes the drill's width, then the three
// coordinates, then the hole's width, while kMsgDrillBottomOnRim takes the coordinates first, then
// the hole's width and the drill's. kMsgHolderMeetsPart takes six values: the coordinates, the
// holder's height above the tip, where it meets the part, and the hole's bottom. Each row carries
// its own id, and the rows are not sorted by it.
const SMessageText kTexts[] = {
    {kMsgHolderGouge, "A gouge by the HOLDER has been detected:\n\nPosition: %s\n\nHole: %s"},
    {kMsgToolGouge, "A gouge by the TOOL has been detected:\n\nPosition: %s\n\nHole: %s"},
    {kMsgCycleHasNoDrillingData, "The cycle has no drilling data"},
    {kMsgKeepHoleButton, "&Keep hole"},
    {kMsgOmitHoleButton, "&Omit hole"},
    {kMsgCancelButton, "&Cancel"},
    {kMsgDetectedGougesCaption, "Detected Gouges"},
    {kMsgToDepthCollision,
     "Drilling to depth: unable to perform cycle at  (%s, %s, %s)   due to a detected collision"},
    {kMsgToDepthBelowPeck, "Drilling to depth: unable to perform cycle at  (%s, %s, %s).\nDepth "
                           "is smaller than the specified peck depth."},
    {kMsgHolderRequiredToDepth, "A holder definition is required when drilling to depth\nwith "
                                "gouge protection set to holder only"},
    {kMsgHoleNegativeDepth,
     "The hole at (%s, %s, %s) ends above its start and is left out of the cycle. Its depth "
     "comes to %s: give DrillingDepth a depth above 0, or, drilling from a plane "
     "(DrillingFromPlane), a DrillingPlaneDistance that puts the plane above the hole."},
    {kMsgHoleNothingTouched, "Drilling to depth: nothing is touched below the hole at (%s, %s, "
                             "%s), so it has no bottom and is left out of the cycle."},
    {kMsgCycleMemberAxisDiffers,
     "The drilling data plan \"%s\" drills along another tool axis than the first plan of the "
     "cycle: one cycle drills along one axis."},
    {kMsgDrillWiderThanHole,
     "The drill, %s wide, is wider than the hole at (%s, %s, %s), %s wide: it cuts the hole's "
     "wall. Take a drill no wider than the hole, or give ToolCutterDiameter the width of the "
     "drill's point and set DrillingGougeProtection to 2 to leave such holes out of the cycle."},
    {kMsgHoleDeeperThanDrill,
     "The hole at (%s, %s, %s) is drilled %s deep, past the drill's body length %s: what holds "
     "the drill goes into the part there. Give a longer drill (ToolBodyLength), a shallower "
     "DrillingDepth, or the tool's holder (ToolHolderDefinition) to leave such holes out of the "
     "cycle."},
    {kMsgDrillBottomOnRim,
     "The hole at (%s, %s, %s), %s wide, is left out of the cycle: the drill's bottom, "
     "ToolCutterDiameter %s wide, touches the hole's rim, as DrillingGougeProtection 2 checks "
     "it. For a pointed drill give ToolCutterDiameter the width of its point; else take "
     "a drill narrower than the hole, or set DrillingGougeProtection to 1 to check only the "
     "holder."},
    {kMsgHolderMeetsPart,
     "The hole at (%s, %s, %s) is left out of the cycle: the holder, %s above the drill's tip, "
     "meets the part at %s before the drill reaches the hole's bottom at %s. Give a drill of a "
     "longer body (ToolBodyLength) or a holder that clears the part, stop the hole higher "
     "(DrillingDepth), or set DrillingToDepth to true to drill as deep as the holder lets it."},
    {kMsgDrillSideMeetsPart,
     "The hole at (%s, %s, %s), %s wide, is left out of the cycle: the drill, %s wide, meets "
     "the part at %s above the hole's bottom, as DrillingGougeProtection 2 checks it. Take a "
     "drill narrower than the hole, or set DrillingGougeProtection to 1 to check only the "
     "holder."},
};
}  // namespace

std::span<const SMessageText> DrillingCycleMessageTexts()
{
    return kTexts;
}
