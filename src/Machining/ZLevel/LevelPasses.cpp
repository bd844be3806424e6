/*
 * Turns one level's grids of points into mill toolpath entities, either as a single toolpath or as
 * one per pocket, and has the frags made from them. The pocket path groups the boundary loops
 * through the query interface, fills a grid list per pocket, creates the toolpath, may attach a
 * companion, then commits and collects frags. Grid indices are the shared currency: links, pieces
 * and pocket groups refer to positions in the loop grid list, so the lists built here keep that
 * length and order. A toolpath is created and released first, changed while still uncommitted, and
 * committed before its frags are made.
 */
#include "Machining/ZLevel/LevelPasses.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/ZLevel/PocketFinding.h"
#include "Database/EntityStore.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

bool IsBoundaryLoopKind(std::int32_t passKind)
{
    return passKind == kOuterLoopKind || passKind == kInnerLoopKind;
}

namespace {
// No chording of arcs: the loops keep their arcs in the set.
constexpr double kNoChordTolerance = -1;
// Beyond this plus the loops' extent no point of a level lies.
constexpr double kInteriorReach = 1000;  // mm

// Holds no state: each query builds its own raw set from the points and loops it is given, so one
// instance can serve every caller.
class CToolBoxLevelLoopQueries final : public ILevelLoopQueries
{
public:
    virtual ~CToolBoxLevelLoopQueries() = default;

    std::vector<std::vector<std::uint64_t>>
    FindPockets(const FMsArray& points, std::span<const FGridC> loops) const override
    {
        ToolBoxSetRaw set(points, loops.data(), static_cast<std::uint32_t>(loops.size()),
                          kNoChordTolerance, true, true, true);
        set.BuildToolBoxSetRoundEverything(false, -1, 0);
        const CRawSetPocketMeasures measures(set);
        PocketList pockets;
        CFindPockets(measures, pockets).FindPockets();
        return pockets;
    }

    std::vector<bool> AreInside(const FMsArray& points, std::span<const FGridC> loops,
                                const std::vector<Cxy<double>>& at) const override
    {
        ToolBoxSetRaw set(points, loops.data(), static_cast<std::uint32_t>(loops.size()),
                          kNoChordTolerance, true, false, true);
        set.BuildToolBoxSetRoundEverything(false, -1, 0);
        // The reach grows with the longer side of the loops' region: a region 200 by 80 gives
        // 1200. A span that is not positive, as with no extent, leaves the bare 1000.
        const double span =
            std::max(set.region.xmax - set.region.xmin, set.region.ymax - set.region.ymin);
        const double reach = kInteriorReach + (span > 0 ? span : 0);
        std::vector<bool> inside;
        // One answer per point in the order of the input, which the pocket writer relies on to
        // match answers to passes. A measure of exactly 0 counts as outside.
        for (const Cxy<double>& p : at)
            inside.push_back(MeasureInteriorDistance2D(p.x, p.y, reach, set) > 0);
        return inside;
    }
};
}  // namespace

const ILevelLoopQueries& ToolBoxLevelLoopQueries()
{
    // Built on the first call and kept until the program ends, so the returned reference can serve
    // as a default argument.
    static const CToolBoxLevelLoopQueries queries;
    return queries;
}

CEntityKey CreateMillToolpath(const CLevelPasses& record, CEntityDatabase& database,
                              std::int32_t levelNumber, const FMsArray& points,
                              std::span<const FGridC> grids, std::span<const LevelLink> links,
                              bool horizontal)
{
    // The test is on the length of the list, not on its content: a list of empty grids still makes
    // a toolpath.
    if (grids.empty())
        return kNoEntity;
    CEntityKey key = kNoEntity;
    const auto type = static_cast<std::uint32_t>(record.toolpathType);
    if (horizontal) {
        // The waterline kind has no pass pairs: the typed reference refuses
        // it, as it refuses any class outside the horizontal-area family.
        CEntityHolderW<CTessToolpathHorizontalArea> toolpath(&database, type, key);
        toolpath->AppendGeometry(points, grids, kNoEntity);
        toolpath->passPairs.assign(links.begin(), links.end());
        // Orders the toolpath's own pairs by first index, then second: (4,1), (2,7), (2,3) become
        // (2,3), (2,7), (4,1). The record's links keep their order.
        std::sort(toolpath->passPairs.begin(), toolpath->passPairs.end());
        toolpath->toolpathNumber = levelNumber;
    } else {
        CEntityHolderW<CTessToolpathMill> toolpath(&database, type, key);
        toolpath->AppendGeometry(points, grids, kNoEntity);
        toolpath->toolpathNumber = levelNumber;
    }
    return key;
}

