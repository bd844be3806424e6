#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/FragPosition.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessGeometryBase.h"

class CEntityDatabase;
class CFragIterator;
template <class T> class MSet;

// A point code holds a 20-bit point index, so no pass can name more points.
inline constexpr std::size_t kMaxToolpathPoints = std::size_t{1} << 20;

// The stored copy of a working grid or a view, on the standard allocator.
template <class Storage> GridC ToStoredGrid(const Templ_GridC<Storage>& grid)
{
    GridC stored;
    stored.passKind = grid.passKind;
    stored.start = grid.start;
    stored.count = grid.count;
    stored.closed = grid.closed;
    stored.run = grid.run;
    stored.values.assign(grid.values.begin(), grid.values.end());
    return stored;
}
// The stored copy of a working array or a view, its plane included. The
// view may look at stored itself: the copy is made before stored changes.
template <class Storage>
void StoreWorkingPoints(MsArray& stored, const Templ_MsArray<Storage>& working)
{
    MsArray copy(working.planar, working.directionCos, working.directionSin, working.offset);
    copy.floats.assign(working.floats.begin(), working.floats.end());
    stored = std::move(copy);
}

// A start and an end position on one pass, as the engines that find frag
// ends themselves hand them over.
using FragPositionPair = std::pair<FragPosition, FragPosition>;

// Nearer than this a position on the far side of a helix centre is taken to
// lie on the helix's vertex: helices are stored as floats and their ends
// recomputed from the centre.
inline constexpr double kHelixSnapDistance = 0.0003;  // mm

// At one index, whether a lies before b along the segment: by parameter, then
// by code (0 before 1 or 2, 1 before 2, equal codes count as before). False
// for different indices.
bool CompareGridPositions(const FragPosition& a, const FragPosition& b, const FMsArray& points,
                          FGridC& grid);
// Whether a lies before b along the pass: by index, then as above.
bool IsPositionBefore(const FMsArray& points, FGridC& grid, const FragPosition& a,
                      const FragPosition& b);
// The seam rule of a closed pass: whether a walk from start to end (in grid
// order) must pass the seam. At one index and point, flag when the codes
// differ and false when they agree; otherwise whether start lies after end.
bool MustWrap(const FMsArray& points, FGridC& grid, const FragPosition& start,
              const FragPosition& end, bool flag);
// Positions that stand for one place on a closed pass: equal indices, or 0
// and 1 (both name the first segment's end), the same point and code.
bool AreSeamEquivalent(const FragPosition& a, const FragPosition& b);

// Orders positions along the pass a walk runs over, against the pass when
// the walk runs backwards. Two equivalent positions of a closed pass that
// are not its seam (the walk's start) keep their grid order either way.
class FragGridPositionOrder
{
public:
    explicit FragGridPositionOrder(CFragIterator& walk) : m_walk(walk) {}
    bool operator()(const FragPosition& a, const FragPosition& b) const;

private:
    CFragIterator& m_walk;
};

class CTessLinearBase;

// The same order over a pass of a linear entity, with the seam given: the
// first seam position going forwards, the second going backwards.
class PassPositionOrder
{
public:
    PassPositionOrder(const CTessLinearBase& owner, std::size_t passIndex, bool closed,
                      bool reversed, const FragPosition& seam, const FragPosition& reversedSeam)
        : m_owner(owner), m_passIndex(passIndex), m_closed(closed), m_reversed(reversed),
          m_seam(seam), m_reversedSeam(reversedSeam)
    {
    }
    bool operator()(const FragPosition& a, const FragPosition& b) const;

private:
    const CTessLinearBase& m_owner;
    std::size_t m_passIndex;
    bool m_closed;
    bool m_reversed;
    FragPosition m_seam;
    FragPosition m_reversedSeam;
};

