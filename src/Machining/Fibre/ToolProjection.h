#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Machining/Fibre/FacetBounds.h"
#include "Machining/Fibre/FibreInterval.h"

class CCutter;
class CToolProjectPos;
struct SProjectionRoom;
class LiveWorkUnit;
struct SProjectionBand;
struct SProjectionEdge;
struct SElementQuadratic;

// Where a drop of the cutter came to rest: the tip height and the contact
// (point relative to the tip, normal into the cutter, profile element). No
// contact leaves the start height with touched false.
struct SProjectionDrop
{
    double tipHeight = 0;
    bool touched = false;
    Cxyz<double> point, normal;
    std::int32_t index = 0;
    bool corner = false;
};

// What a projection reads of a surface collection: its tessellated areas
// with their boxes and facets, and the drop of a cutter onto all of them.
// The cell grid and triangle box set answer it; tests give small sets.
class IProjectionSurfaces
{
public:
    virtual ~IProjectionSurfaces() = default;
    virtual std::int32_t AreaCount() const = 0;
    // xmin, xmax, ymin, ymax, zmin, zmax; false when the area has no box.
    virtual bool AreaBox(std::int32_t area, float (&box)[6]) const = 0;
    // Hands every facet of the area to the projection's VisitFacet.
    virtual void VisitAreaFacets(std::int32_t area, CToolProjectPos& projection) const = 0;
    // The cutter lowered at (x, y) from startTip, raised by what it meets.
    virtual SProjectionDrop DropCutter(const CCutter& cutter, double x, double y,
                                       double startTip) const = 0;
    // Hands the projection, once each, the facets its box reaches of every
    // area filed in a cell grid, and answers whether it could: the area walk
    // then passes the filed areas over. Sets without cells answer false.
    virtual bool VisitFiledFacets(CToolProjectPos&) const { return false; }
    virtual bool AreaFiled(std::int32_t) const { return false; }
};

using ProjectionIntervalList = FloatIntervalListOf<SFibreInterval>;
using DoubleArray = TArray<double>;

// One contact of an element of the cutter with a facet feature along the
// line: entering (a lo) or leaving (a hi); point relative to the tip and
// normal into the cutter, in the line frame. On a cone the normal is the
// contact's inward radial and slope the cone's; on the sphere, with toUnit,
// the normal's direction: the unit normal is only worked out for the
// contacts that end an interval.
struct SProjectionContact
{
    double t = 0;
    bool entering = false;
    Cxyz<double> point, normal;
    std::int32_t index = 0;
    bool corner = false;
    bool cone = false;
    bool toUnit = false;
    double slope = 0;
};

// The line frame of a projection: rows X (the direction), Y (horizontal)
// and Z', and the cutter axis u as the frame sees it.
struct SProjectionFrame
{
    Cxyz<double> x, y, z;
    Cxyz<double> axis;
};

// The per-facet work of an inclined projection: the contacts of every
// element of the cutter (row bands, row circles, the ball) with the facet's
// vertices, edges and face, paired into intervals of the line parameter.
// Built on the stack for one facet over the query's arrays (not copied).
class CCutterProjection
{
    friend struct SProjectionRoom;

public:
    CCutterProjection(const CCutter& cutter, const SProjectionFrame& frame,
                      const std::pair<double, double>& range, const Cxyz<double>& origin,
                      const TArray<std::pair<double, double>>& rowExtents, const DoubleArray& lows,
                      const DoubleArray& highs);

    // Forgets the last facet's contacts and intervals but keeps their room:
    // one projection serves every facet of a query.
    void Clear();

    // a, b, c the local coordinates of the facet's vertices, p1 to p3 the
    // same in world floats; true when some interval came out.
    bool ProjectFacet(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c,
                      const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3);
    bool AddContactPointsToFibre(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                 const Cxyz<float>& p3);
    // Whether the cutter at parameter t penetrates the facet.
    bool CollidesAt(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                    double t) const;

    // point and normal in the line frame.
    void AddContact(double t, bool entering, const Cxyz<double>& point, const Cxyz<double>& normal,
                    std::int32_t index, bool corner);

    const ProjectionIntervalList& Intervals() const { return m_intervals; }

