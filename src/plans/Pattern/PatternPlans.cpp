/*
 * Declares the inputs and parameters of the pattern passes plans and reads and writes their
 * archive part. The base constructor runs first, so the shared inputs and the machining groups of
 * the kind are in place before a derived constructor adds its own rows. Those rows are data:
 * defaults, checks and enabling conditions are expression texts that may refer to other parameters
 * through ParamCall. Saving and loading are handled in the base alone, since the kinds add no
 * data.
 */
#include "plans/Pattern/PatternPlans.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"

using namespace MachParam;

namespace {

constexpr std::int32_t kParamDriveBoundaries = 6803;
constexpr std::int32_t kParamBoundaryLinearisationTolerance = 6811;
constexpr std::int32_t kParamSpiralClockwise = 6738;
constexpr std::int32_t kParamSpiralLinearisationTolerance = 6742;
constexpr std::int32_t kParamPassesExtension = 6871;
constexpr std::int32_t kParamRasterAngle = 6872;
constexpr std::int32_t kParamRadialStartAngle = 6891;
constexpr std::int32_t kParamRadialEndAngle = 6892;
constexpr std::int32_t kParamRasterStepoverMode = 7518;
constexpr std::int32_t kParamRasterStepoverCutoffDistance = 7519;
constexpr std::int32_t kParamRasterStepoverCutoffOverlapAngle = 7520;
// The raster plan refers to this id, and to those for cusp height and stacked passes, inside
// expressions without declaring a row for them here.
constexpr std::int32_t kParamToolIsBallNosedUnAdjusted = 7579;
constexpr std::int32_t kParamCuspHeightEnabled = 7845;
constexpr std::int32_t kParamStaggerPassesBetweenLevels = 8039;
constexpr std::int32_t kParamStackedPasses = 8045;

constexpr const char* kPassesExtensionHelp =
    "This option allows the user to define a length by which the pass will extend past the edge "
    "of the boundary, to allow the cutter to move into the cut at machining feedrate rather than "
    "rapid feedrate. You can set the pass extension for both Raster and Radial passes.<br/>The "
    "Raster Passes below were created with a 0 (zero) length pass extension:";

// Shared by the raster and radial plans, so a change to the default or the check reaches both.
SParameterRow PassesExtensionRow()
{
    return {kParamPassesExtension,    MachType::Real, kUnitDistance,       "0",
            "DDV_MinDistance(%1, 0)", "true",         kPassesExtensionHelp};
}

// The caller supplies the id because the boundary plan has its own, while the spiral and morphed
// plans use the same one. The default of 0.01 and the check are common to the three.
SParameterRow LinearisationToleranceRow(std::int32_t id)
{
    return {id,     MachType::Real,    kUnitDistance, "0.01", "DDV_MinDistanceEx(%1, 0)",
            "true", UndocumentedHelp()};
}
}  // namespace

