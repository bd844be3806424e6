/*
 * Turns the loop that crosses a Voronoi diagram's edges at one clearance into a closed pass of
 * lines and arcs, written to a sink. One corner is built for each crossed edge, then sized, merged
 * with neighbours that reach the same vertex, and split up again where its arc is too small. These
 * steps all work on one shared corner list that is treated as cyclic, so its order has to stay the
 * loop order. Building, pruning and writing must run in that sequence, because the writer takes
 * the tangent points as it finds them.
 */
#include "Voronoi/XoiRaceCurve.h"

#include <algorithm>
#include <iterator>

#include "Core/HeapContainers.h"
#include "Core/LogFile.h"
#include "Core/NumberText.h"
#include "Core/ThreadDatabase.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/PointFunctions.h"
#include "Voronoi/CornerRound.h"
#include "Voronoi/XoiPositionOffsets.h"

namespace {

using Corners = TList<CornerRound>;
using Corner = Corners::iterator;

CString Three(double value)
{
    return FormatFixed(value, 3, false, ".", true, false);
}

// Exact comparison without a tolerance: a move is dropped only when its two ends have equal
// coordinates.
bool Differ(const Cxy<double>& a, const Cxy<double>& b)
{
    return a.x != b.x || a.y != b.y;
}

// Corner indices are positions in m_edges, not in the diagram's edge array. A corner covers the
// cyclic, inclusive range from RightIndex to LeftIndex, and the corners together cover every loop
// edge once.
class CRaceCurve
{
public:
    // The edges stored in the record win; LoopEdges derives them only when the record has none.
    // The diagram is kept by reference and must outlive this object.
    CRaceCurve(const XoiDiagram& diagram, const PositionOffset& record)
        : m_d(diagram), m_g(record.Clearance), m_limit(record.Limit),
          m_edges(!record.Edges.empty()
                      ? record.Edges
                      : LoopEdges(diagram, record.Lower, record.Upper, record.Clearance))
    {
    }

    bool Empty() const { return m_edges.empty(); }

    void Build(double maxRadius)
    {
        // The whole list has to exist before sizing starts, since Size hands a corner both of its
        // neighbours.
        for (std::size_t i = 0; i < m_edges.size(); ++i)
            m_corners.emplace_back(Edge(static_cast<std::int32_t>(i)), static_cast<std::int32_t>(i),
                                   m_g);
        // With Limit equal to the clearance there is no depth to round into, so the corners stay
        // as constructed.
        if (m_limit - m_g == 0)
            return;
        for (Corner c = m_corners.begin(); c != m_corners.end(); ++c)
            Size(c, maxRadius);
        // A corner that is its own neighbour has nothing to merge with.
        if (m_corners.size() > 1)
            Merge(maxRadius);
    }

    // An arc survives only if it meets all three minima; otherwise each edge it covers gets its
    // own unsized corner back.
    void Prune(double minDeviation, double minRadius, double minChord)
    {
        for (Corner c = m_corners.begin(); c != m_corners.end();) {
            if (c->Radius >= minRadius && Deviation(*c) >= minDeviation &&
                Length(c->LeftTangent - c->RightTangent) >= minChord) {
                ++c;
                continue;
            }
            // Copied first, because erase destroys the corner. New corners go in before c, which
            // already points past the erased one, so loop order is kept and they are not tested
            // again.
            const std::int32_t right = c->RightIndex, left = c->LeftIndex;
            c = m_corners.erase(c);
            ForCovered(right, left,
                       [&](std::int32_t k) { m_corners.insert(c, CornerRound(Edge(k), k, m_g)); });
        }
    }