    // Until ResolveCodes, the intervals' contact codes name the ends kept
    // here instead: they are coded only for the intervals that last.
    void DeferCodes();
    // Codes the ends of the intervals, made of this projection's since
    // DeferCodes, and codes at once from then on.
    void ResolveCodes(ProjectionIntervalList& intervals);

private:
    // A band's and the ball's contacts with the facet's vertices and edges
    // (and face), each one body with every helper in line: as calls, the
    // helpers' lambdas cost more than their algebra.
    [[gnu::flatten]] void BandContacts(const Cxyz<double> (&v)[3],
                                       const SProjectionEdge (&edges)[3],
                                       const SProjectionBand& band, std::int32_t k);
    [[gnu::flatten]] void SphereContacts(const Cxyz<double> (&v)[3],
                                         const SProjectionEdge (&edges)[3], double r);
    // The contacts of the elements of the cutter, defined in line beside
    // ProjectFacet, their only caller: as calls into the library they cost
    // more than much of their algebra.
    [[gnu::always_inline]] inline void VertexBandQuadratic(const Cxyz<double>& q,
                                                           const SProjectionBand& band,
                                                           SElementQuadratic& out) const;
    [[gnu::always_inline]] inline void
    VertexBandOffer(const SProjectionBand& band, std::int32_t row, const SElementQuadratic& roots);
    [[gnu::always_inline]] inline void EdgeBandQuadratic(const SProjectionEdge& edge,
                                                         const SProjectionBand& band,
                                                         SElementQuadratic& out) const;
    [[gnu::always_inline]] inline void EdgeBandOffer(const SProjectionEdge& edge,
                                                     const SProjectionBand& band, std::int32_t row,
                                                     const SElementQuadratic& roots);
    inline void VertexAnnulusContacts(const Cxyz<double>& q, std::int32_t row);
    inline void EdgeCircleContacts(const SProjectionEdge& edge, std::int32_t row);
    inline void FacetCircleContacts(const Cxyz<double>& a, const Cxyz<double>& b,
                                    const Cxyz<double>& c, std::int32_t row);
    [[gnu::always_inline]] inline void VertexSphereQuadratic(const Cxyz<double>& q, double r,
                                                             SElementQuadratic& out) const;
    [[gnu::always_inline]] inline void VertexSphereOffer(const Cxyz<double>& q, double r,
                                                         const SElementQuadratic& roots);
    [[gnu::always_inline]] inline void EdgeSphereQuadratic(const SProjectionEdge& edge, double r,
                                                           SElementQuadratic& out) const;
    [[gnu::always_inline]] inline void EdgeSphereOffer(const SProjectionEdge& edge, double r,
                                                       const SElementQuadratic& roots);
    [[gnu::always_inline]] inline void FacetSphereContacts(const Cxyz<double>& a,
                                                           const Cxyz<double>& b,
                                                           const Cxyz<double>& c, double r);

    Cxyz<double> World(const Cxyz<double>& v) const;
    // The contact's code, worked out in world axes.
    void EncodeEnd(SCutterContact& out, const SProjectionContact& contact) const;
    // The interval from contact c1 to c2 over the range: an end beyond it is
    // cut with no contact.
    inline SFibreInterval IntervalFromContacts(const SProjectionContact& c1,
                                               const SProjectionContact& c2);
    // The contact at t of a band's cone (base height, height, slope) with a
    // shifted point, when the point lies within the band.
    [[gnu::always_inline]] inline void BandContact(double t, bool entering,
                                                   const Cxyz<double>& touch, double base,
                                                   double height, double slope, std::int32_t k);
    // A flat ring of the radii at the height of row k about the axis.
    inline void RingContacts(const Cxyz<double>& q, double height, double inner, double outer,
                             std::int32_t index);
    [[gnu::always_inline]] inline Cxyz<double> Shift(const Cxyz<double>& p, double height) const;
    // Band k, when it exists and is not flat.
    [[gnu::always_inline]] inline bool MakeBand(std::int32_t k, SProjectionBand& band) const;
    // Along Z', the union of the extents of band k's two rows.
    [[gnu::always_inline]] inline std::pair<double, double> BandExtent(std::int32_t k) const;

    const CCutter& m_cutter;
    const SProjectionFrame& m_frame;
    const std::pair<double, double>& m_range;
    const Cxyz<double>& m_origin;
    const TArray<std::pair<double, double>>& m_rowExtents;
    const DoubleArray& m_lows;
    const DoubleArray& m_highs;
    [[gnu::always_inline]] inline void Keep(double t, bool entering, const Cxyz<double>& point,
                                            const Cxyz<double>& normal, std::int32_t index,
                                            bool corner, bool cone, double slope,
                                            bool toUnit = false);

    // Out of line: the flattened bodies keep only the common path.
    [[gnu::noinline]] void GrowContacts();
    // The first m_count are this facet's contacts.
    TArray<SProjectionContact> m_contacts;
    std::size_t m_count = 0;
    // The contacts' places in m_contacts by parameter, entering first.
    TArray<std::uint32_t> m_sorted;
    bool m_deferCodes = false;
    TArray<SProjectionContact> m_ends;
    ProjectionIntervalList m_intervals;
};

