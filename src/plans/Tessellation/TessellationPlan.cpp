/*
 * Declares what a tessellation plan takes and produces, and stores it. The constructor registers
 * three inputs and then walks one static table of parameters, so both kinds start with the same
 * set and the same default expressions. CreateOutputs, run with an evaluator, then makes the
 * collections, which differ between the surface and the curve kind. Save and Load mirror each
 * other: two version words, then the generic plan record, so a change of order in one has to be
 * made in the other.
 */
#include "plans/Tessellation/TessellationPlan.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"

namespace {
namespace P = TessellationParam;

const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
const CMacroType kReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
// Without the singlet flag the type is a list, which matches list defaults such as [r: ] and [s: ]
// in the table.
const CMacroType kIntList{0, MACRO_TYPE_INT};
const CMacroType kRealList{0, MACRO_TYPE_REAL};
const CMacroType kStringList{0, MACRO_TYPE_STRING};

constexpr const char* kMinDistance0 = "DDV_MinDistanceEx(%1, 0)";
constexpr const char* kMinInt0 = "DDV_MinIntEx(%1, 0)";
// Work planes are flat lists with five entries per step, so sizes 0, 5 and 10 pass and 7 is
// refused. The empty default therefore counts as valid, with no steps.
constexpr const char* kMultipleOfFive = "(size(%1) %% 5) == 0";
// All three switches have to be true before the help X, Y and Z parameters are enabled.
constexpr const char* kHelpDirEnabled = "NewTessellationEditSurfaceOffsetUseHelpDir() && "
                                        "NewTessellationEditOffsetSurfacesEnabled() && "
                                        "NewTessellationEditOffsetSurfaces()";

// One declared parameter; a null validation, enabling or help is the shared text.
struct SParameter
{
    std::int32_t id;
    const CMacroType* type;
    std::int32_t unit;
    // An expression in text form, not a value, so a default can follow other parameters:
    // CurveTolerance starts as Tolerance() / 3, about 0.0067 for the default 0.02.
    const char* defaultText;
    const char* validation;
    const char* enabled;
    const char* help;
    std::int32_t flag;
};

// The cell size default clamps 5000 times the tolerance to the range 10 to 100: a tolerance of
// 0.02 gives 100, 0.01 gives 50, and 0.001 gives 10 in place of 5. The rows with a bare number
// have no name in TessellationParam; the transformation plans declare the same numbers with the
// same starting values, so the two lists belong together.
const SParameter kParameters[] = {
    {P::TessellationEditType, &kInt, kUnitPlain, "0", nullptr, nullptr, nullptr, 0},
    {P::Tolerance, &kReal, kUnitDistance, "0.02", kMinDistance0, nullptr,
     "Machining plans - Surface tolerance information.  copy over the surface tolerance so as to "
     "give a warning in rest areas and to base the quadric smoothing tolerance.",
     0},
    {P::CurveTolerance, &kReal, kUnitDistance, "Tolerance() / 3", kMinDistance0, nullptr, nullptr,
     0},
    {P::TrimmingPreference, &kInt, kUnitPlain, "0", nullptr, nullptr, nullptr, 0},
    {P::Workplane, &kRealList, kUnitPlain, "[r: ]", kMultipleOfFive, nullptr, nullptr, 1},
    {P::WorkplaneFormulae, &kStringList, kUnitPlain, "[s: ]", kMultipleOfFive, nullptr, nullptr, 1},
    {P::NewTessellationAnalyse, &kBool, kUnitPlain, "false", nullptr, nullptr, nullptr, 0},
    {P::NewTessellationSmallAngle, &kReal, kUnitAngle, "1", "DDV_MinMaxReal(%1, -360, 360)",
     nullptr, nullptr, 0},
    {P::NewTessellationValue, &kInt, kUnitPlain, "0", nullptr, nullptr, nullptr, 0},
    {P::NewTessellationSurface, &kString, kUnitPlain, "\"\"", nullptr, nullptr, nullptr, 0},
    {P::NewTessellationAdjustGridCellSizes, &kBool, kUnitPlain, "true", nullptr, nullptr, nullptr,
     0},
    {P::NewTessellationMaxCellSize, &kReal, kUnitDistance,
     "max(10.0, min(100.0, 5000.0 * Tolerance()))", kMinDistance0, nullptr, nullptr, 0},
    {P::NewTessellationMaxCellAspectRatio, &kReal, kUnitPlain,
     "1.0 / sin(NewTessellationSmallAngle())", "DDV_MinRealEx(%1, 0)", nullptr, nullptr, 0},
    {P::NewTessellationMinLengthForAspectCheck, &kReal, kUnitPlain, "0.1", "DDV_MinRealEx(%1, 0)",
     nullptr, nullptr, 0},
    {P::NewTessellationMaxSplitsForCellSize, &kInt, kUnitPlain, "1000", kMinInt0, nullptr, nullptr,
     0},
    {P::NewTessellationMaxSplitsForAspectRatio, &kInt, kUnitPlain, "10", kMinInt0, nullptr, nullptr,
     0},
    {P::NewTessellationMaxNumberGridLinesTrimmed, &kInt, kUnitPlain, "500", kMinInt0, nullptr,
     nullptr, 0},
    {P::NewTessellationMaxNumberGridLinesUntrimmed, &kInt, kUnitPlain, "1000", kMinInt0, nullptr,
     nullptr, 0},
    {P::NewTessellationTolAdjustAreaThreshold, &kReal, kUnitDistance, "20", kMinDistance0, nullptr,
     nullptr, 0},
    {P::NewTessellationTolAdjustAngleThreshold, &kReal, kUnitAngle, "1", kMinDistance0, nullptr,
     nullptr, 0},
    {P::NewTessellationMaximumValidCoordinate, &kReal, kUnitDistance, "1000000000", kMinDistance0,
     nullptr, nullptr, 0},
    {P::NewTessellationEditTrimSurfacesEnabled, &kBool, kUnitPlain, "false", nullptr, nullptr,
     nullptr, 0},
    {P::NewTessellationEditTrimSurfaces, &kBool, kUnitPlain, "false", nullptr,
     "NewTessellationEditTrimSurfacesEnabled()", nullptr, 1},
    {P::NewTessellationEditOffsetSurfacesEnabled, &kBool, kUnitPlain, "false", nullptr, nullptr,
     nullptr, 0},
    {P::NewTessellationEditOffsetSurfaces, &kBool, kUnitPlain, "false", nullptr,
     "NewTessellationEditOffsetSurfacesEnabled()", nullptr, 1},
    {P::NewTessellationEditSurfaceOffset, &kReal, kUnitDistance, "0", nullptr,
     "NewTessellationEditOffsetSurfacesEnabled() && NewTessellationEditOffsetSurfaces()", nullptr,
     0},
    {P::NewTessellationEditSurfaceOffsetUseHelpDir, &kBool, kUnitPlain, "false", nullptr,
     "NewTessellationEditOffsetSurfaces()", nullptr, 0},
    {P::NewTessellationOffsetHelpX, &kReal, kUnitDistance, "0", nullptr, kHelpDirEnabled, nullptr,
     0},
    {P::NewTessellationOffsetHelpY, &kReal, kUnitDistance, "0", nullptr, kHelpDirEnabled, nullptr,
     0},
    {P::NewTessellationOffsetHelpZ, &kReal, kUnitDistance, "1", nullptr, kHelpDirEnabled, nullptr,
     0},
    {P::NewTessellationReverseOrientation, &kBool, kUnitPlain, "false", nullptr, "false",
     "Reverse orientation of selected triangulated surfaces", 0},
    {P::NewTessellationEditTrimBoundaryList, &kIntList, kUnitPlain, "[i: ]", nullptr, nullptr,
     nullptr, 1},
    {P::RedoTriangulationEnabled, &kBool, kUnitPlain, "false", nullptr, nullptr, nullptr, 0},
    {P::RedoTriangulation, &kBool, kUnitPlain, "false", nullptr, "RedoTriangulationEnabled()",
     nullptr, 1},
    {P::SurfaceIndices, &kIntList, kUnitPlain, "[i: ]", nullptr, nullptr, nullptr, 1},
    {P::SuppressFail, &kBool, kUnitPlain, "false", nullptr, nullptr, nullptr, 0},
    {P::SuppressDialogs, &kBool, kUnitPlain, "false", nullptr, nullptr,
     "Do not show the informational dialogs that require user interaction.", 0},
    {7712, &kInt, kUnitPlain, "0", "DDV_MinInt(%1, 0)", nullptr, nullptr, 0},
    {7713, &kReal, kUnitDistance, "0", nullptr, nullptr, nullptr, 0},
    {7714, &kReal, kUnitDistance, "0", nullptr, nullptr, nullptr, 0},
    {7715, &kReal, kUnitDistance, "1", nullptr, nullptr, nullptr, 0},
    {7841, &kReal, kUnitDistance, "0", nullptr, nullptr, nullptr, 0},
    {7842, &kReal, kUnitDistance, "0", nullptr, nullptr, nullptr, 0},
    {7843, &kReal, kUnitDistance, "0", nullptr, nullptr, nullptr, 0},
    {7716, &kReal, kUnitPlain, "0", nullptr, nullptr, nullptr, 0},
    {7757, &kReal, kUnitPlain, "0", nullptr, nullptr, nullptr, 0},
    {7758, &kReal, kUnitPlain, "0", nullptr, nullptr, nullptr, 0},
    {7759, &kReal, kUnitPlain, "0", nullptr, nullptr, nullptr, 0},
};

// Consumes one version word and checks it. A value other than 1 throws, 0 included, and since both
// checks come before the plan is read, a refused archive leaves the parameters as the constructor
// declared them.
void ReadVersionOne(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != CTessellationPlan::kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}
}  // namespace

