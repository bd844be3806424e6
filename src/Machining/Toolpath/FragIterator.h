#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Core/EntityKey.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/FragPosition.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"

class CEntityDatabase;
class CGeometrySink;
class CMeasureVectorRange;
class CFragQueries;
struct FloatBox;

// Kind words of the walked segments, tested with the masks below.
inline constexpr std::int32_t kSegmentNone = 0;
inline constexpr std::int32_t kSegmentLine = 1;
inline constexpr std::int32_t kSegmentArc = 2;            // segment data of no known form
inline constexpr std::int32_t kSegmentHorizontalArc = 6;  // about a vertical axis, flat
inline constexpr std::int32_t kSegmentVerticalArc = 10;
inline constexpr std::int32_t kSegmentHelix = 22;  // about a vertical axis, climbing

inline bool IsLineKind(std::int32_t kind)
{
    return (kind & 1) != 0;
}
inline bool IsAnyArcKind(std::int32_t kind)
{
    return (kind & 2) != 0;
}
// Horizontal arcs and helices.
inline bool IsHelicalKind(std::int32_t kind)
{
    return (kind & 6) == 6;
}
inline bool IsVerticalArcKind(std::int32_t kind)
{
    return (kind & 10) == 10;
}

// Walks the segments of one stretch of one pass of a toolpath, forwards or
// backwards, and holds the current one as a uniform record: kind, start and
// end in walking order, centre and radius of arcs, vectors and feed factors
// at its vertices. Construction loads the first segment; Next loads the
// following ones until it answers false. A segment whose ends coincide stays
// in the walk with loaded false. The arrays and grid are views over the
// toolpath, which a read reference keeps in memory while the walk is open;
// the walk allocates nothing. One thread, one walk.
class CFragIterator
{
public:
    // Takes the other's toolpath reference: the source keeps its views only,
    // which stay valid while the new walk holds the toolpath. A copy would
    // need a second reference, so there is none.
    CFragIterator(CFragIterator&& other);
    CFragIterator(const CFragIterator&) = delete;
    CFragIterator& operator=(const CFragIterator&) = delete;
    // The whole frag, in its own direction or against it.
    CFragIterator(const CFragQueries& frag, bool reverse);
    // From a position to the frag's end (in its own direction) or to its
    // start (against it).
    CFragIterator(const CFragQueries& frag, const FragPosition& from, bool inFragDirection);
    // Between two positions in the frag's own direction.
    CFragIterator(const CFragQueries& frag, const FragPosition& from, const FragPosition& to);
    CFragIterator(const CFragQueries& frag, const FragPosition& from, const FragPosition& to,
                  bool backwards);
    // Over arrays the caller holds; the seam is passed when the grid is closed
    // and the positions ask for it.
    CFragIterator(const FMsArray& points, const FMsArray& vectors, const FGridC& grid,
                  std::uint64_t passIndex, const FragPosition& from, const FragPosition& to,
                  bool backwards);
    // A whole pass of the toolpath, forwards.
    CFragIterator(CEntityDatabase& database, CEntityKey toolpathKey, std::uint64_t passIndex);
    virtual ~CFragIterator();

    // Restart at the walk's start with the frag's wrap rule; does nothing
    // without a frag evaluator.
    void Rewind();
    // The same with the grid's closed flag in place of the frag's wraps flag.
    void RewindOnGrid();
    // Fills the record for the current index; false for a degenerate segment.
    bool LoadSegment();
    bool Next();
    bool HasNext() const;

    // Where a point on the current segment lies, with the walk's start or end
    // code when it is that place.
    FragPosition GetPosition(const Cxyz<double>& point);
    std::int32_t ComputeKind();
    std::int32_t GetSegmentKind() const { return kind; }
    double SegmentRadius() const;

