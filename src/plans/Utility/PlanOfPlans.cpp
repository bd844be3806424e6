/*
 * Groups the plans of a collection behind one plan, which passes their keys on to whoever asks for
 * its inputs or its plan list. Both requests, and the evaluator, first call ListsItself, because a
 * group that reaches itself through nested groups could never finish. The input collection is also
 * bound as the output, so the two records name one entity. Loading a version 1 archive swaps that
 * entity for a new plan collection in both records.
 */
#include "plans/Utility/PlanOfPlans.h"

#include <set>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/FrameworkMessages.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"

namespace {
constexpr std::int32_t kParamSuppressFail = 7441;
constexpr std::uint32_t kClassVersionGenericCollection = 1;

const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};

// Gives the entity's name, or its key as "#42" when it has no attributes or an empty name, so the
// log line can still identify the plan.
CString PlanLabel(CEntityDatabase* database, CEntityKey key)
{
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(database, key, true);
    if (attributes && !attributes->name.empty())
        return attributes->name;
    return "#" + std::to_string(key);
}

}  // namespace

CPlanOfPlans::CPlanOfPlans() : CPlanBase(kTypePlanOfPlans)
{
    const SPlanWords& words = PlanWords();
    DeclareInput(kParamCollectionOfPlansIn, kInputIndependent, kNoEntity, false,
                 words.undocumentedParameter);
    DeclareParameter(kParamSuppressFail, kBool, kUnitPlain, "false", words.alwaysTrue,
                     words.alwaysTrue, words.undocumentedParameter, 0);
}

void CPlanOfPlans::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    WritePlanToArchive(archive, *this);
}

void CPlanOfPlans::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    // Both versions are read the same way; version 1 then needs its collection converted, which
    // has to wait until the records that name the collection have been read.
    if (version != kClassVersion && version != kClassVersionGenericCollection)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadPlanFromArchive(archive, *this);
    if (version == kClassVersionGenericCollection)
        ConvertCollection();
}

CEntityKey CPlanOfPlans::InputCollection() const
{
    for (const CPlanIORecord& record : Inputs())
        if (record.parameterId == static_cast<std::uint32_t>(kParamCollectionOfPlansIn))
            return record.key;
    return kNoEntity;
}

void CPlanOfPlans::ConvertCollection()
{
    CEntityDatabase* database = GetDatabase();
    EntityList members(false);
    {
        // The members are copied out so that the old collection is closed before the new one is
        // created.
        CEntityHolderR<CEntityCollection> old(database, InputCollection());
        members = old->GetMembers();
    }
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CPlanCollection> converted(database, kTypePlanCollection, key);
        converted->AddKeys(members);
    }
    // The commit follows the block because the write holder must have closed first.
    database->GetEntityStore().CommitEntity(key);
    // Input and output share one collection, so both records move to the new key; otherwise the
    // output would still name the old collection.
    for (CPlanIORecord& record : Inputs())
        if (record.parameterId == static_cast<std::uint32_t>(kParamCollectionOfPlansIn))
            record.key = key;
    for (CPlanIORecord& record : Outputs())
        if (record.parameterId == static_cast<std::uint32_t>(kParamCollectionOfPlansOut))
            record.key = key;
}

// Walks the nested groups with a stack of collections still to read. If plan 5 lists group 7 and
// group 7 lists plan 5, reading 7's collection meets key 5 and answers true. A loop among other
// groups that misses this plan answers false.
bool CPlanOfPlans::ListsItself() const
{
    CEntityDatabase* database = GetDatabase();
    // Holds the groups already queued, so one listed twice is read once and a loop elsewhere
    // cannot keep the walk going.
    std::set<CEntityKey> visited{GetKey()};
    std::vector<CEntityKey> collections{InputCollection()};
    while (!collections.empty()) {
        EntityList members(false);
        {
            CEntityHolderR<CPlanCollection> collection(database, collections.back());
            members = collection->GetMembers();
        }
        collections.pop_back();
        for (const CEntityKey member : members.Elements()) {
            // This test must come before the visited test, which already contains the plan's own
            // key and would skip it.
            if (member == GetKey()) {
                CLogFilePtr(kLogError, database)
                    .AppendString(MessageText(kMsgPlanOfPlansCycleNamed,
                                              PlanLabel(database, GetKey()).c_str()));
                return true;
            }
            if (database->GetEntityStore().GetEntityType(member) != kTypePlanOfPlans ||
                !visited.insert(member).second)
                continue;
            CEntityHolderR<CPlanOfPlans> nested(database, member);
            collections.push_back(nested->InputCollection());
        }
    }
    return false;
}

void CPlanOfPlans::CollectInputKeys(MSet<CEntityKey>& keys)
{
    CPlanBase::CollectInputKeys(keys);
    // On a cycle just the base class's keys are passed on, without the members.
    if (ListsItself())
        return;
    CEntityHolderR<CPlanCollection> collection(GetDatabase(), InputCollection());
    // Direct members are enough here: a nested group is added under its own key and not expanded.
    keys.Unite(collection->GetMembers());
}

bool CPlanOfPlans::CreateOutputs(EvaPlan&)
{
    return BindOutput(kParamCollectionOfPlansOut, InputCollection(), true,
                      PlanWords().undocumentedParameter);
}

// Asks the members for their keys and does not add the group's own. A nested group repeats the
// cycle check when the recursion reaches it, so a loop deeper down that misses this plan raises
// there instead of recursing without end.
void CPlanOfPlans::AddOwnKey(MSet<CEntityKey>& keys)
{
    if (ListsItself())
        ThrowSourceLocationException(kMsgPlanOfPlansCycle);
    CEntityHolderR<CPlanCollection> collection(GetDatabase(), InputCollection());
    for (const CEntityKey member : collection->GetMembers().Elements()) {
        CEntityHolderR<CPlanBase> plan(GetDatabase(), member);
        plan->AddOwnKey(keys);
    }
}

EvaPlanOfPlans::EvaPlanOfPlans(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaPlanOfPlans::Evaluate(LiveWorkUnit* workUnit)
{
    // The cast relies on this evaluator being created for a CPlanOfPlans.
    if (static_cast<const CPlanOfPlans&>(GetPlan()).ListsItself())
        return false;
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}

EntityList MemberPlansOf(CEntityDatabase& database, CEntityKey planOfPlans)
{
    // The list is unsorted, which keeps the plans in the order in which the members add them. A
    // cyclic group raises from AddOwnKey.
    EntityList plans(false);
    CEntityHolderR<CPlanOfPlans> group(&database, planOfPlans);
    group->AddOwnKey(plans);
    return plans;
}

EntityList MemberPlansOfInput(EvaPlan& evaluator, std::int32_t inputId)
{
    CEntityKey planOfPlans = kNoEntity;
    evaluator.TryGetEntityKeyParameter(inputId, planOfPlans);
    return MemberPlansOf(evaluator.Database(), planOfPlans);
}
