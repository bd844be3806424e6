/*
 * Copies one labelled region of a Voronoi diagram into a compact offset diagram whose clearances
 * count from the offset boundary, then builds the loop tree on top. The builder numbers the
 * region's elements, sizes the arrays once, fills them through those numbers, and links them by
 * pointers into the arrays. It then proves that upward climbs end, and only after that derives
 * each site's top, the loops with their seeds, the parents of bottlenecks and the clearance
 * ranges. Sites, corners and edges form rings that can be walked both ways: backwards through a
 * start corner's left site, forwards through an end corner's right site.
 */
#include "Voronoi/XoiDiagram.h"

#include <functional>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Voronoi/VoiDiagram.h"

// The offset diagram of one labelled region, and its loop tree: the loops of
// the offset boundary, and the bottlenecks where they join or split, each
// under the bottleneck or peak that its offsets climb to.

namespace {

// Location codes handed to the exceptions, grouped by the stage whose check failed; kLookupLine is
// shared by the lookups and the null checks of the copying stages.
constexpr int kLookupLine = 118;
constexpr int kCrossingLine = 163;
constexpr int kTopsLine = 301;
constexpr int kSeedLine = 352;
constexpr int kParentLine = 405;
constexpr int kClimbLine = 447;
constexpr int kLoopCheckLine = 489;

bool IsParallel(const XoiEdge* e)
{
    return e->Kind == kXoiParallelLines || e->Kind == kXoiParallelArcs;
}

// Widens v's range to take in a. The range must already hold a value, because one call moves only
// one end: from [3, 3], offering 5 gives [3, 5]. Peaks and bottlenecks are therefore set to their
// own clearance first.
void Offer(XoiVertex& v, double a)
{
    if (a < v.RangeLo)
        v.RangeLo = a;
    else if (a > v.RangeHi)
        v.RangeHi = a;
}

// Widens v's range by the far end of a flat edge: the start for edges that come up to v, the end
// for edges that leave it upwards. An ordinary rising edge adds nothing, while one that falls from
// start to end is logged and adds both ends.
void Absorb(XoiVertex& v, const XoiEdge* e, bool byStart)
{
    if (!e)
        return;
    if (IsParallel(e)) {
        Offer(v, byStart ? e->Start->Clearance : e->End->Clearance);
        return;
    }
    if (e->Start->Clearance > e->End->Clearance) {
        CLogFilePtr(kLogWarning | kLogReportCategory, GetThreadLogContext())
            .AppendText("Absorbing non-parallel bit");
        if (e->End->Clearance < v.RangeLo)
            v.RangeLo = e->End->Clearance;
        if (e->Start->Clearance > v.RangeHi)
            v.RangeHi = e->Start->Clearance;
    }
}

// The slots fill in call order. Seeds runs before BottleneckParents, so a loop seed takes its
// parent's slot ahead of the bottlenecks.
void Adopt(XoiVertex* parent, XoiVertex* child)
{
    if (!parent->Child)
        parent->Child = child;
    else
        parent->Child2 = child;
}

// Serves one build. It keeps references to both diagrams, writes numbers into the Voronoi diagram,
// and expects an offset diagram that is still empty.
class CBuilder
{
public:
    CBuilder(XoiDiagram& diagram, VoiDiagram& voronoi, int region, double x)
        : m_d(diagram), m_v(voronoi), m_r(region), m_x(x)
    {
    }

    void Run()
    {
        // The order matters. Numbers are needed before sizes, sizes before pointers are taken, and
        // vertex positions before conic edges are classified. CheckClimbs must pass before Tops
        // and Seeds follow E3 without testing it, and the searches for parents start from the
        // tops.
        Number();
        Size();
        CornersAndSites();
        Vertices();
        EdgesOf();
        CheckClimbs();
        Tops();
        Seeds();
        PeakRanges();
        for (XoiVertex& p : m_d.Bottlenecks)
            BottleneckParents(p);
        Propagate();
        CheckLoops();
    }

private:
    // A number of -1, which the callers pass for an element of another region, fails here like one
    // that is too large.
    template <class T> static T* At(TArray<T>& items, std::int32_t number)
    {
        if (number < 0 || static_cast<std::size_t>(number) >= items.size())
            ThrowXoiFailure(kXoiDiagramSource, kLookupLine);
        return &items[static_cast<std::size_t>(number)];
    }

