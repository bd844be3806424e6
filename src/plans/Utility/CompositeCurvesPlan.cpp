/*
 * Joins tessellated curves whose ends meet into chains and records each chain as a composite of
 * the source curves. Evaluate reads the curves of the input plan's first output and notes each
 * one's ends and source in m_ends. It then grows a chain from each unused record, first forward
 * and then backward. AppendCurveKeys flattens sources that are composites themselves, so chains
 * hold plain curve keys, and AddChain commits the new composite and adds it to the output.
 */
#include "plans/Utility/CompositeCurvesPlan.h"

#include <algorithm>
#include <string>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"

namespace {

// Compares squared lengths, which spares a square root. Ends 0.0005 apart give 0.00000025, below
// the limit of 0.000001, and join; the test is strict, so a gap equal to the tolerance is not
// meant to join.
bool Meet(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const Cxyz<double> d = a - b;
    const double tolerance = EvaCompositeCurvesPlan::kChainTolerance;
    return d.x * d.x + d.y * d.y + d.z * d.z < tolerance * tolerance;
}

// The first and last point of the curve's pass.
std::pair<Cxyz<double>, Cxyz<double>> EndPoints(const CTessSimpleCurve& curve)
{
    // Only the first pass is looked at; later passes of the curve have no part in chaining.
    const GridC* pass = curve.FirstPass();
    if (!pass || pass->count == 0)
        return {};
    FGridC view(*pass);
    // Goes through the pass's grid to the point index and checks it against the point count, so a
    // damaged curve raises an error instead of reading past the points. Coordinates are stored as
    // floats and widened here for the distance test.
    const auto point = [&](std::uint64_t position) {
        const std::uint64_t index = GetGridPoint(view, position).PointIndex();
        if (index >= curve.points.PointCount())
            ThrowSourceLocationException(kMsgBadInputData);
        const Cxyz<float> p = curve.points.Point(index);
        return Cxyz<double>{p.x, p.y, p.z};
    };
    return {point(0), point(view.count - 1)};
}
}  // namespace

CCompositeCurvesPlan::CCompositeCurvesPlan() : CPlanBase(kTypeCompositeCurvesPlan)
{
    DeclareInput(kParamCompositeTessellations, kInputDependent, kNoEntity, true,
                 PlanWords().undocumentedParameter);
}

void CCompositeCurvesPlan::Save(EntityArchive& archive)
{
    // Load reads this word before anything else, so the two methods must keep the same order.
    archive.WriteUInt32(kClassVersion);
    WritePlanToArchive(archive, *this);
}

void CCompositeCurvesPlan::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadPlanFromArchive(archive, *this);
}

bool CCompositeCurvesPlan::CreateOutputs(EvaPlan&)
{
    // Evaluate fills this collection through AddChain, under the same parameter id.
    CreateOutput(kParamCompositeCurves, kTypeEntityCollection, false,
                 PlanWords().undocumentedParameter);
    return true;
}

EvaCompositeCurvesPlan::EvaCompositeCurvesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

void EvaCompositeCurvesPlan::AppendCurveKeys(CEntityKey key, bool reversed,
                                             std::vector<CEntityKey>& keys)
{
    // Starts the search with an empty path; the private overload carries that path through the
    // recursion.
    std::vector<CEntityKey> open;
    AppendCurveKeys(key, reversed, keys, open);
}

void EvaCompositeCurvesPlan::AppendCurveKeys(CEntityKey key, bool reversed,
                                             std::vector<CEntityKey>& keys,
                                             std::vector<CEntityKey>& open)
{
    // Anything that is not a composite curve is taken as a single segment, whatever its type, and
    // ends the recursion.
    if (Database().GetEntityStore().GetEntityType(key) != kTypeMarlstoneCompositeCurve) {
        keys.push_back(key);
        return;
    }
    // A composite that holds itself, as only a damaged archive can give, is
    // refused rather than followed down the stack.
    if (std::ranges::find(open, key) != open.end()) {
        CLogFilePtr(kLogError, &Database())
            .AppendString("Composite curve " + std::to_string(key) + " contains itself.");
        ThrowSourceLocationException(kMsgBadInputData);
    }
    // The segments are copied so that the composite is released before the recursion opens others,
    // and so that reversing them leaves the stored curve as it is.
    std::vector<CEntityKey> segments;
    {
        CEntityHolderR<CMarlstoneCompositeCurve> composite(&Database(), key);
        segments = composite->segmentKeys;
    }
    // The flag is also passed down, so nested composites turn round too. For a composite of B and
    // 3, where B holds 1 and 2, the reversed order is 3, 2, 1; reversing this level alone would
    // give 3, 1, 2.
    if (reversed)
        std::ranges::reverse(segments);
    // The list holds only the composites between the root and the current key. Because each is
    // removed after its segments, a composite used twice side by side is accepted, and only one
    // nested in itself is refused.
    open.push_back(key);
    for (const CEntityKey segment : segments)
        AppendCurveKeys(segment, reversed, keys, open);
    open.pop_back();
}

