#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"

class RealList;

// One piece of a cutter's axial section: radius outward from the axis and
// height upward from the tip, millimetres.
struct CCutterOutlineSegment
{
    double x0 = 0, y0 = 0;  // start radius, start height
    double x1 = 0, y1 = 0;  // end radius, end height

    friend bool operator==(const CCutterOutlineSegment&, const CCutterOutlineSegment&) = default;
};

// One row of the rising profile table (millimetres).
struct CCutterProfileRow
{
    double radius = 0;
    double height = 0;

    friend bool operator==(const CCutterProfileRow&, const CCutterProfileRow&) = default;
};

using CutterOutline = TArray<CCutterOutlineSegment>;
using CutterProfile = TArray<CCutterProfileRow>;

inline constexpr std::int32_t kCutterFlat = 1;
inline constexpr std::int32_t kCutterBullNose = 2;
inline constexpr std::int32_t kCutterBall = 3;
inline constexpr std::int32_t kCutterOutline = 4;  // radii zero, the shape wholly in the outline

class CCutter;

// What the holder drop needs of the drop-cutter kernel, which lies above the
// cutter model: a drop position of one cutter at the XY origin from height 0,
// raised by every vertex and edge it is dropped on.
class ICutterDrop
{
public:
    virtual ~ICutterDrop() = default;
    virtual void DropOnVertex(const Cxyz<float>& point) = 0;
    virtual void DropOnEdge(const Cxyz<float>& a, const Cxyz<float>& b) = 0;
    virtual double Height() const = 0;
};
using CutterDropFactory = std::unique_ptr<ICutterDrop> (*)(const CCutter& cutter);
// Installed at load by the composition root; null removes it.
void InstallCutterDrop(CutterDropFactory factory);

// The rotating tool as every machining kernel sees it: a solid of revolution
// about the vertical axis, tip at the origin, heights upward from the tip and
// radii outward, millimetres. Below the first profile row the analytic corner
// (flat bottom and torus or sphere) answers, above it the profile table.
// A plain value: kernels copy it into their own records. Both vectors live on
// the private heap of the thread that made the cutter (a copy is made on the
// copying thread's heap, an assignment keeps the target's), so one thread at
// a time uses a cutter and other threads copy it rather than share it.
// Queries allocate nothing.
class CCutter
{
public:
    // Radii, kind and counts zero, tip class -1, no profile table: until one
    // of the Init operations builds it, the queries answer 0.
    CCutter();
    CCutter(const CCutter& other);
    CCutter& operator=(const CCutter& other);
    ~CCutter() = default;
    // Equal cutters answer every query, and every drop, alike.
    friend bool operator==(const CCutter&, const CCutter&) = default;

    // Non-finite radii or outline values raise "Bad input data.".
    void InitEmpty();
    void InitFromRadii(double radius, double cornerRadius);
    void InitFromOutline(const CutterOutline& outline, std::uint64_t cuttingSegmentCount);
    void InitWithOutline(double radius, double cornerRadius, const CutterOutline& outline,
                         std::uint64_t cuttingSegmentCount);
    // The source grown by the holder clearance a, the thickness b and the XY
    // thickness c. The source may be this cutter.
    void InitOffset(const CCutter& source, double a, double b, double c);

    // The flat bulge of factor x; nothing for a ball. A non-finite factor
    // raises "Bad input data.".
    void SetSlopeConstants(double factor);

    // Radius of the envelope at height h above the tip. A row hint outside
    // -1 ... row count searches as -1 does.
    double RadiusAtHeight(double height, std::int32_t rowHint) const;
    double HeightAtRadiusSquared(double distanceSquared) const;
    // The lower surface at an XY offset from the axis: height below the
    // corner-centre plane, then the normal (x, y, z).
    std::array<double, 4> LowerSurfaceAt(double x, double y) const;
    // First row whose squared radius is >= x (> x for the Past form), from
    // row 1 for kind 4; the row count when none is.
    std::int32_t FindRowAtRadiusSquared(double x) const;
    std::int32_t FindRowPastRadiusSquared(double x) const;
    // From a contact point (normal towards the cutter) to the axis point at
    // the corner-centre height; zero for a zero normal.
    Cxyz<double> ContactOffsetFromNormal(const Cxyz<double>& normal) const;
    bool HasFlatBulge() const { return bulgeDepth != 0; }