    XoiVertex* Lookup(const VoiVertex* v)
    {
        if (!v)
            ThrowXoiFailure(kXoiDiagramSource, kLookupLine);
        switch (v->Type) {
        case kVoiPeak:
            return At(m_d.Peaks, Own(v));
        case kVoiOrdinary:
            return At(m_d.Merges, Own(v));
        case kVoiBottleneck:
            return At(m_d.Bottlenecks, Own(v));
        case kVoiCorner:
        case kVoiRayVertex:
            return At(m_d.Corners, v->Number);
        default:
            ThrowXoiFailure(kXoiDiagramSource, kLookupLine);
        }
    }

    // The number of a vertex of this region; one of another region carries a
    // number of that region's build.
    std::int32_t Own(const VoiVertex* v) const { return v->Region == m_r ? v->Number : -1; }

    // A missing edge gives null, which a peak may have in a slot; an edge of another region raises
    // instead. Split holds the edge's index for this build.
    XoiEdge* EdgeOf(const VoiEdge* w)
    {
        if (!w)
            return nullptr;
        return At(m_d.Edges, w->Region == m_r ? w->Split : -1);
    }

    XoiBEdge* SiteOf(const VoiBEdge* b)
    {
        if (!b)
            ThrowXoiFailure(kXoiDiagramSource, kLookupLine);
        return At(m_d.BEdges, b->Region == m_r ? b->Number : -1);
    }

    // Corners share the numbers of sites: corner i is the one where site i ends, so the arrays
    // have equal length.
    XoiVertex* CornerOf(const VoiBEdge* b)
    {
        if (!b)
            ThrowXoiFailure(kXoiDiagramSource, kLookupLine);
        return At(m_d.Corners, b->Region == m_r ? b->Number : -1);
    }

    // Array positions follow the order in the Voronoi diagram, and each array counts from 0 by
    // itself, so a peak and a merge can both be number 0. The numbers of an earlier region's build
    // stay behind on its elements, which is why lookups compare regions first.
    void Number()
    {
        for (VoiBLoop& loop : m_v.Loops)
            for (VoiBEdge& b : loop.Edges)
                if (b.Live && b.Region == m_r) {
                    b.Number = m_nB++;
                    m_sites.push_back(&b);
                }
        for (VoiEdge& w : m_v.Edges)
            if (w.Region == m_r && w.Kind != kVoiNoBisector) {
                w.Split = m_nE++;
                m_edges.push_back(&w);
            }
        for (VoiVertex& v : m_v.Vertices)
            if (v.Region == m_r) {
                if (v.Type == kVoiPeak)
                    v.Number = m_nP++;
                else if (v.Type == kVoiOrdinary)
                    v.Number = m_nM++;
                else
                    continue;
                m_vertices.push_back(&v);
            }
        for (VoiVertex& v : m_v.Bottlenecks)
            if (v.Region == m_r) {
                v.Number = m_nN++;
                m_bottlenecks.push_back(&v);
            }
    }

    void Size()
    {
        // Pointers into these arrays are handed out from the next stage on, so none of them may be
        // resized later. LoopSeeds gets room for one loop per site, the most there can be.
        m_d.Corners.resize(static_cast<std::size_t>(m_nB));
        m_d.BEdges.resize(static_cast<std::size_t>(m_nB));
        m_d.Peaks.resize(static_cast<std::size_t>(m_nP));
        m_d.Bottlenecks.resize(static_cast<std::size_t>(m_nN));
        m_d.Merges.resize(static_cast<std::size_t>(m_nM));
        m_d.Edges.resize(static_cast<std::size_t>(m_nE));
        m_d.LoopSeeds.reserve(static_cast<std::size_t>(m_nB));
    }

