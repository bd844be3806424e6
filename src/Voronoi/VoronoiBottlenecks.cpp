#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Voronoi/VoronoiFunctions.h"

// Splitting every edge at its clearance minimum makes the clearance monotone
// along every edge and puts a node wherever an offset breaks in two.

namespace {

constexpr int kBottleneckLine = 1712;

bool LeadsDown(const VoiEdge* e, const VoiVertex* x)
{
    return e && (e->Upper == x || e->Split == 1);
}

bool LeadsUp(const VoiEdge* e, const VoiVertex* x)
{
    return e && e->Lower == x;
}

void Flip(VoiEdge* e)
{
    std::swap(e->Upper, e->Lower);
    std::swap(e->SiteA, e->SiteB);
}

// The foot of a bottleneck on one of its sites, as a ray vertex whose ray
// ends at the bottleneck.
VoiBVertex* BottleneckFoot(VoiDiagram& diagram, VoiBEdge* site, VoiVertex* v)
{
    if (!site || !site->Live)
        ThrowVoronoiFailure(kBottleneckLine);
    VoiBVertex* foot = diagram.Spare().SplitEdge(site, v->Position());
    MakeBoundaryRay(diagram, foot);
    foot->Edge[0]->Upper = v;
    return foot;
}

// The face walks of a run of bottleneck splits. A split cuts the elements on
// either side of its edge, and walking its halves' faces then makes the
// diagram name the halves; on a slot the long side is cut once per
// bottleneck, so walking at every cut costs that face's length each time. A
// batch makes the cuts first, finding the live piece of an element it has
// cut by the foot's position along the element as the batch found it, and
// walks each piece's face once, by the walk of the cut that made it: the
// walks of earlier cuts over the same face are all overwritten by that one,
// so the diagram is the one that walking at every cut leaves.
class CSplitBatch
{
public:
    explicit CSplitBatch(VoiDiagram& diagram) : m_diagram(diagram) {}

    // The live piece of element holding p's foot; the element itself while
    // the batch has not cut it; null when the foot lies too near a cut of the
    // batch, or off the element, to choose by position.
    VoiBEdge* Resolve(VoiBEdge* element, const Cxy<double>& p) const
    {
        const auto found = m_elements.find(element);
        if (found == m_elements.end())
            return element;
        const SElement& cut = found->second;
        const double t = SiteParameter(cut.frame, p);
        if (t < 0)
            return nullptr;
        auto next = cut.pieces.upper_bound(t);
        if (next != cut.pieces.end() && next->first - t <= kCutTie)
            return nullptr;
        auto at = std::prev(next);
        if (at != cut.pieces.begin() && t - at->first <= kCutTie)
            return nullptr;
        return at->second;
    }

    // Keeps the element's frame before its first cut.
    void Take(VoiBEdge* element)
    {
        if (element && !m_elements.contains(element))
            m_elements.emplace(element, SElement{*element, {{-1, element}}});
    }

    // The piece of element, cut at p's foot, gave foot; false when the batch
    // cannot find the halves again by position, and must be flushed.
    bool Cut(VoiBEdge* element, VoiBEdge* piece, const Cxy<double>& p, VoiBVertex* foot)
    {
        SElement& cut = m_elements.at(element);
        const double t = SiteParameter(cut.frame, p);
        if (t < 0)
            return false;
        auto at = std::prev(cut.pieces.upper_bound(t));
        if (at->second != piece || at->first == t)
            return false;
        at->second = foot->Incoming();
        cut.pieces.emplace(t, foot->Outgoing());
        return true;
    }

    void Walk(VoiBEdge* piece, const VoiEdge* stop, bool fromEnd)
    {
        m_walks.push_back({piece, stop, fromEnd});
    }

    // Walks the faces of the pieces still live, in the order of their cuts.
    void Flush()
    {
        for (const SWalk& walk : m_walks) {
            if (!walk.piece->Live)
                continue;
            if (walk.fromEnd)
                m_diagram.RepointFaceFromEnd(walk.piece, walk.stop);
            else
                m_diagram.RepointFaceFromStart(walk.piece, walk.stop);
        }
        m_walks.clear();
        m_elements.clear();
    }

private:
    // Two feet nearer than this along an element, as a fraction of it, are
    // not told apart by position: their rounding lies far below it and the
    // feet of distinct bottlenecks of real pockets far above.
    static constexpr double kCutTie = 1e-9;

