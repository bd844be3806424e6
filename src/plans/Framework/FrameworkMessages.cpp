/*
 * Pairs message ids with the printf-style English texts that plan code logs or builds into longer
 * sentences, and hands the whole table out as a read-only view. Nothing is formatted here: a text
 * becomes a message only when its id is looked up and its placeholders are filled. Most rows
 * explain why a plan was not run, naming the parameter, its value and what to change; a few are
 * only fragments for use inside another text. The table holds no changing state, so it can be read
 * at any time after it is initialized.
 */
#include "plans/Framework/FrameworkMessages.h"

namespace {
// Placeholders are filled by position, so rewording a row must keep their number, order and types,
// or the code that supplies the values must change with it. The same value is passed again where a
// text repeats it: kMsgParameterComputedFrom takes name, inputs, name, and kMsgValueNotAChoice
// takes name, number, name, choices. Sizes such as the corner radius arrive as finished text
// through %s, while the six axis components of kMsgStockModelToolAxisMismatch are %f. Adjacent
// literals join with nothing between them, so each piece that continues a sentence ends in its own
// space.
const SMessageText kFrameworkMessages[] = {
    {kMsgUnknownValue, "unknown."},
    {kMsgNullEntity, "<null>"},
    {kMsgParameterValidationFailed,
     "Validation of parameter %s (%d) failed. Function is %s. Validation function is %s. "
     "Current evaluation is %s"},
    {kMsgParameterComputedFrom,
     "%s is computed from %s. Give %s a value of its own, or change the parameters it is "
     "computed from."},
    {kMsgRangeEndsComputedFrom,
     "No value of %s can pass its check: the range it must lie in has its low end above its "
     "high end. The ends are computed from %s: change those until the low end is at most the "
     "high end."},
    {kMsgCheckComputedFrom,
     "%s fails its check %s, which reads %s. Change those values until the check holds."},
    {kMsgValueRefusedByCheck,
     "%s is %s, which its check refuses, so the plan was not run. Give %s a value that the "
     "check's own line above asks for; one given in the plan's parameters may instead be left "
     "out, for the plan's own value."},
    {kMsgBallNoseNeeded,
     "A plan of kind %s cuts only with a ball nose, whose corner radius is half its "
     "diameter, and its ToolCornerRadius is %s where the diameter is %s (ToolCutterDiameter, "
     "grown on each side by ToolThicknessXY less ToolThicknessZ): the tool is a flat or bull "
     "nose end mill. Give ToolCornerRadius %s, or leave it out for half the diameter; a tool "
     "named by DatabaseIDForTool must be a ball nose of its catalogue."},
    {kMsgOnlyValueAdmitted,
     "%s can only be %s in a plan of kind %s: the kind has no other way of working, so the plan "
     "was not run. Leave %s out, or give it %s."},
    {kMsgValueAdmittedOnlyWith,
     "%s is %s, and a plan of kind %s takes only %s for it while its check %s reads %s, so "
     "the plan was not run. Give %s %s, or change what the check reads."},
    {kMsgValueNotAChoice,
     "%s is %d, which is none of its choices, so the plan was not run. Give %s one of %s."},
    {kMsgChoiceTextNotANumber,
     "%s picks one of a few ways of working by its number, and %s is none: give it one of %s."},
    {kMsgGiveTheEmptyInput,
     "Give %s %s: the input is empty, so the plan found nothing to read in it."},
    {kMsgInputHoldsAPlansOutput, "the plan whose output it reads"},
    {kMsgReadValueNotComputed,
     "%s, which the value or the check of %s reads, has no value: its text %s computes none (a "
     "division by zero, or a word where a number is wanted), so the plan was not run. Give %s an "
     "expression of its type, %s: a number without quotes, a string quoted once more."},
    {kMsgValueNotComputed,
     "%s has no value: its text %s gives none (the error above that quotes the text says "
     "why), so the plan was not run. Give %s an expression of its type, %s: a number without "
     "quotes, a string quoted once more."},
    {kMsgArithmeticOutOfScale,
     "The plan's arithmetic went past the largest numbers it can hold, or met a division by "
     "zero: a parameter far out of the part's scale, as a tolerance, stepover or size of 1e300, "
     "leads it there. Give the plan's tolerances, stepovers and sizes values of the part's "
     "scale."},
    {kMsgFailedAfterLoggedError, "(That error ended the plan, which stopped with: %s)"},
    {kMsgBuiltinOutsideEngine,
     "Plan parameters may not call %s: it writes files, starts programs, changes settings, "
     "runs text as code or shows dialogs."},
    {kMsgParameterNotCompiled,
     "The functions of parameter %s (%d) could not be compiled; its expression is %s: %s."},
    {kMsgSavedTextDropped,
     "The saved expression of parameter %s (%d) is not a single expression and was not "
     "used: %s"},
    {kMsgPlanMacroCycle,
     "The plans read each other in a cycle and cannot be written as macro source."},
    {kMsgPlanMacroNoPass,
     "A boundary frag names a pass that its boundary does not have; the boundary cannot be "
     "written as macro source."},
    {kMsgUserVariableReference, "sv(%d)"},
    {kMsgUserVariablesUnresolved,
     "Unable to evaluate the user variables.\nCheck the dependencies of variables on each other."},
    {kMsgUserVariableNotExpression,
     "User variable %d does not hold a single expression; it was not put into %s."},
    {kMsgStockModelToolAxisMismatch,
     "Stock model toolaxis (%f, %f, %f) does not match current toolaxis (%f, %f, %f)"},
    {kMsgMacroTextDefines, "The macro text of the plan may not define %s."},
    {kMsgPlanOfPlansCycleNamed,
     "The plan of plans %s lists itself, directly or through another plan of plans."},
    {kMsgPlanOfPlansCycle,
     "A plan of plans lists itself, directly or through another plan of plans."},
    {kMsgCatalogueToolMissing,
     "DatabaseIDForTool names tool %d of the catalogue \"%s\" (%s), which holds no tool of that "
     "id; its tools are %s. The plan would cut with the sizes of its Tool parameters instead of "
     "tool %d: give DatabaseIDForTool one of those ids, or -1 with the tool's sizes in "
     "ToolCutterDiameter, ToolCornerRadius and the other Tool parameters."},
    {kMsgCatalogueToolSizesDiffer,
     "DatabaseIDForTool names tool %d of the catalogue \"%s\" (%s), of diameter %s and corner "
     "radius %s, and the plan's ToolCutterDiameter and ToolCornerRadius are %s and %s: the "
     "toolpath would be made for another tool than the one named. Give the plan that tool's "
     "sizes, or DatabaseIDForTool the id of the tool that has these (-1 for none)."},
    {kMsgValueNotFinite,
     "%s has no number for its value: its text %s computes none (as the log of a negative "
     "number does) or one too large to hold, so the plan was not run. Give %s a number, or an "
     "expression that computes one."},
    {kMsgCatalogueFileMissing,
     "DatabaseIDForTool names tool %d of the catalogue \"%s\", and the project's tool catalogue "
     "file \"%s\" is not there: no file has that path from %s, the folder the job runs in. The "
     "plan would cut with the sizes of its Tool parameters instead of that tool: give "
     "ProjectToolDatabase the path of the catalogue file, or its whole path."},
    {kMsgCatalogueNameUnknown,
     "DatabaseIDForTool names tool %d of the catalogue \"%s\", and no catalogue has that name: "
     "the project's tool catalogue file \"%s\" holds the catalogue \"%s\". The plan would cut "
     "with the sizes of its Tool parameters instead of that tool, and without its holder: give "
     "DatabaseForTool the name of the catalogue meant, or DatabaseIDForTool -1 with the tool's "
     "sizes in ToolCutterDiameter, ToolCornerRadius and the other Tool parameters."},
    {kMsgCatalogueUnreadable,
     "DatabaseIDForTool names tool %d of the catalogue \"%s\", and the project's tool catalogue "
     "file \"%s\" cannot be read: %s Restore the file from a copy or write it anew, or give "
     "ProjectToolDatabase a catalogue file that this program reads."},
};

}  // namespace

// Wording here depends on how messages meet each other. kMsgUnknownValue carries its own full stop
// because the validation text ends in a bare %s, giving "Current evaluation is unknown."
// kMsgInputHoldsAPlansOutput has neither capital nor full stop, so it reads inside a sentence. In
// kMsgCatalogueUnreadable the third value is followed directly by "Restore", so it must be a
// complete sentence. Texts that point to an error or a check's line "above", such as
// kMsgValueNotComputed and kMsgValueRefusedByCheck, make sense only when logged after that line.
std::span<const SMessageText> FrameworkMessageTexts()
{
    // The span takes its length from the array type, so an added row is included without a count
    // to update. It copies no rows and points into an array with static storage, so it stays valid
    // after the return. Each row carries its own id, and its position says nothing about that id.
    return kFrameworkMessages;
}
