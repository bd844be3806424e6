/*
 * Sets up the inputs, parameters and outputs of four machining plans over a common base that
 * handles their archive form and passes output. The constructors mostly declare: defaults, checks
 * and conditions are expression texts that name other parameters by call, so a derived value
 * follows the values it is built from. The shaft profile plan works differently, as it stands in
 * for a source plan: it finds the source's key among its own input records, then draws its
 * geometry, plan type and output records from there.
 */
#include "plans/Utility/MachiningUtilityPlans.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityStore.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/AreaDetectionParameters.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/ZLevelProfileParameters.h"

using namespace MachParam;
using namespace UtilityParam;

namespace {
constexpr CMacroType kEntityParameter{MACRO_FLAG_SINGLET, MACRO_TYPE_ENTITY};
constexpr CMacroType kStringParameter{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
constexpr std::int32_t kUnitPath = 3;

// The source plan of a shaft profile plan: its first input.
CEntityKey SourcePlanOf(const CPlanBase& plan)
{
    for (const CPlanIORecord& input : plan.Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(SourcePlan))
            return input.key;
    // No matching record and a record whose key is kNoEntity give the same answer, so callers need
    // a single test for a source that is not bound.
    return kNoEntity;
}
}  // namespace

void CMachiningUtilityPlan::Save(EntityArchive& archive)
{
    // The word goes in front because Load checks it before reading any of the plan record.
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CMachiningUtilityPlan::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    // Has to consume exactly what the base class Save wrote after the version word; a change to
    // either side needs the matching change to the other.
    ReadMachiningPlan(archive, *this);
}

bool CMachiningUtilityPlan::CreateOutputs(EvaPlan&)
{
    // The result is handed back rather than dropped, so that an overriding plan can combine it
    // with the outcome of its own outputs.
    return CreateOutput(MachiningPasses, kTypeMachiningPassesCollection, true, UndocumentedHelp());
}

CMachineAlongCurvePlan::CMachineAlongCurvePlan() : CMachiningUtilityPlan(kTypeMachineAlongCurvePlan)
{
    for (const std::int32_t input : {ConstraintBoundaries, Surfaces, ProtectedSurfaces, Curves})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());

    const CString side = ParamCall(MachineAlongCurveSide);
    const CString onSide = side + " != 0";
    // Distance from curve to passes when a side is chosen. A side distance of 5, a thickness of
    // 0.5 and an XY tool thickness of 0.2 add up to 5.7. The brackets matter, because the text is
    // also used with a minus sign in front, which would otherwise negate the first term alone.
    const CString sideSum = "(" + ParamCall(MachineAlongCurveSideDistance) + " + " +
                            ParamCall(MachineAlongCurveThickness) + " + " +
                            ParamCall(ToolThicknessXY) + ")";
    // Side 0 stays on the curve, 1 takes the positive sum and any other value the negative one.
    // With a sum of 5.7, side 1 gives 5.7 and side 2 gives -5.7; the check on the side sets no
    // upper bound, so 3 acts like 2.
    const CString fullOffset =
        side + "==0 ? 0.0 : (" + side + "==1 ? " + sideSum + " : -" + sideSum + ")";
    const CString& help = UndocumentedHelp();
    // Thickness and side distance carry the condition that a side is chosen, since the full offset
    // ignores both at side 0. The full depth takes the Z tool thickness off the depth: 2 with a
    // thickness of 0.3 gives 1.7. The trim offset works from the size of the full offset, so both
    // sides grow the boundaries alike: 5.7 and -5.7 each give 5.757, one percent more than the
    // passes are moved.
    const SParameterRow rows[] = {
        {MachineAlongCurveDepth, MachType::Real, kUnitDistance, "0", "true", "true", help},
        {MachineAlongCurveThickness, MachType::Real, kUnitDistance, "0", "true", onSide, help},
        {MachineAlongCurveReverse, MachType::Bool, kUnitPlain, "false", "true", "true", help},
        {MachineAlongCurveSide, MachType::Int, kUnitPlain, "0", "DDV_MinInt(%1, 0)", "true", help},
        {MachineAlongCurveSideDistance, MachType::Real, kUnitDistance,
         ParamCall(ToolCutterDiameter) + "/2.0", "true", onSide, help},
        {MachineAlongCurveCutterComp, MachType::Int, kUnitPlain, "0", "DDV_MinInt(%1, 0)", "true",
         help},
        {MachineAlongCurveFullOffset, MachType::Real, kUnitDistance, fullOffset, "true", "true",
         help},
        {MachineAlongCurveFullDepth, MachType::Real, kUnitDistance,
         ParamCall(MachineAlongCurveDepth) + " - " + ParamCall(ToolThicknessZ), "true", "true",
         help},
        {MachineAlongCurveTrimOffset, MachType::Real, kUnitDistance,
         "max(0.0, fabs(" + ParamCall(MachineAlongCurveFullOffset) + ")*1.01)",
         "DDV_MinDistance(%1, 0)", "true", help},
    };
    DeclareParameterRows(*this, rows);
    DeclareWeaveCutterParameters(*this);
    DeclareMachiningParameters(*this, kTypeMachineAlongCurvePlan);
}