    struct SElement
    {
        VoiBEdge frame;
        std::map<double, VoiBEdge*> pieces;  // by the parameter where each starts
    };
    struct SWalk
    {
        VoiBEdge* piece;
        const VoiEdge* stop;
        bool fromEnd;
    };

    VoiDiagram& m_diagram;
    std::unordered_map<const VoiBEdge*, SElement> m_elements;
    std::vector<SWalk> m_walks;
};

}  // namespace

bool IsMixedJunction(const VoiVertex& x, const VoiEdge& e)
{
    if (e.Kind != kVoiConicBisector)
        return false;
    bool conic = false, ray = false, flat = false;
    for (int i : {3, 0, 1}) {
        const VoiEdge* f = x.Edge[i];
        if (!f)
            continue;
        conic = conic || f->Kind == kVoiConicBisector;
        ray = ray || f->Kind == kVoiRayBisector;
        flat = flat || f->Kind == kVoiParallelBisector || f->Kind == kVoiCircleBisector;
    }
    return conic && ray && flat;
}

bool BottleneckPoint(VoiVertex& v, VoiEdge& e, double splitDistance)
{
    e.BottleneckClearance = -1;
    const VoiVertex* u = e.Upper;
    const VoiVertex* l = e.Lower;
    if (!u || !l || !e.SiteA || !e.SiteB)
        return false;
    const VoiBEdge& sa = *e.SiteA;
    const VoiBEdge& sb = *e.SiteB;
    Cxy<double> point;
    double clearance;
    const bool coincide = u->X == l->X && u->Y == l->Y;
    switch (e.Kind) {
    case kVoiParallelBisector:
        point = coincide ? u->Position() : (u->Position() + l->Position()) * 0.5;
        clearance = u->Clearance == l->Clearance ? u->Clearance : (u->Clearance + l->Clearance) / 2;
        break;
    case kVoiConicBisector:
        if (sa.IsArc && sb.IsArc) {
            const Cxy<double> ca{sa.GeomX, sa.GeomY}, cb{sb.GeomX, sb.GeomY};
            const double o = Length(cb - ca);
            const double w = o - sa.GeomR - sb.GeomR;
            if (w < 0)
                return false;
            clearance = w / 2;
            point = o == 0 ? ca : ca * (1 - (w / 2 + sa.GeomR) / o) + cb * ((w / 2 + sa.GeomR) / o);
        } else {
            const VoiBEdge& arc = sa.IsArc ? sa : sb;
            const VoiBEdge& line = sa.IsArc ? sb : sa;
            const Cxy<double> c{arc.GeomX, arc.GeomY};
            const double d = Dot(line.Normal(), c) - line.GeomR;
            const Cxy<double> f = c - line.Normal() * d;
            if (d - arc.GeomR < 0)
                return false;
            clearance = (d - arc.GeomR) / 2;
            point = (c.x == f.x && c.y == f.y) ? f : f + (c - f) * (clearance / d);
        }
        break;
    case kVoiCircleBisector: {
        const Cxy<double> m = coincide ? u->Position() : (u->Position() + l->Position()) * 0.5;
        const Cxy<double> c{sa.GeomX, sa.GeomY};
        const double gap = std::fabs(sa.GeomR - sb.GeomR);
        const double lm = Length(m - c);
        clearance = gap / 2;
        point = lm == 0 ? c : c + (m - c) * (gap / (2 * lm));
        break;
    }
    default:
        return false;
    }
    v.X = point.x;
    v.Y = point.y;
    v.Clearance = clearance;
    v.Type = kVoiBottleneckCandidate;
    const double a = SiteParameter(sa, point), b = SiteParameter(sb, point);
    v.Site[0] = {e.SiteA, a};
    v.Site[1] = {e.SiteB, b};
    v.Edge[0] = &e;

    const double aU = u->ParamOf(e.SiteA), aL = l->ParamOf(e.SiteA);
    const double bU = u->ParamOf(e.SiteB), bL = l->ParamOf(e.SiteB);
    const double aLo = std::min(aU, aL), aHi = std::max(aU, aL);
    const double bLo = std::min(bU, bL), bHi = std::max(bU, bL);
    if (!(aLo <= a && a <= aHi && bLo <= b && b <= bHi))
        return false;
    const double dL = Length(point - l->Position()), dU = Length(point - u->Position());
    if (splitDistance <= dL && splitDistance <= dU)
        return true;
    if (!IsMixedJunction(*u, e) && !IsMixedJunction(*l, e) && dL != 0 && dU != 0 && aLo < a &&
        a < aHi && bLo < b && b < bHi &&
        (std::min(std::fabs(a), std::fabs(1 - a)) >= 2.220446049250313e-15 ||
         std::min(std::fabs(b), std::fabs(1 - b)) >= 2.220446049250313e-15))
        return true;
    e.BottleneckClearance = clearance;
    return false;
}

