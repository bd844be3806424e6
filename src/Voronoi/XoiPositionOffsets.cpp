#include "Voronoi/XoiPositionOffsets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The placing of offset loops up the loop tree, branch by branch, under the
// stepover rule.

namespace {

constexpr int kBudgetLine = 231;
constexpr int kSitesLine = 318;
constexpr int kScanLine = 102;
constexpr int kClimbLine = 286;

struct BottleneckReach
{
    double First = -1.0;
    double Second = -1.0;
    TArray<std::int32_t> Loops;
    std::int32_t Done = 0;
};

std::size_t Bound(const XoiDiagram& diagram)
{
    return diagram.Edges.size() + diagram.BEdges.size() + 2;
}

// Which cursor of which climb last walked each edge of a diagram. Climbs
// from neighbouring sites join and go on up together, so a cursor that meets
// an edge an earlier cursor of the same climb walked ends where that one
// ended: without this, every cursor below a join walks the shared chain
// again.
class CClimbMarks
{
public:
    explicit CClimbMarks(const XoiDiagram& diagram) : m_marks(diagram.Edges.size()) {}

    std::uint32_t NextClimb() { return ++m_climb; }

    // The earlier cursor of this climb that walked the edge, or −1.
    std::int64_t WalkedBy(std::size_t edge, std::uint32_t climb) const
    {
        const SMark& mark = m_marks[edge];
        return mark.climb == climb ? static_cast<std::int64_t>(mark.cursor) : -1;
    }
    void Mark(std::size_t edge, std::uint32_t climb, std::uint32_t cursor)
    {
        m_marks[edge] = {climb, cursor};
    }

private:
    struct SMark
    {
        std::uint32_t climb = 0;
        std::uint32_t cursor = 0;
    };
    std::vector<SMark> m_marks;
    std::uint32_t m_climb = 0;
};

// The loops of a branch climb with their clearance, so each site's edge is
// followed from where the previous loop left it. Each cursor keeps the
// clearance at the top of its edge, so that a cursor that stays where it is
// costs a read of the cursor array alone.
class CLoopClimber
{
public:
    CLoopClimber(const XoiDiagram& diagram, const XoiVertex* lower, const XoiVertex* upper,
                 CClimbMarks& marks)
        : m_diagram(diagram), m_sites(BranchSites(diagram, lower, upper)), m_marks(marks)
    {
        m_cursors.reserve(m_sites.size());
        for (const XoiBEdge* q : m_sites) {
            const XoiEdge* e = q->StartCorner->E3;
            m_cursors.push_back({e, e->End->Clearance});
        }
    }

    TArray<std::int32_t> At(double g)
    {
        TArray<std::int32_t> out;
        out.reserve(m_cursors.size());
        const std::size_t bound = Bound(m_diagram);
        const std::uint32_t climb = m_marks.NextClimb();
        for (std::size_t i = 0; i < m_cursors.size(); ++i) {
            SCursor& cursor = m_cursors[i];
            if (g >= cursor.top)
                Climb(cursor, g, climb, static_cast<std::uint32_t>(i), bound);
            const std::int32_t number = Number(cursor.edge);
            if (out.empty() || out.back() != number)
                out.push_back(number);
        }
        // Sites that share an edge climb on together from it at any higher
        // clearance, so one cursor serves them all: each later loop costs its
        // own corners, not the branch's sites.
        m_cursors.erase(
            std::unique(m_cursors.begin(), m_cursors.end(),
                        [](const SCursor& a, const SCursor& b) { return a.edge == b.edge; }),
            m_cursors.end());
        m_last = g;
        return out;
    }

    // The cursors stand at the last clearance asked; they cannot go down.
    bool CanReach(double g) const { return g >= m_last; }

private:
    struct SCursor
    {
        const XoiEdge* edge;
        double top;
    };

    std::int32_t Number(const XoiEdge* e) const
    {
        return static_cast<std::int32_t>(e - m_diagram.Edges.data());
    }