    void CornersAndSites()
    {
        for (VoiBEdge* b : m_sites) {
            // CrossB is the edge that crosses the offset where b starts. Its SiteA is the site
            // before b, and the shared corner is filed under that site.
            const VoiEdge* o = b->CrossB;
            if (!o || !b->CrossA)
                ThrowXoiFailure(kXoiDiagramSource, kCrossingLine);
            XoiVertex& corner = *CornerOf(o->SiteA);
            const Cxy<double> p = o->PointAt(m_x);
            corner.X = p.x;
            corner.Y = p.y;
            corner.Clearance = 0;
            corner.Kind = kXoiCorner;
            corner.E3 = EdgeOf(o);

            XoiBEdge& s = *SiteOf(b);
            s.X = b->GeomX;
            s.Y = b->GeomY;
            // Adding the offset moves the element outwards: a radius of 5 at offset 2 becomes 7,
            // and a line's constant shifts in the same way.
            s.Radius = b->GeomR + m_x;
            s.IsCircle = b->IsArc;
            s.StartCorner = CornerOf(o->SiteA);
            s.EndCorner = CornerOf(b->CrossA->SiteA);
            s.Marked = b->Marked;
        }
    }

    void Vertices()
    {
        for (const VoiVertex* v : m_vertices) {
            XoiVertex& t = *Lookup(v);
            t.X = v->X;
            t.Y = v->Y;
            // Clearances restart at the offset boundary, so a vertex at 5 under an offset of 2
            // gets 3.
            t.Clearance = v->Clearance - m_x;
            t.Kind = v->Type == kVoiPeak ? kXoiPeak : kXoiMerge;
            t.E0 = EdgeOf(v->Edge[1]);
            t.E1 = EdgeOf(v->Edge[3]);
            (v->Type == kVoiPeak ? t.E2 : t.E3) = EdgeOf(v->Edge[0]);
            if (v->Type == kVoiOrdinary && !t.E3)
                ThrowXoiFailure(kXoiDiagramSource, kLookupLine);
        }
        for (const VoiVertex* v : m_bottlenecks) {
            XoiVertex& t = *Lookup(v);
            t.X = v->X;
            t.Y = v->Y;
            t.Clearance = v->Clearance - m_x;
            t.Kind = kXoiBottleneck;
            t.E0 = EdgeOf(v->Edge[1]);
            t.E1 = EdgeOf(v->Edge[3]);
            t.E3 = EdgeOf(v->Edge[0]);
            t.E4 = EdgeOf(v->Edge[2]);
            if (!t.E0 || !t.E1 || !t.E3 || !t.E4)
                ThrowXoiFailure(kXoiDiagramSource, kLookupLine);
        }
    }

    void EdgesOf()
    {
        for (const VoiEdge* w : m_edges) {
            XoiEdge& e = *EdgeOf(w);
            e.Left = SiteOf(w->SiteA);
            e.Right = SiteOf(w->SiteB);
            if (!w->Lower)
                ThrowXoiFailure(kXoiDiagramSource, kLookupLine);
            // An edge that begins at or below the offset is cut there and starts at its crossing,
            // which is the corner filed under SiteA.
            e.Start = w->Lower->Clearance <= m_x ? CornerOf(w->SiteA) : Lookup(w->Lower);
            e.End = Lookup(w->Upper);
            switch (w->Kind) {
            case kVoiLinesBisector:
                e.Kind = kXoiStraight;
                break;
            case kVoiParallelBisector:
                e.Kind = kXoiParallelLines;
                break;
            case kVoiRayBisector:
                e.Kind = kXoiSmoothRay;
                break;
            case kVoiCircleBisector:
                e.Kind = kXoiParallelArcs;
                break;
            case kVoiConicBisector:
                // PlusSide reads both sites and the position of the end vertex, so those have to
                // be filled in before the kind is chosen.
                e.Kind = PlusSide(e) ? kXoiCurvedPlus : kXoiCurvedMinus;
                break;
            default:
                e.Kind = kXoiOther;
                break;
            }
        }
    }

    // Tells on which side of the conic's axis the upper end lies. The axis runs through the
    // circle's centre along the line's normal, or through both centres when both sites are
    // circles. An end exactly on the axis counts as minus.
    static bool PlusSide(const XoiEdge& e)
    {
        const Cxy<double> end = e.End->Position();
        if (!e.Left->IsCircle || !e.Right->IsCircle) {
            const XoiBEdge& line = !e.Left->IsCircle ? *e.Left : *e.Right;
            const XoiBEdge& other = !e.Left->IsCircle ? *e.Right : *e.Left;
            return Cross(Cxy<double>{line.X, line.Y}, end - Cxy<double>{other.X, other.Y}) > 0;
        }
        const Cxy<double> cl{e.Left->X, e.Left->Y}, cr{e.Right->X, e.Right->Y};
        return Cross(cr - cl, end - cl) > 0;
    }

