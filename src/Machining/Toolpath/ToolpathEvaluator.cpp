/*
 * Walks a toolpath one segment at a time in two levels: the frags of a collection, and the
 * segments an iterator yields within a frag. The constructor finds the collection, sets the
 * rotation and frag count, then calls GotoStart; Next advances the iterator and goes on to the
 * following frag when it runs out. LoadFrag and LoadSegment share the work of passing over
 * degenerate segments. A walker whose fragCount is 0 counts as empty. FindSurfaceTessellations
 * stands apart from the walk: it starts again from the key given to the constructor.
 */
#include "Machining/Toolpath/ToolpathEvaluator.h"

#include <set>

#include "Core/EntityTypeNumbers.h"
#include "Core/LogFile.h"
#include "Core/RotationAngles.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Database/DatabaseServices.h"

namespace {
// Tessellations, MachiningPasses and Toolpath are looked up as plan outputs; Surfaces, SourcePlan
// and ToolpathIn are read with EvaluatePlanKeyParameter.
constexpr std::int32_t kParamTessellations = 6810;
constexpr std::int32_t kParamSurfaces = 6831;
constexpr std::int32_t kParamMachiningPasses = 6832;
constexpr std::int32_t kParamSourcePlan = 6841;
constexpr std::int32_t kParamToolpath = 6960;
constexpr std::int32_t kParamToolpathIn = 6966;

// Machining plans and the kinds grouped with them keep their passes under
// MachiningPasses; everything else that has a toolpath names it Toolpath.
constexpr std::int32_t kGroupMachining = 8;
constexpr std::int32_t kGroupMachiningOther = 20;

CEntityKey CollectionToWalk(CEntityDatabase& database, CEntityKey key)
{
    if (GetEntityCategory(database.GetEntityStore().GetEntityType(key)) == kCategoryCollection)
        return key;
    const std::int32_t group = database.ResolvePlanGroup(key);
    const bool machining = group == kGroupMachining || group == kGroupMachiningOther;
    return DatabaseServices().FindPlanOutputKey(database, key,
                                                machining ? kParamMachiningPasses : kParamToolpath);
}

// The plan's Surfaces value when it declares one: cached, else evaluated
// (and then cached).
CEntityKey SurfacesOf(CEntityDatabase& database, CEntityKey planKey)
{
    if (planKey == kNoEntity ||
        !DatabaseServices().PlanDeclaresParameter(database, planKey, kParamSurfaces))
        return kNoEntity;
    return DatabaseServices().EvaluatePlanKeyParameter(database, planKey, kParamSurfaces);
}

// The plan a chain of plans of one kind reads from, following the link
// parameter while the source is of that kind; a cycle ends the chain with
// no plan.
CEntityKey FollowChain(CEntityDatabase& database, CEntityKey planKey, std::int32_t kind,
                       std::int32_t linkId)
{
    // With A and B of the given kind and P of another, A -> B -> P answers P, while A -> B -> A
    // meets A a second time and answers no plan.
    std::set<CEntityKey> visited;
    while (planKey != kNoEntity && database.GetEntityStore().GetEntityType(planKey) == kind) {
        if (!visited.insert(planKey).second)
            return kNoEntity;
        planKey = DatabaseServices().EvaluatePlanKeyParameter(database, planKey, linkId);
    }
    return planKey;
}
}  // namespace

CToolpathEvaluator::CToolpathEvaluator(CEntityDatabase* database_, CEntityKey key_,
                                       std::int32_t rotate_)
    : database(database_), key(key_), rotate(rotate_)
{
    const CEntityKey collectionKey = CollectionToWalk(*database, key);
    // Returning here leaves fragCount at 0 and iterator null, the two things Next tests before it
    // goes on.
    if (collectionKey == kNoEntity)
        return;
    collection.Acquire(database, collectionKey);
    rotationAngles = {collection->GetARotation(), collection->GetBRotation(),
                      collection->GetCRotation()};
    rotation = QuaternionFromEulerAngles({rotationAngles.x, rotationAngles.y, rotationAngles.z});
    // LoadFrag loops up to fragCount, so the count has to be set before GotoStart.
    fragCount = collection->GetMembers().Size();
    GotoStart();
}

CToolpathEvaluator::~CToolpathEvaluator()
{
    // Released in the reverse order of dependence: the iterator was built on the evaluator, and
    // the evaluator on a frag of the collection.
    iterator.reset();
    fragEvaluator.Reset();
    collection.Reset();
}