// A facet by its corners in world floats, as the walk hands it on.
struct SProjectionFacet
{
    Cxyz<float> corner[3];
};

// One projection of the cutter (axis always world Z) along a straight line
// of reference points (the corner centre, r above the tip): where along it
// the cutter first touches the facets of a surface collection. Built on the
// stack of the querying thread for one query; its lists sit on that
// thread's heap.
class CToolProjectPos
{
    friend struct SProjectionRoom;

public:
    // range: the parameters t0, t1 of the line; floor: the lowest tip height;
    // top: a height the swept box must reach; room: arrays the query
    // borrows for its life, when the caller lends them.
    CToolProjectPos(const CCutter& cutter, const Cxyz<double>& direction,
                    const Cxyz<double>& origin, const std::pair<double, double>& range,
                    double floor, float top, SProjectionRoom* room = nullptr);
    ~CToolProjectPos();
    // The facet projection refers to this query's own frame and tables.
    CToolProjectPos(const CToolProjectPos&) = delete;
    CToolProjectPos& operator=(const CToolProjectPos&) = delete;

    // Fills the result; the result parameter for a vertical line, else 0.
    double Project(const IProjectionSurfaces& surfaces, LiveWorkUnit& unit);
    // A line parameter the result likely lies before, from a neighbouring
    // query. Only the time the query takes depends on it.
    void Expect(double end) { m_expected = end; }
    // The facet a neighbouring query's result came from, which as a rule
    // gives this one's too: a ball's projection that meets it solves it
    // first, so that the low end falls at once. Only the time the query
    // takes depends on it.
    void ExpectFacet(const SProjectionFacet& facet) { m_expectedFacet = facet; }
    // For a ball's projection, the facet whose contact begins the first
    // interval reaching 0; none without one.
    const std::optional<SProjectionFacet>& ContactFacet() const { return m_contactFacet; }
    // Outside Project the facet is solved at once; during it the facets are
    // kept and solved once the walk is over, nearest along the line first.
    void VisitFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3);
    // Whether bounds of a facet miss the swept box: VisitFacet passes such
    // a facet over before anything else.
    bool MissesBox(const SFacetBounds& f) const
    {
        return f.high[0] < box[0] || f.low[0] > box[1] || f.high[1] < box[2] || f.low[1] > box[3] ||
               f.high[2] < box[4] || f.low[2] > box[5];
    }
    // VisitFacet for a facet whose bounds met the box.
    void VisitBoxedFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3);
    void TakeFirstContact();

    const ProjectionIntervalList& Intervals() const { return intervals; }
    // Whether the cutter placed at the result, its shaft rising without end,
    // meets the facets at most on its surface, up to the rounding of the
    // contact algebra and of the result's float parameter: the result begins
    // an interval of the merged ones, or lies at the line's end past them
    // all, and its tip was not held at the floor. Not claimed for a vertical
    // line, which a drop answers.
    bool ResultClear() const { return m_resultClear; }
    // A ball of one row: the cutter is the capsule about the half-line up
    // the axis from the reference point.
    bool Capsule() const { return m_capsule; }
    // Facets that reached the contact algebra, for the benchmarks.
    std::int64_t FacetsSolved() const { return m_facetsSolved; }
    // A lower bound of the line parameters at which the cutter can touch
    // the facet (line coordinates) along a line that does not rise; infinite
    // when it never can. Public for the tests.
    double EarliestTouch(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c) const;
    // For a ball of one row, which is the capsule about the half-line up
    // the axis from the reference point: where along the line that first
    // touches the facet (line coordinates), the contact algebra's earliest
    // contact up to rounding; infinite when it never does. Public for the
    // tests.
    double CapsuleTouch(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c) const;
    // Whether CapsuleTouch comes at or before reach: the search ends at the
    // first touch found by then. Public for the tests.
    bool CapsuleTouchesBy(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c,
                          double reach) const;
    // For the same capsule, a lower bound of where CapsuleTouchesBy would
    // find the first touch, far cheaper: a facet bounded past the reach is
    // not touched by it. Infinitely low where no bound is taken; near is
    // about where a touch is looked for. Public for the tests.
    double CapsuleTouchBound(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c,
                             double near) const;

    const CCutter& cutter;
    Cxyz<double> origin;
    bool horizontal = false;
    Cxyz<double> direction;
    ProjectionIntervalList intervals;
    std::pair<double, double> range;
    double floor = 0;
    SProjectionFrame frame;
    double tolerance = 0.001;
    double rmax = 0;
    float box[6] = {kUnsetRangeMin, kUnsetRangeMax, kUnsetRangeMin,
                    kUnsetRangeMax, kUnsetRangeMin, kUnsetRangeMax};
    double lowestExtent = 0;
    TArray<std::pair<double, double>> rowExtents;
    DoubleArray lows;
    DoubleArray highs;

    double resultX = 0, resultY = 0, resultTipHeight = 0;
    SCutterContact resultContact;
    double resultParameter = 0;