CEntityKey CLevelPasses::WriteToolpath(CEntityDatabase& database, std::int32_t& levelCounter,
                                       bool horizontal, bool keepOpen)
{
    const std::vector<FGridC> views = MakeGridViews(passGrids);
    // A toolpath kept open takes the horizontal form even when horizontal is false, because a
    // companion can be recorded only on that family. LinkSubToolpath does that later and commits
    // the key itself.
    const CEntityKey key = CreateMillToolpath(*this, database, levelCounter, FMsArray(passPoints),
                                              views, links, horizontal || keepOpen);
    if (key != kNoEntity && !keepOpen)
        database.GetEntityStore().CommitEntity(key);
    // The counter moves on even when there were no grids and the key is kNoEntity, unlike in the
    // pocket writer, which skips the count in that case.
    ++levelCounter;
    toolpathKey = key;
    return key;
}

namespace {
// The boundary loops among the grids, as views, with their grid indices.
struct SLoopViews
{
    explicit SLoopViews(const std::vector<TGridC>& grids, const std::vector<std::size_t>* only)
    {
        // Both lists grow together, so position n in views belongs to grid indices[n]. Grids of
        // kinds 30, 5, 31 give indices 0 and 2. An index past the end is passed over.
        auto take = [&](std::size_t i) {
            if (i < grids.size() && IsBoundaryLoopKind(grids[i].passKind)) {
                views.emplace_back(grids[i]);
                indices.push_back(i);
            }
        };
        if (only == nullptr) {
            for (std::size_t i = 0; i < grids.size(); ++i)
                take(i);
        } else {
            for (const std::size_t i : *only)
                take(i);
        }
    }
    std::vector<FGridC> views;
    std::vector<std::size_t> indices;
};

// Each pocket's grid indices, outer loop first. Fewer than two outer loops
// make one pocket of every grid.
std::vector<std::vector<std::size_t>> GroupPockets(const CLevelPasses& record,
                                                   const ILevelLoopQueries& queries)
{
    const auto outer = std::count_if(record.loopGrids.begin(), record.loopGrids.end(),
                                     [](const TGridC& g) { return g.passKind == kOuterLoopKind; });
    std::vector<std::vector<std::size_t>> groups;
    // The single group takes open passes along with loops, so nothing has to be placed afterwards.
    // With no grids at all it is one empty group, from which no toolpath is made.
    if (outer < 2) {
        groups.emplace_back();
        for (std::size_t i = 0; i < record.loopGrids.size(); ++i)
            groups.back().push_back(i);
        return groups;
    }
    // Open passes are no loops: they would give the scanlines crossings that
    // bound nothing. They join their pockets afterwards, by where they lie.
    const SLoopViews loops(record.loopGrids, nullptr);
    const std::vector<std::vector<std::uint64_t>> pockets =
        queries.FindPockets(FMsArray(record.loopPoints), loops.views);
    for (const std::vector<std::uint64_t>& pocket : pockets) {
        groups.emplace_back();
        // The query numbers the loops it was handed, not the grids. With loop indices 0 and 2, a
        // pocket answered as 0, 1 becomes grids 0, 2.
        for (const std::uint64_t i : pocket)
            if (i < loops.indices.size())
                groups.back().push_back(loops.indices[i]);
    }
    return groups;
}

// The pieces of the grids a pocket's toolpath holds: the other pockets'
// grids are empty in it, and their pieces would run along nothing.
LevelPieces OwnPieces(const std::vector<FGridC>& grids, const LevelPieces& kept)
{
    // One list per grid, even where it stays empty, because the pieces are matched to the passes
    // by position. Grids beyond the end of kept get no pieces.
    LevelPieces own(grids.size());
    for (std::size_t i = 0; i < grids.size() && i < kept.size(); ++i)
        if (grids[i].count != 0)
            own[i] = kept[i];
    return own;
}
}  // namespace

