/*
 * Sorts frags into pockets by the loops that outline them, orders the pockets one by one from a
 * moving start point, and can turn the result round so that it runs from the outside in.
 * OrderFrags drives the work: grouping fills m_loops and m_pockets, and the choice of the next
 * group then measures against both. Pocket j and group j belong together by index, and a pocket
 * holds row numbers of the loop set. Link entry i belongs to ordered frag i, with one closing
 * entry after the last, and the later steps rely on that alignment. The start point is shared
 * state that OrderNextGroup advances, so groups have to be ordered in sequence.
 */
#include "Machining/Linker/LinkOrdering.h"

#include <algorithm>
#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/FragOrder/FragOrderer.h"
#include "Machining/Linker/LinkPocketOutline.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Linker/PassPreProcessor.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/ZLevel/PocketFinding.h"
#include "Templates/EntityHolder.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};
// A link of this kind or of the next one into a frag starts a new run in SplitOrderedRuns; other
// kinds keep the frag in the run of the one before.
constexpr std::int32_t kLinkOrdinary = 2;
constexpr std::int32_t kLinkProfileRamp = 5;
// Loops of fewer points enclose nothing worth a pocket.
constexpr std::size_t kMinLoopPoints = 4;
// Only the sign of the distance is used in the pocket test, so a short reach is enough.
constexpr double kInsideReach = 0.01;  // mm

CFragQueriesHolder Evaluate(CEntityDatabase& database, CEntityKey key)
{
    return CFragQueriesHolder(database, key, kIdentity, 0);
}
}  // namespace

// Held through a unique_ptr, so handing it over to m_loops leaves rows at the address the set was
// built with. The set is declared last and is therefore destroyed before the rows, grids and
// points.
struct CLinkOrdering::SLoopSet
{
    TMsArray points{false};
    std::vector<TGridC> grids;
    std::vector<FGridC> rows;
    std::unique_ptr<ToolBoxSetRaw> set;
};

CLinkOrdering::CLinkOrdering(const SLinkerContext& context, EvaFragAdjacency* adjacency,
                             const SPocketGrouping& grouping, double startX, double startY)
    : m_context(&context), m_settings(context.settings), m_database(context.database),
      m_adjacency(adjacency), m_grouping(grouping), m_linkStartX(startX), m_linkStartY(startY)
{
}

// Defaulted here and not in the header, because unique_ptr needs the complete SLoopSet to delete
// it.
CLinkOrdering::~CLinkOrdering() = default;

Cxyz<double> CLinkOrdering::GetOrderingStartPoint() const
{
    const Quaternion q = QuaternionFromEulerAngles(
        {m_context->ToolARotation, m_context->ToolBRotation, m_context->ToolCRotation});
    return QuaternionRotateBack(q, {m_startX, m_startY, m_context->SafeZ});
}

void CLinkOrdering::OrderFrags(EntityList& frags, std::vector<OrderedFragEntry>& links,
                               LiveWorkUnit& unit)
{
    std::vector<SFragGroup> groups;
    {
        LiveWorkUnit child(unit, 0.1f);
        groups = GroupFragsIntoPockets(frags, child);
    }
    if (groups.empty())
        return;
    // The start moves with each group ordered, so it is put back to the link's own start for every
    // call. Until this has run, it stands at 0, 0.
    m_startX = m_linkStartX;
    m_startY = m_linkStartY;
    EntityList ordered(false);
    std::vector<OrderedFragEntry> records;
    std::size_t used = 0;
    const auto n = static_cast<float>(groups.size());
    for (std::size_t g = 1;; ++g) {
        const float f = static_cast<float>(g) / n;
        // Equals 0.1 + 0.9 f, which continues from the tenth given to grouping: with 4 groups the
        // values are 0.325, 0.55, 0.775 and 1.
        LiveWorkUnit child(unit, std::min(1.0f, f + 0.1f * (1.0f - f)));
        if (!OrderNextGroup(groups, ordered, records, used, child))
            break;
    }
    // Done while records holds this call's entries alone: links may already carry earlier ones,
    // which would shift entry i away from frag i.
    if (m_settings->PassesKind == PassesKind::HorizontalArea && m_settings->MachHorzAreaPassOutToIn)
        ReorderOutToIn(ordered, records);
    // The caller's list can be emptied now because the groups took their own copies of the keys.
    frags.Clear();
    for (const CEntityKey key : ordered.Elements())
        frags.Add(key);
    links.insert(links.end(), records.begin(), records.end());
}

