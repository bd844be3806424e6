#include "plans/ZLevel/EvaZProfilePlan.h"

#include "Core/LiveWorkUnit.h"
#include "Database/EntityDatabase.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Stepover/SurfaceTrimming.h"

using namespace MachParam;

namespace {
// The outline segment sets join the outline's arcs as they are; points
// nearer than this count as one.
constexpr double kOutlineSetTolerance = 0.01;  // mm
constexpr double kOutlineSetMargin = 1.0;      // mm

// The outline's own copies, so that the set outlives the record it was made
// from: the records are copied into the parts of the next level and the
// level's own weave goes once it is split.
struct SOutlineCopies
{
    SOutlineCopies(const TMsArray& sourcePoints, const std::vector<TGridC>& sourceGrids)
        : points(sourcePoints)
    {
        for (const TGridC& grid : sourceGrids)
            if (IsBoundaryLoopKind(grid.passKind))
                grids.push_back(grid);
        views = MakeGridViews(grids);
    }
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<FGridC> views;
};

class COutlineSegmentSet final : private SOutlineCopies, public ToolBoxSetRaw
{
public:
    COutlineSegmentSet(const TMsArray& sourcePoints, const std::vector<TGridC>& sourceGrids)
        : SOutlineCopies(sourcePoints, sourceGrids),
          ToolBoxSetRaw(FMsArray(SOutlineCopies::points), views.data(),
                        static_cast<std::uint32_t>(views.size()), kOutlineSetTolerance, true, false,
                        false)
    {
    }
};

// The copy written as one toolpath a pocket, its links renumbered onto the
// copy when the undercut trimmer made it, its frags the kept pieces when
// given. The working passes stay out of it, so that no companion toolpath
// of them is written beside it.
EntityList WriteTrimmedToolpaths(SZLevelToolpath& record, CEntityDatabase& database,
                                 std::int32_t& counter, bool area, bool remap, bool zigZag,
                                 const LevelPieces* kept, EntityList& frags)
{
    CLevelPasses trimmed;
    trimmed.toolpathType = record.toolpathType;
    trimmed.loopPoints = record.loopPoints;
    trimmed.loopGrids = record.loopGrids;
    trimmed.links = record.links;
    trimmed.remap = record.remap;
    const EntityList keys =
        trimmed.WritePocketToolpaths(database, counter, area, remap, zigZag, kept);
    frags.Unite(trimmed.fragKeys);
    if (!keys.IsEmpty())
        record.toolpathKey = keys.Elements().front();
    return keys;
}

// The area kinds write their pass pairs with the toolpaths; a waterline
// toolpath has no place for them, whatever the kind that made it.
bool PairsOf(bool clearsAreas, const SZLevelToolpath& record)
{
    return clearsAreas && record.toolpathType != kTypeTessToolpathWaterline;
}

// The record's working passes as one toolpath. A record without passes
// writes nothing and takes no number: the frag adjacency numbers the
// toolpaths in the order they join the output, and a number left unused
// would link every later toolpath of the run to the wrong one.
CEntityKey WriteWhole(SZLevelToolpath& record, CEntityDatabase& database, std::int32_t& counter,
                      bool pairs, bool keepOpen)
{
    if (record.passGrids.empty()) {
        record.toolpathKey = kNoEntity;
        return kNoEntity;
    }
    return record.WriteToolpath(database, counter, pairs, keepOpen);
}

EntityList OneKey(CEntityKey key)
{
    EntityList keys(true);
    keys.Add(key);
    return keys;
}
}  // namespace

void EvaZProfilePlan::BuildLevelToolpathSegmentSet(SZLevelToolpath& record)
{
    if (record.evaluator)
        return;
    auto set = std::make_shared<COutlineSegmentSet>(record.passPoints, record.passGrids);
    set->BuildToolBoxSetRoundEverything(false, -1.0, kOutlineSetMargin);
    record.evaluator = std::move(set);
}

void EvaZProfilePlan::WriteLevelToolpaths(bool direct, LiveWorkUnit& unit)
{
    const bool simultaneous = SimultaneousPassTrimmer(*this) != nullptr;
    if (ZigZagKind)
        BeginLevelToolpaths();

    CZLevelWeave& level = Current();
    const bool removeUndercuts =
        !level.UpperToolpaths.empty() && GetBoolParameter(ProfileRemoveUndercuts);
    EntityList all(true);
    const std::size_t regions = level.RegionToolpaths.size();
    for (std::size_t r = 0; r < regions; ++r) {
        if (r < level.FailedRegions.size() && level.FailedRegions[r])
            continue;
        for (SZLevelToolpath& record : level.RegionToolpaths[r]) {
            ZLevelKeyPairs pairs;
            if (direct) {
                pairs.emplace_back(record.toolpathKey, kNoEntity);
            } else if (removeUndercuts) {
                EntityList keys(true);
                bool carryOn = true;
                for (SZLevelToolpath& upper : level.UpperToolpaths)
                    for (CEntityKey key : upper.toolpathKeys.Elements()) {
                        if (!carryOn)
                            break;
                        TrimAgainstUpperToolpath(record, &key, simultaneous, keys, pairs, carryOn,
                                                 unit);
                    }
                record.allFragKeys.Unite(keys);
                if (pairs.empty())
                    pairs.emplace_back(kNoEntity, kNoEntity);
                for (const auto& pair : pairs)
                    record.toolpathKeys.Add(pair.first);
            } else {
                LiveWorkUnit writing;
                EntityList keys =
                    WriteRecordToolpaths(record, false, simultaneous, record.fragKeys, writing);
                // A record that wrote nothing keeps the key 0, as one
                // written whole without passes does.
                if (keys.IsEmpty())
                    keys = OneKey(kNoEntity);
                record.allFragKeys.Unite(record.fragKeys);
                std::vector<std::int32_t> upper;
                if (record.toolpathKey != kNoEntity)
                    DoFindUpperToolpaths(record, level.UpperToolpaths, upper);
                for (const CEntityKey key : keys.Elements()) {
                    record.toolpathKeys.Add(key);
                    if (upper.empty())
                        pairs.emplace_back(key, kNoEntity);
                    for (const std::int32_t i : upper)
                        pairs.emplace_back(
                            key, level.UpperToolpaths[static_cast<std::size_t>(i)].toolpathKey);
                }
            }
            all.Unite(record.allFragKeys);

            CEntityKey previous = kNoEntity;
            for (const auto& [key, upperKey] : pairs) {
                if (key != kNoEntity) {
                    if (key != previous)
                        AddOutputFrag(key);
                    if (direct) {
                        std::vector<std::int32_t> upper;
                        DoFindUpperToolpaths(record, level.UpperToolpaths, upper);
                        for (const std::int32_t i : upper)
                            LinkFrags(level.UpperToolpaths[static_cast<std::size_t>(i)].toolpathKey,
                                      key);
                    } else if (upperKey != kNoEntity) {
                        LinkFrags(upperKey, key);
                    }
                }
                previous = key;
            }
        }
        unit.SetProgress(static_cast<float>(r + 1) / static_cast<float>(regions));
    }
    TrimPasses(all, GetBoolParameter(EnableTrimToBoundaries) ? &TrimBoundaryBoxSet() : nullptr,
               unit);
}