    // Needs a non-empty list. Starting at the last corner's left tangent makes the first move lead
    // to the first corner, and the last corner ends the pass where it began.
    void Write(IRaceCurveSink& out, std::int32_t passKind, bool allContact)
    {
        const CornerRound& last = m_corners.back();
        out.BeginPass(last.LeftTangent, allContact || !last.LeftSite->Marked, passKind);
        Cxy<double> p = last.LeftTangent;
        const CornerRound* prv = &last;
        for (const CornerRound& cur : m_corners) {
            // The stretch between two corners follows the offset of the site they share: a circle
            // of the site's radius plus the clearance, or a straight line. Nothing is written if
            // the tangents coincide.
            if (Differ(cur.RightTangent, prv->LeftTangent)) {
                const XoiBEdge& d = *prv->LeftSite;
                const double radius = d.Radius + m_g;
                const bool f = allContact || !cur.RightSite->Marked;
                const Cxy<double> centre{d.X, d.Y};
                if (d.IsCircle) {
                    const Cxy<double> u = p - centre, v = cur.RightTangent - centre;
                    // Dot and cross give the direction of the counterclockwise turn from u to v: u
                    // = (1, 0) and v = (0, -1) give (0, -1), three quarters of a turn. The test
                    // applies only if the two corners name different sites; on one common site the
                    // arc is written whatever its sweep.
                    if (&d != cur.RightSite && PseudoAngle({Dot(u, v), Cross(u, v)}) >= 2) {
                        CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadLogContext())
                            .AppendText(
                                "XoiDiagram::MakeCyclicRaceCurve : Write line rather than major "
                                "arc from")
                            .AppendText(" ")
                            .AppendString(Three(p.x))
                            .AppendText(" ")
                            .AppendString(Three(p.y))
                            .AppendText(" to ")
                            .AppendString(Three(cur.RightTangent.x))
                            .AppendText(" ")
                            .AppendString(Three(cur.RightTangent.y))
                            .AppendText(" radius ")
                            .AppendString(Three(radius))
                            .AppendText(" centre ")
                            .AppendString(Three(centre.x))
                            .AppendText(" ")
                            .AppendString(Three(centre.y))
                            .AppendText(" at Z ")
                            .AppendString(Three(out.Height()));
                        out.AddPoint(cur.RightTangent, f);
                    } else {
                        out.AddArcPoint(cur.RightTangent, centre, radius, false, false, f);
                    }
                } else {
                    out.AddPoint(cur.RightTangent, f);
                }
                p = cur.RightTangent;
            }
            if (Differ(cur.LeftTangent, cur.RightTangent)) {
                // When only one of the two sites is marked, the arc is written in two pieces, so
                // the contact flag can change within it: the first piece takes the right site's
                // flag, the second the left's.
                if (!allContact && cur.LeftSite->Marked != cur.RightSite->Marked)
                    out.AddArcPoint(MidArcPoint(cur), cur.Centre, cur.Radius, true, true,
                                    !cur.RightSite->Marked);
                out.AddArcPoint(cur.LeftTangent, cur.Centre, cur.Radius, true, true,
                                allContact || !cur.LeftSite->Marked);
                p = cur.LeftTangent;
            }
            prv = &cur;
        }
        out.FinishPass();
    }

    const Corners& List() const { return m_corners; }

private:
    const XoiEdge* Edge(std::int32_t k) const
    {
        return &m_d.Edges[static_cast<std::size_t>(m_edges[static_cast<std::size_t>(k)])];
    }

    // The point where the loop crosses edge k, at clearance m_g.
    Cxy<double> LoopPoint(std::int32_t k) const { return Edge(k)->Eval(m_g); }

    // The loop edges from right to left, cyclically.
    template <class F> void ForCovered(std::int32_t right, std::int32_t left, F f) const
    {
        const std::int32_t n = static_cast<std::int32_t>(m_edges.size());
        std::int32_t k = right;
        // Both ends are visited: with 5 edges, right 3 and left 1 give 3, 4, 0, 1. The step count
        // ends the walk after one full turn even if left is not met.
        for (std::int32_t step = 0; step < n; ++step) {
            f(k);
            if (k == left)
                break;
            k = (k + 1) % n;
        }
    }

    Corner Next(Corner c)
    {
        return std::next(c) == m_corners.end() ? m_corners.begin() : std::next(c);
    }
    Corner Prev(Corner c) { return std::prev(c == m_corners.begin() ? m_corners.end() : c); }

    // Edges of any other kind keep the corner as constructed.
    void Size(Corner c, double maxRadius)
    {
        const XoiEdge* e = c->Edge;
        if (e->Kind == kXoiStraight || e->Kind == kXoiCurvedPlus || e->Kind == kXoiCurvedMinus) {
            c->Size(*Prev(c), *Next(c), m_g, m_limit, maxRadius, m_d.PolyEpsilon);
        } else if (e->Kind == kXoiSmoothRay) {
            c->Clearance = e->End->Clearance;
            // With m_g 2, an end clearance of 10 and maxRadius 5, 5 < 8 holds, so the centre moves
            // back to clearance 7 and the radius is 5. Uncapped, it would sit on the end vertex
            // with radius 8.
            if (maxRadius != -1 && maxRadius < c->Clearance - m_g) {
                c->Clearance = m_g + maxRadius;
                c->Centre = e->Eval(c->Clearance);
            } else {
                c->Centre = e->End->Position();
            }
            c->Radius = c->Clearance - m_g;
        }
    }

    // Replaces two neighbours that both climbed to the same merge vertex by one corner on that
    // vertex's third edge. Each merge shortens the list by one, so the loop ends.
    void Merge(double maxRadius)
    {
        Corner cur = m_corners.begin();
        while (cur != m_corners.end() && m_corners.size() > 1) {
            Corner nxt = Next(cur);
            const XoiVertex* v = cur->Edge->End;
            // The clearances are compared exactly: a corner stopped short of the vertex by any
            // limit must not merge.
            if (nxt->Edge->End != v || v->Kind != kXoiMerge || cur->Clearance != v->Clearance ||
                nxt->Clearance != v->Clearance || !v->E3) {
                ++cur;
                continue;
            }
            const CornerRound merged = Merged(cur, nxt, v, maxRadius);
            // If nxt is the first corner, cur is the last, and the merged corner goes to the end
            // so that the list keeps its cyclic order.
            const bool wrapped = nxt == m_corners.begin();
            m_corners.erase(nxt);
            Corner at = m_corners.erase(cur);
            at = m_corners.insert(wrapped ? m_corners.end() : at, merged);
            // Steps back one corner, because the merged corner may now share a further vertex with
            // its predecessor.
            cur = at == m_corners.begin() ? at : std::prev(at);
        }
    }