private:
    // A facet that passed the box and slab tests, in world floats (its line
    // coordinates are taken again, by the same expressions, when it is
    // solved), with the lowest line parameter at which the cutter's lead can
    // reach it, a tighter lower bound of where the cutter can touch it; its
    // index is its place in the walk, which orders equal leads.
    struct SCandidate
    {
        Cxyz<float> p1, p2, p3;
        double first;
        double touch;
    };
    // A world point in the line's coordinates.
    [[gnu::always_inline]] inline Cxyz<double> Local(const Cxyz<float>& p) const;
    void SolveFacet(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c,
                    const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3);
    // The kept facets whose bound lies within the low end of the interval
    // the result is taken from, solved by their bound, least first; their
    // intervals then go into the result in the order of the lead and the
    // walk. A ball's facets are solved by where its capsule first touches
    // them instead, once their bound lies within it. Level lines keep the
    // order of the lead throughout, rising lines the walk's.
    void SolveNearestFirst();
    // The swept box and the facets' cut-off for the line up to end.
    void AimBox(double end);
    // Walks the facets the box reaches and solves the candidates.
    void CollectAndSolve(const IProjectionSurfaces& surfaces, LiveWorkUnit& unit);
    // Whether the facets up to m_end decide the result.
    bool Settled() const;
    // The first interval that reaches 0 or beyond; null when none does.
    const SFibreInterval* FirstReachingZero() const;
    double Finish();
    // The expected facet's place among the candidates when the capsule
    // touches it; else none.
    std::uint32_t ExpectedCandidate() const;
    // Keeps the facet of the first interval reaching 0, while the ends'
    // codes are still deferred.
    void NoteContactFacet();

    std::int64_t m_facetsSolved = 0;
    float m_top = 0;
    // The line parameter past which facets are not taken.
    double m_end = 0;
    double m_expected = HUGE_VAL;
    // How far ahead of its reference point along the line the cutter
    // reaches; infinite when its shaft rises ahead, and the facets are then
    // solved in the walk's order, every one.
    double m_lead = HUGE_VAL;
    // Every element of the cutter the contact algebra solves lies within
    // this of the half-line up the axis from the reference point; 0 where
    // the line rises and the facets are solved in the walk's order.
    double m_reach = 0;
    // A ball of one row: its shank above the ball is as wide as the ball,
    // and the cutter is the capsule about the half-line.
    bool m_capsule = false;
    bool m_resultClear = false;
    bool m_keepFacets = false;
    std::optional<SProjectionFacet> m_expectedFacet;
    // Where the capsule first touches the expected facet, or any touch of
    // it by the expected end; infinite when it never does or no facet is
    // expected.
    double m_expectedTouch = HUGE_VAL;
    std::optional<SProjectionFacet> m_contactFacet;
    TArray<SCandidate> m_candidates;
    // A candidate's bound (the larger of its lead and touch) and its index.
    struct SOrderKey
    {
        double bound;
        std::uint32_t index;
    };
    // The intervals a solved candidate gave, in m_solvedIntervals.
    struct SSolved
    {
        std::uint32_t index, begin, end;
    };
    TArray<SOrderKey> m_order;
    // A ball's candidates by where its capsule first touches them.
    TArray<SOrderKey> m_touched;
    TArray<SSolved> m_solved;
    TArray<SFibreInterval> m_solvedIntervals;
    CCutterProjection m_facet{cutter, frame, range, origin, rowExtents, lows, highs};
    SProjectionRoom* m_room = nullptr;
};

// The arrays of a projection, lent from one query to the next: a caller
// that projects again and again keeps one, so that the queries make their
// room once and not each time. One query at a time borrows it, on the
// thread that made it.
struct SProjectionRoom
{
    TArray<std::pair<double, double>> rowExtents;
    DoubleArray lows, highs;
    ProjectionIntervalList intervals;
    TArray<CToolProjectPos::SCandidate> candidates;
    TArray<CToolProjectPos::SOrderKey> order;
    TArray<CToolProjectPos::SOrderKey> touched;
    TArray<CToolProjectPos::SSolved> solved;
    TArray<SFibreInterval> solvedIntervals;
    TArray<SProjectionContact> contacts;
    TArray<std::uint32_t> sorted;
    TArray<SProjectionContact> ends;
    ProjectionIntervalList facetIntervals;

    // Exchanges the arrays with the query's.
    void Exchange(CToolProjectPos& query);
};