// A tessellation made of passes: one point array shared by all passes and an
// ordered list of passes, each a grid of point codes walking through it.
class CTessLinearBase : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 3;

    explicit CTessLinearBase(std::int32_t typeNumber) : CTessGeometryBase(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteTessLinearPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessLinearPart(archive); }

    void WriteTessLinearPart(EntityArchive& archive);
    // Versions 3, 2 (a point list and old grids, converted) and 1 (no
    // geometry).
    void ReadTessLinearPart(EntityArchive& archive);

    // Installs copies of the points and the grids in place of all passes; the
    // box is left alone.
    void SetGeometry(const FMsArray& newPoints, std::span<const FGridC> newPasses);
    // Installs the points and appends the grid as a further pass.
    void AppendPasses(const MsArray& newPoints, const GridC& pass);
    // Installs the points, which the existing passes must index as well, and
    // appends the grids in order.
    void AppendPasses(const MsArray& newPoints, const std::vector<GridC>& newPasses);
    // The box of every pass, vertices and arc extremes, from empty.
    void RecomputeBox();

    // The source must be linear too (else 5726). Arcs survive a frame that
    // keeps the horizontal plane, with their sense swapped when it mirrors;
    // under any other frame they become chords within tolerance (horizontal
    // arcs and helices) and secondTolerance (vertical arcs), and no flagged
    // code remains. Every pass comes out open, a closed one repeating its
    // first point; vertex flags are dropped. secondKey is not read. A null
    // work-plane key raises 5718, a key of anything else 5726.
    void TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                       const CEntityKey& secondKey, double tolerance, double secondTolerance,
                       const Quaternion& preRotation, const Quaternion& postRotation) override;
    // Extends the box by the vertices of the first pass and the extremes of
    // its horizontal arcs.
    void ExtendBoxByFirstPass();
    // Cuts one pass into frags at the vertex signals of its codes, creating
    // and committing each one and adding its key to keys.
    void CreateFragsForPass(MSet<CEntityKey>& keys, std::size_t passIndex, bool reversed);
    // Every pass in order.
    void CreateFrags(MSet<CEntityKey>& keys, bool reversed);
    // One frag per position pair; groups[i] holds the pairs of pass i. The
    // entity must be committed, as each pass is walked by key.
    void BuildFragLists(MSet<CEntityKey>& keys,
                        const std::vector<std::vector<FragPositionPair>>& groups, bool reversed);

    // Positions on passes. Each takes the pass's grid and, where it measures,
    // the point array; an index outside the grid raises "Generic algorithm
    // failure." rather than read past it.

    // Index 0 becomes 1, or 2 when grid position 1 holds segment data, so
    // that the index names the vertex that closes a segment.
    static void NormalizePositionIndex(FragPosition& position, FGridC& grid);
    // A position just after a helix centre moves onto the helix's start vertex
    // when within kHelixSnapDistance of it, else onto its end vertex when as near.
    static void SnapHelixPosition(FragPosition& position, const FMsArray& points, FGridC& grid);
    // The parameter of the point along its segment, 0 at the segment's start
    // vertex and 1 at its end: by projection on a line (0.5 when the line has
    // no length), by angle on an arc.
    static double MeasureGridPosition(const FragPosition& position, const FMsArray& points,
                                      FGridC& grid);
    // Moves the point onto its segment, within its ends.
    static void ProjectGridPosition(FragPosition& position, const FMsArray& points, FGridC& grid);
    // Pass 0's position 0 and the last pass's last position, each with its
    // point and code 3 (unset), or unset when the toolpath has no positions.
    FragPosition GetFirstPosition() const;
    FragPosition GetLastPosition() const;
    // The first code of the first pass names the point that the last code of
    // the last pass names (indices compared, not coordinates).
    bool IsClosed() const;

    MsArray points;
    std::vector<GridC> passes;

private:
    void ReadVersion2Geometry(EntityArchive& archive);
};

