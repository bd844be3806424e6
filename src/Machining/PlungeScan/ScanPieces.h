#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"
#include "Geometry/IntervalList.h"
#include "Machining/Tools/CutterContact.h"

class PlungeScanClassConstStep;
class ToolBoxSet;

// One sample of a plunge scan: the cutter tip dropped at an XY position,
// the contact of the drop and the scan value (offset distance, signed 2D
// distance or area judgement). Bit 31 of the contact code is the inside
// flag; the contact decoders ignore it.
struct BetweenScanPoint
{
    double x = 0, y = 0, z = 0;
    SCutterContact contact;
    float value = 0;
};

inline constexpr std::uint32_t kScanInsideFlag = 0x80000000u;

inline bool IsInside(const BetweenScanPoint& p)
{
    return (p.contact.code & kScanInsideFlag) != 0;
}

inline void SetInside(BetweenScanPoint& p, bool inside)
{
    p.contact.code = inside ? p.contact.code | kScanInsideFlag : p.contact.code & ~kScanInsideFlag;
}

enum ScanEndKind : std::int32_t
{
    ScanEndOpen = 0,       // the run simply stops at an ordinary sample
    ScanEndCut = 1,        // cut here; the end point is the first inside point beyond the cut
    ScanEndCutBeyond = 2,  // cut; the end point lies deeper inside, its neighbour stands for it
    ScanEndWall = 3,       // on a vertical wall between the two outermost points
    ScanEndBorder = 4,     // on the border of the scanned region
};

struct BetweenScanPieces;

struct ScanEndRecord
{
    ScanEndKind kind = ScanEndOpen;
    std::int32_t profileIndex = 0;  // the tracer's profile, -1 none
    double wallHeight = 0;          // mm, for ScanEndWall only
    BetweenScanPieces* partner = nullptr;
    bool partnerIsStart = false;
};

// A record whose kind is not open: linked to nothing yet.
inline ScanEndRecord MakeScanEnd(ScanEndKind kind, double wallHeight = 0)
{
    ScanEndRecord record;
    record.kind = kind;
    record.wallHeight = wallHeight;
    return record;
}

// The settings every scan operation reads; -1 switches the test it feeds
// off. Lengths in mm.
struct PlungeScanSettings
{
    std::uint8_t areaMode = 0;
    double endpointTolerance = 0;
    double normalChangeSquared = 0;
    double offset = 0;  // -1 no offset: the signed 2D distance is the value
    double searchRadius = 0;
    double segmentRadius = 0;
    double heightScale = 1;
    double maxVerticalStep = 0;
    double minHorizontalStep = 0;  // above 0 for every refinement
    double fibreOffsetEndpointTolerance = 0;
    double midpointUpper = 0;
    double midpointLower = 0;
    double chordChangeSquared = 0;
    double parallelness = 0;
    std::int32_t subdivisionLimit = 0;
    std::uint8_t useCrossings = 0;
    std::uint8_t dropInteriorPoints = 0;
};

// A resolution that is not a number above 0, or a negative or NaN minimum
// step, raises "Bad input data.". A minimum step of 0 is kept for callers
// that replace it.
PlungeScanSettings MakePlungeScanSettings(double stepover, double resolution, double heightScale,
                                          double maxVerticalStep, double minHorizontalStep,
                                          double fibreOffsetEndpointTolerance,
                                          double midpointTolerancePositive,
                                          double midpointToleranceNegative, double chordChange,
                                          double parallelness, std::int32_t subdivisionLimit);

// Spare point nodes shared by every piece of one scan engine: points are
// taken from its back and returned to it, so nodes circulate without heap
// traffic. The counters say how many nodes were made on the heap for it and
// how many of those were freed instead of returned.
class ScanPointPool : public TList<BetweenScanPoint>
{
public:
    std::uint64_t allocated = 0;
    std::uint64_t freed = 0;
};

// A gap too narrow to refine that still holds a crossing or a height jump:
// node is the point after it, intervals the inside parameter ranges of its
// segment, sorted and disjoint.
struct ScanWallEvent
{
    TList<BetweenScanPoint>::iterator node;
    IntervalList intervals;
};
using ScanWallEvents = TArray<ScanWallEvent>;

// A run of consecutive samples of one scan line in increasing scan
// coordinate, with a record of how each end stops. Its point nodes come from
// and go back to the engine's pool; the destructor frees only what is still
// in it. Worker thread only.
struct BetweenScanPieces : TList<BetweenScanPoint>
{
    BetweenScanPieces() = default;
    BetweenScanPieces(const BetweenScanPieces&) = default;
    BetweenScanPieces& operator=(const BetweenScanPieces&) = default;
    BetweenScanPieces(BetweenScanPieces&&) = default;
    BetweenScanPieces& operator=(BetweenScanPieces&&) = default;
    ~BetweenScanPieces() override = default;