    void Climb(SCursor& cursor, double g, std::uint32_t climb, std::uint32_t index,
               std::size_t bound)
    {
        const XoiEdge* e = cursor.edge;
        for (std::size_t step = 0; g >= e->End->Clearance; ++step) {
            const XoiVertex* v = e->End;
            const XoiEdge* next = v->E4 && e != v->E1 ? v->E4 : v->E3;
            if (!next || step > bound)
                ThrowXoiFailure(kXoiOffsetsSource, kClimbLine);
            const std::size_t number = static_cast<std::size_t>(Number(next));
            // The path up from an edge depends on that edge alone, so the
            // earlier cursor's end is this one's.
            const std::int64_t earlier = m_marks.WalkedBy(number, climb);
            if (earlier >= 0) {
                cursor = m_cursors[static_cast<std::size_t>(earlier)];
                return;
            }
            m_marks.Mark(number, climb, index);
            e = next;
        }
        cursor = {e, e->End->Clearance};
    }

    const XoiDiagram& m_diagram;
    TArray<const XoiBEdge*> m_sites;
    CClimbMarks& m_marks;
    TArray<SCursor> m_cursors;
    double m_last = -1e300;
};

struct SSteps
{
    double a, b, c, d, e, f;
};

class CPlacer
{
public:
    CPlacer(const XoiDiagram& diagram, PositionOffsets& out)
        : m_d(diagram), m_out(out), m_states(diagram.Bottlenecks.size()), m_marks(diagram)
    {
    }

    BottleneckReach& State(const XoiVertex* v) { return m_states[m_d.BottleneckIndex(v)]; }

    void Climb(const XoiVertex* lower, const XoiVertex* upper, SSteps s)
    {
        if (!upper)
            ThrowXoiFailure(kXoiOffsetsSource, kScanLine);
        TArray<std::int32_t> outer;
        double g;
        if (lower->Kind == kXoiCorner) {
            outer.push_back(static_cast<std::int32_t>(m_out.size()) - 1);
            g = s.a;
        } else {
            BottleneckReach& state = State(lower);
            outer = state.Loops;
            if (lower->Child2) {
                g = std::min(state.First, state.Second);
                state.Done = 3;
            } else {
                g = state.First;
                state.Done += upper == lower->Parent ? 1 : 2;
            }
        }
        const double h = upper->Clearance;
        if (g < h) {
            const double lo0 =
                lower->Kind == kXoiCorner ? 0 : std::max(lower->Clearance, lower->RangeHi);
            const double hi0 = std::min(h, upper->RangeLo);
            const double gap = std::min((hi0 - lo0) * 0.3333333333333333, m_d.AvoidBottleneck);
            const double lo = lo0 + gap;
            const double hi = hi0 - gap;
            std::int64_t n = Budget((h - lower->Clearance - (s.a - s.c) + 1) / (s.d - s.f));
            g = std::max(g, lo);
            double b = s.b, c = s.c;
            if (g < hi) {
                CLoopClimber climber(m_d, lower, upper, m_marks);
                CLoopClimber placing(m_d, lower, upper, m_marks);
                while (g < hi) {
                    double reach = hi;
                    for (std::int32_t i : climber.At(g))
                        reach = m_d.Edges[static_cast<std::size_t>(i)].Reach(g, reach, b,
                                                                             m_d.RadialPrecision);
                    const double placed = std::max(lo, reach - c);
                    PositionOffset& record = m_out.emplace_back();
                    record.Lower = const_cast<XoiVertex*>(lower);
                    record.Upper = const_cast<XoiVertex*>(upper);
                    record.Clearance = placed;
                    record.Limit = reach;
                    record.Outer = outer;
                    if (placing.CanReach(placed))
                        record.Edges = placing.At(placed);
                    outer.clear();
                    outer.push_back(static_cast<std::int32_t>(m_out.size()) - 1);
                    g = placed + s.d;
                    b = s.e;
                    c = s.f;
                    // Validated plans keep the later margin below the later
                    // step, so a branch ends well within its budget.
                    if (--n < 0)
                        ThrowXoiFailure(kXoiOffsetsSource, kBudgetLine);
                }
            }
        }
        g = std::max(g, h);
        if (upper->Kind == kXoiBottleneck) {
            BottleneckReach& state = State(upper);
            if (upper->Child2 && state.First != -1)
                state.Second = g;
            else
                state.First = g;
            state.Loops.insert(state.Loops.end(), outer.begin(), outer.end());
        }
    }