bool DetectBottlenecks(VoiDiagram& diagram)
{
    for (VoiEdge& e : diagram.Edges) {
        if (e.Kind == kVoiNoBisector)
            continue;
        if (!e.Upper || !e.Lower)
            return false;
        VoiVertex scratch;
        scratch.Clearance = -1;
        if ((e.Kind == kVoiParallelBisector || e.Kind == kVoiConicBisector ||
             e.Kind == kVoiCircleBisector) &&
            BottleneckPoint(scratch, e, diagram.SmallBisectorSplit)) {
            diagram.Bottlenecks.push_back(scratch);
            e.Split = 1;
            continue;
        }
        e.Split = 0;
        if (e.Lower->Type != kVoiCorner && e.Lower->Type != kVoiRayVertex &&
            e.Lower->Clearance > e.Upper->Clearance)
            Flip(&e);
    }
    for (int pass = 0; pass < 3; ++pass) {
        int errors = 0;
        for (VoiVertex& x : diagram.Vertices) {
            if (x.Type != kVoiOrdinary)
                continue;
            int k = 0;
            for (int i : {0, 1, 3})
                k += LeadsDown(x.Edge[i], &x) ? 1 : 0;
            if (k >= 2)
                continue;
            ++errors;
            for (int i : {0, 1, 3}) {
                if (k >= 2)
                    break;
                VoiEdge* e = x.Edge[i];
                if (!e || LeadsDown(e, &x) || !e->Upper)
                    continue;
                VoiVertex* y = e->Upper;
                if (std::fabs(y->Clearance - x.Clearance) > diagram.SmallBisectorLength)
                    continue;
                bool allDown = true;
                for (int j : {0, 1, 3})
                    allDown = allDown && LeadsDown(y->Edge[j], y);
                if (!allDown)
                    continue;
                e->Upper = &x;
                e->Lower = y;
                std::swap(e->SiteA, e->SiteB);
                ++k;
            }
        }
        // Chorded arcs leave vertices of near-equal clearance pointing the
        // wrong way as a rule, and a pass or two turns them round: nothing to
        // report. A diagram still wrong after the last pass fails the build,
        // which says so with its retry.
        if (errors == 0)
            return true;
    }
    return false;
}

void SplitAtBottlenecks(VoiDiagram& diagram)
{
    const VoiDiagram::SpareOnly spareOnly(diagram);
    CSplitBatch batch(diagram);
    for (VoiVertex& v : diagram.Bottlenecks) {
        if (v.Type != kVoiBottleneckCandidate || !v.Edge[0])
            continue;
        VoiEdge* e = v.Edge[0];
        const Cxy<double> p = v.Position();
        VoiBEdge* ea = e->SiteA;
        VoiBEdge* eb = e->SiteB;
        VoiBEdge* sa = batch.Resolve(ea, p);
        VoiBEdge* sb = batch.Resolve(eb, p);
        if (!sa || !sb) {
            batch.Flush();
            sa = ea = e->SiteA;
            sb = eb = e->SiteB;
        }
        e->SiteA = sa;
        e->SiteB = sb;
        batch.Take(ea);
        batch.Take(eb);
        VoiBVertex* fa = BottleneckFoot(diagram, sa, &v);
        v.Site[1] = {fa->Incoming(), 1};
        v.Site[2] = {fa->Outgoing(), 0};
        v.Edge[1] = fa->Edge[0];
        VoiBVertex* fb = BottleneckFoot(diagram, sb, &v);
        v.Site[3] = {fb->Incoming(), 1};
        v.Site[0] = {fb->Outgoing(), 0};
        v.Edge[3] = fb->Edge[0];
        const bool tracked = batch.Cut(ea, sa, p, fa) && batch.Cut(eb, sb, p, fb);

        VoiEdge* m = AppendBisectorEdge(diagram, fb->Incoming(), fa->Outgoing(), &v);
        m->Upper = e->Lower;
        v.Edge[2] = m;
        ReplaceInRing(e->Lower, e, m);
        VoiEdge* w = AppendBisectorEdge(diagram, fa->Incoming(), fb->Outgoing(), &v);
        w->Upper = e->Upper;
        v.Edge[0] = w;
        ReplaceInRing(e->Upper, e, w);
        e->Kind = kVoiNoBisector;

        batch.Walk(fa->Outgoing(), m, true);
        batch.Walk(fa->Incoming(), w, false);
        batch.Walk(fb->Outgoing(), w, true);
        batch.Walk(fb->Incoming(), m, false);
        v.Type = kVoiBottleneck;
        if (!tracked || diagram.PlainSearch)
            batch.Flush();
    }
    batch.Flush();
}

