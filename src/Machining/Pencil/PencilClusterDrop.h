#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/Pencil/PencilEdgeList.h"

class CCutter;
class EvaBoxSet;

// The pencil net's drops come in clusters: the bisection of an edge walks
// ever shorter pieces of one segment, the centres of a split quad lie inside
// it. Each cluster gathers once, from the box set's cells, every element
// whose contact anywhere in its region can stand above a height the drop
// there reaches at least (from the contacts of the nodes that bound it), and
// its drops read that list, highest first, instead of walking the rings.
// Regions nest: a piece much smaller than the region it lies in gathers its
// own list from that region's. The drop height is the highest contact of
// any element, each made by the same kernel as the walk's, so it comes out
// the same to the bit; the contact is the walk's too as long as no other
// contact ties with it, and a drop that sees a tie is left to the walk,
// whose order names the winner. Built and used on the net's one thread,
// over a set that does not change meanwhile.
class PencilClusterDrops
{
public:
    // The full-search node drop at (x, y) (EvaBoxSet::DropCutterToNode),
    // written into node, starting from the floor that the contacts of near,
    // the nodes that bound the cluster, set over its region. False, with
    // node untouched, where the list cannot stand for the walk: a set or
    // cutter it does not serve, a region too near the grid's edge, a tie,
    // or a floor no contact rises above.
    bool Drop(CSCutLB& node, EvaBoxSet& set, const CCutter& cutter, float x, float y,
              std::initializer_list<const CSCutLB*> near);

    // The figures of a run: drops answered and left to the walk, lists
    // gathered from the cells and from an enclosing region.
    std::uint64_t answered = 0;
    std::uint64_t declined = 0;
    std::uint64_t cellGathers = 0;
    std::uint64_t listGathers = 0;

private:
    enum EKind : std::uint8_t
    {
        kVertex,
        kEdge,
        kFacet,
        kKinds
    };
    // Each kind's elements apart, with what their tests read held inline:
    // a kind's list runs through its own tests alone and streams its
    // records, instead of reaching into the mesh at every element.
    // Each also keeps the drop that last offered it first (m_drop): its
    // contact is made then, and the list passes it over.
    struct SVertex
    {
        Cxyz<float> p;
        std::uint32_t offered = 0;
    };
    struct SEdge
    {
        float top, bottom;
        float low[2], high[2];
        // The ends in the kernel's order.
        Cxyz<float> a, b;
        std::uint32_t offered = 0;
        // From a to b, and the inverse of its squared length, 0 for a
        // point; in plan from its lower end up to the other, the inverse of
        // that run's squared length g (0 for a vertical edge), and of the
        // rise dz dz^2 / ((dz^2 + g) g) (BallContactOffEdge); the inverse of
        // the rise from a to b, 0 for a level edge.
        double along[3] = {}, inverseLength2 = 0, inverseRun2 = 0, spread = 0, inverseRise = 0;
    };
    struct SFacet
    {
        float top;
        float low[2], high[2];
        Cxyz<float> corner[3];
        std::uint32_t offered = 0;
        // The plane holds the tip at z + slope . (axis - at) (FacetPlaneTip).
        double at[2] = {}, z = 0, slope[2] = {};
    };
    // An element of its kind's store in a region's list, with the highest
    // any contact it makes can hold the tip anywhere in the region
    // (CeilingIn): a list runs highest first by it.
    struct SEntry
    {
        double ceiling;
        std::uint32_t element;
    };
    struct SRegion
    {
        double low[2], high[2];
        // Every point of the region drops at least this high.
        double bound;
        TArray<SEntry> lists[kKinds];
    };
    struct SBox
    {
        double low[2], high[2];
    };

    static bool Serves(const EvaBoxSet& set, const CCutter& cutter);
    // The element's ceiling in the region, box2 the squared plan distance
    // between their boxes, with room for the rounding of its terms;
    // infinitely low where it cannot stand above the region's bound
    // anywhere in it.
    static double CeilingIn(const CCutter& cutter, const SVertex& v, const SRegion& region,
                            double box2, double reach2);
    static double CeilingIn(const CCutter& cutter, const SEdge& e, const SRegion& region,
                            double box2, double reach2);
    static double CeilingIn(const CCutter& cutter, const SFacet& f, const SRegion& region,
                            double box2, double reach2);
    // Stores the element and lists it in the region, where it may stand
    // above the region's bound.
    template <class Element>
    static void Keep(const CCutter& cutter, const Element& element, TArray<Element>& store,
                     SRegion& region, EKind kind, double reach2);
    // The terms the tests share at one height of the tip.
    struct SProbe;
    // Offers the element's contact to the drop, where its tests at the
    // probe's tip after SProbe::Clears do not turn it away first.
    static void Offer(CToolDropPos& drop, const SProbe& probe, const SVertex& v);
    static void Offer(CToolDropPos& drop, const SProbe& probe, const SEdge& e);
    static void Offer(CToolDropPos& drop, const SProbe& probe, const SFacet& f);
    SRegion* RegionFor(EvaBoxSet& set, const CCutter& cutter, const SBox& box,
                       std::initializer_list<const CSCutLB*> near);
    bool GatherFromCells(EvaBoxSet& set, const CCutter& cutter, SRegion& region);
    void GatherFromList(const CCutter& cutter, const SRegion& outer, SRegion& region) const;

    // Nested regions, innermost last; the first m_depth are live, the rest
    // keep their storage for the next clusters.
    TArray<SRegion> m_regions;
    std::size_t m_depth = 0;
    // The elements the outermost live region gathered from the cells.
    TArray<SVertex> m_vertices;
    TArray<SEdge> m_edges;
    TArray<SFacet> m_facets;
    // The elements whose contacts ended the last drops that rose, the
    // latest first, each once: a kind, kKinds for none, and a place in the
    // kind's store.
    struct SLead
    {
        EKind kind = kKinds;
        std::uint32_t element = 0;
    };
    static constexpr std::size_t kLeads = 4;
    SLead m_leads[kLeads];
    // The drops made since the stores were gathered, 0 for none.
    std::uint32_t m_drop = 0;
    const EvaBoxSet* m_set = nullptr;
    const CCutter* m_cutter = nullptr;
    // Whether the lists serve that set and cutter (Serves): a few dozen
    // loads that every drop would take again.
    bool m_serves = false;
    // A drop as it starts, before its axis and height: each drop copies it,
    // a few wide moves where the record's initialisers are a string store
    // that every drop waits on.
    CToolDropPos m_fresh;
};