    // Every climb up E3 from a corner or merge must end at a peak or a
    // bottleneck; the point and reach searches climb without a bound of
    // their own.
    void CheckClimbs()
    {
        std::vector<char> state(m_d.Merges.size(), 0);  // 0 new, 1 on the path, 2 ends
        std::vector<std::size_t> path;
        auto climb = [&](const XoiVertex* v) {
            path.clear();
            while (v->Kind == kXoiMerge || v->Kind == kXoiCorner) {
                if (!v->E3 || !v->E3->End)
                    ThrowXoiFailure(kXoiDiagramSource, kClimbLine);
                v = v->E3->End;
                if (v->Kind != kXoiMerge)
                    break;
                // Merges proven to end are not climbed again, which keeps the check linear.
                // Meeting a merge that is still on the current path means a cycle, such as merge 0
                // leading to 1 and 1 back to 0.
                const std::size_t i = static_cast<std::size_t>(v - m_d.Merges.data());
                if (state[i] == 2)
                    break;
                if (state[i] == 1)
                    ThrowXoiFailure(kXoiDiagramSource, kClimbLine);
                state[i] = 1;
                path.push_back(i);
            }
            for (std::size_t i : path)
                state[i] = 2;
        };
        for (const XoiVertex& c : m_d.Corners)
            climb(&c);
        for (const XoiVertex& m : m_d.Merges)
            climb(&m);
        for (const XoiEdge& e : m_d.Edges)
            if (!e.Left || !e.Right || !e.Start || !e.End)
                ThrowXoiFailure(kXoiDiagramSource, kClimbLine);
    }

    // A step limit for walks over edges and sites; passing it means that the links run in circles.
    std::size_t Bound() const { return m_d.Edges.size() + m_d.BEdges.size() + 2; }

    void Tops()
    {
        // Many sites climb through one chain of merges to the same top, so
        // each merge keeps the top it leads to once a climb has found it.
        std::vector<XoiVertex*> mergeTop(m_d.Merges.size(), nullptr);
        std::vector<std::size_t> path;
        for (XoiBEdge& b : m_d.BEdges) {
            const XoiEdge* arrive = b.StartCorner->E3;
            XoiVertex* v = arrive->End;
            // An edge that arrives at a bottleneck carries on along one of its two upward edges:
            // E3 when it came by E1, otherwise E4.
            if (v->Kind == kXoiBottleneck)
                v = (arrive == v->E1 ? v->E3 : v->E4)->End;
            std::size_t step = 0;
            while (v->Kind != kXoiPeak) {
                // First stay on the border of b's own face, which lasts as long as b is the right
                // site of the upward edge. This part depends on the site, so it is not remembered.
                const XoiEdge* e = v->E3;
                if (!e || e->Right != &b)
                    break;
                v = e->End;
                if (++step > Bound())
                    ThrowXoiFailure(kXoiDiagramSource, kTopsLine);
            }
            path.clear();
            // Past the face there is one way up from each merge, whichever site the climb began
            // with, so its result can be shared. The top found is a peak or a bottleneck.
            while (v->Kind == kXoiMerge) {
                const std::size_t i = static_cast<std::size_t>(v - m_d.Merges.data());
                if (mergeTop[i]) {
                    v = mergeTop[i];
                    break;
                }
                path.push_back(i);
                v = v->E3->End;
                if (++step > Bound())
                    ThrowXoiFailure(kXoiDiagramSource, kTopsLine);
            }
            for (const std::size_t i : path)
                mergeTop[i] = v;
            b.Top = v;
        }
    }

    static XoiBEdge* Previous(const XoiBEdge* s) { return s->StartCorner->E3->Left; }

