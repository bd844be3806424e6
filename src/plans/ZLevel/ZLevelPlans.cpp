/*
 * Declares the inputs, parameters and outputs of the level-by-level plan kinds and reads and
 * writes their archive records. The shared base constructor runs first and declares what the kinds
 * have in common; a kind's own constructor then adds its extra parameters. Saving nests the same
 * way, with the kind's version word, the base's version word and then the machining plan record,
 * and loading has to read them in that order.
 */
#include "plans/ZLevel/ZLevelPlans.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/ZLevelProfileParameters.h"

using namespace MachParam;

namespace {

constexpr std::int32_t kParamSuppressDialogs = 7440;
constexpr std::int32_t kParamRasterAngle = 6872;
constexpr std::int32_t kParamOffsetPassesFromBoundaries = 8038;
constexpr std::int32_t kParamStaggerPassesBetweenLevels = 8039;

// Reads one word and demands an exact match, so with 1 expected both 0 and 2 throw. The throw
// comes before the caller reads further.
void ReadVersionWord(EntityArchive& archive, std::int32_t expected)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != expected)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

// Shared by the base and the core roughing kind, so that both declare the passes collection in the
// same way.
bool CreatePassesOutput(CPlanBase& plan)
{
    return plan.CreateOutput(MachiningPasses, kTypeMachiningPassesCollection, true,
                             UndocumentedHelp());
}
}  // namespace

CZProfilePlan::CZProfilePlan(std::int32_t kind) : CMachiningBasePlan(kind)
{
    for (const std::int32_t input : {ConstraintBoundaries, Surfaces, ProtectedSurfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
    DeclareParameter(kParamSuppressDialogs, MachType::Bool, kUnitPlain, "false", "true", "true",
                     "Do not show the informational dialogs that require user interaction.", 0);
    // The kind selects the parameter groups, which is why each derived constructor passes its own
    // type number up.
    DeclareMachiningParameters(*this, kind);
}

void CZProfilePlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CZProfilePlan::Load(EntityArchive& archive)
{
    ReadVersionWord(archive, kArchiveVersion);
    ReadMachiningPlan(archive, *this);
}

bool CZProfilePlan::CreateOutputs(EvaPlan&)
{
    return CreatePassesOutput(*this);
}

void CZProfilePlan::SaveKind(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    // The qualified name matters: a plain Save would dispatch to the kind's override, which calls
    // SaveKind again without end. A record of a kind therefore starts 1, 1 and then the machining
    // plan.
    CZProfilePlan::Save(archive);
}

void CZProfilePlan::LoadKind(EntityArchive& archive)
{
    ReadVersionWord(archive, kArchiveVersion);
    // Qualified for the same reason as in SaveKind; this call reads the second version word and
    // then the record.
    CZProfilePlan::Load(archive);
}

CWaterlinePassesPlan::CWaterlinePassesPlan() : CZProfilePlan(kTypeWaterlinePassesPlan) {}

CAreaClearancePassesPlan::CAreaClearancePassesPlan() : CZProfilePlan(kTypeAreaClearancePassesPlan)
{
}

CHorizontalAreaPassesPlan::CHorizontalAreaPassesPlan()
    : CZProfilePlan(kTypeHorizontalAreaPassesPlan)
{
    DeclareHorizontalAreaParameters(*this);
}

CCoreRoughingPassesPlan::CCoreRoughingPassesPlan() : CZProfilePlan(kTypeCoreRoughingPassesPlan)
{
    DeclareCoreRoughingParameters(*this, kTypeCoreRoughingPassesPlan);
}

bool CCoreRoughingPassesPlan::CreateOutputs(EvaPlan&)
{
    // The && stops at the first failure. If the second output fails, the result is false although
    // the passes output has already been created.
    return CreatePassesOutput(*this) &&
           CreateOutput(kParamCoreRoughingTrimBoundaries, kTypeTessBoundaryCollection, true,
                        UndocumentedHelp());
}

CZigZagRoughingPassesPlan::CZigZagRoughingPassesPlan()
    : CZProfilePlan(kTypeZigZagRoughingPassesPlan)
{
    DeclareRasterParameters();
}

void CZigZagRoughingPassesPlan::DeclareRasterParameters()
{
    const CString ballNosed = ParamCall(ToolIsBallNosedUnAdjusted);
    const CString shaft = ParamCall(ToolShaftRadiusUnAdjusted);
    const CString flat = ParamCall(ToolFlatRadiusUnAdjusted);
    const CString stepover = ParamCall(MachStepover);
    // The last parenthesis closes the DDV_MinMaxDistance call that the stepover's range opens
    // below, so this text is not an expression by itself. A ball-nosed tool of shaft radius 5 may
    // step over up to 9.5, a tool of flat radius 5 up to 10.
    const CString stepoverLimit = ballNosed + " ? (" + shaft + " * 1.9) : ( " + flat + " * 2) )";
    // Ends with the closing parenthesis of the enclosing call too. With a flat radius of 5 and a
    // stepover of 4 the limit is 5 - 2 = 3, so a wider stepover lowers it; a ball-nosed tool of
    // shaft radius 5 gets 10.
    const CString offsetLimit =
        ballNosed + " ? (" + shaft + " * 2) : " + flat + " - (" + stepover + " * 0.5) )";
    const CString& help = UndocumentedHelp();
    // A stepover of 0 would never advance across the area, so the range
    // starts above it.
    const SParameterRow rows[] = {
        {MachStepover, MachType::Real, kUnitDistance, ParamCall(MinOffset) + " * 1.6",
         AboveZero() + " && DDV_MinMaxDistance(%1, 0, " + stepoverLimit, "true", help},
        {kParamRasterAngle, MachType::Real, kUnitAngle, RealText(0.0),
         "DDV_MinMaxReal(%1, -360, 360)", "true", help},
        // A distance kept in the plain unit: stored values are taken over on
        // load only while the unit matches, so its display stays unconverted
        // in inch mode.
        {kParamOffsetPassesFromBoundaries, MachType::Real, kUnitPlain,
         ballNosed + " ? min(0.1 *" + shaft + ",  0.5 ) : min(" + ParamCall(ToolFlatRadius) +
             ",  0.8 * " + offsetLimit + " ",
         "DDV_MinMaxDistance(%1, 0, " + offsetLimit, "true",
         help + " (millimetres, not converted in inch mode)"},
        {kParamStaggerPassesBetweenLevels, MachType::Bool, kUnitPlain, ballNosed, "true", "true",
         help},
    };
    DeclareParameterRows(*this, rows);
}