bool CMachineAlongCurvePlan::CreateOutputs(EvaPlan& evaluator)
{
    // Both results are stored before they are combined, so a failed passes output does not keep
    // the trim boundaries from being attempted. Passes come first to remain the plan's first
    // output.
    const bool passes = CMachiningUtilityPlan::CreateOutputs(evaluator);
    const bool trim = CreateOutput(AlongCurveTrimBoundaries, kTypeTessBoundaryCollection, true,
                                   UndocumentedHelp());
    return passes && trim;
}

CPencilPassesPlan::CPencilPassesPlan() : CMachiningUtilityPlan(kTypePencilPassesPlan)
{
    for (const std::int32_t input : {ConstraintBoundaries, Surfaces, ProtectedSurfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
    DeclareMachiningParameters(*this, kTypePencilPassesPlan);
    DeclarePencilFragmentParameters(*this);
}

CShaftProfilePlan::CShaftProfilePlan() : CMachiningUtilityPlan(kTypeShaftProfilePlan)
{
    DeclareInput(SourcePlan, kInputDependent, kNoEntity, false, UndocumentedHelp());
    const CString source = ParamCall(SourcePlan);
    // These three are inputs in the other plans but parameters here: each default asks the source
    // plan for its parameter of the same id, so the geometry follows the source. The id is part of
    // the text, hence a one-row table for each.
    for (const std::int32_t id : {Surfaces, ConstraintBoundaries, ProtectedSurfaces}) {
        const SParameterRow rows[] = {
            {id, kEntityParameter, kUnitPlain, "EvaluateE(" + source + ", " + FormatInt(id) + ")",
             "true", "true", UndocumentedHelp()},
        };
        DeclareParameterRows(*this, rows);
    }
    DeclareMachiningParameters(*this, kTypeShaftProfilePlan);
}

std::int32_t CShaftProfilePlan::GetPlanType()
{
    CEntityDatabase* database = GetDatabase();
    const CEntityKey source = SourcePlanOf(*this);
    // A plan bound to itself would call this method without end, so that case falls back on the
    // plan's own kind, as do an absent database and an unbound source.
    if (!database || source == kNoEntity || source == GetKey())
        return CMachiningUtilityPlan::GetPlanType();
    CEntityHolderR<CPlanBase> plan(database, source);
    // The call is virtual: if the source is a shaft profile plan too, it passes the question on to
    // its own source, and a chain reports the type found at its end.
    return plan->GetPlanType();
}

bool CShaftProfilePlan::CreateOutputs(EvaPlan&)
{
    CEntityDatabase* database = GetDatabase();
    const CEntityKey source = SourcePlanOf(*this);
    if (!database || source == kNoEntity)
        return false;
    // The records are copied out within a block so that the read holder on the source is gone
    // before any output is created or bound.
    std::vector<CPlanIORecord> records;
    {
        CEntityHolderR<CPlanBase> plan(database, source);
        records = plan->Outputs();
    }
    if (records.empty())
        return false;
    const CPlanIORecord& first = records.front();
    // The new passes entity takes the stored type of the source's first output, along with its
    // parameter id and flag, so it can stand in the same place while the source's own entity is
    // left alone.
    const std::int32_t type = database->GetEntityStore().GetEntityType(first.key);
    if (!CreateOutput(static_cast<std::int32_t>(first.parameterId), type, first.flag,
                      UndocumentedHelp()))
        return false;
    // Starts at 1 because the first output was made anew. The others are bound under the source's
    // keys, so both plans refer to the same entities: of three source outputs, one is created and
    // two are shared.
    for (std::size_t i = 1; i < records.size(); ++i)
        BindOutput(static_cast<std::int32_t>(records[i].parameterId), records[i].key,
                   records[i].flag, UndocumentedHelp());
    return true;
}

CImportedPassesPlan::CImportedPassesPlan() : CMachiningUtilityPlan(kTypeImportedPassesPlan)
{
    for (const std::int32_t input : {Surfaces, ConstraintBoundaries, ProtectedSurfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
    // The condition on closed passes is the negation of the constant Z level setting, so it holds
    // just when the levels are not declared to lie at constant Z.
    const SParameterRow rows[] = {
        {FileName, kStringParameter, kUnitPath, "\"\"", "DDV_DoesFileExist(%1)", "true",
         "A filename."},
        {PassesConstantZLevels, MachType::Bool, kUnitPlain, "false", "true", "true",
         "If set to true, then each toolpath level must lie on a constant Z level and the "
         "adjacency information must be set-up so that each toolpath north (lower in Z) contains "
         "the toolpath south."},
        {LinkConnectPairs, MachType::Bool, kUnitPlain, "true", "true", "true",
         "Defines an adjacency relationship between consecutive toolpath levels in the APT file. "
         "It can be overriden by the ADJACENT/ command in the APT file. A new toolpath level is "
         "started using the FROM/ command."},
        {LinkClosedPasses, MachType::Bool, kUnitPlain, "false", "true",
         "!" + ParamCall(PassesConstantZLevels),
         "Defines an adjacency relationship between the first and last toolpath level, "
         "effectively make the toolpath closed.  Useful for when importing spiral type passes."},
        {StockBoundaryEpsilon, MachType::Real, kUnitDistance, "0.012", "DDV_MinDistanceEx(%1, 0.0)",
         "true",
         "Ued by Imported Passes Plan. This is the amount by which a pass can be outside the "
         "stock boundary when validating that each toolpath north is inside the toolpath directly "
         "south."},
    };
    DeclareParameterRows(*this, rows);
    DeclareMachiningParameters(*this, kTypeImportedPassesPlan);
}
