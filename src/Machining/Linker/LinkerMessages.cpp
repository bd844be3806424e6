/*
 * Pairs each linker message id with its English text and hands the whole table out as one
 * read-only view. The texts carry printf-style conversions, so a text and the code that fills it
 * in have to agree on the number, order and type of the values.
 */
#include "Machining/Linker/LinkerMessages.h"

namespace {
// Rows are not in id order: 4159 and 4176 stand before 1221. Reordering a row's conversions
// changes what its values mean: kMsgEveryPassFilteredOut takes %d %d %g %d %g, a count of passes,
// then each filter's count followed by its limit in mm. Adjacent literals join with nothing
// between them, so each piece that breaks between words keeps its trailing space.
const SMessageText kLinkerMessages[] = {
    {kMsgCycleToolpathEmpty, "The cycle toolpath is empty"},
    {kMsgLeadRadiusPastPart,
     "%s %g is more than ten times the width of the passes and the model it links (%g mm "
     "across): a lead arc of that radius starts and ends far off anything it could lead into, and "
     "its links are searched over that width, which does not end in any reasonable time; the "
     "plan was not run. Give %s about the tool's radius, at most the width of the passes, or 0 "
     "for no lead."},
    {kMsgLinkStepPastPart,
     "%s %g is more than ten times the width of the passes and the model it links (%g mm "
     "across): the linking ramps into its passes by steps that long and that tall, which reach "
     "far off anything they link and past the numbers the plan can hold; the plan was not run. "
     "Give %s the value of the passes it links, or leave it out: the linking reads it from "
     "MachiningPasses."},
    {kMsgNoSafePathToSafeZ,
     "Unable to find a safe path to the Safe Z plane - connection made to clearance plane "
     "instead"},
    {kMsgNoSafePathToHomePoint,
     "Unable to find a safe path to the specified home point (%f, %f, %f) - connection made to "
     "point (%f, %f, %f) instead"},
    {kMsgHorizontalLeadsBlocked,
     "Unable to fit the horizontal leads - the link makes its own vertical leads instead"},
    {kMsgEveryPassFilteredOut,
     "The linking leaves out all %d passes it is given, and the toolpath is empty: %d are shorter "
     "than LinkRFMinPassLength %g mm and %d are profiles narrower than LinkRFMinProfileDiameter %g "
     "mm. Give passes that reach further, as a larger boundary or Z range makes, or a smaller "
     "LinkRFMinPassLength or LinkRFMinProfileDiameter."},
    {kMsgRetractsBelowSurfaces,
     "LinkZClearance %g and LinkSafeZ %g lie below %g, the top of the surfaces (%g) cleared by "
     "LinkClearSurfaceBy, and by 0.02 mm at least: the approaches and the last retract rise to it "
     "instead. Give LinkZClearance or LinkSafeZ of %g or more."},
    {kMsgManyPassesToLink,
     "The linking is given %d passes: it may run for a long time. Cancel it and give a larger "
     "tool or stepover, or a smaller boundary, to make fewer passes."},
    {kMsgDrillingShortestRoute,
     "The drilling cycle linking joins its holes by vertical retracts: LinkRetractStyle 0 "
     "(shortest route) would feed from hole to hole over the part, where a post's cycles go at "
     "rapid, and is taken as 1 (minimal vertical retract). Give LinkRetractStyle 1 or 2."},
};
}  // namespace

// The view stays valid for the whole run, since the array behind it has static storage; callers
// neither own nor free it.
std::span<const SMessageText> LinkerMessageTexts()
{
    // The span takes its length from the array type, so a new row needs no count changed here.
    return kLinkerMessages;
}
