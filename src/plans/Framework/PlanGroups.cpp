/*
 * Answers questions about plans from their type numbers and inputs: the group and kind a plan
 * counts as, the tessellation plans that feed it, and what the picture writers draw of it. Group
 * and kind come from the plan reached by following source plans through their stored inputs. The
 * collection of input plans evaluates parameters instead, and shares one visited set over its
 * whole recursion. The picture lookups need no database, just a constant table searched by kind.
 */
#include "plans/Framework/PlanGroups.h"

#include <cstddef>
#include <iterator>
#include <set>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"

namespace {

constexpr std::int32_t kParamGeometry = 6806;
constexpr std::int32_t kParamSourcePlan = 6841;
constexpr std::int32_t kParamMetaOperation = 6843;
constexpr std::int32_t kParamMachiningPassesIn = 7088;

// The first input with the id wins. A plan without such an input and an input that holds nothing
// both give kNoEntity.
CEntityKey InputKey(const CPlanBase& plan, std::int32_t parameterId)
{
    for (const CPlanIORecord& input : plan.Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(parameterId))
            return input.key;
    return kNoEntity;
}

// The plan whose output a group-25 plan works on.
CEntityKey SourceOf(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CPlanBase> plan(&database, key);
    // This type finds its source by parameter id, wherever it stands among the inputs. The other
    // types take the first input, so for them the order of the inputs matters.
    if (plan->GetTypeNumber() == kTypeToolpathEditingPlan)
        return InputKey(*plan, kParamMachiningPassesIn);
    return plan->Inputs().empty() ? kNoEntity : plan->Inputs().front().key;
}

// Follows group-25 plans to the plan they work on. A source that names no
// entity, and sources that lead back to a plan already passed, fail as a
// plan of the wrong record would.
CEntityKey FollowSourcePlans(CEntityDatabase& database, CEntityKey key)
{
    // If A works on B, B on C, and C is of another group, passed gets A and B, and C is returned.
    // If B leads back to A, the second insert of A fails and raises instead of looping for ever. A
    // start key whose type has no plan defaults comes back unchanged.
    std::set<CEntityKey> passed;
    while (PlanGroupOfType(database.GetEntityStore().GetEntityType(key)) == kGroupSourcePlanWork) {
        if (!passed.insert(key).second)
            ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
        key = SourceOf(database, key);
        // Tested before the loop condition sees the new key: a type without plan defaults has
        // group 0, which would end the loop and pass the key off as the source plan.
        if (database.GetEntityStore().GetEntityType(key) == kTypeUnknownEntity)
            ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    }
    return key;
}

// The kinds whose group depends on their geometry input; see ResolvePlanGroupOf.
bool IsSurfaceTessellationKind(std::int32_t type)
{
    return type == kTypeSurfaceTessellationPlan || type == kTypeFilletSurfacesPlan ||
           type == kTypeTransformSurfaceTessellationPlan;
}

// Turns a failed read into kNoEntity, which CollectFrom passes over, so a parameter without a
// value just ends that branch.
CEntityKey EntityParameter(EvaPlan& evaluator, std::int32_t id)
{
    CEntityKey key = kNoEntity;
    return evaluator.TryGetEntityKeyParameter(id, key) ? key : kNoEntity;
}

// Walks depth first and adds only surface tessellation and fillet plans; the other kinds are
// passed through or end the branch. Take a meta plan of operation 0 with inputs S, a surface
// tessellation, and T, a transform of S: S is added at once, and T leads back to S, which is
// already visited.
void CollectFrom(CEntityDatabase& database, CEntityKey key, MSet<CEntityKey>& keys,
                 std::set<CEntityKey>& visited)
{
    // Marked before its inputs are followed, so plans that lead back to each other end the
    // recursion.
    if (key == kNoEntity || !visited.insert(key).second)
        return;
    EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
    switch (evaluator.GetPlan().GetTypeNumber()) {
    case kTypeSurfaceTessellationPlan:
    case kTypeFilletSurfacesPlan:
        // The walk stops here: what this plan was itself made from is not collected.
        keys.Add(key);
        return;
    case kTypeMetaPlan: {
        // Operations 1 and 2 follow the source plan parameter, 0 follows every stored input, and
        // other values collect nothing.
        const int operation = evaluator.GetIntParameter(kParamMetaOperation);
        if (operation == 1 || operation == 2) {
            CollectFrom(database, EntityParameter(evaluator, kParamSourcePlan), keys, visited);
        } else if (operation == 0) {
            for (const CPlanIORecord& input : evaluator.GetPlan().Inputs())
                CollectFrom(database, input.key, keys, visited);
        }
        return;
    }
    case kTypeTransformSurfaceTessellationPlan:
        // The transform itself is not added, only what its geometry leads to.
        CollectFrom(database, EntityParameter(evaluator, kParamGeometry), keys, visited);
        return;
    case kTypeSelectPlan:
        CollectFrom(database, EntityParameter(evaluator, kParamSourcePlan), keys, visited);
        return;
    default:
        return;
    }
}
// What each picture writer draws of a kind; kinds not listed draw nothing.
// 5145 and 5146 are kinds with no registered class; both writers still draw
// a plan that reports one.
struct SPlanPictures
{
    std::int32_t kind;
    EPlanPicture bitmap;
    EPlanPicture vrml;
};

using enum EPlanPicture;
// The two columns are independent: kTypeBoundariesPlan draws only in VRML,
// kTypeTransformSurfaceTessellationPlan only as a bitmap. The order of the rows does not matter,
// as the lookup goes by kind.
constexpr SPlanPictures kPlanPictures[] = {
    {kTypeRasterPassesPlan, kToolpaths, kToolpaths},
    {kTypeDetectShallowAreasPlan, kNothing, kToolpaths},
    {kTypeSilhouetteBoundaryPlan, kNothing, kToolpaths},
    {kTypeConstantStepoverPassesFrom2DBoundariesPlan, kToolpaths, kToolpaths},
    {kTypeConstantStepoverPassesFromPassesPlan, kToolpaths, kToolpaths},
    {kTypePencilPassesPlan, kToolpaths, kToolpaths},
    {kTypeDetectRestAreasPlan, kNothing, kToolpaths},
    {kTypeBoundaryPassesPlan, kToolpaths, kToolpaths},
    {kTypeStockModelPlan, kStockModel, kStockModel},
    {kTypeToolpathEditingPlan, kToolpaths, kToolpaths},
    {kTypeRadialPassesPlan, kToolpaths, kToolpaths},
    {kTypeSpiralPassesPlan, kToolpaths, kToolpaths},
    {kTypeUnregistered5145, kToolpaths, kToolpaths},
    {kTypeUnregistered5146, kToolpaths, kToolpaths},
    {kTypeWaterlineLinkingPlan, kToolpaths, kToolpaths},
    {kTypeAreaClearanceLinkingPlan, kToolpaths, kToolpaths},
    {kTypeTrimPassesToSurfacePlan, kToolpaths, kToolpaths},
    {kTypeConstantStepoverLinkingPlan, kToolpaths, kToolpaths},
    {kTypeSurfaceTessellationPlan, kTessellation, kTessellation},
    {kTypeBoundingBoxPlan, kNothing, kBoundaries},
    {kTypeBoundariesPlan, kNothing, kBoundaries},
    {kTypeEditableBoundariesPlan, kNothing, kBoundaries},
    {kTypeRasterLinkingPlan, kToolpaths, kToolpaths},
    {kTypeSpiralLinkingPlan, kToolpaths, kToolpaths},
    {kTypeRadialLinkingPlan, kToolpaths, kToolpaths},
    {kTypeBoundaryLinkingPlan, kToolpaths, kToolpaths},
    {kTypeMorphedLinkingPlan, kToolpaths, kToolpaths},
    {kTypeConvertToBoundaryPlan, kNothing, kBoundaries},
    {kTypeConvexHullBoundaryPlan, kNothing, kBoundaries},
    {kTypeDetectTheoreticalRestAreasPlan, kNothing, kToolpaths},
    {kTypeMorphedPassesPlan, kToolpaths, kToolpaths},
    {kTypeDetectContactAreasPlan, kNothing, kToolpaths},
    {kTypeAreaClearancePassesPlan, kToolpaths, kToolpaths},
    {kTypeWaterlinePassesPlan, kToolpaths, kToolpaths},
    {kTypeFilletSurfacesPlan, kTessellation, kTessellation},
    {kTypeHorizontalAreaPassesPlan, kToolpaths, kToolpaths},
    {kTypeAxiallyOffsetPassesPlan, kToolpaths, kToolpaths},
    {kTypeOffsetBoundariesPlan, kNothing, kBoundaries},
    {kTypeUnionBoundariesPlan, kNothing, kBoundaries},
    {kTypeIntersectBoundariesPlan, kNothing, kBoundaries},
    {kTypeSubtractBoundariesPlan, kNothing, kBoundaries},
    {kTypePencilLinkingPlan, kToolpaths, kToolpaths},
    {kTypeRollBoundariesPlan, kNothing, kBoundaries},
    {kTypeConstantStepoverPassesFrom3DBoundariesPlan, kToolpaths, kToolpaths},
    {kTypeCurveTessellationPlan, kTessellation, kTessellation},
    {kTypeHorizontalAreaLinkingPlan, kToolpaths, kToolpaths},
    {kTypeTransformSurfaceTessellationPlan, kTessellation, kNothing},
    {kTypeTransformToolpathPlan, kToolpaths, kToolpaths},
    {kTypeTransform2DBoundariesPlan, kNothing, kBoundaries},
    {kTypeTransform3DBoundariesPlan, kNothing, kBoundaries},
    {kTypeToolpathSisterToolingPlan, kToolpaths, kToolpaths},
    {kTypeTrimPassesToHolderPlan, kToolpaths, kToolpaths},
    {kType2DStockModelPlan, kNothing, kStockModel},
    {kTypeLoadToolpathsPlan, kToolpaths, kNothing},
    {kTypeCommonParametersLinkingPlan, kToolpaths, kToolpaths},
    {kTypeCoreRoughingPassesPlan, kToolpaths, kToolpaths},
    {kTypeCoreRoughingLinkingPlan, kToolpaths, kToolpaths},
    {kTypeDrillingCycleLinkingPlan, kToolpaths, kToolpaths},
    {kTypeUVFineFinishingMacroPlan, kToolpaths, kNothing},
    {kTypeMachineAlongCurveLinkingPlan, kToolpaths, kToolpaths},
    {kTypeFiveAxisMorphBetweenSurfacesPlan, kToolpaths, kNothing},
    {kTypeZigZagRoughingPassesPlan, kToolpaths, kToolpaths},
    {kTypeZigZagRoughingLinkingPlan, kToolpaths, kToolpaths},
    {kTypeFiveAxisConversionPlan, kToolpaths, kNothing},
    {kTypeFiveAxisSwarfMachiningPlan, kToolpaths, kNothing},
    {kTypeRestFinishingPassesPlan, kToolpaths, kToolpaths},
    {kTypeFiveAxisParallelCutsPlan, kToolpaths, kNothing},
    {kTypeRestFinishingPassesLinkingPlan, kToolpaths, kToolpaths},
};

// Compares each pair of rows once, at compile time. The lookup stops at the first match, so a
// second row for a kind would never take effect; with this check it fails the build.
constexpr bool ListsEachKindOnce()
{
    for (std::size_t i = 0; i < std::size(kPlanPictures); ++i)
        for (std::size_t j = i + 1; j < std::size(kPlanPictures); ++j)
            if (kPlanPictures[i].kind == kPlanPictures[j].kind)
                return false;
    return true;
}
static_assert(ListsEachKindOnce(), "a kind has one picture row");

const SPlanPictures* FindPlanPictures(std::int32_t kind)
{
    for (const SPlanPictures& row : kPlanPictures)
        if (row.kind == kind)
            return &row;
    return nullptr;
}
}  // namespace

