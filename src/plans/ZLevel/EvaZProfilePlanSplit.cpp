/*
 * Closes the current level of the queue by deciding what becomes of its regions. SplitLevel either
 * turns the surviving regions into separate queue entries, each with its own gaps and share of the
 * weight, or keeps them in one entry without the gaps of killed regions. Region toolpaths are
 * handed on as UpperToolpaths for later work. CurrentLevel must point at an entry when the call
 * starts and stands at the end of the queue when it returns.
 */
#include <algorithm>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

using namespace MachParam;

namespace {
// Keeps in both fibre sets (Y first) only the gaps of the loops (keep), or
// only the others; the open length left. The gaps know their loops by the
// numbers of the loop marks, which the references carry first.
float KeepLoopGaps(CWeave& weave, const WeaveLoopGroup& loops, bool keep)
{
    std::vector<FibreLoopEntry> entries(loops.begin(), loops.end());
    std::sort(entries.begin(), entries.end());
    const float y = weave.yFibres.FillGapsById(entries, keep);
    const float x = weave.xFibres.FillGapsById(entries, keep);
    return x + y;
}

bool HasPasses(const SZLevelToolpath& record)
{
    // Only the first element of the key list is tested, and the emptiness check comes first so
    // that this element exists.
    return record.toolpathKey != kNoEntity ||
           (!record.toolpathKeys.IsEmpty() && record.toolpathKeys.Elements()[0] != kNoEntity);
}

void LogInfo(const ILogContext* context, const char* text, std::int32_t n, const char* tail)
{
    CLogFilePtr(kLogInformation | kLogReportCategory, context)
        .AppendText(text)
        .AppendInt(n)
        .AppendText(tail);
}
}  // namespace

bool EvaZProfilePlan::SplitLevel(bool keep, LiveWorkUnit& unit)
{
    CZLevelWeave& w = Current();
    const auto n = static_cast<std::int32_t>(w.Regions.size());
    const bool stockAreas = GetBoolParameter(CheckAreaClearanceStockShaft);
    bool answer = true;
    // A last level is done whatever failed on it: its parts would stay at
    // PosZLo and be sliced there again.
    const bool split =
        n >= 2 && !w.LastLevel && (w.ProfileFailed || GetBoolParameter(AdaptiveStepdown));
    if (split) {
        LogInfo(GetDatabase(), "Spawning weave into ", n, " parts");
        float sum = 0;
        std::int32_t spawned = 0;
        for (std::int32_t i = 1; i < n; ++i) {
            const auto ui = static_cast<std::size_t>(i);
            if (w.KilledRegions[ui]) {
                LogInfo(GetDatabase(), "part ", i, " killed");
                continue;
            }
            // w is used again after this insertion, so LevelQueue has to be a container that
            // leaves its other elements in place.
            CZLevelWeave& part = LevelQueue.emplace_front();
            part.CopyLayout(w);
            part.CopyIntervals(w);
            part.LevelZ = w.LevelZ;
            part.PassZ = w.PassZ;
            part.FlatLevelIndex = w.FlatLevelIndex;
            part.Weight = w.Weight;
            part.DepthFraction = w.DepthFraction;
            part.Resolution = w.Resolution;
            part.Thickness = w.Thickness;
            part.PartSize = KeepLoopGaps(part, w.Regions[ui], true);
            sum += part.PartSize;
            ++spawned;
            if (!w.FailedRegions[ui]) {
                part.UpperToolpaths = w.RegionToolpaths[ui];
                if (stockAreas)
                    AddProfileAreaBoxSet(part.UpperToolpaths, part.LevelZ);
            }
        }
        if (w.KilledRegions[0]) {
            LevelQueue.erase(CurrentLevel);
            CurrentLevel = LevelQueue.end();
            LogInfo(GetDatabase(), "part ", 0, " killed");
        } else {
            // Region 0 stays in w and is narrowed last, since the parts above copy w's intervals
            // while these still hold the gaps of the whole level.
            w.PartSize = KeepLoopGaps(w, w.Regions[0], true);
            sum += w.PartSize;
            if (!w.FailedRegions[0]) {
                w.UpperToolpaths = w.RegionToolpaths[0];
                if (stockAreas)
                    AddProfileAreaBoxSet(w.UpperToolpaths, w.LevelZ);
            }
            // The old weight is shared out by open length: with weight 0.8 and sizes 30 and 10, w
            // gets 0.6 and the part 0.2. The parts copied the weight before it changes here. A
            // zero sum gives weight 0 instead of a division by zero.
            w.Weight *= sum == 0 ? 0.0f : w.PartSize / sum;
        }
        // The parts were inserted at the front, so the first spawned entries are exactly them;
        // killed regions made no entry.
        auto it = LevelQueue.begin();
        for (std::int32_t k = 0; k < spawned; ++k, ++it)
            it->Weight *= sum == 0 ? 0.0f : it->PartSize / sum;
    } else {
        WeaveLoopGroup dead;
        bool alive = false;
        for (std::int32_t i = 0; i < n; ++i) {
            const auto ui = static_cast<std::size_t>(i);
            if (w.KilledRegions[ui])
                dead.insert(dead.end(), w.Regions[ui].begin(), w.Regions[ui].end());
            else
                alive = true;
        }
        // With no regions at all, alive stays false and the level is dropped below, as when all
        // its regions were killed.
        if (alive) {
            w.PartSize = KeepLoopGaps(w, dead, false);
            if (!w.ProfileFailed) {
                w.UpperToolpaths.clear();
                for (const ZLevelToolpaths& records : w.RegionToolpaths)
                    w.UpperToolpaths.insert(w.UpperToolpaths.end(), records.begin(), records.end());
                if (stockAreas)
                    AddProfileAreaBoxSet(w.UpperToolpaths, w.LevelZ);
            }
            // Two or more records with no passes among them make the answer false; a single record
            // leaves it true.
            if (!keep && w.UpperToolpaths.size() >= 2)
                answer = std::any_of(w.UpperToolpaths.begin(), w.UpperToolpaths.end(), HasPasses);
        }
        if (w.LastLevel || !alive) {
            if (!w.LastLevel)
                CLogFilePtr(kLogInformation | kLogReportCategory, GetDatabase())
                    .AppendText("Removing over offset pocket");
            LevelQueue.erase(CurrentLevel);
            // The erased entry leaves CurrentLevel and w dangling; the end iterator makes the
            // cleanup below skip it.
            CurrentLevel = LevelQueue.end();
        }
    }
    if (CurrentLevel != LevelQueue.end()) {
        CurrentLevel->ClearLevelData();
        CurrentLevel = LevelQueue.end();
    }
    unit.SetProgress(-1.0f);
    return keep || answer;
}

std::int32_t EvaZProfilePlan::AddProfileAreaBoxSet(const ZLevelToolpaths& records, double height)
{
    // Taken before the append, so it is the index of the new set: with two sets stored, 2 is
    // returned.
    const auto n = static_cast<std::int32_t>(ProfileAreaBoxSets.size());
    EntityList keys;
    for (const SZLevelToolpath& record : records)
        keys.Unite(record.toolpathKeys);
    auto set = std::make_unique<EvaToolBoxTotalProfileArea>(Database(), keys, height,
                                                            ZigZagKind || ClearsAreas);
    set->BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    ProfileAreaBoxSets.emplace_back().Assign(std::move(set));
    return n;
}
