#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "MachiningPlanFixture.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/MachiningParameters/ContactAngleParameters.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"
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

// A machining plan of one kind with its whole machining parameter set; the
// set takes the category and the source from the kind, so the two fields
// here only name them where a test reads them.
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

inline bool HasProtectedSurfacesInput(std::int32_t kind)
{
    for (const std::int32_t k :
         {5124, 5132, 5133, 5135, 5138, 5142, 5143, 5144, 5151, 5171, 5173, 5174,
          5178, 5189, 5207, 5209, 5216, 5222, 5231, 5235, 5236, 5240, 5248})
        if (k == kind)
            return true;
    return false;
}

// Every kind that runs the machining parameter set, with the parameter that
// names its source plan (MachNullParameter for none).
struct SDrivenKind
{
    std::int32_t kind;
    std::int32_t sourceId;
};

inline bool KindIn(std::int32_t kind, std::initializer_list<std::int32_t> kinds)
{
    for (const std::int32_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

// What the constructor of a kind declares before the set: its inputs and
// the rows of its own that the set's texts read.
inline void DeclareConstructorRows(CPlanBase& plan, const SDrivenKind& of)
{
    using namespace MachParam;
    const std::int32_t kind = of.kind;
    if (of.sourceId != MachNullParameter)
        plan.DeclareInput(of.sourceId, kInputDependent, kNoEntity, false, "Source.");
    plan.DeclareInput(Surfaces, kInputDependent, kNoEntity, false, "Surfaces.");
    if (of.sourceId == MachNullParameter || kind == kTypeConstantStepoverPassesFrom3DBoundariesPlan)
        plan.DeclareInput(ConstraintBoundaries, kInputDependent, kNoEntity, false, "Bounds.");
    if (kind == kTypeToolpathEditingPlan)
        plan.DeclareInput(TrimBoundaries, kInputDependent, kNoEntity, false, "Trim bounds.");
    if (kind == kTypeConstantStepoverPassesFrom2DBoundariesPlan)
        plan.DeclareInput(DriveBoundaries, kInputDependent, kNoEntity, false, "Drive.");
    if (HasProtectedSurfacesInput(kind) || KindIn(kind, {5172, 5179, 5233, 5245, 5251}))
        plan.DeclareInput(ProtectedSurfaces, kInputDependent, kNoEntity, false, "Protected.");
    if (kind == 5233)
        for (const std::int32_t id : {MorphSurfaces1, MorphSurfaces2, MorphSurfaces3})
            plan.DeclareInput(id, kInputDependent, kNoEntity, false, "Morph.");
    if (of.sourceId == MachiningPasses) {
        plan.DeclareDistanceParameter(LinkVerticalLeadInRadius, 0, "true", "true", "Lead in.");
        plan.DeclareDistanceParameter(LinkVerticalLeadOutRadius, 0, "true", "true", "Lead out.");
        plan.DeclareRealParameter(LinkCutterNarrowByPercent, 0, "true", "true", "Narrowing.");
    }
    if (kind == kTypeDrillingCyclePlan) {
        plan.DeclareInput(DrillingPlansIn, kInputDependent, kNoEntity, false, "Drilling data.");
        plan.DeclareIntegerParameter(DrillingCycleType, 1, "true", "true", "Cycle.", 0);
        plan.DeclareDistanceParameter(HighestDiameter, 8, "true", "true", "Largest hole.");
        plan.DeclareIntegerParameter(DrillingGougeProtection, 0, "true", "true", "Gouges.", 0);
    }
    if (kind == kTypeRasterPassesPlan)
        plan.DeclareIntegerParameter(RasterStepoverMode, 0, "true", "true", "Mode.", 0);
    if (kind == kTypeRestFinishingPassesPlan)
        plan.DeclareIntegerParameter(RestAreasToMachine, 0, "true", "true", "Areas.", 0);
}

// A plan of the kind as its constructor would make it, then the extra
// declarations (a group the constructor calls after the set).
inline PlanRecipe Driven(const SDrivenKind& of, PlanRecipe after = nullptr)
{
    return [of, after](CPlanBase& plan) {
        DeclareConstructorRows(plan, of);
        CMachiningBasePlan::DeclareMachiningParameters(plan, of.kind);
        if (after)
            after(plan);
    };
}

// The source parameter of a kind, as the kind table gives it.
inline std::int32_t SourceOfKind(std::int32_t kind)
{
    using namespace MachParam;
    if (kind == 5189)
        return DriveBoundaries;
    if (KindIn(kind, {5133, 5142, 5151, 5179, 5209}))
        return MachiningPassesIn;
    if (KindIn(kind, {5207, 5242}))
        return ToolpathIn;
    if (KindIn(kind, {5148, 5149, 5152, 5163, 5164, 5165, 5166, 5167, 5186, 5196, 5215, 5217, 5223,
                      5232, 5237, 5241, 5252}))
        return MachiningPasses;
    if (kind == kTypeShaftProfilePlan)
        return SourcePlan;
    return MachNullParameter;
}

inline PlanRecipe Driven(std::int32_t kind, PlanRecipe after = nullptr)
{
    return Driven(SDrivenKind{kind, SourceOfKind(kind)}, std::move(after));
}

// A plan of the kind with its whole machining parameter set.
inline PlanRecipe GroupsOf(const SGroupPlanKind& of)
{
    return Driven(SDrivenKind{of.kind, SourceOfKind(of.kind)});
}

// A linking plan of the given kind.
inline SGroupPlanKind Linking(std::int32_t kind)
{
    return {kind, kCategoryLinkingPlans, MachParam::MachiningPasses};
}