void OrientVertices(VoiDiagram& diagram)
{
    for (VoiVertex& x : diagram.Vertices) {
        if (x.Type != kVoiOrdinary)
            continue;
        VoiEdge* e0 = x.Edge[0];
        VoiEdge* e1 = x.Edge[1];
        VoiEdge* e3 = x.Edge[3];
        if (LeadsUp(e1, &x)) {
            x.Edge[0] = e1;
            x.Edge[1] = e3;
            x.Edge[3] = e0;
        } else if (LeadsUp(e3, &x)) {
            x.Edge[0] = e3;
            x.Edge[3] = e1;
            x.Edge[1] = e0;
        } else if (!LeadsUp(e0, &x)) {
            x.Type = kVoiPeak;
        }
    }
    for (VoiEdge& e : diagram.Edges) {
        if (e.Kind != kVoiConicBisector || !e.SiteA || !e.SiteB || !e.Upper)
            continue;
        const VoiBEdge& p = *e.SiteA;
        const VoiBEdge& q = *e.SiteB;
        const Cxy<double> pc{p.GeomX, p.GeomY}, qc{q.GeomX, q.GeomY};
        Cxy<double> d;
        double t;
        if (p.IsArc && q.IsArc) {
            d = RotatedLeft(qc - pc);
            t = Dot(d, qc);
        } else if (p.IsArc) {
            d = RotatedLeft(q.Normal());
            t = Dot(d, pc);
        } else {
            d = RotatedLeft(p.Normal());
            t = Dot(d, qc);
        }
        e.Side = t < Dot(d, e.Upper->Position());
    }
}

void SetSiteTops(VoiDiagram& diagram)
{
    const std::size_t bound = diagram.WalkBound();
    auto upperOf = [](const VoiVertex* v, int i) -> VoiVertex* {
        return v && v->Edge[i] ? v->Edge[i]->Upper : nullptr;
    };
    // Many faces climb the same chain of ordinary vertices to one branch
    // vertex: each chain is climbed once and its answer kept for every
    // vertex on it.
    std::unordered_map<const VoiVertex*, VoiVertex*> branchTops;
    std::vector<VoiVertex*> path;
    auto branchTop = [&](VoiVertex* r) -> VoiVertex* {
        path.clear();
        for (std::size_t step = 0; r && r->Type == kVoiOrdinary && step <= bound; ++step) {
            auto known = branchTops.find(r);
            if (known != branchTops.end()) {
                r = known->second;
                break;
            }
            path.push_back(r);
            r = upperOf(r, 0);
        }
        for (VoiVertex* v : path)
            branchTops[v] = r;
        return r;
    };
    for (VoiBLoop& loop : diagram.Loops)
        for (VoiBEdge& element : loop.Edges) {
            if (!element.Live)
                continue;
            VoiBVertex* s = element.StartVertex();
            if (!s || !s->Edge[0])
                continue;
            VoiVertex* r = s->Edge[0]->Upper;
            if (r && r->Type == kVoiBottleneck)
                r = upperOf(r, s->Edge[0] == r->Edge[3] ? 0 : 2);
            for (std::size_t step = 0; r && step <= bound; ++step) {
                if (r->Type == kVoiPeak || !r->Edge[0] || r->Edge[0]->SiteB != &element)
                    break;
                r = r->Edge[0]->Upper;
            }
            element.FaceTop = r;
            element.BranchTop = branchTop(r);
        }
}