CTessellationPlan::CTessellationPlan(std::int32_t kind) : CPlanBase(kind)
{
    const SPlanWords& words = PlanWords();
    for (const std::int32_t input : {P::Geometry, P::Surfaces, P::EditSurfacesInput})
        DeclareInput(input, kInputDependent, kNoEntity, false, words.undocumentedParameter);
    // The shared texts come from PlanWords at run time, so the static table marks their place with
    // null and the swap happens here. RedoTriangulation, for example, keeps its own enabling
    // expression but gets alwaysTrue as validation and the undocumented text as help.
    for (const SParameter& p : kParameters)
        DeclareParameter(p.id, *p.type, p.unit, p.defaultText,
                         p.validation ? CString(p.validation) : words.alwaysTrue,
                         p.enabled ? CString(p.enabled) : words.alwaysTrue,
                         p.help ? CString(p.help) : words.undocumentedParameter, p.flag);
}

// The kind's own version word, then the shared class's, then the plan.
void CTessellationPlan::Save(EntityArchive& archive)
{
    // Both words carry the same constant, yet both are needed: Load reads two, and with one
    // missing it would take the start of the plan for a version.
    archive.WriteUInt32(kClassVersion);
    archive.WriteUInt32(kClassVersion);
    WritePlanToArchive(archive, *this);
}

