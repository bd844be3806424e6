/*
 * Declares a plan's three tool rotations and two display settings through one shared table,
 * whatever the defaults come from. A source plan supplies all five, whether it is named by the
 * caller or reached through the constraint boundaries. Drilling data, cutting parameters and fixed
 * zeros supply the rotations only, and DeclareWithoutModel fills in the display settings.
 */
#include "plans/MachiningParameters/ToolRotationParameters.h"

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

const char* const kRotationHelp[] = {
    "The rotation of the tool about the X axis. This would be inherited from the boundaries.",
    "The rotation of the tool about the Y axis. This would be inherited from the boundaries.",
    "The rotation of the tool about the Z axis. This would be inherited from the boundaries.",
};
constexpr const char* kGlobalHelp = "Whether the rotations are displayed as global rather than "
                                    "local rotations.";
constexpr const char* kModelHelp = "The preferred rotation model.";

// The position in this array ties a rotation to its help text and to its default, so the three
// arrays must keep the order A, B, C.
constexpr std::int32_t kRotationIds[] = {ToolARotation, ToolBRotation, ToolCRotation};

// The three rotation defaults, then those of the two display settings.
void DeclareRows(CPlanBase& plan, const CString (&rotations)[3], const CString& global,
                 const CString& model)
{
    // None of these rows has a check, so an angle outside a full turn is accepted as well.
    const SParameterRow rows[] = {
        {kRotationIds[0], MachType::Real, kUnitAngle, rotations[0], "true", "true",
         kRotationHelp[0]},
        {kRotationIds[1], MachType::Real, kUnitAngle, rotations[1], "true", "true",
         kRotationHelp[1]},
        {kRotationIds[2], MachType::Real, kUnitAngle, rotations[2], "true", "true",
         kRotationHelp[2]},
        {DisplayGlobalRotation, MachType::Bool, kUnitPlain, global, "true", "true", kGlobalHelp},
        {PreferredRotationModel, MachType::String, kUnitPlain, model, "true", "true", kModelHelp},
    };
    DeclareParameterRows(plan, rows);
}

// Angles keep their degrees: EvaluateA converts nothing.
void DeclareInherited(CPlanBase& plan, const CString& source)
{
    const CString rotations[3] = {MakeInheritedText("EvaluateA(", source, kRotationIds[0]),
                                  MakeInheritedText("EvaluateA(", source, kRotationIds[1]),
                                  MakeInheritedText("EvaluateA(", source, kRotationIds[2])};
    DeclareRows(plan, rotations, MakeInheritedText("EvaluateB(", source, DisplayGlobalRotation),
                MakeInheritedText("EvaluateS(", source, PreferredRotationModel));
}

// For sources that give angles only: global display starts off and the preferred model is an empty
// string literal. The array reference fixes the length at three, so a shorter list does not
// compile.
void DeclareWithoutModel(CPlanBase& plan, const CString (&rotations)[3])
{
    DeclareRows(plan, rotations, "false", "\"\"");
}
}  // namespace

void DeclareToolRotationParameters(CPlanBase& plan, const CString& source)
{
    DeclareInherited(plan, source);
}

void DeclareBoundaryToolRotationParameters(CPlanBase& plan)
{
    DeclareInherited(plan, MakeParameterCall(ConstraintBoundaries));
}

void DeclareDrillingToolRotationParameters(CPlanBase& plan)
{
    // Walks from the input at index 0 of DrillingPlansIn to its collection members and takes the
    // singlet at index 0. The rotations therefore come from a single member, even if the input
    // holds several.
    const CString drillingData = "GetSinglet(GetCollectionMembers(GetPlanInputByIndex(" +
                                 MakeParameterCall(DrillingPlansIn) + ", 0)), 0)";
    // The drilling data keeps its rotations under ids of its own, so kRotationIds cannot serve for
    // the reads here. Only the declared rows use those.
    const CString rotations[3] = {
        MakeInheritedText("EvaluateR(", drillingData, DrillingToolARotation),
        MakeInheritedText("EvaluateR(", drillingData, DrillingToolBRotation),
        MakeInheritedText("EvaluateR(", drillingData, DrillingToolCRotation)};
    DeclareWithoutModel(plan, rotations);
}

void DeclareToolpathToolRotationParameters(CPlanBase& plan)
{
    // Each rotation is looked up in the cutting parameters under the same id that the row
    // declares.
    const CString rotations[3] = {MakeCuttingParameterText(kRotationIds[0]),
                                  MakeCuttingParameterText(kRotationIds[1]),
                                  MakeCuttingParameterText(kRotationIds[2])};
    DeclareWithoutModel(plan, rotations);
}

void DeclareFixedToolRotationParameters(CPlanBase& plan)
{
    // These are expression texts like the other defaults, hence strings and not numbers.
    const CString rotations[3] = {"0.0", "0.0", "0.0"};
    DeclareWithoutModel(plan, rotations);
}