// The kind goes both to the base class and to DeclareMachiningParameters, which declares the
// groups belonging to it. Inputs are declared in a fixed order: constraint, trim and drive
// boundaries, then surfaces and protected surfaces. With both flags false, the surfaces directly
// follow the constraint boundaries.
CPatternPassesPlan::CPatternPassesPlan(std::int32_t kind, bool driveBoundaries, bool trimBoundaries)
    : CMachiningBasePlan(kind)
{
    DeclareInput(ConstraintBoundaries, kInputDependent, kNoEntity, true, UndocumentedHelp());
    if (trimBoundaries)
        DeclareInput(TrimBoundaries, kInputDependent, kNoEntity, true, UndocumentedHelp());
    if (driveBoundaries)
        DeclareInput(kParamDriveBoundaries, kInputDependent, kNoEntity, true, UndocumentedHelp());
    for (const std::int32_t input : {Surfaces, ProtectedSurfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
    DeclareMachiningParameters(*this, kind);
}

void CPatternPassesPlan::Save(EntityArchive& archive)
{
    // The version word has to come first because Load reads it before it hands the rest to the
    // machining plan reader.
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CPatternPassesPlan::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    // The test is for inequality, so a version word of 0 is refused just like one of 2, although
    // the message speaks of a newer version.
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadMachiningPlan(archive, *this);
}

bool CPatternPassesPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(MachiningPasses, kTypeMachiningPassesCollection, true, UndocumentedHelp());
}

CRasterPassesPlan::CRasterPassesPlan() : CPatternPassesPlan(kTypeRasterPassesPlan, false)
{
    const CString stepover = ParamCall(MachStepover);
    // The two cutoff rows share this condition: a stepover mode other than 0 and cusp height
    // switched off. Mode 1 with cusp height on therefore leaves them disabled.
    const CString cutoffEnabled =
        ParamCall(kParamRasterStepoverMode) + " != 0 && !" + ParamCall(kParamCuspHeightEnabled);
    const CString& help = UndocumentedHelp();
    // Some rows depend on others. With a stepover of 2, the cutoff distance defaults to 1.4 * 2 =
    // 2.8 and is checked against a minimum of 2. Stacked passes switch the stepover mode row off
    // and the stagger row on, so those two are not enabled together.
    const SParameterRow rows[] = {
        {kParamRasterStepoverMode, MachType::Int, kUnitPlain, "0", "true",
         "!" + ParamCall(kParamStackedPasses), help},
        {kParamRasterStepoverCutoffDistance, MachType::Real, kUnitDistance, "1.4 * " + stepover,
         "DDV_MinDistance(%1, " + stepover + " )", cutoffEnabled, help},
        {kParamRasterStepoverCutoffOverlapAngle, MachType::Real, kUnitAngle, "5",
         "DDV_MinDistance(%1, 0)", cutoffEnabled, help},
        {kParamRasterAngle, MachType::Real, kUnitAngle, "0", "true", "true", help},
        PassesExtensionRow(),
        {kParamStaggerPassesBetweenLevels, MachType::Bool, kUnitPlain,
         ParamCall(kParamToolIsBallNosedUnAdjusted), "true", ParamCall(kParamStackedPasses), help},
    };
    DeclareParameterRows(*this, rows);
}

CRadialPassesPlan::CRadialPassesPlan() : CPatternPassesPlan(kTypeRadialPassesPlan, false)
{
    const CString& help = UndocumentedHelp();
    const SParameterRow angles[] = {
        {kParamRadialStartAngle, MachType::Real, kUnitAngle, "0", "DDV_MinMaxReal(%1, -360, 360)",
         "true", help},
        {kParamRadialEndAngle, MachType::Real, kUnitAngle, "360", "DDV_MinMaxReal(%1, -360, 360)",
         "true", help},
    };
    // The angles and the extension are declared in separate calls so that the centre parameters
    // fall between them.
    DeclareParameterRows(*this, angles);
    DeclareRadialCentreParameters(*this);
    const SParameterRow extension[] = {PassesExtensionRow()};
    DeclareParameterRows(*this, extension);
}

CSpiralPassesPlan::CSpiralPassesPlan() : CPatternPassesPlan(kTypeSpiralPassesPlan, false)
{
    const SParameterRow clockwise[] = {
        {kParamSpiralClockwise, MachType::Bool, kUnitPlain, "true", "true", "true",
         UndocumentedHelp()},
    };
    // The direction goes before the centre parameters and the tolerance after them, which is why
    // the rows are not in one table.
    DeclareParameterRows(*this, clockwise);
    DeclareRadialCentreParameters(*this);
    const SParameterRow tolerance[] = {
        LinearisationToleranceRow(kParamSpiralLinearisationTolerance)};
    DeclareParameterRows(*this, tolerance);
}

CBoundaryPassesPlan::CBoundaryPassesPlan() : CPatternPassesPlan(kTypeBoundaryPassesPlan, true)
{
    const SParameterRow tolerance[] = {
        LinearisationToleranceRow(kParamBoundaryLinearisationTolerance)};
    DeclareParameterRows(*this, tolerance);
}

// The second true asks the base for the trim boundaries input, which the other kinds here leave
// out. The tolerance uses the spiral's parameter id, so the messages about morphed passes name
// SpiralLinearisationTolerance.
CMorphedPassesPlan::CMorphedPassesPlan() : CPatternPassesPlan(kTypeMorphedPassesPlan, true, true)
{
    const SParameterRow tolerance[] = {
        LinearisationToleranceRow(kParamSpiralLinearisationTolerance)};
    DeclareParameterRows(*this, tolerance);
}

// This kind adds no rows of its own; what it has comes from the base constructor.
CUVFineFinishingPassesPlan::CUVFineFinishingPassesPlan()
    : CPatternPassesPlan(kTypeUVFineFinishingPassesPlan, false)
{
}