std::int32_t PlanGroupOfType(std::int32_t type)
{
    // Types without plan defaults get group 0, so entities that are not plans can be asked about
    // too.
    const PlanTypeDefaults* defaults = CDatabaseFactory::Instance().FindPlanTypeDefaults(type);
    return defaults ? defaults->group : 0;
}

std::int32_t ResolvePlanGroupOf(CEntityDatabase& database, CEntityKey key)
{
    // key now names the plan at the end of the chain, so the type, group and geometry below are
    // all that plan's.
    key = FollowSourcePlans(database, key);
    const std::int32_t type = database.GetEntityStore().GetEntityType(key);
    const std::int32_t group = PlanGroupOfType(type);
    if (!IsSurfaceTessellationKind(type))
        return group;
    CEntityHolderR<CPlanBase> plan(&database, key);
    const CEntityKey geometry = InputKey(*plan, kParamGeometry);
    // Looks one step down, at the stored geometry input: a tessellation made directly from a stock
    // model plan counts as kGroupStockModel. With no geometry, or geometry of another type, the
    // plan keeps the group of its own type.
    const bool fromStockModel = geometry != kNoEntity && database.GetEntityStore().GetEntityType(
                                                             geometry) == kTypeStockModelPlan;
    return fromStockModel ? kGroupStockModel : group;
}

// The kind is the type number of the plan at the end of the chain. It raises the same failures as
// ResolvePlanGroupOf for a broken or circular chain.
std::int32_t ResolvePlanKindOf(CEntityDatabase& database, CEntityKey key)
{
    return database.GetEntityStore().GetEntityType(FollowSourcePlans(database, key));
}

void CollectRecursiveInputPlans(CEntityDatabase& database, CEntityKey planKey,
                                MSet<CEntityKey>& keys)
{
    // Fresh for each call, while keys is not cleared: results add to what the caller already has
    // there. planKey itself is added when it is a surface tessellation or fillet plan.
    std::set<CEntityKey> visited;
    CollectFrom(database, planKey, keys, visited);
}

// Takes the type number as given and follows no source plans. An unlisted kind and one listed with
// kNothing give the same answer.
EPlanPicture BitmapPictureOf(std::int32_t kind)
{
    const SPlanPictures* row = FindPlanPictures(kind);
    return row ? row->bitmap : kNothing;
}

EPlanPicture VRMLPictureOf(std::int32_t kind)
{
    const SPlanPictures* row = FindPlanPictures(kind);
    return row ? row->vrml : kNothing;
}