    iterator InsertPoint(const_iterator before, const BetweenScanPoint& point, ScanPointPool& pool);
    void AppendPoint(const BetweenScanPoint& point, ScanPointPool& pool);
    void InitFromEnds(const BetweenScanPoint& first, const BetweenScanPoint& second,
                      ScanPointPool& pool, std::int32_t pieceTag);
    // Other's records and tag, its points moved to the front of this piece.
    void TakeOver(BetweenScanPieces& other);
    void CopyThroughPool(const BetweenScanPieces& other, ScanPointPool& pool);
    // Points from first up to (not including) last go to the pool.
    void ReleaseRange(const_iterator first, const_iterator last, ScanPointPool& pool);
    void ReleasePoints(ScanPointPool& pool) { ReleaseRange(cbegin(), cend(), pool); }
    // A point dropped for good, not kept for reuse.
    void DiscardPoint(const_iterator point, ScanPointPool& pool);

    bool HasWallEnd() const { return start.kind == ScanEndWall || finish.kind == ScanEndWall; }
    bool AnyInside() const;
    iterator EffectiveFirst();
    iterator EffectiveLast();
    // The effective end: the point that stands for it, or for a wall the
    // lower outer point at the wall height with a horizontal contact.
    BetweenScanPoint EndPosition(bool atStart) const;
    void DropInteriorPoints(ScanPointPool& pool);

    // Area and no-offset refinement of every gap.
    void RefineGaps(bool alongY, double fixed, PlungeScanClassConstStep& engine,
                    const PlungeScanSettings& settings, bool checkInside);
    // Offset refinement between the effective ends; appends wall events.
    void RefineOffsetGaps(ScanWallEvents& events, bool alongY, double fixed,
                          PlungeScanClassConstStep& engine, const PlungeScanSettings& settings,
                          ToolBoxSet& reference);
    // Whether the piece reaches the region, or need not.
    bool RefineClosestApproach(bool startInside, bool endInside, bool alongY, double fixed,
                               PlungeScanClassConstStep& engine, const PlungeScanSettings& settings,
                               ToolBoxSet& reference);
    void CutAtNearestPoint(bool startInside, bool endInside, ScanWallEvents& events, bool alongY,
                           const PlungeScanSettings& settings, ToolBoxSet& reference);

    ScanEndRecord start;
    // The last end's record: the list's own end() keeps its name.
    ScanEndRecord finish;
    // 0 ordinary; -1 cell-walk connectors and traced pieces; -10 connectors
    // of profile removal; else a profile group number.
    std::int32_t tag = 0;
};

// List nodes lie where the pool left them, rarely near each other: a walk
// asks for the next node while it works on this one, which takes longer
// than the fetch. Nothing at the end.
template <class It> void PrefetchNode(It node, It end)
{
    if (node != end)
        __builtin_prefetch(&*node);
}

// Asked for at every step of every walk along a scan line: inline.
inline double ScanCoordinate(const BetweenScanPoint& p, bool alongY)
{
    return alongY ? p.y : p.x;
}
// The height of an end: a wall's height, else that of its end point.
double ScanEndHeight(const BetweenScanPieces& piece, bool atStart);
// The record of an end that starts or ends at p after a split.
ScanEndRecord CutOrOpenEnd(const BetweenScanPoint& p);
// The ranges of [0, 1] between the sorted intervals, empty ones skipped.
IntervalList ComplementIntervals(const IntervalList& inside);
// The squared chord between two unit normals, in single precision.
float SquaredNormalChange(const Cxyz<float>& a, const Cxyz<float>& b);
Cxy<double> ScanLinePoint(bool alongY, double fixed, double u);
// Where a new sample goes at parameter k of the gap from sp to sn: kept
// half the minimum step from both neighbours.
double PlaceScanSample(double sp, double sn, double k, double minHorizontalStep);
// The least distance from a reference that any point of a chord of the
// given length keeps when its ends lie at least da and db from it (mm, the
// chord measured as the distances are): the reference keeps out of the two
// balls about the ends, and no point of the chord lies deeper in their union
// than the circle where the two spheres meet, or than the nearer end where
// that circle lies beyond an end. 0 when nothing is known.
double ChordClearance(double da, double db, double length);
// Refinements refuse a minimum step that is not above 0: it would bisect
// forever. Raises "Bad input data.".
void RequireMinHorizontalStep(const PlungeScanSettings& settings);
// How many samples one refinement may add over a span: each keeps half
// the minimum step from its neighbours, with room for the alternating
// estimates.
std::int64_t ScanSampleBudget(double span, std::size_t points, double minHorizontalStep);