EntityList CLevelPasses::WritePocketToolpaths(CEntityDatabase& database, std::int32_t& levelCounter,
                                              bool placeOpenPasses, bool remapAndLink,
                                              bool keepOpen, const LevelPieces* kept,
                                              const ILevelLoopQueries& queries)
{
    EntityList written;
    const FMsArray points(loopPoints);
    const std::vector<std::vector<std::size_t>> groups = GroupPockets(*this, queries);
    // Done once, ahead of the loop: every pocket's toolpath receives the same full link list, and
    // a second pass would look up indices that are already new. The member itself is changed.
    if (remapAndLink)
        RemapLinks(links, remap);
    for (const std::vector<std::size_t>& group : groups) {
        // As long as the loop grid list, with empty entries for grids of other pockets. Of five
        // grids, the group 0, 3 leaves 1, 2 and 4 empty, so link and piece indices stay valid
        // without renumbering for each pocket.
        std::vector<FGridC> grids(loopGrids.size());
        for (const std::size_t i : group)
            if (i < loopGrids.size())
                grids[i] = FGridC(loopGrids[i]);
        if (placeOpenPasses && groups.size() > 1) {
            // Against this pocket's own loops, so that a pass inside one
            // pocket is not cut again with every other pocket.
            const SLoopViews own(loopGrids, &group);
            std::vector<std::size_t> open;
            std::vector<Cxy<double>> firstPoints;
            for (std::size_t i = 0; i < loopGrids.size(); ++i) {
                const TGridC& pass = loopGrids[i];
                // Left out are the loops, passes without points, which have no first point to
                // test, and passes the group already holds.
                if (IsBoundaryLoopKind(pass.passKind) || pass.count == 0 || grids[i].count != 0)
                    continue;
                // The first point decides for the whole pass; it is not split where it leaves the
                // pocket. A pass whose first point lies in none of the pockets ends up in none of
                // these toolpaths.
                const Cxyz<float> first = points.Point(pass.GetGridVal(0).PointIndex());
                open.push_back(i);
                firstPoints.push_back({first.x, first.y});
            }
            if (!open.empty() && !own.views.empty()) {
                const std::vector<bool> inside = queries.AreInside(points, own.views, firstPoints);
                for (std::size_t k = 0; k < open.size() && k < inside.size(); ++k)
                    if (inside[k])
                        grids[open[k]] = FGridC(loopGrids[open[k]]);
            }
        }
        // Placing open passes also asks for the horizontal form, since the companion key set below
        // exists on that class.
        const CEntityKey key = CreateMillToolpath(*this, database, levelCounter, points, grids,
                                                  links, keepOpen || placeOpenPasses);
        if (key == kNoEntity)
            continue;
        // The companion carries the complete pass grids, not a share for this pocket, over its own
        // copy of their points. It takes the same number as the pocket's toolpath and no links.
        if (placeOpenPasses && remapAndLink && !passGrids.empty()) {
            TMsArray secondPoints(false);
            std::vector<TGridC> secondGrids;
            AppendGridsWithPoints(secondPoints, secondGrids, FMsArray(passPoints),
                                  MakeGridViews(passGrids));
            const CEntityKey second =
                CreateMillToolpath(*this, database, levelCounter, FMsArray(secondPoints),
                                   MakeGridViews(secondGrids), {}, true);
            {
                // The inner block ends the write holder before the commits that follow, so the
                // companion key is in place when the first toolpath is committed.
                CEntityHolderW<CTessToolpathHorizontalArea> first;
                first.Attach(&database, key);
                first->companionKey = second;
            }
            // Committed even when keepOpen leaves the first toolpath open. Its key goes into
            // toolpathKeys but not into the returned list.
            database.GetEntityStore().CommitEntity(second);
            toolpathKeys.Add(second);
        }
        // Kept open, the toolpath gets neither commit nor frags; its key is still returned, so the
        // caller can finish it.
        if (!keepOpen) {
            database.GetEntityStore().CommitEntity(key);
            const EntityList frags = kept ? CreateGroupFrags(database, key, OwnPieces(grids, *kept))
                                          : CreateToolpathFrags(database, key, false, {});
            fragKeys.Unite(frags);
            allFragKeys.Unite(frags);
        }
        // Counts once per pocket, companion included: starting at 4, three pockets take 4, 5 and 6
        // and leave 7.
        ++levelCounter;
        toolpathKey = key;
        written.Add(key);
    }
    return written;
}

