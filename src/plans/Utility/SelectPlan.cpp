/*
 * Picks members out of one output of a source plan by running a macro function that the plan
 * itself holds as text. The constructor declares the source, the criteria and that text, whose
 * default calls the criteria parameters. An evaluation reads the source's members, has the text
 * checked, compiled and called on them, and writes the resulting list to the mirrored output. The
 * function is defined in the plan's macro environment for the call and removed after it.
 */
#include "plans/Utility/SelectPlan.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Database/EntityDatabase.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/RuntimeContext.h"
#include "Macro/MacroFileLookup.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanOutputCollections.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Framework/RestrictedMacroText.h"
#include "plans/Framework/SourcePlanType.h"
#include "plans/Utility/MetaPlan.h"

namespace {
// The spelling, three s and all, has to match the name DefaultSelection writes into the text; the
// check, the compile and the call go by it.
constexpr char kEvaluatorFunction[] = "_ExpresssionEvaluator";

const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
const CMacroType kReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
const CMacroType kIntList{0, MACRO_TYPE_INT};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

// Run as a macro, this yields the levels found on the chosen output's own members, so the default
// leaves out no level in use there.
CString DefaultLevels()
{
    return "GetLevels(GetCollectionMembers(GetPlanOutput(" +
           MakeParameterCall(kParamSourcePlanInput) + ", " + MakeParameterCall(kParamOutputID) +
           ")))";
}

CString DefaultSelection()
{
    // A switched-off criterion adds the empty list, so the two combine as either-or: with both on,
    // a member on a chosen level is kept whatever its colour; with both off, nothing is kept. The
    // parameter calls are resolved when the function runs, not here.
    return "entityList _ExpresssionEvaluator(const entityList& elInput){    entityList elResult;"
           "\t   elResult = union(elResult, " +
           MakeParameterCall(kParamSelByLevel) + " ? SelectByLevel(elInput, " +
           MakeParameterCall(kParamSelectLevels) + ") : [e: ]);\t   elResult = union(elResult, " +
           MakeParameterCall(kParamSelByColor) + " ? SelectByColor(elInput, " +
           MakeParameterCall(kParamSelColorIndex) + ", " + MakeParameterCall(kParamSelColorRed) +
           ", " + MakeParameterCall(kParamSelColorGreen) + ", " +
           MakeParameterCall(kParamSelColorBlue) + ", " +
           MakeParameterCall(kParamSelColotTolerance) + ") : [e: ]);    return elResult;}";
}
}  // namespace

CSelectPlan::CSelectPlan() : CMirroredOutputPlan(kTypeSelectPlan)
{
    const SPlanWords& words = PlanWords();
    const CString& yes = words.alwaysTrue;
    const CString& help = words.undocumentedParameter;
    const CString unitRange = "DDV_MinMaxReal(%1, 0, 1)";
    DeclareInput(kParamSourcePlanInput, kInputDependent, kNoEntity, false, help);
    DeclareParameter(kParamOutputID, kInt, kUnitPlain, "0", yes, yes, help, 0);
    DeclareParameter(kParamSelByLevel, kBool, kUnitPlain, "true", yes, yes, help, 0);
    DeclareParameter(kParamSelectLevels, kIntList, kUnitPlain, DefaultLevels(), yes, yes,
                     "The levels that should be triangulated.", 0);
    DeclareParameter(kParamSelByColor, kBool, kUnitPlain, "false", yes, yes, help, 0);
    DeclareParameter(kParamSelColorIndex, kInt, kUnitPlain, "0", "DDV_MinInt(%1, 0)", yes, help, 0);
    DeclareParameter(kParamSelColorRed, kReal, kUnitPlain, "0", unitRange, yes,
                     "The red component of the colour.", 0);
    DeclareParameter(kParamSelColorGreen, kReal, kUnitPlain, "0", unitRange, yes,
                     "The green component of the colour.", 0);
    DeclareParameter(kParamSelColorBlue, kReal, kUnitPlain, "0", unitRange, yes,
                     "The blue component of the colour.", 0);
    DeclareParameter(kParamSelColotTolerance, kReal, kUnitPlain, "0.00390625", unitRange, yes, help,
                     0);
    // Defaults are macro expressions, so the function has to be quoted to arrive as a string.
    DeclareParameter(kParamSelExpression, kString, kUnitPlain, QuoteMacroString(DefaultSelection()),
                     yes, yes, help, 0);
}

EvaSelectPlan::EvaSelectPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaSelectPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    const int outputId = GetIntParameter(kParamOutputID);
    const CEntityKey sourceCollection =
        FindPlanOutput(database, FindInputKey(GetPlan(), kParamSourcePlanInput), outputId);
    // Copied out so that the holder is gone before the macro runs, which may open the same
    // collection itself.
    EntityList members(false);
    {
        const CEntityHolderR<CEntityCollection> collection(&database, sourceCollection);
        members = collection->GetMembers();
    }
    EntityList result(false);
    const bool selected = Select(members, result);
    // "union" appends to the unsorted result, so a member chosen by level and
    // by colour would stand twice and be machined twice.
    result.SetSorted(true);
    // Reached on failure too: a text that is refused or does not compile leaves the list empty,
    // and that empty list is written while the return value reports the failure.
    FillMirroredOutput(*this, outputId, sourceCollection, result);
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return selected;
}

bool EvaSelectPlan::Select(const EntityList& members, EntityList& result)
{
    const CString text = GetStringParameter(kParamSelExpression);
    CString error;
    if (!CheckRestrictedMacroText(GetPlan(), text,
                                  {"SelectByLevel", "SelectByColor", "SelectByName", "GetLevels",
                                   "GetCollectionMembers", "IsCollectionEmpty", "IsNullKey",
                                   "EntityTypeNumber", "union", "intersection", "minus", "empty",
                                   "clear", "size", "min", "max", "GetSinglet", "SetSinglet"},
                                  {kEvaluatorFunction}, error)) {
        CLogFilePtr(kLogError, &Database()).AppendString(error);
        return false;
    }
    CMacroEnvironment& environment = Environment();
    // Clears a definition of the same name that may still stand in the environment.
    environment.RemoveFunction(kEvaluatorFunction);
    if (!environment.CompileString(text, kEvaluatorFunction))
        return false;
    EntityList input = members;
    const bool called = RunContext().CallFunction(kEvaluatorFunction, &result, {&input});
    // Done before the call's outcome is returned, so a failed call leaves no definition behind.
    environment.RemoveFunction(kEvaluatorFunction);
    return called;
}
