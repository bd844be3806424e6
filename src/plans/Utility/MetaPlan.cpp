/*
 * Builds plans whose outputs mirror those of a source plan, with one output replaced by an edited
 * list. CreateMirroredOutputs gives that output an entity of its own and binds the others to the
 * source's entities. Evaluate then reads the source collection, picks members by position, adds
 * those of the delta plan, combines the lists and passes the result to FillMirroredOutput. The
 * outputs must exist before Evaluate runs, because the fill looks its target up by output id. The
 * source collection is opened for reading, and the edits work on copied key lists.
 */
#include "plans/Utility/MetaPlan.h"

#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanOutputCollections.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Framework/SourcePlanType.h"

namespace {
constexpr int kMetaUnion = 0;
constexpr int kMetaMinus = 1;
constexpr int kMetaIntersection = 2;

const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
const CMacroType kIntList{0, MACRO_TYPE_INT};

// The list is returned by value, so a caller can edit it without touching the collection, whose
// holder closes on return.
EntityList MembersOf(CEntityDatabase& database, CEntityKey collectionKey)
{
    const CEntityHolderR<CEntityCollection> collection(&database, collectionKey);
    return collection->GetMembers();
}
}  // namespace

bool CreateMirroredOutputs(CPlanBase& plan, EvaPlan& evaluator)
{
    // The source is taken by position here, while Evaluate finds it by parameter id. A plan that
    // uses this function must therefore declare its source input before any other.
    const CEntityKey sourceKey = plan.Inputs().empty() ? kNoEntity : plan.Inputs().front().key;
    CEntityDatabase* database = plan.GetDatabase();
    const CEntityHolderR<CPlanBase> source(database, sourceKey);
    const int outputId = evaluator.GetIntParameter(kParamOutputID);
    const CString& help = PlanWords().undocumentedParameter;
    bool created = true;
    for (const CPlanIORecord& record : source->Outputs()) {
        const std::int32_t id = static_cast<std::int32_t>(record.parameterId);
        // Evaluate clears and refills the edited output, which on a shared key would change the
        // source plan's own result, hence the separate entity. With OutputID 7 and source outputs
        // 5, 7 and 9, output 7 is new while 5 and 9 keep the source's keys. The create or bind
        // call stands before "&& created", so one failure does not skip the outputs after it.
        if (id == outputId)
            created = plan.CreateOutput(id, database->GetEntityStore().GetEntityType(record.key),
                                        record.flag, help) &&
                      created;
        else
            created = plan.BindOutput(id, record.key, record.flag, help) && created;
    }
    return created;
}

CEntityKey FindPlanOutput(CEntityDatabase& database, CEntityKey planKey, std::int32_t outputId)
{
    const CEntityHolderR<CPlanBase> plan(&database, planKey);
    return plan->FindOutputKey(outputId);
}

void FillMirroredOutput(EvaPlan& evaluator, std::int32_t outputId, CEntityKey sourceCollection,
                        const EntityList& keys)
{
    CEntityDatabase& database = evaluator.Database();
    CPlanBase& plan = evaluator.GetPlan();
    {
        // Both holders close at the end of this block, before the plan adds keys to the same
        // output.
        const CEntityHolderR<CEntityCollection> source(&database, sourceCollection);
        CEntityHolderW<CEntityCollection> own;
        own.Attach(&database, plan.FindOutputKey(outputId));
        // A run lists what it selected, not that and the previous run's too.
        own->Clear();
        own->CopySettings(*source);
    }
    // With no keys the output stays empty but still carries the source's settings.
    if (!keys.IsEmpty())
        plan.AddKeysToOutputCollection(outputId, keys);
}

CMetaPlan::CMetaPlan() : CMirroredOutputPlan(kTypeMetaPlan)
{
    const SPlanWords& words = PlanWords();
    DeclareInput(kParamSourcePlanInput, kInputDependent, kNoEntity, false,
                 words.undocumentedParameter);
    DeclareInput(kParamDeltaPlan, kInputDependent, kNoEntity, false, words.undocumentedParameter);
    DeclareParameter(kParamMetaOperationId, kInt, kUnitPlain, "0", words.alwaysTrue,
                     words.alwaysTrue, words.undocumentedParameter, 1);
    DeclareParameter(kParamOutputID, kInt, kUnitPlain, "0", words.alwaysTrue, words.alwaysTrue,
                     words.undocumentedParameter, 1);
    DeclareParameter(kParamDeltaPlanOutputID, kInt, kUnitPlain, "0", words.alwaysTrue,
                     words.alwaysTrue, words.undocumentedParameter, 1);
    DeclareParameter(kParamMetaIndices, kIntList, kUnitPlain, "[i: ]", words.alwaysTrue,
                     words.alwaysTrue, words.undocumentedParameter, 1);
}

std::int32_t CMirroredOutputPlan::GetPlanType()
{
    return SourcePlanType(*this, kParamSourcePlanInput);
}

bool CMirroredOutputPlan::CreateOutputs(EvaPlan& evaluator)
{
    return CreateMirroredOutputs(*this, evaluator);
}

EvaMetaPlan::EvaMetaPlan(CEntityDatabase& database, CEntityKey planKey) : EvaPlan(database, planKey)
{
}

bool EvaMetaPlan::Evaluate(LiveWorkUnit* workUnit)
{
    const int outputId = GetIntParameter(kParamOutputID);
    // 0 is the declared default and stands for no chosen output, so the run succeeds without
    // looking up a source collection.
    if (outputId == 0) {
        if (workUnit)
            workUnit->SetProgress(1.0f);
        return true;
    }
    CEntityDatabase& database = Database();
    const CEntityKey sourceCollection =
        FindPlanOutput(database, FindInputKey(GetPlan(), kParamSourcePlanInput), outputId);
    EntityList base = MembersOf(database, sourceCollection);

    IntList indices;
    GetIntListParameter(kParamMetaIndices, indices);
    EntityList selection(false);
    const std::vector<CEntityKey>& members = base.Elements();
    // Positions count from 0 in the source's member order, and those outside the list are dropped
    // without an error. For members 10, 20, 30 and indices 0, 2, 7 the selection is 10, 30.
    for (const int index : indices.Elements())
        if (index >= 0 && static_cast<std::size_t>(index) < members.size())
            selection.Add(members[static_cast<std::size_t>(index)]);

    const CEntityKey delta = FindInputKey(GetPlan(), kParamDeltaPlan);
    // The delta plan is optional; without it the selection holds just the picked members.
    if (delta != kNoEntity) {
        const int deltaOutputId = GetIntParameter(kParamDeltaPlanOutputID);
        selection.Unite(MembersOf(database, FindPlanOutput(database, delta, deltaOutputId)));
    }
    selection.SetSorted(true);

    // With source members 10, 20, 30 and a selection of 10, 30, 40, union gives 10, 20, 30, 40,
    // minus gives 20 and intersection gives 10, 30.
    switch (GetIntParameter(kParamMetaOperationId)) {
    case kMetaUnion:
        base.Unite(selection);
        break;
    case kMetaMinus:
        base.Subtract(selection);
        break;
    case kMetaIntersection:
        base.Intersect(selection);
        break;
    // Another operation id leaves base as read, so the output lists the source's members
    // unchanged.
    default:
        break;
    }
    FillMirroredOutput(*this, outputId, sourceCollection, base);
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
