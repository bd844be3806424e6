/*
 * Declares the drilling data plan and the folder plan that groups such plans, and writes a data
 * plan with its holes as macro text. Defaults, checks and enabling conditions are expression texts
 * naming other parameters; the displayed rotations feed the tool rotations this way. Two lookups
 * serve the hole shape: one reads the key from a data plan's input, the other goes from a
 * Composite Holes plan to its first shape. Entities are reached through holders that last for a
 * scope.
 */
#include "plans/Drilling/DrillingDataPlan.h"

#include "Core/LiveWorkUnit.h"
#include "Database/EntityDatabase.h"
#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/EvaDrillingDataPlan.h"
#include "Macro/MacroType.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/PlanMacroWriter.h"
#include "plans/Framework/PlanWords.h"

namespace {
const CMacroType kReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

const char* const kRotationRange = "DDV_MinMaxReal(%1, -360.0, 360.0)";
// Depth and diameter are checked on their magnitude: the sign plays no part.
const char* const kMagnitudeNotNegative = "DDV_MinDistance(fabs(%1), 0)";
// Defaults are expressions, so an empty string is written as two quote characters.
const char* const kEmptyText = "\"\"";
const char* const kToolAxisHelp = "Tool axis for drilling tool.";

// A displayed rotation is disabled under the two rotation models that do not
// turn about its axis.
CString EnabledUnlessModels(const char* first, const char* second)
{
    // The constructor passes the two models made of the other two axes: A is off under BC and CB,
    // B under AC and CA, C under AB and BA. Under AC the A and C fields are on and B is off; a
    // model outside these six leaves all three on.
    return CString("(PreferredRotationModel() != \"") + first +
           "\") && (PreferredRotationModel() != \"" + second + "\")";
}

// Element n of the rotations that the displayed ones stand for.
CString ToolRotationDefault(int n)
{
    // GetABCRotation yields the three rotations together and GetSinglet picks one: n is 0 for A, 1
    // for B and 2 for C. Each default therefore depends on all four displayed values.
    return "GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
           "DisplayGlobalRotation()), " +
           std::to_string(n) + ")";
}

}  // namespace

CDrillingDataPlan::CDrillingDataPlan() : CSimplePlan(kTypeDrillingDataPlan)
{
    const SPlanWords& words = PlanWords();
    const CString& yes = words.alwaysTrue;
    const CString& undocumented = words.undocumentedParameter;
    DeclareInput(kParamSurfaces, kInputDependent, kNoEntity, true, undocumented);
    DeclareInput(kParamDrillingHoleShape, kInputDependent, kNoEntity, false, undocumented);
    DeclareInput(kParamDetectHolesPlan, kInputDependent, kNoEntity, false, undocumented);

    DeclareParameter(kParamDisplayARotation, kReal, kUnitAngle, "0", kRotationRange,
                     EnabledUnlessModels("BC", "CB"), undocumented, 0);
    DeclareParameter(kParamDisplayBRotation, kReal, kUnitAngle, "0", kRotationRange,
                     EnabledUnlessModels("AC", "CA"), undocumented, 0);
    DeclareParameter(kParamDisplayCRotation, kReal, kUnitAngle, "0", kRotationRange,
                     EnabledUnlessModels("AB", "BA"), undocumented, 0);
    DeclareParameter(kParamDisplayGlobalRotation, kBool, kUnitPlain, "false", yes, yes,
                     "Whether the displayed rotations are local or global.", 0);
    DeclareParameter(kParamPreferredRotationModel, kString, kUnitPlain, kEmptyText, yes, yes,
                     "The preferred rotation model.", 0);
    DeclareParameter(kParamDrillingToolARotation, kReal, kUnitAngle, ToolRotationDefault(0),
                     kRotationRange, yes, kToolAxisHelp, 0);
    DeclareParameter(kParamDrillingToolBRotation, kReal, kUnitAngle, ToolRotationDefault(1),
                     kRotationRange, yes, kToolAxisHelp, 0);
    DeclareParameter(kParamDrillingToolCRotation, kReal, kUnitAngle, ToolRotationDefault(2),
                     kRotationRange, yes, kToolAxisHelp, 0);
    DeclareParameter(kParamDrillingLoadPointData, kBool, kUnitPlain, "false", yes, yes,
                     "Whether to load point data from IGES geometry (triangulated surfaces) that "
                     "is selected as an input.",
                     0);
    DeclareParameter(kParamDrillingLoadFromTextFile, kBool, kUnitPlain, "false", yes, yes,
                     "Load data from a text file for points.", 0);
    // The name is enabled only while loading from a text file is on. Its check is always true, so
    // a wrong name is not caught here.
    DeclareParameter(kParamDrillingFilename, kString, kUnitFileText, kEmptyText, yes,
                     "DrillingLoadFromTextFile() == 1",
                     "The text filename to load the xyz point data from.", 0);
    // The default comes from the hole shape input. A depth of -8 passes the check just as 8 does.
    DeclareParameter(kParamDrillingDepth, kReal, kUnitDistance,
                     "GetDrillingDataDepth(DrillingHoleShape(), 0.0)", kMagnitudeNotNegative, yes,
                     "The depth of the hole with respect to the start from part (with additional "
                     "offset - DrillingStart).Drilling data plan - the total drilling depth of the "
                     "hole.",
                     0);
    DeclareParameter(kParamDrillingDiameter, kReal, kUnitDistance,
                     "GetDrillingDataDiameter(DrillingHoleShape(), 0.0)", kMagnitudeNotNegative,
                     yes, "The diameter of the hole.", 0);
    DeclareParameter(kParamDrillingThroughHole, kBool, kUnitPlain, "true", yes, yes,
                     "Whether it is a blind (false) or through (true).", 0);
}