// Returns false both when no group can be chosen and after the last one is ordered, so false ends
// the loop but does not mean that nothing was added.
bool CLinkOrdering::OrderNextGroup(std::vector<SFragGroup>& groups, EntityList& ordered,
                                   std::vector<OrderedFragEntry>& links, std::size_t& used,
                                   LiveWorkUnit& unit)
{
    const std::int64_t i = FindNearestCandidate(m_startX, m_startY, groups, used);
    if (i < 0)
        return false;
    SFragGroup& group = groups[static_cast<std::size_t>(i)];
    std::unique_ptr<FragOrderer> orderer;
    {
        LiveWorkUnit child(unit, 0.1f);
        orderer = std::make_unique<FragOrderer>(*m_settings, *m_database, GetOrderingStartPoint(),
                                                m_adjacency, group.frags, child);
    }
    {
        LiveWorkUnit child(unit, 0.9f);
        orderer->Run(child);
    }
    group.used = true;
    ++used;
    for (const CEntityKey key : orderer->OutputFrags().Elements())
        ordered.Add(key);
    const std::vector<OrderedFragEntry>& sequence = orderer->Sequence();
    // Only the last group keeps its closing entry. Groups of 3 and 2 frags have sequences of 4 and
    // 3 entries, which join as 3 + 3 = 6 entries for 5 frags; a closing entry left in the middle
    // would shift the later links by one.
    if (used == groups.size()) {
        links.insert(links.end(), sequence.begin(), sequence.end());
        return false;
    }
    if (!sequence.empty())
        links.insert(links.end(), sequence.begin(), sequence.end() - 1);
    // A group that yielded nothing leaves the start where it was.
    if (!orderer->OutputFrags().IsEmpty()) {
        CEntityHolderR<CToolpathFrag> last(m_database, ordered.Elements().back());
        const Cxyz<double> exit = FragExitPoint(*last);
        m_startX = exit.x;
        m_startY = exit.y;
    }
    return true;
}

std::int64_t CLinkOrdering::FindNearestCandidate(double x, double y,
                                                 const std::vector<SFragGroup>& groups,
                                                 std::size_t used) const
{
    // Distances need the loop set and one pocket per group. Without them, or with a single group
    // left, the first unused group is taken.
    if (groups.size() == used + 1 || !m_loops || m_pockets.size() != groups.size()) {
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (!groups[i].used)
                return static_cast<std::int64_t>(i);
        return -1;
    }
    std::int64_t best = -1;
    double bestDistance = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // An empty pocket has no loop to measure, and the -1 that LoopDistance gives for it would
        // win over every real distance.
        if (groups[i].used || m_pockets[i].empty())
            continue;
        const double d = LoopDistance(x, y, m_pockets[i]);
        if (best == -1 || d < bestDistance) {
            best = static_cast<std::int64_t>(i);
            bestDistance = d;
        }
    }
    return best;
}

// The distance in plan to the nearest of the loops, whether the point lies inside or outside them.
double CLinkOrdering::LoopDistance(double x, double y,
                                   const std::vector<std::uint64_t>& loops) const
{
    const FloatBox& box = m_loops->set->region;
    const double dx = double(box.xmin) - box.xmax;
    const double dy = double(box.ymin) - box.ymax;
    // The search goes no farther than the diagonal of the set's box, 50 for a box of 30 by 40. A
    // loop with nothing found in that reach counts as exactly that far, so pockets beyond it tie
    // and the earlier one wins.
    const double reach = std::sqrt(dx * dx + dy * dy);
    double nearest = -1;
    for (const std::uint64_t g : loops) {
        MeasurePointDistance2DColor measure(x, y, reach,
                                            static_cast<std::int64_t>(m_loops->rows.size()),
                                            static_cast<std::int64_t>(g));
        VisitToolBoxSet(*m_loops->set, measure);
        const double d = measure.col < 0 ? reach : measure.dist;
        if (nearest < 0 || d < nearest)
            nearest = d;
    }
    return nearest;
}

// The first pocket whose outer loop has the point strictly inside and whose other loops all have
// it strictly outside. A point in a hole is thus refused here but can still match a pocket lying
// within that hole. A distance of 0 matches neither side.
std::int64_t CLinkOrdering::FindPocketOfPoint(double x, double y) const
{
    const auto count = static_cast<std::int64_t>(m_loops->rows.size());
    for (std::size_t j = 0; j < m_pockets.size(); ++j) {
        const std::vector<std::uint64_t>& loops = m_pockets[j];
        if (loops.empty())
            continue;
        bool holds = MeasureGridNInteriorDistance2D(x, y, kInsideReach, *m_loops->set, count,
                                                    static_cast<std::int64_t>(loops[0])) > 0;
        for (std::size_t k = 1; holds && k < loops.size(); ++k)
            holds = MeasureGridNInteriorDistance2D(x, y, kInsideReach, *m_loops->set, count,
                                                   static_cast<std::int64_t>(loops[k])) < 0;
        if (holds)
            return static_cast<std::int64_t>(j);
    }
    return -1;
}