    // The right side stays that of cur and the left side comes from nxt, so the result covers both
    // ranges.
    CornerRound Merged(Corner cur, Corner nxt, const XoiVertex* v, double maxRadius)
    {
        const XoiEdge* s = v->E3;
        CornerRound m = *cur;
        m.Edge = s;
        m.Clearance = s->Start->Clearance;
        m.Centre = v->Position();
        m.Radius = m.Clearance - m_g;
        m.LeftIndex = nxt->LeftIndex;
        m.LeftSite = nxt->LeftSite;
        m.LeftParam = nxt->LeftParam;
        m.LeftTangent = nxt->LeftTangent;
        // With two corners in the loop the corner after nxt is cur itself.
        double limit1 =
            s->NeighbourLimit(Next(nxt)->RightTangent, Prev(cur)->LeftTangent, m_d.PolyEpsilon);
        // Without a neighbour limit the corner is held at its starting clearance and climbs no
        // further.
        if (limit1 == -1)
            limit1 = m.Clearance;
        double limit2 = s->End->Clearance;
        ForCovered(m.RightIndex, m.LeftIndex, [&](std::int32_t k) {
            if (Edge(k)->Kind != kXoiSmoothRay)
                limit2 = std::min(limit2,
                                  s->DepthLimit(LoopPoint(k), m_g, m_limit, s->Start->Clearance));
        });
        m.SetClearance(m_g, std::min(limit1, limit2), maxRadius);
        return m;
    }

    // How far the farthest covered loop point lies outside the arc: 7 from the centre with radius
    // 5 gives 2. It is never negative.
    double Deviation(const CornerRound& c) const
    {
        double worst = 0;
        ForCovered(c.RightIndex, c.LeftIndex, [&](std::int32_t k) {
            worst = std::max(worst, Length(c.Centre - LoopPoint(k)) - c.Radius);
        });
        return worst;
    }

    // A point of the corner's arc between its two sites' contact kinds,
    // kept within the arc's middle 80 %.
    Cxy<double> MidArcPoint(const CornerRound& c) const
    {
        // Takes the first covered edge whose sites carry the same marks as the corner's two sites,
        // or the left end if there is none.
        std::int32_t chosen = c.LeftIndex;
        bool found = false;
        ForCovered(c.RightIndex, c.LeftIndex, [&](std::int32_t k) {
            const XoiEdge* e = Edge(k);
            if (!found && e->Left->Marked == c.LeftSite->Marked &&
                e->Right->Marked == c.RightSite->Marked) {
                chosen = k;
                found = true;
            }
        });
        const Cxy<double> q = LoopPoint(chosen) - c.Centre;
        const double l = Length(q);
        // Projects the loop point onto the circle; the zero test avoids a division when it
        // coincides with the centre.
        const Cxy<double> onArc = c.Centre + q * (l == 0 ? 0.0 : c.Radius / l);
        const ArcSpan2D arc{c.Centre.x,       c.Centre.y,      c.Radius,        c.RightTangent.x,
                            c.RightTangent.y, c.LeftTangent.x, c.LeftTangent.y, true};
        return arc.PointAtParameter(std::clamp(arc.ParameterOfPoint(onArc), 0.1, 0.9));
    }

    const XoiDiagram& m_d;
    double m_g;
    double m_limit;
    TArray<std::int32_t> m_edges;
    // A linked list, since Merge and Prune hold iterators across insertions and erasures of other
    // corners.
    Corners m_corners;
};

}  // namespace

void MakeCyclicRaceCurve(const XoiDiagram& diagram, IRaceCurveSink& toolpath,
                         const PositionOffset& record, double minDeviation, double maxRadius,
                         double minRadius, double minChord, std::int32_t passKind, bool allContact)
{
    CRaceCurve curve(diagram, record);
    // Has to come before Write, which reads the last corner; the sink receives no pass at all.
    if (curve.Empty()) {
        CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadLogContext())
            .AppendText("XoiDiagram::MakeCyclicRaceCurve : No loop edges at clearance ")
            .AppendString(Three(record.Clearance))
            .AppendText(", pass skipped");
        return;
    }
    curve.Build(maxRadius);
    curve.Prune(minDeviation, minRadius, minChord);
    curve.Write(toolpath, passKind, allContact);
}
