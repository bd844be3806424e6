/*
 * Turns plain loops of coordinates into the point array and closed index grids that the diagram
 * builder reads, runs the build, and judges the result. CheckDiagram walks the finished links and
 * reports broken rules as text, the counting helpers look only at vertices still in use, and
 * Snapshot flattens a diagram into numbers so that two builds can be compared. A pocket is filled
 * once, in its constructor, and can then be built any number of times.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Voronoi/VoronoiFunctions.h"

using Loop2 = std::vector<Cxy<double>>;

// A pocket given the natural way round (outer anticlockwise, islands
// clockwise, the region on the left) and stored as the builder reads it:
// each loop reversed, so that the region lies on its right, and closed.
struct SPocket
{
    explicit SPocket(const std::vector<Loop2>& loops) : loops(loops)
    {
        for (const Loop2& loop : loops) {
            // Indices run on through all loops, so a second loop after one of four points starts
            // at 4. Its codes are then 4, 5, 6, 7, 4: the repeated first index closes the walk and
            // makes the grid one longer than the loop. A loop must therefore have at least one
            // point.
            const std::uint64_t start = points.PointCount();
            for (auto it = loop.rbegin(); it != loop.rend(); ++it)
                points.AppendPoint({static_cast<float>(it->x), static_cast<float>(it->y), 0.0f});
            std::vector<CGridVal> codes;
            for (std::size_t i = 0; i < loop.size(); ++i)
                codes.emplace_back(start + i);
            codes.emplace_back(start);
            TGridC grid(codes.data(), codes.size());
            grid.closed = true;
            grids.push_back(grid);
        }
    }

    std::vector<FGridC> Views() const
    {
        std::vector<FGridC> views;
        for (const TGridC& g : grids)
            views.emplace_back(g);
        return views;
    }

    // The pocket stays unchanged, so each build starts from the same points. The retry tests count
    // on the default tolerance of 0.002.
    bool Build(VoiDiagram& diagram, double tolerance = 0.002) const
    {
        return BuildVoronoiDiagramPerturbed(diagram, FMsArray(points), Views(), tolerance);
    }

    std::string Describe() const
    {
        std::ostringstream out;
        // Seventeen significant digits let each double be read back exactly, so a failing pocket
        // can be rebuilt from its printed text.
        out.precision(17);
        for (const Loop2& loop : loops) {
            out << "loop";
            for (const Cxy<double>& p : loop)
                out << " (" << p.x << ", " << p.y << ")";
            out << "\n";
        }
        return out.str();
    }

    std::vector<Loop2> loops;
    TMsArray points;
    std::vector<TGridC> grids;
};

inline VoiDiagram MakeDiagram()
{
    return VoiDiagram(1e6, 2e-5, 2e-5);
}

inline Loop2 Rectangle(double x0, double y0, double x1, double y1, bool island = false)
{
    Loop2 loop{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (island)
        std::reverse(loop.begin(), loop.end());
    return loop;
}

inline double SegmentDistance(const Cxy<double>& p, const Cxy<double>& a, const Cxy<double>& b)
{
    // Projects p on the line and clamps the parameter to the segment: for p (5, 3), a (0, 0) and b
    // (4, 0), t is 20 / 16 = 1.25, clamped to 1, so the distance is to b. With a equal to b, t
    // stays 0 and nothing is divided by 0.
    const Cxy<double> d = b - a;
    const double l2 = LengthSquared(d);
    double t = l2 > 0 ? Dot(p - a, d) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(p - (a + d * t));
}

// The nearest distance from p to the boundary elements the attempt built
// (the perturbed points), brute force over every live element.
inline double NearestBoundary(const VoiDiagram& diagram, const Cxy<double>& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const VoiBLoop& loop : diagram.Loops)
        for (const VoiBEdge& e : loop.Edges) {
            if (!e.Live)
                continue;
            // An arc is measured to its whole circle, so a point inside the circle gets a negative
            // distance.
            if (e.IsArc)
                best = std::min(best, Length(p - Cxy<double>{e.GeomX, e.GeomY}) - e.GeomR);
            else
                best = std::min(best, SegmentDistance(p, e.StartVertex()->Position(),
                                                      e.EndVertex()->Position()));
        }
    return best;
}

inline bool IsLive(const VoiVertex& v)
{
    return v.Type != kVoiDeleted && v.Type != kVoiOutOfRange && v.Type != kVoiBottleneckCandidate;
}

// The invariants of a finished diagram; an empty text when all hold.
inline std::string CheckDiagram(const VoiDiagram& diagram)
{
    std::ostringstream bad;
    std::size_t live = 0;
    for (const VoiBLoop& loop : diagram.Loops)
        for (const VoiBEdge& e : loop.Edges)
            live += e.Live ? 1 : 0;
    // Every loop is its own closed walk.
    for (const VoiBLoop& loop : diagram.Loops)
        for (const VoiBEdge& e : loop.Edges) {
            if (!e.Live)
                continue;
            const VoiBEdge* w = &e;
            std::size_t step = 0;
            // The count of live elements bounds the walk, so links that circle without meeting the
            // start still end. With four live elements in one loop, a good walk returns with step
            // at 3, while a lost one stops at 5 and is reported.
            do {
                const VoiBVertex* end = w->EndVertex();
                if (!end || !end->Outgoing() || !end->Outgoing()->Live) {
                    bad << "walk breaks\n";
                    break;
                }
                w = end->Outgoing();
            } while (w != &e && ++step <= live);
            if (step > live)
                bad << "walk does not close\n";
        }
    for (const VoiEdge& e : diagram.Edges) {
        // An edge without a bisector may lack its ends, so it is passed over before they are read.
        if (e.Kind == kVoiNoBisector)
            continue;
        if (!e.Upper || !e.Lower) {
            bad << "edge without ends\n";
            continue;
        }
        // The upper end may lie lower than the lower one by up to SmallBisectorLength, since the
        // bottleneck repair can turn a nearly level edge round.
        if (e.Upper->Clearance < e.Lower->Clearance - diagram.SmallBisectorLength)
            bad << "edge leads down by " << e.Lower->Clearance - e.Upper->Clearance << "\n";
    }
    auto checkVertex = [&](const VoiVertex& v) {
        if (!IsLive(v))
            return;
        if (v.Type == kVoiBridge || v.Type == kVoiJunction || v.Type == kVoiSplit)
            bad << "bridge vertex left, type " << v.Type << "\n";
        // An ordinary vertex has exactly one edge leading up, and that edge sits in slot 0.
        if (v.Type == kVoiOrdinary) {
            int up = 0;
            for (int i : {0, 1, 3})
                up += v.Edge[i] && v.Edge[i]->Lower == &v ? 1 : 0;
            if (up != 1 || !v.Edge[0] || v.Edge[0]->Lower != &v)
                bad << "type 3 vertex with " << up << " edges up\n";
        }
        if (v.Type == kVoiPeak)
            for (int i : {0, 1, 3})
                if (v.Edge[i] && v.Edge[i]->Lower == &v)
                    bad << "peak with an edge up\n";
        // Written as a negated range test so that NaN fails too. Empty slots pass whatever their
        // parameter.
        for (const VoiSiteSlot& s : v.Site)
            if (s.Site && !(s.Param >= 0 && s.Param <= 1))
                bad << "parameter " << s.Param << " outside [0, 1]\n";
    };
    for (const VoiVertex& v : diagram.Vertices)
        checkVertex(v);
    for (const VoiVertex& v : diagram.Bottlenecks)
        checkVertex(v);
    for (const VoiBLoop& loop : diagram.Loops)
        for (const VoiBVertex& v : loop.Vertices)
            if ((v.Type == kVoiJunction || v.Type == kVoiSplit) && diagram.LoopCount > 1)
                bad << "bridge boundary vertex left\n";
    return bad.str();
}

// Live diagram vertices (not boundary vertices), bottlenecks included.
inline std::vector<const VoiVertex*> LiveVertices(const VoiDiagram& diagram)
{
    std::vector<const VoiVertex*> out;
    for (const VoiVertex& v : diagram.Vertices)
        if (IsLive(v))
            out.push_back(&v);
    // Narrower than IsLive: from this container only vertices of the bottleneck type itself count.
    for (const VoiVertex& v : diagram.Bottlenecks)
        if (v.Type == kVoiBottleneck)
            out.push_back(&v);
    return out;
}

inline double LargestClearance(const VoiDiagram& diagram)
{
    double best = 0;
    for (const VoiVertex* v : LiveVertices(diagram))
        best = std::max(best, v->Clearance);
    return best;
}

inline int CountType(const VoiDiagram& diagram, int type)
{
    int n = 0;
    for (const VoiVertex* v : LiveVertices(diagram))
        n += v->Type == type ? 1 : 0;
    return n;
}

// What two builds of one pocket must agree on, element by element.
struct SSnapshot
{
    // Equality is exact, in length and in each double, so a NaN anywhere makes a snapshot differ
    // even from itself.
    std::vector<double> values;
    bool operator==(const SSnapshot&) const = default;
};

inline SSnapshot Snapshot(const VoiDiagram& diagram)
{
    // Boundary elements by their place in their loops, so that two builds'
    // site pointers compare.
    std::unordered_map<const VoiBEdge*, double> elements;
    // The size is read before the insertion, so elements are numbered 0, 1, 2 and on through all
    // the loops. Addresses differ between builds, these numbers do not.
    for (const VoiBLoop& loop : diagram.Loops)
        for (const VoiBEdge& e : loop.Edges)
            elements.emplace(&e, static_cast<double>(elements.size()));
    // A null site becomes -1, which no element has. A site outside the diagram's own loops makes
    // at() throw.
    auto element = [&](const VoiBEdge* e) { return e ? elements.at(e) : -1.0; };
    SSnapshot s;
    auto vertex = [&](const VoiVertex& v) {
        s.values.insert(s.values.end(), {v.X, v.Y, v.Clearance, static_cast<double>(v.Type)});
        for (const VoiSiteSlot& slot : v.Site)
            s.values.insert(s.values.end(), {element(slot.Site), slot.Param});
    };
    for (const VoiVertex& v : diagram.Vertices)
        vertex(v);
    for (const VoiVertex& v : diagram.Bottlenecks)
        vertex(v);
    for (const VoiBLoop& loop : diagram.Loops)
        for (const VoiBVertex& v : loop.Vertices)
            vertex(v);
    // The X of each end is enough here, as the vertices are already recorded in full.
    for (const VoiEdge& e : diagram.Edges)
        s.values.insert(s.values.end(),
                        {static_cast<double>(e.Kind), e.Upper ? e.Upper->X : -1,
                         e.Lower ? e.Lower->X : -1, element(e.SiteA), element(e.SiteB)});
    return s;
}