    void Scan(const SSteps& later)
    {
        std::size_t remaining = m_d.Bottlenecks.size();
        while (remaining != 0) {
            bool any = false;
            for (std::size_t i = 0; i < m_d.Bottlenecks.size(); ++i) {
                const XoiVertex& p = m_d.Bottlenecks[i];
                const BottleneckReach& state = m_states[i];
                if (state.Done != 0 || state.First == -1 || (p.Child2 && state.Second == -1))
                    continue;
                Climb(&p, p.Parent, later);
                if (!p.Child2 && p.Parent2)
                    Climb(&p, p.Parent2, later);
                --remaining;
                any = true;
            }
            // A bottleneck that no branch reaches would keep the scan going
            // for ever on a broken loop tree.
            if (!any)
                ThrowXoiFailure(kXoiOffsetsSource, kScanLine);
        }
    }

private:
    // The budget of loops in a branch: the quotient truncated, plus 11; one
    // that is not a finite 32-bit number leaves no budget at all.
    static std::int64_t Budget(double quotient)
    {
        constexpr double lowest = std::numeric_limits<std::int32_t>::min();
        constexpr double highest = std::numeric_limits<std::int32_t>::max();
        if (!std::isfinite(quotient) || quotient < lowest || quotient > highest)
            return static_cast<std::int64_t>(lowest) + 11;
        return static_cast<std::int64_t>(std::trunc(quotient)) + 11;
    }

    const XoiDiagram& m_d;
    PositionOffsets& m_out;
    std::vector<BottleneckReach> m_states;
    CClimbMarks m_marks;
};

void AppendBoundaryLoop(PositionOffsets& out, XoiVertex* seed, double cornerLimit)
{
    PositionOffset& record = out.emplace_back();
    record.Lower = seed;
    record.Upper = seed->Parent;
    record.Clearance = 0;
    record.Limit = cornerLimit;
}

}  // namespace

void ComputePositionOffsets(const XoiDiagram& diagram, PositionOffsets& out, double a, double b,
                            double c, double d, double e, double f, double cornerLimit)
{
    if (d == 0 && e == 0) {
        for (XoiVertex* seed : diagram.LoopSeeds)
            AppendBoundaryLoop(out, seed, cornerLimit);
        return;
    }
    CPlacer placer(diagram, out);
    for (XoiVertex* seed : diagram.LoopSeeds) {
        AppendBoundaryLoop(out, seed, cornerLimit);
        placer.Climb(seed, seed->Parent, {a, b, c, d, e, f});
    }
    placer.Scan({d, e, f, d, e, f});
}

TArray<const XoiBEdge*> BranchSites(const XoiDiagram& diagram, const XoiVertex* lower,
                                    const XoiVertex* upper)
{
    const std::size_t bound = Bound(diagram);
    const XoiBEdge* start = upper->E0 ? upper->E0->Left : nullptr;
    if (upper->Child2) {
        // The loops of lower's subtree, to know which side of upper they
        // arrive on.
        std::vector<std::int32_t> loops;
        std::vector<const XoiVertex*> work{lower};
        for (std::size_t step = 0; !work.empty(); ++step) {
            if (step > bound)
                ThrowXoiFailure(kXoiOffsetsSource, kSitesLine);
            const XoiVertex* v = work.back();
            work.pop_back();
            if (!v)
                continue;
            if (v->Kind == kXoiBottleneck) {
                work.push_back(v->Child2);
                work.push_back(v->Child);
            } else if (v->Kind == kXoiCorner && v->E3) {
                loops.push_back(v->E3->Left->Loop);
            }
        }
        if (!start || std::find(loops.begin(), loops.end(), start->Loop) == loops.end())
            start = upper->E1 ? upper->E1->Left : nullptr;
    }
    if (!start)
        ThrowXoiFailure(kXoiOffsetsSource, kSitesLine);
    TArray<const XoiBEdge*> sites;
    const XoiBEdge* q = start;
    do {
        sites.push_back(q);
        const XoiEdge* e = q->StartCorner->E3;
        const XoiVertex* b = e->End;
        if (b->Kind == kXoiBottleneck &&
            (upper->Kind != kXoiBottleneck || diagram.Precedes(b, upper)))
            q = (e == b->E1 ? b->E0 : b->E1)->Left;
        else
            q = e->Left;
        if (sites.size() > bound)
            ThrowXoiFailure(kXoiOffsetsSource, kSitesLine);
    } while (q != start);
    return sites;
}

TArray<std::int32_t> LoopEdges(const XoiDiagram& diagram, const XoiVertex* lower,
                               const XoiVertex* upper, double clearance)
{
    CClimbMarks marks(diagram);
    return CLoopClimber(diagram, lower, upper, marks).At(clearance);
}
