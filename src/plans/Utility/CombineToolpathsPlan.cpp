/*
 * Re-emits the moves of several source toolpaths into one output toolpath, in list order.
 * CCombineToolpathsPlan declares the input, the tool parameters and the output, and
 * EvaCombineToolpathsPlan does the run. Evaluate first refuses a list that leads back to the plan
 * itself, then has CombineToolpathMoves walk each source and feed a CCreateMachining builder,
 * whose frags go into the output. Settings come from the first listed plan, but rotations are
 * zeroed afterwards because the moves are already written in the model frame.
 */
#include "plans/Utility/CombineToolpathsPlan.h"

#include <set>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Machining/Toolpath/CreateMachining.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathEvaluator.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"
#include "plans/MachiningParameters/ToolRotationParameters.h"
#include "plans/Utility/PlanOfPlans.h"
#include "plans/Utility/ToolpathUtilityMessages.h"

namespace {
// The category of the transform toolpath plan: the linker's own tool rows
// are not declared.
constexpr std::int32_t kCutterCategory = 9;
// Given to the builder when it is constructed in CombineToolpathMoves, so one tolerance holds for
// the whole combined toolpath, whatever its sources used.
constexpr double kChordTolerance = 0.01;  // mm

// The expression from which the tool parameters take their defaults: member 0 of the list in
// output 0 of the input plan. Evaluate copies its settings from that same first member, so the two
// should be changed together.
const char kFirstListedPlan[] =
    "GetSinglet(GetCollectionMembers(GetPlanOutputByIndex(CombineToolpathsIn(), 0)), 0)";

// Adds one source segment to the builder, picking the entry by segment kind. The segment's start
// is not passed on, so the builder must already stand there; CombineToolpathMoves sees to that
// with AddStraight.
void AddSegment(CCreateMachining& builder, const ToolpathSegment& s, std::int32_t kind,
                bool withAxes)
{
    // Every move, straight links included, is given index 0, so the index never sets one source
    // apart from another.
    constexpr std::int32_t kIndex = 0;
    if (withAxes) {
        // Among moves with axes only the exact helix kind has its own entry. The test comes before
        // the general arc test, which would otherwise be free to claim the segment.
        if (s.kind == kSegmentHelix)
            builder.AddHelixWithAxis(s.end, s.centre, s.radius, s.arcAxis, s.endAxis, kind);
        else if (IsAnyArcKind(s.kind))
            builder.AddArcWithAxis(s.end, s.centre, s.radius, s.arcAxis, s.endAxis, kind, kIndex);
        else
            builder.AddMoveWithAxis(s.end, s.endAxis, kind, kIndex);
        // The branch with axes handles arcs by itself, so the test for a horizontal arc below
        // concerns only moves without axis vectors.
        return;
    }
    // An arc turned out of the horizontal by the source's rotation is
    // written as chords: the builder's arc entries lie in plan.
    const bool flat = s.arcAxis.x == 0 && s.arcAxis.y == 0;
    // The test on the arc axis is exact: (0, 0, -1) counts as flat, while (0, 0.6, 0.8) does not.
    // A helical kind that is not flat falls through to the later tests, and the chorded entry
    // comes last of the arcs because it takes whatever arc is left.
    if (IsHelicalKind(s.kind) && flat)
        builder.AddCircularMove(s.end, s.centre, s.radius, s.arcAxis, kind, true, kIndex, 1.0);
    else if (IsVerticalArcKind(s.kind))
        builder.AddVerticalArc(s.end, s.centre, s.radius, s.arcAxis, kind, kIndex);
    else if (IsAnyArcKind(s.kind))
        builder.AddChordedArc(s.end, s.centre, s.radius, s.arcAxis, kind, true, kIndex);
    else
        builder.AddMove(s.end, kind, true, kIndex, 1.0);
}

void AddStraight(CCreateMachining& builder, const Cxyz<double>& point, const Cxyz<double>& axis,
                 std::int32_t kind, bool withAxes)
{
    // Uses the same choice of entry as AddSegment, so a link or start point is written with an
    // axis exactly when the move that follows it is.
    if (withAxes)
        builder.AddMoveWithAxis(point, axis, kind, 0);
    else
        builder.AddMove(point, kind, true, 0, 1.0);
}
}  // namespace

std::int32_t CombinedMoveKind(std::int32_t toolpathType)
{
    // Rapid breaks are folded into rapids, and the ramps keep their kinds. Any type not named here
    // becomes a mill move, so a new toolpath type that must stay distinct needs its own case.
    switch (toolpathType) {
    case kTypeTessToolpathRapid:
    case kTypeTessToolpathRapidBreak:
        return kTypeTessToolpathRapid;
    case kTypeTessToolpathRampUp:
        return kTypeTessToolpathRampUp;
    case kTypeTessToolpathRampDown:
        return kTypeTessToolpathRampDown;
    default:
        return kTypeTessToolpathMill;
    }
}