bool CDrillingDataPlan::CreateOutputs(EvaPlan&)
{
    CreateOutput(kParamDrillingData, kTypeDrillingDataCollection, true,
                 PlanWords().undocumentedParameter);
    return true;
}

CDrillingDataTopFolderPlan::CDrillingDataTopFolderPlan()
    : CSimplePlan(kTypeDrillingDataTopFolderPlan)
{
    const SPlanWords& words = PlanWords();
    DeclareInput(kParamDrillingPlansIn, kInputDependent, kNoEntity, true,
                 words.undocumentedParameter);
    DeclareParameter(kParamDrillingTopFolderAxisLabel, kString, kUnitPlain, kEmptyText,
                     words.alwaysTrue, words.alwaysTrue, words.undocumentedParameter, 0);
}

bool CDrillingDataTopFolderPlan::CreateOutputs(EvaPlan&)
{
    return true;
}

bool EvaDrillingDataTopFolderPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Nothing is computed, so the work is reported as complete at once; a null work unit is
    // allowed and gets no report.
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}

CEntityKey FirstHoleShapeOfPlan(CEntityDatabase& database, CEntityKey compositeHolesPlan)
{
    // A null key is allowed and must return before the holder below, which raises for a key that
    // names no plan.
    if (compositeHolesPlan == kNoEntity)
        return kNoEntity;
    CEntityHolderR<CPlanBase> plan(&database, compositeHolesPlan);
    CEntityHolderR<CEntityCollection> shapes(&database,
                                             plan->FindOutputKey(kParamCompositeHoleShape));
    // A Composite Holes plan that holds no shape yet drills holes of none.
    return shapes->GetMembers().IsEmpty() ? kNoEntity : shapes->GetMembers().Elements().front();
}

CEntityKey DrillingHoleShapePlanOf(const CPlanBase& drillingDataPlan)
{
    // Stops at the first input with this id. The record keeps its id unsigned while the constant
    // is signed, hence the cast.
    for (const CPlanIORecord& input : drillingDataPlan.Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(kParamDrillingHoleShape))
            return input.key;
    return kNoEntity;
}

bool WriteDrillingDataPlanMacro(CPlanMacroWriter& writer, CEntityKey key)
{
    CEntityDatabase& database = writer.Database();
    // Raises for an entity of the drilling data plan's number that is no such plan.
    {
        // The holder is built only for its type check, and the inner block ends it before
        // WriteDataPlan runs, so this reference is not held during the writing.
        CEntityHolderR<CDrillingDataPlan> checked(&database, key);
    }
    return writer.WriteDataPlan(
        key, kParamDrillingData, [&](const CString& name, const CEntityCollection& holes) {
            CString values;
            // Flattens the holes into one list of seven numbers each: position, axis, through
            // flag. A through hole at (10, 20, 0) along (0, 0, 1) becomes 10, 20, 0, 0, 0, 1, 1,
            // and two holes give 14 numbers. No count is written, so the order and number of
            // values per hole are part of the format.
            for (const CEntityKey member : holes.GetMembers().Elements()) {
                CEntityHolderR<CDrillingData> hole(&database, member);
                for (const double value : {hole->position.x, hole->position.y, hole->position.z,
                                           hole->axis.x, hole->axis.y, hole->axis.z})
                    AppendMacroItem(values, MacroReal15(value));
                // The list is written as reals, so the flag is coded by its sign: 1 for a through
                // hole, -1 for a blind one.
                AppendMacroItem(values, MacroReal6(hole->throughHole ? 1.0 : -1.0));
            }
            // A collection without holes still gets the call, with an empty list.
            writer.Write("\r\n\t// drilling data collection\r\n");
            writer.Write("\tAddDrillingDataToPlanVersioned( 1, [e: " + name + "], [r: " + values +
                         "]);\r\n");
        });
}