    // The first site, in site order, of the loop that encloses the region's
    // others: the loop through its leftmost corner, which no loop inside it
    // can reach. The region's first site most often lies on it, but not when
    // every piece of the outer boundary in the region was split off at a
    // bottleneck: the pieces that splitting makes come after every loop's
    // own elements, and an island's offset would be taken for the boundary.
    XoiBEdge* OuterLoopSite()
    {
        XoiBEdge* extreme = nullptr;
        for (XoiBEdge& s : m_d.BEdges) {
            const XoiVertex* c = s.StartCorner;
            // Equal X is decided by the lower Y, so the choice does not depend on the order of the
            // sites.
            if (!extreme || c->X < extreme->StartCorner->X ||
                (c->X == extreme->StartCorner->X && c->Y < extreme->StartCorner->Y))
                extreme = &s;
        }
        XoiBEdge* first = extreme;
        XoiBEdge* s = extreme;
        for (std::size_t step = 0;; ++step) {
            if (step > m_d.BEdges.size())
                ThrowXoiFailure(kXoiDiagramSource, kSeedLine);
            s = Previous(s);
            if (s == extreme)
                break;
            // Sites lie in one array, so comparing their addresses compares their order.
            if (s < first)
                first = s;
        }
        return first;
    }

    // The loops are numbered from the outer one, which the offsets take as
    // the region's boundary, then in the order of their first sites.
    void Seeds()
    {
        const std::size_t bound = m_d.BEdges.size() + 1;
        std::vector<XoiVertex*> corners;
        XoiBEdge* outer = OuterLoopSite();
        auto seed = [&](XoiBEdge& r) {
            corners.clear();
            XoiVertex* c = r.EndCorner;
            // Gathers the loop's corners backwards, beginning with the end corner of r, whose edge
            // has r on its left.
            do {
                corners.push_back(c);
                c = c->E3->Left->StartCorner;
                if (corners.size() > bound)
                    ThrowXoiFailure(kXoiDiagramSource, kSeedLine);
            } while (c != r.EndCorner);
            auto farthest = [&](const XoiVertex* from) {
                XoiVertex* best = corners.front();
                // Starting below zero lets a loop with a single corner return that corner,
                // although its distance is 0; equal distances keep the corner met first.
                double far = -1;
                for (XoiVertex* k : corners) {
                    const double d = Length(k->Position() - from->Position());
                    if (d > far) {
                        far = d;
                        best = k;
                    }
                }
                return best;
            };
            // Going three times to the farthest corner settles on one at an extremity of the loop.
            // From (1, 1) among (0, 0), (4, 0) and (1, 1) it goes to (4, 0), to (0, 0) and back to
            // (4, 0).
            XoiVertex* u = farthest(farthest(farthest(r.EndCorner)));
            const std::int32_t w = static_cast<std::int32_t>(m_d.LoopSeeds.size());
            m_d.LoopSeeds.push_back(u);

            XoiVertex* a = r.Top;
            XoiBEdge* s = &r;
            std::size_t step = 0;
            do {
                s->Loop = w;
                XoiVertex* b = s->StartCorner->E3->End;
                // The loop hangs under the lowest bottleneck met along it, and any bottleneck is
                // preferred to a peak. With a peak at 6 and bottlenecks at 4 and 3, the parent is
                // the one at 3.
                if (b->Kind == kXoiBottleneck &&
                    (a->Kind == kXoiPeak || (a != b && m_d.Precedes(b, a))))
                    a = b;
                s = Previous(s);
                if (++step > bound)
                    ThrowXoiFailure(kXoiDiagramSource, kSeedLine);
            } while (s != &r);
            u->Parent = a;
            Adopt(a, u);
        };
        if (outer)
            seed(*outer);
        // Loop still being -1 marks a site that no earlier loop went through, so each loop gets
        // one seed.
        for (XoiBEdge& r : m_d.BEdges)
            if (r.Loop == -1)
                seed(r);
    }

    void PeakRanges()
    {
        double best = -1;
        for (XoiVertex& p : m_d.Peaks) {
            // Collapses the range to the peak's own clearance before absorbing, as Offer needs.
            p.RangeLo = p.RangeHi = p.Clearance;
            Absorb(p, p.E0, true);
            Absorb(p, p.E1, true);
            Absorb(p, p.E2, true);
            // PeakPoint ends as the position of the highest peak, the first one if several are
            // level.
            if (p.Clearance > best) {
                best = p.Clearance;
                m_d.PeakPoint[0] = p.X;
                m_d.PeakPoint[1] = p.Y;
            }
        }
    }

    // The stop is the site at whose start corner the walk met p again; BottleneckParents uses it
    // to tell whether both sides of p belong together.
    struct SSearch
    {
        XoiVertex* candidate;
        XoiBEdge* stop;
    };