    // Appends one segment per pair of consecutive rows; the row count - 1.
    std::int64_t GetProfileSegments(CutterOutline& out) const;
    // (h - radius * b / a, row) for each convex profile corner; a must be
    // finite and non-zero, else "Bad input data.".
    void ListConvexCorners(TArray<std::pair<double, std::int64_t>>& out, double a, double b) const;
    // (diameter, height above b0) pairs of the rows above b0, widened by w
    // and narrowed by the clearances p + q, added by the list's own rule.
    void AppendShaftProfile(RealList& list, double widening, double baseHeight, double p,
                            double q) const;
    // How far above z0 the cutter comes to rest on the holder profile; 0 when
    // the outline has no holder segment.
    double DropOntoHolderProfile(const RealList& holder, double baseHeight) const;
    // The body length the cutter's holder segments need to clear a shaft
    // profile of (diameter, height above bodyLength) pairs, each a point of
    // the model the holder must not reach: bodyLength itself when nothing is
    // in the way or there is no holder segment, else the holder raised until
    // its first radius beyond each point's lies above it.
    static double RequiredBodyLength(const CCutter& cutter, const RealList& profile,
                                     double bodyLength);

    // Holder segments with their heights from the holder's own bottom, the
    // cutting segments as zeros; the segment count.
    std::int64_t GetHolderOutline(CutterOutline& out) const;
    // The cutting part shrunk radially by a, never below 0.05 for the first
    // two segments; the segment count.
    std::int64_t GetShrunkOutline(CutterOutline& out, double a) const;

    // The target's outline becomes the source's grown by a, b and c; the
    // target's radii must already be set.
    static void OffsetOutline(CCutter& target, const CCutter& source, double a, double b, double c);

    double radius = 0;        // R, at the top of the corner
    double cornerRadius = 0;  // r
    std::int32_t kind = 0;
    double flatRadius = 0;                  // R - r, centre distance of the corner circle
    std::uint64_t cuttingSegmentCount = 0;  // segments from here on are the holder's
    CutterOutline outline;
    CutterProfile profile;
    // The rows' squared radii, kept beside the table so that the radius
    // searches load one double a step and square nothing.
    TArray<double> profileRadiusSquared;
    CCutterProfileRow firstRow;
    CCutterProfileRow secondRow;
    CCutterProfileRow firstRowDelta;
    // -1 unclassified, 0 no sloped tip segment, 1 sloped tip segment, 2 one
    // followed by a segment reaching further out.
    std::int32_t tipClass = -1;
    double bulgeDepth = 0;  // below the tip plane at the axis; 0 no bulge
    double bulgeRadius = 0;
    double bulgeFactor = 0;
    double bulgeOffset = 0;
    double bulgeJoinRadius = 0;
    double bulgeJoinSlope = 0;

private:
    void SetRadii(double radius, double cornerRadius);
    void ClassifyTip(double cornerRadius);
    void ResetBulge();
    void BuildProfileTable();
    // Strict: the first row whose squared radius is > x, else >= x.
    template <bool Strict> std::int32_t FindRow(double x) const;
};

// r = 0 flat, r = R ball, else bull-nose; exact comparisons.
std::int32_t CutterKindFromRadii(double radius, double cornerRadius);

// The height above the tip below which the inner cutter stands nowhere
// wider than the outer, both upright on one tip: the inner's lower part
// lies wholly within the outer. Between two rows of either table both radii
// run straight, so the first place the inner is wider lies on the first
// span whose top is; 0 when the two corners differ, the tables below their
// first rows being the corners' own. Infinity when the inner is nowhere
// wider.
double HeightInnerStaysWithin(const CCutter& inner, const CCutter& outer);
// The height above the tip at which the cutter first reaches its widest:
// resting on anything under its reach, the tip stands no lower than that
// below it.
double HeightOfWidest(const CCutter& cutter);