EntityList LinkSubToolpath(CEntityKey key, CEntityDatabase& database, CEntityKey second)
{
    {
        CEntityHolderW<CTessToolpathHorizontalArea> first;
        first.Attach(&database, key);
        first->companionKey = second;
        const CEntityHolderR<CTessToolpath> sub(&database, second);
        // Replaces the number given at creation, so both toolpaths of the pair carry the same one.
        // This has to precede the commit below, and the block ends both holders first.
        first->toolpathNumber = sub->toolpathNumber;
    }
    database.GetEntityStore().CommitEntity(key);
    return CreateToolpathFrags(database, key, false, {});
}

EntityList CreateToolpathFrags(CEntityDatabase& database, CEntityKey key, bool perGroup,
                               const LevelPieces& groups)
{
    // The groups matter only on this branch; callers wanting whole passes hand in an empty list.
    if (perGroup)
        return CreateGroupFrags(database, key, groups);
    EntityList keys;
    const CEntityHolderR<CTessLinearBase> toolpath(&database, key);
    toolpath->CreateFrags(keys, false);
    return keys;
}

EntityList CreateGroupFrags(CEntityDatabase& database, CEntityKey key, const LevelPieces& groups)
{
    EntityList keys;
    const CEntityHolderR<CTessLinearBase> toolpath(&database, key);
    // The pieces are matched to the toolpath's passes by position, so the list must follow the
    // grid order the toolpath was created with.
    toolpath->BuildFragLists(keys, groups, false);
    return keys;
}

void AppendGridsWithPoints(TMsArray& points, std::vector<TGridC>& grids, const FMsArray& source,
                           std::span<const FGridC> sourceGrids)
{
    for (const FGridC& sourceGrid : sourceGrids) {
        FGridC view(sourceGrid);
        TGridC grid;
        grid.passKind = view.passKind;
        for (std::uint64_t p = 0; p < view.count; ++p) {
            const CGridVal code = GetGridPoint(view, p);
            // Keeps the code's upper bits and swaps in the index the copied point is about to get,
            // so this must run before the point is appended. With 10 points already there, a grid
            // naming 3, 3, 7 becomes 10, 11, 12: shared points are duplicated, not reused.
            grid.Append(CGridVal::FromCode(code.UpperBits() | points.PointCount()));
            points.AppendPoint(source.Point(code.PointIndex()));
        }
        grid.closed = view.closed;
        grids.push_back(std::move(grid));
    }
}

void RemapLinks(std::vector<LevelLink>& links, const std::vector<LevelRemap>& remap)
{
    // The binary search needs sorted entries, and a copy leaves the caller's order alone. If an
    // old index occurs twice, the entry with the smaller new index wins.
    std::vector<LevelRemap> sorted = remap;
    std::sort(sorted.begin(), sorted.end());
    // Looked up by old index: the entries need not cover every grid, nor
    // stand at the position of their old index.
    auto lookUp = [&](std::int32_t old) -> std::int32_t {
        // A negative link end counts as not found, whatever the entries hold.
        if (old < 0)
            return -1;
        const auto it =
            std::lower_bound(sorted.begin(), sorted.end(), old,
                             [](const LevelRemap& e, std::int32_t v) { return e.first < v; });
        return it != sorted.end() && it->first == old ? it->second : -1;
    };
    std::vector<LevelLink> kept;
    kept.reserve(links.size());
    // Surviving links keep their order. With entries (5,2), (1,0), (3,-1), link (1,5) becomes
    // (0,2) and (1,3) goes. An empty remap therefore removes every link.
    for (const LevelLink& link : links) {
        const std::int32_t i = lookUp(link.first);
        const std::int32_t j = lookUp(link.second);
        if (i >= 0 && j >= 0)
            kept.emplace_back(i, j);
    }
    links = std::move(kept);
}

std::vector<FGridC> MakeGridViews(const std::vector<TGridC>& grids)
{
    // One view per grid in the same order, so an index into the grids also holds for the views.
    std::vector<FGridC> views;
    views.reserve(grids.size());
    for (const TGridC& grid : grids)
        views.emplace_back(grid);
    return views;
}

std::vector<FGridC> MakeGridViewsWithSeparators(const std::vector<TGridC>& grids)
{
    std::vector<FGridC> views;
    views.reserve(grids.size() * 2);
    for (const TGridC& grid : grids) {
        // The separators shift positions: a loop and two open passes give loop, empty, pass,
        // empty, pass. Grid indices, as in links or pieces, do not fit this list. Twice the grid
        // count is the most it can reach, when there are no loops.
        if (!IsBoundaryLoopKind(grid.passKind))
            views.emplace_back();
        views.emplace_back(grid);
    }
    return views;
}