std::vector<SFragGroup> CLinkOrdering::GroupFragsIntoPockets(const EntityList& frags,
                                                             LiveWorkUnit& unit)
{
    std::vector<SFragGroup> groups;
    // Results of an earlier grouping must go first: the returns below would otherwise leave
    // FindNearestCandidate measuring against old pockets.
    m_loops.reset();
    m_pockets.clear();
    const auto single = [&] {
        groups.resize(1);
        groups[0].frags = frags;
        groups[0].frags.SetSorted(false);
    };
    // Tested before the empty list, so with grouping off even an empty list gives one group, while
    // with grouping on it gives none.
    if (!m_grouping.enabled) {
        single();
        return groups;
    }
    if (frags.IsEmpty())
        return groups;

    auto loops = std::make_unique<SLoopSet>();
    std::vector<TGridC> grids;
    BuildFragOutlineLoops(*m_database, frags, m_grouping.offset, m_grouping.resolution,
                          m_grouping.tolerance, loops->points, grids);
    // Dropping short loops renumbers the rest: the numbers in m_pockets index the kept rows, not
    // the grids as they were built.
    for (TGridC& grid : grids)
        if (FGridC(grid).count >= kMinLoopPoints)
            loops->grids.push_back(std::move(grid));
    // A second pass, because push_back may relocate the grids while that vector still grows. The
    // rows in turn are complete before their data pointer goes to the set.
    for (const TGridC& grid : loops->grids)
        loops->rows.emplace_back(grid);
    if (!loops->rows.empty()) {
        loops->set = std::make_unique<ToolBoxSetRaw>(FMsArray(loops->points), loops->rows.data(),
                                                     static_cast<std::uint32_t>(loops->rows.size()),
                                                     0.01, true, true, true);
        loops->set->BuildToolBoxSetRoundEverything(false, -1.0f, 1.0f);
        const CRawSetPocketMeasures measures(*loops->set);
        CFindPockets(measures, m_pockets).FindPockets();
        m_loops = std::move(loops);
    }

    // With one pocket or none there is nothing to choose between, so all frags go to one group in
    // their given order.
    if (m_pockets.size() <= 1) {
        single();
        return groups;
    }
    groups.resize(m_pockets.size());
    std::size_t done = 0;
    // The entry point alone decides, so a frag that crosses from one pocket into another goes
    // whole to the one where it starts.
    for (const CEntityKey key : frags.Elements()) {
        Cxyz<double> start;
        {
            CEntityHolderR<CToolpathFrag> frag(m_database, key);
            start = FragEntryPoint(*frag);
        }
        std::int64_t j = FindPocketOfPoint(start.x, start.y);
        // A frag outside every pocket (a loop too small to keep, a coarse
        // weave) joins the nearest pocket, so that no frag is lost.
        if (j < 0) {
            double best = -1;
            for (std::size_t p = 0; p < m_pockets.size(); ++p) {
                if (m_pockets[p].empty())
                    continue;
                const double d = LoopDistance(start.x, start.y, m_pockets[p]);
                if (j < 0 || d < best) {
                    j = static_cast<std::int64_t>(p);
                    best = d;
                }
            }
        }
        // Reached only when every pocket is empty of loops.
        if (j < 0)
            j = 0;
        groups[static_cast<std::size_t>(j)].frags.Add(key);
        unit.SetProgress(++done, frags.Size());
    }
    return groups;
}

// Cuts the ordered frags before each link that leaves the surface. With x for any other kind,
// entries 2, x, 2, x and a closing entry give the runs {0, 1} and {2, 3}. The closing entry goes
// into no run, so a caller that rebuilds the list has to add it again.
std::vector<SFragRun>
CLinkOrdering::SplitOrderedRuns(const EntityList& ordered,
                                const std::vector<OrderedFragEntry>& links) const
{
    std::vector<SFragRun> runs;
    SFragRun current;
    const std::vector<CEntityKey>& keys = ordered.Elements();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        current.frags.Add(keys[i]);
        // Padded with a default entry where links is short, so that a run has as many links as
        // frags.
        current.links.push_back(i < links.size() ? links[i] : OrderedFragEntry{});
        const bool closes = i + 1 >= links.size() || links[i + 1].kind == kLinkOrdinary ||
                            links[i + 1].kind == kLinkProfileRamp;
        if (closes) {
            runs.push_back(std::move(current));
            // A moved-from run has no defined content, so the next one starts from a fresh object.
            current = SFragRun{};
        }
    }
    // Holds the last run when the closing entry's kind did not end it.
    if (!current.frags.IsEmpty())
        runs.push_back(std::move(current));
    return runs;
}

