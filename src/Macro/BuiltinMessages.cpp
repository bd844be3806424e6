#include "Macro/BuiltinMessages.h"

namespace {
const SMessageText kBuiltinMessages[] = {
    {kMsgBuiltinNotAvailable, "The built-in function %s is not available in this edition yet."},
    {kMsgCodeNotOneExpression, "The code text is not one expression: %s"},
    {kMsgCreatePlanNoType, "CreatePlan: %d is not an entity type number. Give the number of a "
                           "plan kind, such as 5159 for a Boundaries plan."},
    {kMsgCreatePlanNotPlanKind, "CreatePlan: %s is not a plan kind a macro may make. Give "
                                "the number of a plan kind, such as 5159 for a Boundaries plan."},
    {kMsgCreatePlanInputsUnpaired,
     "CreatePlan: %d input names do not pair up with %d input entities. Give one entity for "
     "each input name, in the same order."},
    {kMsgCreatePlanParametersUnpaired,
     "CreatePlan: %d parameter names do not pair up with %d parameter texts. Give one text for "
     "each parameter name, in the same order."},
    {kMsgCreatePlanNoDialog,
     "CreatePlan: no plan dialog builds plans of kind %s, so a macro cannot make one. Give "
     "CreatePlan another kind that makes what the job needs, from those docs/PLANS.md lists; "
     "where it lists this kind, report the kind and the job."},
    {kMsgCreatePlanNotBuilt,
     "CreatePlan: the dialog of kind %s built no plan, and no error before this one says "
     "why. Check the inputs and parameters given to this call; if they are as docs/PLANS.md "
     "gives them, report the kind and the job with the engine's log file, and make the plan "
     "meanwhile of another kind that docs/PLANS.md lists."},
    {kMsgCreatePlanNoDatabase, "CreatePlan: no database is open."},
    {kMsgCreatePlanFailed, "CreatePlan: the plan of kind %s could not be made: %s"},
    {kMsgCreatePlanUnknownParameter,
     "CreatePlan: the plan of kind %s has no parameter \"%s\"; its text is not used. Did "
     "you mean \"%s\"?"},
    {kMsgCreatePlanUnknownParameterNoneNear,
     "CreatePlan: the plan of kind %s has no parameter \"%s\"; its text is not used."},
    {kMsgCreatePlanUnknownInput,
     "CreatePlan: the plan of kind %s has no input \"%s\"; its entity is not used. Did you "
     "mean \"%s\"?"},
    {kMsgCreatePlanUnknownInputNoneNear,
     "CreatePlan: the plan of kind %s has no input \"%s\"; its entity is not used."},
    {kMsgCreatePlanLabelledUnknownParameter,
     "CreatePlan: the plan \"%s\" of kind %s has no parameter \"%s\"; its text is not "
     "used. Did you mean \"%s\"?"},
    {kMsgCreatePlanLabelledUnknownParameterNoneNear,
     "CreatePlan: the plan \"%s\" of kind %s has no parameter \"%s\"; its text is not "
     "used."},
    {kMsgCreatePlanLabelledUnknownInput,
     "CreatePlan: the plan \"%s\" of kind %s has no input \"%s\"; its entity is not used. "
     "Did you mean \"%s\"?"},
    {kMsgCreatePlanLabelledUnknownInputNoneNear,
     "CreatePlan: the plan \"%s\" of kind %s has no input \"%s\"; its entity is not "
     "used."},
    {kMsgCreatePlanTextNotOneExpression,
     "CreatePlan: the text of parameter \"%s\" of the plan of kind %s is not one "
     "expression: %s. It is not used: give one expression, such as a number or a call (a whole "
     "number past 2147483647 needs a decimal point)."},
    {kMsgCreatePlanParameterTwice,
     "CreatePlan: the parameter \"%s\" of the plan of kind %s is given twice; the first "
     "text, %s, is used and the later one, %s, is not. Give each parameter once: to change a "
     "value a list of names already holds, change its text in that list."},
    {kMsgNumberOutOfRange, "Please enter a number between %1 and %2."},
    {kMsgCheckedParameterNamed, "%1 for parameter %2 (%3)."},
    {kMsgRangeHasNoNumber,
     "No number passes the range from %1 to %2, whose low end is above its high end"},
};

}  // namespace

std::span<const SMessageText> BuiltinMessageTexts()
{
    return kBuiltinMessages;
}
