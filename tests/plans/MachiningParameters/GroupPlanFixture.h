#pragma once
#include <cstdint>
#include <string>

#include "MachiningPlanFixture.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/MachiningParameters/ContactAngleParameters.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/PositionSmoothingParameters.h"
#include "plans/MachiningParameters/ShaftProfileParameters.h"
#include "plans/MachiningParameters/StepoverParameters.h"
#include "plans/MachiningParameters/ToleranceParameters.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"
#include "plans/MachiningParameters/ToolRotationParameters.h"
#include "plans/MachiningParameters/TrimmingParameters.h"
#include "plans/MachiningParameters/ZRangeParameters.h"

// A machining plan of one kind with the groups that decide how finely and
// where it cuts, declared in the order a machining plan's parameter set
// declares them, over the tool groups and the few rows of the set itself
// that the groups read.
struct SGroupPlanKind
{
    std::int32_t kind;
    std::int32_t category = 6;
    std::int32_t sourceId = MachParam::MachNullParameter;
};

// Whether a line of the plan log holds the text.
inline bool Logged(SRecipeDatabase& plans, const std::string& part)
{
    for (const std::string& text : plans.log.window.Texts())
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

inline bool IsAreaDetectionKind(std::int32_t kind)
{
    return kind == 5130 || kind == 5136 || kind == 5170 || kind == 5172;
}

inline bool HasProtectedSurfacesInput(std::int32_t kind)
{
    for (const std::int32_t k :
         {5124, 5132, 5133, 5135, 5138, 5142, 5143, 5144, 5151, 5171, 5173, 5174,
          5178, 5189, 5207, 5209, 5216, 5222, 5231, 5235, 5236, 5240, 5248})
        if (k == kind)
            return true;
    return false;
}

inline void DeclareGroupsOf(CPlanBase& plan, const SGroupPlanKind& of)
{
    using namespace MachParam;
    const std::int32_t kind = of.kind;
    const bool hasSource = of.sourceId != MachNullParameter;
    const CString src = hasSource ? MakeParameterCall(of.sourceId) : CString();
    if (hasSource)
        plan.DeclareInput(of.sourceId, kInputDependent, kNoEntity, false, "Source.");
    plan.DeclareInput(Surfaces, kInputDependent, kNoEntity, false, "Surfaces.");
    if (!hasSource)
        plan.DeclareInput(ConstraintBoundaries, kInputDependent, kNoEntity, false, "Bounds.");
    if (kind == kKindConstantStepoverFrom2DBoundaries)
        plan.DeclareInput(DriveBoundaries, kInputDependent, kNoEntity, false, "Drive.");
    if (HasProtectedSurfacesInput(kind))
        plan.DeclareInput(ProtectedSurfaces, kInputDependent, kNoEntity, false, "Protected.");
    if (of.category == kCategoryLinkingPlans) {
        plan.DeclareDistanceParameter(LinkVerticalLeadInRadius, 0, "true", "true", "Lead in.");
        plan.DeclareDistanceParameter(LinkVerticalLeadOutRadius, 0, "true", "true", "Lead out.");
    }
    if (kind == kKindRasterPasses)
        plan.DeclareIntegerParameter(RasterStepoverMode, 0, "true", "true", "Mode.", 0);

    if (hasSource) {
        DeclareCutterParameters(plan, kind, of.category, src, true);
        DeclareToolRotationParameters(plan, src);
        DeclareToolDataParameters(plan, src);
        DeclareToolCatalogueParameters(plan, src);
    } else {
        DeclareDefaultCutterParameters(plan, kind, true);
        DeclareBoundaryToolRotationParameters(plan);
        DeclareDefaultToolCatalogueParameters(plan);
        DeclareDefaultToolDataParameters(plan, kind);
    }
    const CString positive = MakeDistanceValidationValue(kMinDistanceEx, 0);
    plan.DeclareParameter(ThickenedShaftRadius, MachType::Real, kUnitDistance,
                          "ToolShaftRadius() + ToolThicknessZ()", positive, "true", "Shaft.", 0);
    plan.DeclareParameter(Tolerance, MachType::Real, kUnitDistance,
                          "GetMinInputRecursiveReal(Surfaces(), 6813, 0.02)", "true", "true",
                          "Tolerance.", 0);
    const bool pattern = kind == 5124 || kind == 5143 || kind == 5144 || kind == 5171;
    if (pattern || kind == 5138)
        DeclarePositionSmoothingParameters(plan);
    plan.DeclareParameter(Extents, CMacroType{0, MACRO_TYPE_POINT}, kUnitPlain,
                          "GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), ToolARotation(), "
                          "ToolBRotation(), ToolCRotation())",
                          "true", "true", "Extents.", 0);
    plan.DeclareParameter(CuspHeightEnabled, MachType::Bool, kUnitPlain, "false", "true", "true",
                          "Cusp.", 0);
    DeclareContactAngleParameters(plan, kind, of.sourceId);
    if (hasSource)
        DeclareZRangeFromSource(plan, kind, of.category, of.sourceId, false);
    else
        DeclareZRangeFromExtents(plan, kind, false);
    DeclareContactOnlyParameter(plan, kind, of.category, of.sourceId);
    if (of.category == kCategoryLinkingPlans)
        DeclareLinkingTrimParameters(plan);
    else if (!IsAreaDetectionKind(kind) && kind != kKindFilletSurfaces)
        DeclareTrimmingParameters(plan, kind);
    if (hasSource && kind != kKindConstantStepoverFrom3DBoundaries)
        DeclareInheritedStepTolerances(plan, of.sourceId);
    else if (IsAreaDetectionKind(kind))
        DeclareAreaDetectionStepTolerances(plan);
    else
        DeclareStepTolerances(plan, kind);
    if (hasSource)
        DeclareInheritedThinningTolerances(plan, of.sourceId);
    else
        DeclareThinningTolerances(plan, kind);
    plan.DeclareParameter(ThinArcEnable, MachType::Bool, kUnitPlain,
                          IsZLevelKind(kind) ? "true" : "false", "true", "true", "Arcs.", 0);
    if (!IsAreaDetectionKind(kind) && kind != kKindFilletSurfaces)
        DeclareShaftProfileParameters(plan, kind, of.sourceId);
    if (pattern)
        DeclarePatternStepoverParameters(plan, kind == kKindRasterPasses);
    else if (IsZLevelKind(kind))
        DeclareZLevelStepdownParameters(plan, kind);
    else if (kind == 5132 || kind == 5133 || kind == 5189)
        DeclareConstantStepoverParameters(plan);
    else if (kind == 5163 || kind == 5164 || kind == 5165 || kind == 5167)
        DeclareInheritedStepover(plan);
    else if (kind == 5148 || kind == 5149 || kind == 5217)
        DeclareInheritedStepdown(plan);
    else if (kind == 5166 || kind == 5186 || kind == 5196 || kind == 5215 || kind == 5223 ||
             kind == 5232)
        DeclareZeroStepoverStepdown(plan);
    else if (kind == 5152)
        DeclareConstantStepoverLinkingStepover(plan);
    else if (kind == 5236)
        DeclareImportedPassesStepover(plan);
    else if (kind == 5237)
        DeclareImportedLinkingStepover(plan);
}

inline PlanRecipe GroupsOf(const SGroupPlanKind& of)
{
    return [of](CPlanBase& plan) { DeclareGroupsOf(plan, of); };
}

// A linking plan of the given kind.
inline SGroupPlanKind Linking(std::int32_t kind)
{
    return {kind, kCategoryLinkingPlans, MachParam::MachiningPasses};
}