// One frag per pair over the walk's pass of toolpath, which the walk covers
// whole: a pair from the walk's first to its last position is the whole pass
// (closed and wrapped when the pass is closed); on a closed pass the last
// pair whose end lies before its start runs over the seam.
void CreateFragsFromPositionPairs(const CTessLinearBase& toolpath, MSet<CEntityKey>& keys,
                                  CFragIterator& walk, const std::vector<FragPositionPair>& pairs,
                                  bool reversed);

// A position on a toolpath: its pass and its place on the pass.
struct ToolpathPosition
{
    std::uint64_t passIndex = 0;
    FragPosition position;
};

// The base of every toolpath kind: a linear tessellation with the toolpath's
// number within its plan's output and optional tool axes, one per point.
class CTessToolpath : public CTessLinearBase
{
public:
    static constexpr std::int32_t kClassVersion = 5;

    CTessToolpath() : CTessLinearBase(kTypeTessToolpath) {}
    explicit CTessToolpath(std::int32_t typeNumber) : CTessLinearBase(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteTessToolpathPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessToolpathPart(archive); }

    void WriteTessToolpathPart(EntityArchive& archive);
    // Versions 5 and 4 (without tool axes).
    void ReadTessToolpathPart(EntityArchive& archive);

    // The writers' setter on a new toolpath: the source key given, no work
    // plane, the points installed, copies of the grids appended and the box
    // grown pass by pass. More than kMaxToolpathPoints points raise "Bad
    // input data." before anything changes.
    void AppendGeometry(const FMsArray& newPoints, std::span<const FGridC> grids,
                        CEntityKey source);
    // Replaces points and passes, the box rebuilt from the new passes alone.
    void SetGeometry(const FMsArray& newPoints, std::span<const FGridC> grids);
    // One tool axis a point; any other count reads as none.
    bool HasToolAxes() const
    {
        return !toolAxes.floats.empty() && toolAxes.PointCount() == points.PointCount();
    }
    // Creates and commits a toolpath of the type of the one under key whose
    // one pass joins every pass of it, each after the first without its first
    // position, over points of its own in pass order (three floats each,
    // codes renumbered, their upper bits kept); answers its key.
    static CEntityKey MakeSinglePassCopy(CEntityDatabase& database, CEntityKey key);
    // With the pass they lie on.
    ToolpathPosition GetFirstToolpathPosition() const;
    ToolpathPosition GetLastToolpathPosition() const;

    // Makes this new, empty toolpath one pass of kind 25 holding the image of
    // the rest of walk over source: vertices mapped as TransformFrom maps
    // them (the frame alone where source has tool axes, whose images it
    // keeps), arcs kept unless a scale step of unequal factors makes them
    // chords within tolerance (horizontal arcs and helices) or
    // verticalTolerance (vertical arcs). A closed frag gives a closed pass.
    // A null work-plane key raises 5718, a key of anything else 5726.
    virtual void TransformFragFrom(CFragIterator& walk, const CTessToolpath& source,
                                   const CEntityKey& workPlaneKey, double tolerance,
                                   double verticalTolerance, const Quaternion& preRotation,
                                   const Quaternion& postRotation);
    // Copies this toolpath raised by distance (mm) into target, or into a new
    // toolpath of this kind when target is null, numbered toolpathNumber, and
    // commits it; answers its key. A target that cannot be made raises 5707,
    // one of another class 5726; a target made before a failure stays.
    virtual CEntityKey CopyWithOffset(CEntityKey target, double distance,
                                      std::int32_t toolpathNumber);

    // A new, uncommitted entity of the type for a copy; it must be a T.
    template <class T> CEntityKey CreateCopyTarget(std::int32_t typeNumber);

    std::int32_t toolpathNumber = -1;
    MsArray toolAxes;  // empty for three-axis toolpaths

protected:
    void MergePassBoxes(std::size_t firstPass);
};

template <class T> CEntityKey CTessToolpath::CreateCopyTarget(std::int32_t typeNumber)
{
    CEntityKey key = kNoEntity;
    CEntityHolderW<T> created(GetDatabase(), static_cast<std::uint32_t>(typeNumber), key);
    return key;
}