void EvaZProfilePlan::TrimAgainstUpperToolpath(SZLevelToolpath& record, CEntityKey* upperKey,
                                               bool simultaneous, EntityList& fragKeys,
                                               ZLevelKeyPairs& pairs, bool& carryOn,
                                               LiveWorkUnit& unit)
{
    if (upperKey == nullptr || *upperKey == kNoEntity) {
        carryOn = true;
        return;
    }
    const double tolerance = GetRealParameter(StepMachTolerance);
    CurveTrimmer trimmer(GetBoolParameter(ProfileUndercutDebugOutput),
                         GetRealParameter(ProfileUndercutRelativePrecision),
                         GetRealParameter(ProfileUndercutTOLxyzSafetyFactor), TrimCounter);
    CEntityDatabase& database = Database();
    bool ok = false;
    {
        const CEntityHolderR<CTessToolpath> upper(&database, *upperKey);
        std::vector<FGridC> b;
        b.reserve(upper->passes.size());
        for (const GridC& pass : upper->passes)
            b.emplace_back(pass);
        const std::vector<FGridC> c = MakeGridViews(record.passGrids);
        const TMsArray& working = record.passPoints;
        record.loopPoints =
            TMsArray(working.planar, working.directionCos, working.directionSin, working.offset);
        record.loopGrids.clear();
        record.remap.clear();
        // The trimmer counts its own calls in the engine's counter.
        std::vector<TrimPair> map;
        ok = trimmer.TrimToolpath(FMsArray(record.passPoints), c.data(), c.size(),
                                  FMsArray(upper->points), b.data(), b.size(), tolerance,
                                  record.loopPoints, record.loopGrids, ClearsAreas, map,
                                  UndercutResult);
        record.remap.assign(map.begin(), map.end());
    }
    carryOn = ok;

    EntityList frags(true);
    const EntityList keys = WriteRecordToolpaths(record, ok, simultaneous, frags, unit);
    if (!keys.IsEmpty())
        fragKeys.Unite(frags);
    for (const CEntityKey key : keys.Elements())
        pairs.emplace_back(key, *upperKey);
}

EntityList EvaZProfilePlan::WriteRecordToolpaths(SZLevelToolpath& record, bool trimmed,
                                                 bool simultaneous, EntityList& frags,
                                                 LiveWorkUnit& unit)
{
    CEntityDatabase& database = Database();
    const bool pairs = PairsOf(ClearsAreas, record);
    LevelPieces pieces;
    EntityList keys(true);
    if (ZigZagKind) {
        keys = trimmed ? WriteTrimmedToolpaths(record, database, ToolpathCounter, pairs, true, true,
                                               nullptr, frags)
                       : OneKey(WriteWhole(record, database, ToolpathCounter, pairs, true));
    } else if (trimmed || simultaneous) {
        if (simultaneous) {
            LiveWorkUnit trimming(unit, 0.1f);
            TrimLevelToolpath(record, trimmed, pieces, trimming);
        }
        keys = WriteTrimmedToolpaths(record, database, ToolpathCounter, pairs, trimmed, false,
                                     simultaneous ? &pieces : nullptr, frags);
    } else {
        keys = OneKey(WriteWhole(record, database, ToolpathCounter, pairs, false));
    }

    if (ZigZagKind) {
        const CEntityKey own = record.toolpathKey;
        for (const CEntityKey key : keys.Elements()) {
            if (key == kNoEntity)
                continue;
            LevelPieces passPieces;
            // The rework reads the written toolpath of the record it is
            // given: each key takes the record's place in turn.
            record.toolpathKey = key;
            ReworkWrittenToolpath(record, record.links, passPieces);
            if (simultaneous) {
                LiveWorkUnit trimming;
                TrimWrittenToolpath(record, passPieces, trimming);
            }
            frags.Unite(CreateGroupFrags(database, key, passPieces));
        }
        record.toolpathKey = own;
    } else if (!(trimmed || simultaneous)) {
        // The pocket writer made the frags of what it committed; a toolpath
        // written whole gets them here, pass by pass.
        for (const CEntityKey key : keys.Elements())
            if (key != kNoEntity)
                frags.Unite(CreateToolpathFrags(database, key, false, {}));
    }
    return keys;
}