    // The vertex above p that the loops on one side of it climb to, walking
    // the offset boundary backwards from the start site, across bottlenecks
    // below p, until the walk comes back to p.
    SSearch ParentSearch(XoiVertex& p, XoiBEdge* s)
    {
        XoiVertex* n = s->Top;
        const std::size_t bound = Bound();
        for (std::size_t step = 0; s->StartCorner->E3->End != &p; ++step) {
            if (step > bound)
                ThrowXoiFailure(kXoiDiagramSource, kParentLine);
            const XoiEdge* e = s->StartCorner->E3;
            XoiVertex* b = e->End;
            // Seen from the level of p, a lower bottleneck has already changed how the boundary
            // connects, so the walk crosses to its opposite ray. LabelOffsetRegions crosses in the
            // same way when the offset has reached a bottleneck.
            if (b->Kind == kXoiBottleneck && !Above(b, &p)) {
                s = (e == b->E1 ? b->E0 : b->E1)->Left;
                continue;
            }
            // Among the bottlenecks above p the lowest wins, and the site's top stands when none
            // is met.
            if (b->Kind == kXoiBottleneck &&
                (n->Kind == kXoiPeak || (b != n && m_d.Precedes(b, n))))
                n = b;
            s = e->Left;
        }
        return {n, s};
    }

    // Whether b lies above p: higher, or level and later in Bottlenecks.
    bool Above(const XoiVertex* b, const XoiVertex* p) const
    {
        if (b->Clearance != p->Clearance)
            return b->Clearance > p->Clearance;
        // The index decides between level bottlenecks, so of two different ones exactly one is
        // above: at equal clearance, index 2 is above index 0.
        return m_d.BottleneckIndex(p) < m_d.BottleneckIndex(b);
    }

    void BottleneckParents(XoiVertex& p)
    {
        p.RangeLo = p.RangeHi = p.Clearance;
        Absorb(p, p.E3, false);
        Absorb(p, p.E4, false);
        XoiBEdge* from = p.E3->Left;
        const SSearch first = ParentSearch(p, from);
        const SSearch second = ParentSearch(p, p.E4->Left);
        p.Parent = first.candidate;
        p.Parent2 = second.candidate;
        // The first walk came round to the corner next to its start without meeting p's other ray.
        // The boundary is then one loop above p and needs one parent: a bottleneck goes before a
        // peak, and the lower bottleneck before the higher.
        if (first.stop->StartCorner == from->EndCorner) {
            XoiVertex* a = first.candidate;
            XoiVertex* b = second.candidate;
            if (a != b &&
                (a->Kind == kXoiPeak || (b->Kind == kXoiBottleneck && m_d.Precedes(b, a))))
                p.Parent = b;
            p.Parent2 = nullptr;
        }
        Adopt(p.Parent, &p);
        if (p.Parent2)
            Adopt(p.Parent2, &p);
    }

