/*
 * Holds the message texts of the Z-level engine, each paired with the id the header gives it, and
 * hands them out as one span. The table is constant data, so a reader of the span shares this
 * single copy and no call changes it. The texts are printf formats. Code that raises a message has
 * to pass its arguments in the number, order and types written here, which ties each text to the
 * places that use its id.
 */
#include "plans/ZLevel/ZLevelMessages.h"

namespace {
// Changing a conversion changes what the callers must pass. The level count of the many-levels
// text is %.0f and takes a double, while the count of regions is %d and takes an int. The boundary
// offset text takes the parameter's name twice, first and last. A literal split over several lines
// is joined as it stands, so each piece keeps its own space at the break. The flute texts share
// one sum, step plus corner radius against flute length: flutes of 10 with a corner radius of 2
// allow levels at most 8 apart.
const SMessageText kZLevelMessages[] = {
    {kMsgUndercutRemovalFailed,
     "Undercut removal failed at z-level %5.3f.  Passes at level %5.3f undercut those above by up "
     "to %5.3f"},
    {kMsgMachiningProfilesFailed, "Failed to calculate machining profiles at level %f"},
    {kMsgZProfileNotToDepth, "Z Profile Passes have not gone to depth"},
    {kMsgZProfileLevelFailed, "Failed to create Z profile at Z level %f."},
    {kMsgRegionLeftUnmachined, "Region left unmachined at x %f, y %f at level %f"},
    {kMsgRegionTooSmallToRamp,
     "Region left unmachined at x %f, y %f at level %f: its passes span %g mm, no more than "
     "MinProfileDiameter %g, the least a tool that does not cut with its bottom ramps into. Give "
     "a smaller tool, set ToolBottomCutting to true if the tool may plunge, or give "
     "MinProfileDiameter the least span it ramps into."},
    {kMsgRegionsBesideCutTooSmallToRamp,
     "%d regions left unmachined beside the passes cut at their levels: their passes span no "
     "more than MinProfileDiameter %g, the least a tool that does not cut with its bottom ramps "
     "into. The widest spans %g mm, at x %f, y %f at level %f. Give a smaller tool, set "
     "ToolBottomCutting to true if the tool may plunge, or give MinProfileDiameter the least "
     "span it ramps into."},
    {kMsgManyLevels, "Stepdown %g makes %.0f levels from z %.3f down to %.3f: the plan may run for "
                     "a long time. Cancel it and give a larger Stepdown to machine fewer levels."},
    {kMsgWeaveResolutionPastRegion,
     "MachWeaveResolution %g is wider than the whole region the levels are scanned over (%g mm "
     "across, with the tool's width): the scan lays no line through the model, and each level's "
     "profile is traced along spans that long, which does not end in any reasonable time; the "
     "plan was not run. Give MachWeaveResolution a small part of the tool's size, a few tenths "
     "of a millimetre for most tools, or leave it out for its default."},
    {kMsgBoundaryOffsetPastModel,
     "%s %g is more than ten times the width of the model with the tool beside it (%g mm "
     "across): the levels are scanned over the boundaries widened by it, with more lines across "
     "that width than a scan can lay; the plan was not run. Give %s about the tool's radius, or "
     "leave it out for its default."},
    {kMsgStepPastFlutes,
     "Levels %f apart with a corner radius of %f reach past the flute length %f: the tool cuts "
     "above its flutes. Set Stepdown to the flute length less the corner radius or less."},
    {kMsgFlutesLeaveNoStep,
     "Levels %f apart reach past the flute length %f, which is no longer than the corner radius "
     "%f and so leaves no step the flutes could take: the tool cuts above its flutes. "
     "ToolFluteLength defaults to the corner radius, 0 for a flat end mill: give the tool's "
     "own ToolFluteLength, then a Stepdown of at most the flute length less the corner radius."},
    {kMsgTrimmedStepPastFlutes,
     "Levels %f apart, with up to %f mm of stock that trimming to the stock model at OverThickness "
     "%g leaves over a level for the level below, and with a corner radius of %f, reach past the "
     "flute length %f: the tool cuts above its flutes. Set Stepdown to the flute length less the "
     "corner radius and that stock or less, or OverThickness nearer 0."},
    {kMsgFlatAboveLowestLevel,
     "The lowest level, at z %f, lies %f mm below where the tool stands on a flat of the model "
     "at z %f, too near for the level to be moved over the flat: the flat keeps up to %f mm of "
     "stock more than the plan leaves. Set PosZLo to %f, the tool's height on the flat, to "
     "machine it."},
    {kMsgFlatBetweenLevels,
     "The levels at z %f and %f step past a flat of the model at z %f: the tool stands on it at "
     "z %f, and the level above leaves %f mm of stock on it more than the plan leaves. Set "
     "PosZLo to %f where nothing below the flat is to be roughed, or machine the flat with "
     "horizontal area passes (5178)."},
};
}  // namespace

// The span points into the static table and owns nothing. It stays valid for the whole run once
// the table is set up, and callers neither free nor alter it.
std::span<const SMessageText> ZLevelMessageTexts()
{
    // The span takes its length from the array, so a new row is included without a count to keep
    // in step.
    return kZLevelMessages;
}
