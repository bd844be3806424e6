/*
 * Repeats the toolpaths of a source plan at several heights and links the copies of each one from
 * top to bottom. Evaluate finds the source plan, picks a branch by its kind and ends in CopyAll,
 * which does the work for every branch. CopyAll checks all types and values first, then walks the
 * sources either along their adjacency chain or in list order, making, linking and trimming the
 * copies of one source before it takes the next. The running copy number serves as the toolpath
 * number, as the index into the output list and as the measure of progress.
 */
#include "plans/Stepover/EvaAxiallyOffsetPassesPlan.h"

#include <cmath>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Stepover/AxiallyOffsetPassesPlan.h"
#include "plans/Stepover/StepoverMessages.h"

using namespace MachParam;

namespace {
const Quaternion kIdentity{0, 0, 0, 1};

bool Contains(const EntityList& list, CEntityKey key)
{
    return list.IndexOf(key) >= 0;
}

// Scans the whole list, so the order of its elements does not matter; an empty list gives
// kNoEntity.
CEntityKey Smallest(const EntityList& list)
{
    CEntityKey best = kNoEntity;
    for (const CEntityKey key : list.Elements())
        if (best == kNoEntity || key < best)
            best = key;
    return best;
}

// The removal has to match how the list is kept, since sorted and unsorted lists each have their
// own call.
void Remove(EntityList& list, CEntityKey key)
{
    if (list.IsSorted())
        list.RemoveSorted(key);
    else
        list.RemoveUnsorted(key);
}
}  // namespace

CEntityKey NextToolpathInChain(CEntityKey previous, EntityList& remaining,
                               const EvaFragAdjacency& adjacency)
{
    CEntityKey next = kNoEntity;
    // At the start there is no previous toolpath, so the search for a successor is skipped and a
    // chain head is looked for.
    if (previous != kNoEntity)
        for (const CEntityKey successor : adjacency.NextSet(previous).Elements())
            if (Contains(remaining, successor)) {
                next = successor;
                break;
            }
    // With 4, 7 and 9 remaining and only 4 having a predecessor, 7 is taken: 4 is smaller but lies
    // inside a chain.
    if (next == kNoEntity)
        for (const CEntityKey key : remaining.Elements())
            if ((next == kNoEntity || key < next) && adjacency.PreviousSet(key).IsEmpty())
                next = key;
    // Reached when each remaining key has a predecessor, as in a closed ring. Taking the smallest
    // key breaks the ring at a fixed place, so the order is repeatable.
    if (next == kNoEntity)
        next = Smallest(remaining);
    if (next != kNoEntity)
        Remove(remaining, next);
    return next;
}

EvaAxiallyOffsetPassesPlan::EvaAxiallyOffsetPassesPlan(CEntityDatabase& database,
                                                       CEntityKey planKey)
    : EvaMachiningBasePlan(database, planKey)
{
}

bool EvaAxiallyOffsetPassesPlan::IsCopiedType(std::int32_t type)
{
    switch (type) {
    case kTypeTessToolpathImported:
    case kTypeTessToolpathZImported:
    case kTypeTessToolpath:
    case kTypeTessToolpathMill:
    case kTypeTessToolpathMachineAlongCurve:
    case kTypeTessToolpathAreaClear:
    case kTypeTessToolpathHorizontalArea:
    case kTypeTessToolpathWaterline:
        return true;
    default:
        return false;
    }
}

CEntityKey EvaAxiallyOffsetPassesPlan::MakeOffsetCopy(CEntityKey source, double distance,
                                                      std::int32_t number)
{
    if (!IsCopiedType(Database().GetEntityStore().GetEntityType(source)))
        return kNoEntity;
    CEntityHolderR<CTessToolpath> toolpath(GetDatabase(), source);
    return toolpath->CopyWithOffset(kNoEntity, distance, number);
}

// Leaves keys untouched for a type without an offset copy. The flag handed to CreateFrags is true
// for just four of the copied types: Z imported, area clear, horizontal area and waterline.
void EvaAxiallyOffsetPassesPlan::CreateCopyFrags(CEntityKey toolpath, EntityList& keys)
{
    const std::int32_t type = Database().GetEntityStore().GetEntityType(toolpath);
    if (!IsCopiedType(type))
        return;
    const bool flag = type == kTypeTessToolpathZImported || type == kTypeTessToolpathAreaClear ||
                      type == kTypeTessToolpathHorizontalArea || type == kTypeTessToolpathWaterline;
    CEntityHolderR<CTessLinearBase> read(GetDatabase(), toolpath);
    read->CreateFrags(keys, flag);
}