void CTessellationPlan::Load(EntityArchive& archive)
{
    ReadVersionOne(archive);
    ReadVersionOne(archive);
    ReadPlanFromArchive(archive, *this);
}

// Makes the collections in a fixed order and stops at the first that fails, so a false answer can
// leave earlier outputs in place.
bool CSurfaceTessellationPlan::CreateOutputs(EvaPlan& evaluator)
{
    const CString& help = PlanWords().undocumentedParameter;
    if (!CreateOutput(P::Tessellations, kTypeTessSurfaceCollection, true, help) ||
        !CreateOutput(P::BrokenSurfaces, kTypeTessSurfaceCollection, true, help) ||
        !CreateOutput(P::DatumPoints, kTypeTessCollection, true, help))
        return false;
    // The switch is read through the evaluator because its value may come from an expression. Its
    // default is false, so a plan left alone has three outputs and one with offsetting has a
    // fourth.
    if (!evaluator.GetBoolParameter(P::NewTessellationEditOffsetSurfaces))
        return true;
    return CreateOutput(P::UnoffsetSurfaces, kTypeTessSurfaceCollection, true, help);
}

// The evaluator is not consulted, since no output here depends on a parameter. The second
// collection is tried only after the first succeeded.
bool CCurveTessellationPlan::CreateOutputs(EvaPlan&)
{
    const CString& help = PlanWords().undocumentedParameter;
    return CreateOutput(P::Tessellations, kTypeTessCollection, true, help) &&
           CreateOutput(P::DatumPoints, kTypeTessCollection, true, help);
}