bool CToolpathEvaluator::GotoStart()
{
    fragIndex = 0;
    if (LoadFrag())
        return true;
    CLogFilePtr(kLogWarning, database)
        .AppendText(
            "CToolpathEvaluator::GotoStart() - Invalid toolpath, unable to find a start segment.");
    // Zeroing the count makes a collection without a valid segment look the same to callers as no
    // collection at all.
    fragCount = 0;
    return false;
}

CEntityKey CToolpathEvaluator::CurrentFragKey() const
{
    // After the walk has ended fragIndex is no longer below fragCount, so the answer is the null
    // key; an empty walker never reaches into the collection.
    return fragIndex < fragCount ? collection->GetMembers().Elements()[fragIndex] : kNoEntity;
}

bool CToolpathEvaluator::CurrentFragHasAxisVectors() const
{
    return iterator && iterator->HasVectors();
}

bool CToolpathEvaluator::LoadFrag()
{
    while (fragIndex < fragCount) {
        CEntityKey fragKey = CurrentFragKey();
        Quaternion identity = IdentityOrientation();
        // The old iterator goes first because it was built on the evaluator that Assign is about
        // to replace. The evaluator gets the identity orientation; the collection's rotation is
        // applied later, in LoadSegment.
        iterator.reset();
        fragEvaluator.Assign(CreateEvaluator(*database, fragKey, identity, 0));
        iterator = std::make_unique<CFragIterator>(*fragEvaluator.Get(), false);
        // Degenerate segments are passed over; a frag of nothing else is
        // skipped without a word.
        do {
            if (iterator->loaded)
                return LoadSegment();
        } while (iterator->Next());
        ++fragIndex;
    }
    return false;
}

bool CToolpathEvaluator::LoadSegment()
{
    segment = ToolpathSegment{};
    // LoadFrag calls back only once its iterator has a loaded segment, so this loop is then
    // skipped and the two methods do not recurse any deeper, however many frags are passed over.
    while (!iterator->loaded) {
        if (!iterator->Next()) {
            ++fragIndex;
            return LoadFrag();
        }
    }
    // When the caller asked for no rotation, or all three angles are zero, the plain copy is made
    // and the quaternion is not used.
    const bool turned =
        rotate != 0 && (rotationAngles.x != 0 || rotationAngles.y != 0 || rotationAngles.z != 0);
    if (turned)
        MakeRotatedToolpathSegment(segment, *iterator, rotation);
    else
        MakeToolpathSegment(segment, *iterator);
    return true;
}

bool CToolpathEvaluator::Next()
{
    if (fragCount == 0 || !iterator)
        return false;
    if (iterator->Next())
        return LoadSegment();
    ++fragIndex;
    return LoadFrag();
}

CEntityKey CToolpathEvaluator::FindSurfaceTessellations(CEntityKey& tessellations)
{
    tessellations = kNoEntity;
    if (GetEntityCategory(database->GetEntityStore().GetEntityType(key)) == kCategoryCollection)
        return tessellations;
    CEntityKey surfacesPlan = SurfacesOf(*database, key);
    // A plan without Surfaces of its own borrows them from the plan its toolpath came from. For a
    // kind not listed here source stays null, and SurfacesOf then answers null too.
    if (surfacesPlan == kNoEntity) {
        const std::int32_t kind = database->GetEntityStore().GetEntityType(key);
        CEntityKey source = kNoEntity;
        if (kind == kTypeCuttingParametersPlan) {
            source = DatabaseServices().EvaluatePlanKeyParameter(*database, key, kParamToolpathIn);
        } else if (kind == kTypeToolpathCheckerPlan) {
            source = FollowChain(*database, key, kTypeToolpathCheckerPlan, kParamToolpathIn);
        } else if (kind == kTypeMetaPlan) {
            source = FollowChain(*database, key, kTypeMetaPlan, kParamSourcePlan);
        }
        surfacesPlan = SurfacesOf(*database, source);
    }
    const std::int32_t surfacesType = database->GetEntityStore().GetEntityType(surfacesPlan);
    if (surfacesPlan != kNoEntity && IsPlanCategory(GetEntityCategory(surfacesType))) {
        tessellations =
            DatabaseServices().FindPlanOutputKey(*database, surfacesPlan, kParamTessellations);
    }
    return tessellations;
}