bool EvaAxiallyOffsetPassesPlan::CopyAll(CEntityKey passes, EOrder order, bool refuseFragLists,
                                         LiveWorkUnit& unit)
{
    // Every branch trims to the constraint boundaries it is asked to.
    const bool trim = GetBoolParameter(EnableTrimToBoundaries);
    if (trim)
        ResolveConstraintBoundaries();

    CEntityHolderR<CMachiningPassesCollection> collection(GetDatabase(), passes);
    EvaluatorHolder<EvaFragAdjacency> adjacency(Database(), collection->fragAdjacencyKey, kIdentity,
                                                0);
    EntityList toolpaths(true);
    adjacency->FragsToToolpaths(collection->GetMembers(), toolpaths, false);
    const double stepdown = GetRealParameter(Stepdown);
    const std::int32_t offsets = GetIntParameter(AxialParam::NumberOfOffsets);
    // A stepdown that is not finite would spoil every height, and a negative count would leave the
    // level loop without a pass. A count of 0 is valid and gives one copy at the source height.
    if (!std::isfinite(stepdown) || offsets < 0)
        throw CPlanAbortException(kMsgBadInputData);

    if (refuseFragLists && !adjacency->Entity().fragGroups.empty())
        return false;
    // A type without an offset copy fails the run before anything is made.
    for (const CEntityKey key : toolpaths.Elements()) {
        const std::int32_t type = Database().GetEntityStore().GetEntityType(key);
        if (!IsCopiedType(type)) {
            CLogFilePtr(kLogError, GetDatabase())
                .AppendString(MessageText(kMsgAxialOffsetUncopiedType, type));
            return false;
        }
    }
    // Only the chain order asks the adjacency for successors and predecessors, so only it needs
    // the toolpaths set there before the first NextToolpathInChain call.
    if (order == EOrder::kChain)
        adjacency->SetToolpaths(toolpaths);

    const std::size_t count = toolpaths.Size();
    if (count == 0)
        return true;
    LiveWorkUnit whole(unit, 1.0f);
    const double total = static_cast<double>(offsets + 1) * static_cast<double>(count);
    ToolBoxSet* boundaries = trim ? &TrimBoundaryBoxSet() : nullptr;
    EntityList remaining = toolpaths;
    CEntityKey previous = kNoEntity;
    std::int32_t number = 0;
    // Copies one source from the top level down. With 2 offsets and a stepdown of 5, the first
    // source gives copies at 10, 5 and 0 numbered 0, 1 and 2, and the next source goes on with 3.
    auto copyLevels = [&](CEntityKey source, LiveWorkUnit& part) {
        for (std::int32_t n = offsets; n >= 0; --n) {
            const CEntityKey copy =
                MakeOffsetCopy(source, static_cast<double>(n) * stepdown, number);
            Database().GetEntityStore().CommitEntity(copy);
            EntityList frags;
            CreateCopyFrags(copy, frags);
            AddOutputFrag(copy);
            // The top copy has nothing above it to link to. For the others, number - 1 indexes the
            // copy made just before, which holds only while the output list starts empty and grows
            // by exactly one entry per copy.
            if (n != offsets)
                LinkFrags(OutputFrags().Elements().at(static_cast<std::size_t>(number - 1)), copy);
            TrimPasses(frags, boundaries, part);
            ++number;
            part.SetProgress(LiveWorkUnit::kKeepProgress);
        }
    };
    for (std::size_t k = 0; k < count; ++k) {
        const CEntityKey source = order == EOrder::kChain
                                      ? NextToolpathInChain(previous, remaining, *adjacency.Get())
                                      : toolpaths.Elements()[k];
        previous = source;
        // The share is the point reached once this source is done, so it must be computed before
        // copyLevels advances number. With 1 offset and 2 sources the total is 4 and the shares
        // are 0.5 and 1.0.
        LiveWorkUnit part(whole,
                          static_cast<float>((static_cast<double>(number) + offsets + 1) / total));
        copyLevels(source, part);
    }
    return true;
}

bool EvaAxiallyOffsetPassesPlan::OffsetPasses(CEntityKey passes, LiveWorkUnit& unit)
{
    return CopyAll(passes, EOrder::kChain, true, unit);
}

bool EvaAxiallyOffsetPassesPlan::OffsetBoundaryPasses(CEntityKey passes, LiveWorkUnit& unit)
{
    return CopyAll(passes, EOrder::kChain, false, unit);
}

bool EvaAxiallyOffsetPassesPlan::OffsetHorizontalAreaPasses(CEntityKey passes, LiveWorkUnit& unit)
{
    return CopyAll(passes, EOrder::kKeys, false, unit);
}

bool EvaAxiallyOffsetPassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit != nullptr ? *workUnit : detached;
    CEntityKey sourceKey = kNoEntity;
    TryGetEntityKeyParameter(MachiningPassesIn, sourceKey);
    std::int32_t kind = 0;
    CEntityKey passes = kNoEntity;
    {
        // The holder lives only in this block, so the source plan is no longer held for reading
        // while the copies are made.
        CEntityHolderR<CPlanBase> source(GetDatabase(), sourceKey);
        kind = const_cast<CPlanBase&>(*source).GetPlanType();
        passes = source->FindOutputKey(MachiningPasses);
    }
    bool done = false;
    switch (kind) {
    case kTypeBoundaryPassesPlan:
        done = OffsetBoundaryPasses(passes, unit);
        break;
    case kTypeHorizontalAreaPassesPlan:
        done = OffsetHorizontalAreaPasses(passes, unit);
        break;
    case kTypeRasterPassesPlan:
    case kTypeRadialPassesPlan:
    case kTypeSpiralPassesPlan:
    case kTypeMorphedPassesPlan:
    case kTypeMachineAlongCurvePlan:
    case kTypeImportedPassesPlan:
        done = OffsetPasses(passes, unit);
        break;
    default:
        return false;
    }
    // A failed run leaves no output behind as if it were one.
    if (done)
        CommitFragAdjacency();
    return done;
}