// Judges by length, taking inner passes as the shorter ones: 40, 60, 80 is inside out and 80, 60,
// 40 is not, while 50, 40, 70 still counts because of its last frag. A single frag has no
// direction.
bool CLinkOrdering::IsInsideOutRun(const SFragRun& run) const
{
    const std::vector<CEntityKey>& keys = run.frags.Elements();
    if (keys.size() < 2)
        return false;
    const auto length = [&](CEntityKey key) { return Evaluate(*m_database, key)->GetFragLength(); };
    const double first = length(keys.front());
    return first < length(keys[1]) || first < length(keys.back());
}

// Moves the start of closed frags so that the step from one to the next turns less sharply. It
// walks the run in its present order, each frag measured from the position already chosen on the
// one before, so it must come before the frags are reversed.
void CLinkOrdering::ReseamRunLoops(SFragRun& run) const
{
    const std::vector<CEntityKey> keys = run.frags.Elements();
    const std::size_t m = keys.size();
    if (m == 0)
        return;
    std::vector<CFragQueriesHolder> frags;
    for (const CEntityKey key : keys)
        frags.push_back(Evaluate(*m_database, key));
    const auto reference = [&](std::size_t i) {
        const CFragQueries& f = *frags[i].Get();
        return f.GetFrag().closed ? f.GetFragStartPosition() : f.GetFragEndPosition();
    };
    std::vector<std::pair<FragPosition, FragPosition>> pairs;
    // The first frag has none before it to fit, so its two positions are equal and it keeps its
    // seam.
    pairs.emplace_back(reference(0), reference(0));
    constexpr double kStep = 1.0 / 360.0;
    for (std::size_t w = 0; w + 1 < m; ++w) {
        const FragPosition s = reference(w + 1);
        FragPosition x = s;
        const bool ramp = w + 1 < run.links.size() && run.links[w + 1].kind == kLinkProfileRamp;
        if (!(ramp && w > 0)) {
            // Below 90 degrees the present seam is replaced by the first position, going back from
            // the end of the next frag in steps of 1/360, whose angle reaches 180 - a: for a = 60
            // it has to be at least 120. If none does, the seam stays.
            const double a = frags[w]->AngleToPointFromFrag(reference(w), s.point);
            if (a < 90) {
                double t = 1;
                bool found = false;
                FragPosition c;
                while (t > 0) {
                    c = frags[w + 1]->GetFragPositionAtFraction(t);
                    t -= kStep;
                    const double b = frags[w]->AngleToPointFromFrag(pairs[w].second, c.point);
                    if (b >= 180 - a) {
                        found = true;
                        break;
                    }
                }
                if (found && t > 0)
                    x = c;
            }
        }
        pairs.emplace_back(s, x);
    }
    EntityList reseamed(false);
    for (std::size_t i = 0; i < m; ++i) {
        const CFragQueries& f = *frags[i].Get();
        // An open frag keeps its key whatever position was found, since only a closed one can
        // start elsewhere. A new key takes the place of the old one, so order and count still
        // match the run's links.
        if (f.GetFrag().closed && !IsSamePlace(pairs[i].first, pairs[i].second)) {
            CEntityKey made = kNoEntity;
            reseamed.Add(CreateFragAtPosition(made, *m_database, keys[i], pairs[i].second));
        } else {
            reseamed.Add(keys[i]);
        }
    }
    frags.clear();
    run.frags = reseamed;
}

void CLinkOrdering::ReorderOutToIn(EntityList& ordered, std::vector<OrderedFragEntry>& links) const
{
    std::vector<SFragRun> runs = SplitOrderedRuns(ordered, links);
    if (runs.empty())
        return;
    // The first run of two or more frags speaks for the whole order. If all runs are single frags,
    // the probe is one too and nothing is turned.
    const SFragRun* probe = &runs.front();
    for (const SFragRun& run : runs)
        if (run.frags.Size() >= 2) {
            probe = &run;
            break;
        }
    if (!IsInsideOutRun(*probe))
        return;
    // Copied before links is cleared, as the runs do not carry it.
    const OrderedFragEntry closing = links.empty() ? OrderedFragEntry{} : links.back();
    std::reverse(runs.begin(), runs.end());
    ordered.Clear();
    links.clear();
    for (SFragRun& run : runs) {
        // Asked again for each run, because one that already goes from the outside in must keep
        // its frag order and only change its place among the runs.
        if (IsInsideOutRun(run)) {
            ReseamRunLoops(run);
            std::vector<CEntityKey> keys = run.frags.Elements();
            std::reverse(keys.begin(), keys.end());
            run.frags.Clear();
            for (const CEntityKey key : keys)
                run.frags.Add(key);
        }
        for (const CEntityKey key : run.frags.Elements())
            ordered.Add(key);
        // The links are not reversed with the frags: the first entry is the move into the run and
        // must stay first. Frags A, B, C with kinds 2, x, x become C, B, A with 2, x, x.
        links.insert(links.end(), run.links.begin(), run.links.end());
    }
    links.push_back(closing);
}