    Cxyz<double> GetSegmentStartVertex();
    Cxyz<double> GetSegmentEndVertex();
    double GetStartFeedFactor() const { return m_startFeedFactor; }
    double GetEndFeedFactor() const { return m_endFeedFactor; }
    // The vectors at the segment's lower and higher grid positions.
    const Cxyz<double>& GetLowerVertexVector() const;
    const Cxyz<double>& GetUpperVertexVector() const;
    // The current helical arc turns clockwise, seen from above, in walking order.
    bool IsHelixSegment();
    // The upper form of vertical arc, whatever the direction.
    bool IsVerticalArcOfKind6();
    // |dz| over the XY length; kVerticalSlope when there is no XY length.
    double GetSlope() const;
    bool EndIsExact();
    bool IsPlanarWithoutDirection() const;
    bool IsEmptyWalk() const;
    // Over the rest of a fresh walk of a closed pass: whether it turns
    // clockwise seen from above.
    bool IsClockwise();
    // Grows the box by the rest of the walk, lines rotated (unless the
    // rotation is the identity), arcs as they lie.
    void ExtendBox(FloatBox& box, const Quaternion& rotation);
    // Hands the rest of the walk to the sink, each point tagged tagBase +
    // tagStep times the grid index of its segment's end: lines by their ends
    // (the start of the first usable segment only), helical and vertical
    // arcs as polylines, arcs of no known form nothing. Everything is turned
    // by the rotation unless it is the identity.
    void WriteSegments(CGeometrySink& sink, const Quaternion& rotation, std::uint64_t tagStep,
                       std::uint64_t tagBase);
    // Feeds the rest of the walk to a range measurer, each point tagged with
    // its segment's grid index times stride plus offset: lines by their ends
    // (the start of the first usable segment only), turned by the rotation
    // unless it is the identity; helical and vertical arcs by their ends and
    // their extremes along the measurer's direction, as they lie. The tag
    // reaches the visitor in its 32-bit data word.
    void VisitPoints(CMeasureVectorRange& visitor, const Quaternion& rotation, std::int64_t stride,
                     std::int64_t offset);

    // The 3D length from a to b over this walk's arrays: the known length
    // when they are this walk's own ends (index 0 counting as 1).
    double MeasureBetween(const FragPosition& a, const FragPosition& b, double knownLength) const;

    // Every point read from now on (and after a reload, the current segment)
    // gets the height as its z.
    void SetFixedHeight(bool on, double height);

    static constexpr double kVerticalSlope = 1e10;

    // The current segment.
    std::int32_t kind = kSegmentNone;
    Cxyz<double> start, end;  // in walking order
    Cxyz<double> centre;
    double radius = 0;
    Cxyz<double> startVector, endVector;
    bool loaded = false;

    // The walk.
    bool mustWrap = false;
    bool backwards = false;
    std::uint64_t passIndex = 0;
    std::uint64_t wrapCount = 0;     // how often the walk has left its start index
    std::uint64_t currentIndex = 0;  // grid position of the segment's end vertex, grid order
    FragPosition walkStart;
    FragPosition walkEnd;

    const CFragQueries* GetFragEvaluator() const { return m_fragEvaluator; }
    const FMsArray& GetPoints() const { return m_points; }
    const FMsArray& GetVectors() const { return m_vectors; }
    FGridC& GetGrid() { return m_grid; }
    // The toolpath has a vector at every point.
    bool HasVectors() const { return m_hasVectors; }
    std::int32_t GetToolpathType() const { return m_toolpath ? m_toolpath->GetTypeNumber() : 0; }

private:
    void ResetSegment();
    void OpenToolpath(CEntityDatabase& database, CEntityKey toolpathKey, std::uint64_t pass);
    void Bind(const FMsArray& points, const FMsArray& vectors, const FGridC& grid);
    void RewindWith(bool wrapFlag);
    bool IsFirstSegment() const;
    bool IsLastSegment() const;
    CGridVal Code(std::uint64_t position);
    Cxyz<double> VertexPoint(const CGridVal& code) const;
    Cxyz<double> VectorAt(const CGridVal& code) const;
    int DataNibbleBeforeCurrent();

    CEntityHolderR<CTessLinearBase> m_toolpath;  // empty for the array walk
    const CFragQueries* m_fragEvaluator = nullptr;
    FMsArray m_points;
    FMsArray m_vectors;
    FGridC m_grid;
    bool m_hasVectors = false;
    double m_startFeedFactor = 0;
    double m_endFeedFactor = 0;
    bool m_fixedHeightOn = false;
    double m_fixedHeight = 0;
};