void CombineToolpathMoves(CEntityDatabase& database, const EntityList& plans, EntityList& frags)
{
    // The builder needs a list for its toolpaths as well as one for its frags; only the frags are
    // handed back, and this list is dropped on return.
    EntityList toolpaths(false);
    CCreateMachining builder(database, kChordTolerance, toolpaths, frags, false, {0, 0}, 0);
    // Holds the last segment emitted, across sources. It means something only once firstMember is
    // false.
    ToolpathSegment previous;
    bool firstMember = true;
    for (const CEntityKey member : plans.Elements()) {
        // Each source is walked turned into the model frame: the output is
        // unrotated.
        CToolpathEvaluator walker(&database, member, 1);
        // A source without frags is skipped before either flag changes. For the list empty, A, B,
        // toolpath A is still treated as the first and gets no link, and B is linked to the end of
        // A.
        if (walker.fragCount == 0)
            continue;
        bool firstSegment = true;
        do {
            const ToolpathSegment& s = walker.segment;
            const std::int32_t kind = CombinedMoveKind(s.toolpathType);
            const bool withAxes = walker.CurrentFragHasAxisVectors();
            if (firstSegment) {
                // Repeats the end of the last source under the new source's move kind, so that the
                // straight link to its start belongs to the new source. If A ends in a mill move
                // and B starts with a rapid, the link is a rapid.
                if (!firstMember)
                    AddStraight(builder, previous.end, previous.endAxis, kind, withAxes);
                AddStraight(builder, s.start, s.startAxis, kind, withAxes);
                firstMember = false;
                firstSegment = false;
            }
            AddSegment(builder, s, kind, withAxes);
            // The segment is copied because s refers to the walker's own storage, which the call
            // to Next in the loop condition moves on.
            previous = s;
        } while (walker.Next());
    }
    // No further move follows to close the last pass, so it is flushed here, and frags should be
    // read only after this call.
    builder.FlushPass(0, -1);
}

CCombineToolpathsPlan::CCombineToolpathsPlan() : CPlanBase(kTypeCombineToolpathsPlan)
{
    const CString& help = PlanWords().undocumentedParameter;
    DeclareInput(CombineParam::CombineToolpathsIn, kInputDependent, kNoEntity, true, help);
    // The three calls share the first-plan expression for their defaults. The rotation parameters
    // below are declared without it, in keeping with an output that is always unrotated.
    DeclareCutterParameters(*this, kTypeCombineToolpathsPlan, kCutterCategory, kFirstListedPlan,
                            RestrainNegativeThickness());
    DeclareToolDataParameters(*this, kFirstListedPlan);
    DeclareToolCatalogueParameters(*this, kFirstListedPlan);
    DeclareFixedToolRotationParameters(*this);
}

void CCombineToolpathsPlan::Save(EntityArchive& archive)
{
    // The version word goes first so that Load can refuse a record before reading any of the plan.
    archive.WriteUInt32(kClassVersion);
    WritePlanToArchive(archive, *this);
}

void CCombineToolpathsPlan::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadPlanFromArchive(archive, *this);
}

bool CCombineToolpathsPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(CombineParam::Toolpath, kTypeTessToolpathCollection, true,
                        PlanWords().undocumentedParameter);
}

EvaCombineToolpathsPlan::EvaCombineToolpathsPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaCombineToolpathsPlan::ListsItself(CEntityKey list, std::set<CEntityKey>& visited)
{
    // The visited set ends the search when plans of plans refer to each other in a ring that does
    // not include this plan. A list reached a second time has already been searched, so false
    // loses nothing.
    if (list == kNoEntity || !visited.insert(list).second)
        return false;
    CEntityHolderR<CEntityCollection> plans(GetDatabase(), list);
    for (const CEntityKey member : plans->GetMembers().Elements()) {
        // Tested before the type filter, since this plan is not itself a plan of plans and would
        // be skipped by it.
        if (member == PlanKey())
            return true;
        if (Database().GetEntityStore().GetEntityType(member) != kTypePlanOfPlans)
            continue;
        // The nested list's key is taken out in a block of its own, so the member plan is released
        // before the search goes deeper.
        CEntityKey inner = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(GetDatabase(), member);
            inner = plan->FindOutputKey(kParamCollectionOfPlansOut);
        }
        if (ListsItself(inner, visited))
            return true;
    }
    return false;
}

bool EvaCombineToolpathsPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    CEntityKey inputKey = kNoEntity;
    TryGetEntityKeyParameter(CombineParam::CombineToolpathsIn, inputKey);
    CEntityHolderR<CPlanBase> input(&database, inputKey);
    const CEntityKey listKey = input->FindOutputKey(kParamCollectionOfPlansOut);
    {
        std::set<CEntityKey> visited;
        // Runs before the list's toolpaths are read and before the output is opened, so a refused
        // plan leaves its output untouched. The first comparison covers the plan being its own
        // input, which a search through list members would not look at.
        if (inputKey == PlanKey() || ListsItself(listKey, visited)) {
            CEntityAttributesHolderR attributes;
            attributes.OpenByKey(&database, PlanKey(), true);
            CString text;
            LoadMessageText(text, kMsgCombineListsItself, attributes->GetDisplayName().c_str());
            CLogFilePtr(kLogError, &database).AppendString(text);
            return false;
        }
    }
    CEntityHolderR<CEntityCollection> list(&database, listKey);
    EntityList frags(false);
    CombineToolpathMoves(database, list->GetMembers(), frags);

    CEntityHolderW<CTessToolpathCollection> output;
    output.Attach(&database, GetPlan().FindOutputKey(CombineParam::Toolpath));
    const std::vector<CEntityKey>& members = list->GetMembers().Elements();
    if (!members.empty()) {
        CEntityHolderR<CPlanBase> first(&database, members.front());
        const CEntityKey firstToolpath = first->FindOutputKey(CombineParam::Toolpath);
        // A first plan without a toolpath output adds no settings; the assignments below still
        // apply.
        if (firstToolpath != kNoEntity) {
            CEntityHolderR<CTessToolpathCollection> source(&database, firstToolpath);
            output->CopySettings(*source);
        }
    }
    // Must follow CopySettings, which may bring in the first source's values. If that source was
    // turned by 30 degrees about A, its moves have already been turned into the model frame, and
    // keeping the 30 would apply the rotation twice.
    output->toolMode = CTessBoundaryCollection::kModeToolRecorded;
    output->aRotation = output->bRotation = output->cRotation = 0;
    output->shaftProfile.Clear();
    output->shaftProfileSet = false;
    output->AddKeys(frags);
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