    // Offers the ranges of v's descendants and ancestors, each vertex once
    // however many ways the tree reaches it.
    void Propagate()
    {
        std::vector<XoiVertex*> order;
        for (XoiVertex& v : m_d.Peaks)
            order.push_back(&v);
        for (XoiVertex& v : m_d.Bottlenecks)
            order.push_back(&v);
        // One counter per vertex, with the arrays laid end to end. A vertex counts as visited when
        // its counter equals the current stamp, so a new walk needs a new stamp and no clearing.
        std::vector<std::uint32_t> stamps(
            m_d.Peaks.size() + m_d.Bottlenecks.size() + m_d.Merges.size() + m_d.Corners.size(), 0);
        auto slot = [&](const XoiVertex* v) -> std::uint32_t& {
            // The vertex may belong to another array, and std::less orders such pointers reliably
            // where the plain operator does not.
            const std::less<const XoiVertex*> before;
            auto in = [&](const TArray<XoiVertex>& a) {
                return !before(v, a.data()) && before(v, a.data() + a.size());
            };
            std::size_t i = 0;
            for (const TArray<XoiVertex>* a :
                 {&m_d.Peaks, &m_d.Bottlenecks, &m_d.Merges, &m_d.Corners}) {
                if (in(*a))
                    return stamps[i + static_cast<std::size_t>(v - a->data())];
                i += a->size();
            }
            ThrowXoiFailure(kXoiDiagramSource, kParentLine);
        };
        std::uint32_t stamp = 0;
        std::vector<XoiVertex*> work;
        for (XoiVertex* v : order) {
            ++stamp;
            work.assign({v->Child, v->Child2});
            while (!work.empty()) {
                XoiVertex* d = work.back();
                work.pop_back();
                // Corners are the loop seeds at the bottom of the tree; they carry no range to
                // offer.
                if (!d || d->Kind == kXoiCorner || slot(d) == stamp)
                    continue;
                slot(d) = stamp;
                // A descendant whose range reaches above v raises v's upper end. Ranges change in
                // place, but the order of the vertices does not matter, since whatever raised a
                // descendant is a descendant of v too.
                if (d->RangeHi > v->Clearance)
                    Offer(*v, d->RangeHi);
                work.push_back(d->Child);
                work.push_back(d->Child2);
            }
            ++stamp;
            work.assign({v->Parent, v->Parent2});
            while (!work.empty()) {
                XoiVertex* a = work.back();
                work.pop_back();
                if (!a || slot(a) == stamp)
                    continue;
                slot(a) = stamp;
                // The mirror case: a parent at 3.1 whose range starts at 2.9 lowers the range of a
                // bottleneck at 3 to begin at 2.9.
                if (a->RangeLo < v->Clearance)
                    Offer(*v, a->RangeLo);
                work.push_back(a->Parent);
                work.push_back(a->Parent2);
            }
        }
    }

    void CheckLoops()
    {
        for (const XoiVertex* seed : m_d.LoopSeeds) {
            // Earlier stages walked the loops backwards through left sites. This walks them
            // forwards through right sites and requires a return to the start within as many steps
            // as there are sites.
            const XoiBEdge* first = seed->E3->Right;
            const XoiBEdge* b = first;
            std::size_t step = 0;
            do {
                b = b->EndCorner->E3->Right;
                if (++step > m_d.BEdges.size())
                    ThrowSourceLocationException(kXoiDiagramSource, kLoopCheckLine,
                                                 kMsgUnspecifiedException);
            } while (b != first);
        }
    }

    XoiDiagram& m_d;
    VoiDiagram& m_v;
    int m_r;
    double m_x;
    // Each is the next free number during Number and the size of its array afterwards: sites,
    // edges, peaks, merges, bottlenecks.
    std::int32_t m_nB = 0, m_nE = 0, m_nP = 0, m_nM = 0, m_nN = 0;
    std::vector<VoiBEdge*> m_sites;
    std::vector<VoiEdge*> m_edges;
    // Holds peaks and merges mixed, so a position here is not the vertex's number, unlike in the
    // other three lists.
    std::vector<VoiVertex*> m_vertices;
    std::vector<VoiVertex*> m_bottlenecks;
};

}  // namespace

XoiDiagram::XoiDiagram(double polyEpsilon, double radialPrecision, double avoidBottleneck)
    : PolyEpsilon(polyEpsilon), RadialPrecision(radialPrecision), AvoidBottleneck(avoidBottleneck)
{
}

std::size_t XoiDiagram::BottleneckIndex(const XoiVertex* v) const
{
    // v can point into another array, where comparing with the plain operator would give no
    // dependable answer.
    const std::less<const XoiVertex*> before;
    const XoiVertex* first = Bottlenecks.data();
    if (before(v, first) || !before(v, first + Bottlenecks.size()))
        return Bottlenecks.size();
    return static_cast<std::size_t>(v - first);
}

// A strict order, so a vertex never precedes itself. A bottleneck precedes a peak at the same
// clearance, because the peak's index counts as the number of bottlenecks; two level peaks do not
// precede each other.
bool XoiDiagram::Precedes(const XoiVertex* p, const XoiVertex* q) const
{
    if (p->Clearance != q->Clearance)
        return p->Clearance < q->Clearance;
    return BottleneckIndex(p) < BottleneckIndex(q);
}

void BuildXoiDiagram(XoiDiagram& diagram, VoiDiagram& voronoi, int region, double x)
{
    // The builder and its lists last for this call only; the results stay in the two diagrams.
    CBuilder(diagram, voronoi, region, x).Run();
}