CEntityKey EvaCompositeCurvesPlan::CreateCompositeCurve(const std::vector<CEntityKey>& keys)
{
    // The list must not be empty, because the source entity is read from the first key. The block
    // ends both holders before the new entity is committed.
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CMarlstoneCompositeCurve> composite(&Database(),
                                                           kTypeMarlstoneCompositeCurve, key);
        composite->segmentKeys = keys;
        CEntityHolderR<CGeometryBase> first(&Database(), keys.front());
        composite->SetSourceKey(first->GetSourceKey());
    }
    Database().GetEntityStore().CommitEntity(key);
    return key;
}

void EvaCompositeCurvesPlan::AddChain(const std::vector<CEntityKey>& keys)
{
    if (keys.empty())
        return;
    GetPlan().AddToOutputCollection(kParamCompositeCurves, CreateCompositeCurve(keys));
}

bool EvaCompositeCurvesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    EntityList members(false);
    {
        CEntityKey planKey = kNoEntity;
        // The input record is found by its parameter id; the ids are compared as unsigned because
        // the record stores them that way.
        for (const CPlanIORecord& record : GetPlan().Inputs())
            if (record.parameterId == static_cast<std::uint32_t>(kParamCompositeTessellations))
                planKey = record.key;
        CEntityHolderR<CPlanBase> plan(&Database(), planKey);
        CEntityHolderR<CTessCollection> tessellations(&Database(), plan->GetOutputKey(0));
        members = tessellations->GetMembers();
    }
    const std::vector<CEntityKey>& curves = members.Elements();
    // One curve needs no search for neighbours: its flattened source becomes the only chain. With
    // no curves at all, neither branch runs and no chain is added.
    if (curves.size() == 1) {
        CEntityKey source = kNoEntity;
        {
            CEntityHolderR<CTessSimpleCurve> curve(&Database(), curves.front());
            source = curve->sourceKey;
        }
        if (source != kNoEntity) {
            std::vector<CEntityKey> keys;
            AppendCurveKeys(source, false, keys);
            AddChain(keys);
        }
    } else if (curves.size() > 1) {
        // The records are cleared for each run. The search below keeps pointers into this vector,
        // so it must not grow once chaining starts.
        m_ends.clear();
        m_ends.reserve(curves.size());
        for (const CEntityKey key : curves) {
            CEntityHolderR<CTessSimpleCurve> curve(&Database(), key);
            const auto [start, end] = EndPoints(*curve);
            // A curve without a source entity is recorded as already used: it can neither start a
            // chain nor bridge two others, since there would be no key to put in the composite.
            m_ends.push_back({curve->sourceKey == kNoEntity, start, end, curve->sourceKey});
        }
        // Finds the first record not yet used with an end at point: its start
        // before its end, reversed when it meets by its end.
        const auto findNext = [&](const Cxyz<double>& point, bool& reversed) -> CurveEndRecord* {
            for (CurveEndRecord& record : m_ends) {
                if (record.used)
                    continue;
                if (Meet(point, record.start)) {
                    reversed = false;
                    return &record;
                }
                if (Meet(point, record.end)) {
                    reversed = true;
                    return &record;
                }
            }
            return nullptr;
        };
        // Each round uses up at least its seed, so the loop ends. A curve that meets nothing still
        // becomes a chain of its own.
        for (;;) {
            const auto seed = std::ranges::find_if(m_ends, [](const auto& r) { return !r.used; });
            if (seed == m_ends.end())
                break;
            std::vector<CEntityKey> forward;
            std::vector<CEntityKey> backward;
            AppendCurveKeys(seed->source, false, forward);
            seed->used = true;
            Cxyz<double> chainStart = seed->start;
            Cxyz<double> chainEnd = seed->end;
            bool reversed = false;
            // On a closed loop the chain's end comes back to the seed, but the seed is already
            // marked used, so the search stops there instead of going round again.
            while (CurveEndRecord* next = findNext(chainEnd, reversed)) {
                AppendCurveKeys(next->source, reversed, forward);
                next->used = true;
                // A curve met by its end was added reversed, so its free end is its start.
                chainEnd = reversed ? next->start : next->end;
            }
            // Growing backward, a curve that starts at the chain's start runs
            // away from it, so it is taken as found and its far end leads on.
            while (CurveEndRecord* next = findNext(chainStart, reversed)) {
                AppendCurveKeys(next->source, reversed, backward);
                next->used = true;
                chainStart = reversed ? next->start : next->end;
            }
            // The backward keys were gathered going away from the seed, so they are put in front
            // in opposite order. If the curve before the seed has segments 1 and 2 and its end
            // meets the chain's start, it is added as 2, 1 and comes out here as 1, 2, followed by
            // the seed.
            std::vector<CEntityKey> chain(backward.rbegin(), backward.rend());
            chain.insert(chain.end(), forward.begin(), forward.end());
            AddChain(chain);
        }
    }
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
