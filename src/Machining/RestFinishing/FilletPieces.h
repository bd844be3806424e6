#pragma once
#include <cstdint>
#include <optional>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Geometry/ArcSpan2D.h"
#include "Machining/Pencil/PencilChain.h"

class CCutter;
class CFilletContext;

using FilletPoint = Cxyz<double>;

// One cross-section of left-over corner material: the arc of the reference
// cutter's corner between its two contacts A and B, in the plane through
// the corner centre C. u runs from A to B, v from the chord's midpoint
// towards C, w = v x u; the arc is held in (u, v) coordinates and runs
// counter-clockwise from A to B, over the side that faces the corner. A
// plain value; a section changes only by being built again.
struct CFilletSection
{
    double s = 0;
    FilletPoint u{}, v{}, w{};
    ArcSpan2D arc{};
    double wOffset = 0;

    // Degenerate input (coinciding points) gives zero vectors, never a
    // failure: every unit vector is divided by 1 when its length is 0.
    void Build(const FilletPoint& a, const FilletPoint& c, const FilletPoint& b, double radius);
    // The section of one chain item travelling along direction, for the
    // reference cutter: A is the contact on the left of the travel.
    static CFilletSection FromPencilItem(const PencilChainItem& item, const CCutter& cutter,
                                         const FilletPoint& direction);

    // t 0 is A, 1 is B.
    FilletPoint PointAt(double t) const;
    FilletPoint Centre() const;
    double Radius() const { return arc.radius; }
    // The plane of the candidate triple lies within 10 degrees of this
    // section's and its centre within half the tolerance of this plane.
    bool MatchesTriple(const FilletPoint& a, const FilletPoint& c, const FilletPoint& b,
                       double tolerance) const;
};

using FilletSections = TArray<CFilletSection>;

// A piece of left-over material as a surface over s along it and t across
// it, both in [0, 1]. The point queries answer nothing outside those bounds
// or on a piece without the data they need.
class CFilletBase
{
public:
    virtual ~CFilletBase() = default;

    virtual std::int32_t GetStationCount() const = 0;
    virtual double GetStation(std::int32_t k) const = 0;
    // The path of the reference corner centre.
    virtual std::optional<FilletPoint> GetSpinePoint(double s) const = 0;
    virtual std::optional<FilletPoint> GetSurfacePoint(double s, double t) const = 0;
    // The depth range {min, max} of a projection started from the piece.
    virtual void AdjustProjectionRange(std::pair<double, double>&) const {}
};

// The material along a run of a pencil chain: one section per item, s the
// normalised length of the polyline through the section centres.
class CFillet : public CFilletBase
{
public:
    using ItemIterator = TList<PencilChainItem>::const_iterator;

    CFillet() = default;
    // The items from first up to stop (excluded) of the chain; on a cyclic
    // run the item after the chain's last is its first. Items that coincide
    // with their predecessor give no section.
    CFillet(const PencilChain& chain, ItemIterator first, ItemIterator stop, const CCutter& cutter,
            bool cyclic);
    // a's sections but its last, then b's but its first: a ends where b starts.
    CFillet(const CFillet& a, const CFillet& b);

    // Repeats the first section at the end, for a chain that is a loop.
    void Close();
    void Reparametrise();
    double MidpointLength() const;
    void ReparametriseByMidpoints();

    std::int32_t GetStationCount() const override;
    double GetStation(std::int32_t k) const override;
    std::optional<FilletPoint> GetSpinePoint(double s) const override;
    std::optional<FilletPoint> GetSurfacePoint(double s, double t) const override;

    FilletSections sections;
    double total = 0;
    bool cyclic = false;
};

// The patch of 21 sections bridging the end of one fillet to the start of
// the next, every section round the midpoint of the two end centres. The
// fillets are not owned and must outlive the join.
class CFilletJoin : public CFilletBase
{
public:
    static constexpr std::int32_t kSections = 21;
    // A side whose shifted contacts lie this far apart or more is an arc.
    static constexpr double kCurvedSide = 0.3;

    // Fillets without sections give a join without sections.
    CFilletJoin(const CFillet& first, const CFillet& second);

    std::int32_t GetStationCount() const override;
    double GetStation(std::int32_t k) const override;
    std::optional<FilletPoint> GetSpinePoint(double s) const override;
    std::optional<FilletPoint> GetSurfacePoint(double s, double t) const override;

    const CFillet* first;
    const CFillet* second;
    const CFilletSection* firstEnd = nullptr;
    const CFilletSection* secondStart = nullptr;
    FilletSections sections;
};

// The rounded end of a fillet: one cubic Bezier curve per pair of passes
// taken over the end, keyed by the cross position of the pass that enters
// it. The fillet is not owned and must outlive the cap.
class CFilletEndCap : public CFilletBase
{
public:
    static constexpr std::int32_t kStations = 20;

    // A fillet without sections gives a cap without an end section.
    CFilletEndCap(const CFillet& fillet, bool atStart);

    std::int32_t GetStationCount() const override { return kStations; }
    double GetStation(std::int32_t k) const override;
    std::optional<FilletPoint> GetSpinePoint(double s) const override;
    // The curve keyed exactly t at s, pushed onto the reference corner
    // sphere at the fillet's end unless the curves are used raw.
    std::optional<FilletPoint> GetSurfacePoint(double s, double t) const override;
    // With a curve, the range becomes {min - max, 0}.
    void AdjustProjectionRange(std::pair<double, double>& range) const override;

    // The curve that takes the pass at cross position a over the end to
    // cross position b, from the plan cutter's projections near the end.
    void AddCapCurve(double a, double b, const CFilletContext& context);
    // Pairs of the sorted positions from the outside in; the start cap's
    // pairs lie one position over, so passes over both ends advance like a
    // spiral.
    void AddCapCurvesMirrored(const TArray<double>& positions, const CFilletContext& context);
    void AddCapCurvesCrossed(const TArray<double>& positions, const CFilletContext& context);

    const CFillet* fillet;
    bool atStart;
    bool rawCurves = false;
    const CFilletSection* endSection = nullptr;
    TArray<TArray<FilletPoint>> curves;
    TArray<double> keys;
};
