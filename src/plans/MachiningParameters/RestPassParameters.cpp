/*
 * Declares the rest pass parameters of a plan as rows of formula text, where defaults, checks and
 * enabling conditions name other parameters by call. Two of the public functions fill an
 * SRestTexts and hand it to DeclareRestRows, which fixes the order, units, checks and help; the
 * switches-only form builds its two rows itself. The inherited forms take the id of the parameter
 * that identifies the source plan and wrap each value in a query to that plan.
 */
#include "plans/MachiningParameters/RestPassParameters.h"

#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

constexpr const char* kAllowedHelp = "Whether rest passes are allowed for this plan.";
constexpr const char* kEnableHelp = "Whether rest passes are enabled for this plan.";
constexpr const char* kCornerHelp = "reference cutter corner radius";
constexpr const char* kDiameterHelp = "reference cutter diameter";
constexpr const char* kShaftHelp = "reference cutter shaft radius";
constexpr const char* kDefragHelp =
    "The thickness put on the reference cutter when reducing fragmentation of the passes.";
constexpr const char* kPerturbationHelp =
    "The distance by which the reference cutter is moved off the surface, to avoid problems "
    "from inaccurate contact points.";
constexpr const char* kXYThicknessHelp =
    "thickness added to the reference cutter with the aim of expanding the passes";
constexpr const char* kZThicknessHelp =
    "thickness added to the reference cutter with the aim of expanding the passes.";

CString DiameterCheck()
{
    // A diameter has to hold the corner radius twice: corner 10 needs at least 20, which the
    // default just meets. The second test matters when the corner radius is 0, since a diameter of
    // 0 would pass the first.
    return MakeDistanceValidation(kMinDistance, "2 * " + ParamCall(RestReferenceToolCornerRadius)) +
           " && " + AboveZero();
}

CString ZThicknessCheck()
{
    // With the XY thickness at 0.1, a Z thickness of 0.1 passes and 0.2 fails.
    return MakeDistanceValidationParameter(kMaxDistance, RestReferenceToolXYThickness) + " && " +
           AtLeastZero();
}

// The nine rows in their order, from the defaults and the enabled texts of
// the switch and of the reference cutter's own measures.
struct SRestTexts
{
    // Both callers fill the members by position and all are CString, so a swapped pair still
    // compiles. Keep this order in step with the two initialisers.
    CString allowed, enable, corner, diameter, shaft, defrag, perturbation, xy, z;
    CString enableEnabled, cutterEnabled;
};

// cutterEnabled governs the corner radius, the diameter and the XY and Z thicknesses. Shaft
// radius, defragmentation thickness and perturbation keep a constant "true", even when the caller
// passes "false".
void DeclareRestRows(CPlanBase& plan, const SRestTexts& t)
{
    const CString yes = "true";
    const SParameterRow rows[] = {
        {RestPassesAllowed, MachType::Bool, kUnitPlain, t.allowed, yes, yes, kAllowedHelp},
        {RestPassesEnable, MachType::Bool, kUnitPlain, t.enable, yes, t.enableEnabled, kEnableHelp},
        {RestReferenceToolCornerRadius, MachType::Real, kUnitDistance, t.corner, AtLeastZero(),
         t.cutterEnabled, kCornerHelp},
        {RestReferenceToolCutterDiameter, MachType::Real, kUnitDistance, t.diameter,
         DiameterCheck(), t.cutterEnabled, kDiameterHelp},
        {RestReferenceToolShaftRadius, MachType::Real, kUnitDistance, t.shaft, yes, yes,
         kShaftHelp},
        {RestDefragXYThickness, MachType::Real, kUnitDistance, t.defrag, AtLeastZero(), yes,
         kDefragHelp},
        {RestOffSurfacePerturbation, MachType::Real, kUnitDistance, t.perturbation, AtLeastZero(),
         yes, kPerturbationHelp},
        {RestReferenceToolXYThickness, MachType::Real, kUnitDistance, t.xy, AtLeastZero(),
         t.cutterEnabled, kXYThicknessHelp},
        {RestReferenceToolZThickness, MachType::Real, kUnitDistance, t.z, ZThicknessCheck(),
         t.cutterEnabled, kZThicknessHelp},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

void DeclareRestPassParameters(CPlanBase& plan, std::int32_t kind)
{
    const CString enabled = ParamCall(RestPassesEnable);
    // Shaft radius and Z thickness are formulas, so they follow other rows: diameter 20 gives
    // shaft radius 10, XY 0.1 gives Z 0.1. StackedPasses is named for the raster kind alone; other
    // kinds get a constant.
    SRestTexts t{"true",
                 "false",
                 RealText(10),
                 RealText(20),
                 ParamCall(RestReferenceToolCutterDiameter) + " / 2",
                 RealText(0.5),
                 RealText(0.07),
                 RealText(0.1),
                 ParamCall(RestReferenceToolXYThickness),
                 kind == kTypeRasterPassesPlan ? "!" + ParamCall(StackedPasses) : CString("true"),
                 enabled};
    DeclareRestRows(plan, t);
}

void DeclareInheritedRestPassSwitches(CPlanBase& plan, std::int32_t sourceId)
{
    const CString source = ParamCall(sourceId);
    // Here the enable switch stays editable, but only while this plan's own RestPassesAllowed
    // holds, which by default comes from the source.
    const SParameterRow rows[] = {
        {RestPassesAllowed, MachType::Bool, kUnitPlain,
         MakeInheritedText("EvaluateB(", source, RestPassesAllowed), "true", "true", kAllowedHelp},
        {RestPassesEnable, MachType::Bool, kUnitPlain,
         MakeInheritedText("EvaluateB(", source, RestPassesEnable), "true",
         ParamCall(RestPassesAllowed), kEnableHelp},
    };
    DeclareParameterRows(plan, rows);
}

void DeclareInheritedRestPassParameters(CPlanBase& plan, std::int32_t sourceId)
{
    const CString source = ParamCall(sourceId);
    // Real parameters are read with EvaluateR and the two switches with EvaluateB; the id is the
    // same in both plans.
    const auto real = [&](std::int32_t id) { return MakeInheritedText("EvaluateR(", source, id); };
    SRestTexts t{MakeInheritedText("EvaluateB(", source, RestPassesAllowed),
                 MakeInheritedText("EvaluateB(", source, RestPassesEnable),
                 real(RestReferenceToolCornerRadius),
                 real(RestReferenceToolCutterDiameter),
                 real(RestReferenceToolShaftRadius),
                 real(RestDefragXYThickness),
                 real(RestOffSurfacePerturbation),
                 real(RestReferenceToolXYThickness),
                 real(RestReferenceToolZThickness),
                 "false",
                 "false"};
    DeclareRestRows(plan, t);
}
