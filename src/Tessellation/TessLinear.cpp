/*
 * Stores a tessellation's shared point array and its passes, and turns those passes into frags.
 * Setters and readers build copies first and then install points and passes together, because the
 * codes in a pass mean nothing without the array they index. CFragCutter walks one pass by the
 * signal bits of its codes and hands each stretch it finds to CreateFragOnToolpath. The toolpath
 * class adds a point limit, a number, tool axes and a box that is merged pass by pass once the
 * geometry is in place. Each class writes its own version ahead of its base's part, so readers
 * must consume values in exactly the order they were written.
 */
#include "Tessellation/TessLinear.h"

#include "Core/Exceptions.h"
#include "Core/HeapContainers.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Machining/Toolpath/FragGridBounds.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
// Two points of a pass closer than this are one point: 1e-6 mm apart.
constexpr double kSamePointSquared = 1e-12;  // mm²

// Bits 26 set: an arc centre or other segment data, never a vertex.
constexpr std::uint64_t kSegmentDataBit = 0x4000000;

enum class ESignal
{
    kPlus,
    kMinus,
    kZero
};

// The signal sits in bits 28 to 31, above the point index. Code 0x00000005 is +1 at point 5,
// 0x40000005 is -1 at the same point, and another value there, as in 0x10000005, counts as 0.
ESignal SignalOf(const CGridVal& code)
{
    const std::uint64_t signal = (code.code >> 28) & 0xF;
    if (signal == 0)
        return ESignal::kPlus;
    return signal == 4 ? ESignal::kMinus : ESignal::kZero;
}

bool IsSegmentData(const CGridVal& code)
{
    return (code.code & kSegmentDataBit) != 0;
}

Cxyz<double> PointOf(const FMsArray& points, const CGridVal& code)
{
    const Cxyz<float> p = points.Point(code.PointIndex());
    return {p.x, p.y, p.z};
}

double DistanceSquared(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The signal walk of one pass: frags open one vertex before their first +1
// vertex and close at the last vertex before a -1 vertex.
class CFragCutter
{
public:
    CFragCutter(CTessLinearBase& owner, MSet<CEntityKey>& keys, std::size_t passIndex,
                bool reversed)
        : m_owner(owner), m_keys(keys), m_passIndex(passIndex), m_reversed(reversed),
          m_points(owner.points), m_view(owner.passes[passIndex])
    {
    }

    // Needs an owner with a database, since Close dereferences it. With signals + + - + + and the
    // same point index first and last, the walk starts at position 2, opens there when it meets
    // the +1 at 3, crosses the seam, and closes at position 1: one frag from 2 to 1, marked as
    // wrapped.
    void Run()
    {
        const std::uint64_t n = m_view.count;
        if (n < 2)
            return;
        // Two codes at one place make a move without length, which gives no frag.
        if (n == 2 && DistanceSquared(Point(0), Point(1)) < kSamePointSquared)
            return;
        const std::uint64_t c = StartPosition(n);
        // Seeded before the loop so that a +1 on the very first vertex visited has a start
        // position: the frag then opens at that vertex itself.
        m_previous = AtVertex(c);
        std::uint64_t v = c;
        bool first = true;
        while (true) {
            // Reaching the end stops a walk that began at 0. A walk that began later continues
            // from 0 and stops when it is back at its start; first keeps that test from ending it
            // before its first step.
            if (v == n) {
                if (c == 0)
                    break;
                v = 0;
                m_wrapMark = true;
            }
            if (!first && v == c)
                break;
            first = false;
            const CGridVal code = Code(v);
            // Segment data is skipped before m_previous is updated, so a frag does not start or
            // end on an arc centre.
            if (IsSegmentData(code)) {
                ++v;
                continue;
            }
            const ESignal signal = SignalOf(code);
            // A 0 vertex neither opens nor closes a frag. Inside an open one it still moves
            // m_previous along, so it can become the end, but it is not counted in m_vertexCount.
            if (!m_open && signal == ESignal::kPlus) {
                m_open = true;
                m_start = m_previous;
                m_vertexCount = 0;
            }
            if (signal == ESignal::kPlus)
                ++m_vertexCount;
            if (m_open && signal == ESignal::kMinus)
                Close();
            // Must come after the opening and closing above: both need the vertex before v, not v
            // itself.
            m_previous = AtVertex(v);
            ++v;
        }
        if (m_open)
            Close();
    }

private:
    // A pass that returns to its first point with a +1 vertex starts at its
    // last 0 or -1 vertex, so a stretch of +1 vertices over the seam stays one frag.
    std::uint64_t StartPosition(std::uint64_t n)
    {
        // Equal point indices are what marks the return, not equal coordinates. If no vertex after
        // the first carries a 0 or -1, the whole pass is one stretch and the walk can start at 0.
        const CGridVal first = Code(0);
        if (first.PointIndex() != Code(n - 1).PointIndex() || SignalOf(first) != ESignal::kPlus)
            return 0;
        for (std::uint64_t i = n - 1; i >= 1; --i) {
            const CGridVal code = Code(i);
            if (!IsSegmentData(code) && SignalOf(code) != ESignal::kPlus)
                return i;
        }
        return 0;
    }

    void Close()
    {
        FragPosition end = m_previous;
        bool closed = false;
        bool wrapped = false;
        // Coming back to the start point closes the frag only after two or more +1 vertices. A
        // frag opened and ended on a single vertex also has equal ends, but its count of 1 keeps
        // it open.
        if (m_start.point == end.point && m_vertexCount >= 2) {
            closed = true;
            // Gives both ends the same index as well as the same point.
            end = m_start;
            wrapped = true;
        } else {
            wrapped = m_wrapMark;
        }
        CEntityKey key = kNoEntity;
        CreateFragOnToolpath(key, *m_owner.GetDatabase(), m_owner, m_passIndex, false, m_start,
                             false, end, closed, m_reversed, wrapped);
        m_keys.Add(key);
        // The seam is crossed once per walk, so the mark is spent on the frag that used it and
        // later frags of the pass do not inherit it.
        if (wrapped)
            m_wrapMark = false;
        m_open = false;
    }

    CGridVal Code(std::uint64_t position) { return GetGridPoint(m_view, position); }
    Cxyz<double> Point(std::uint64_t position) { return PointOf(m_points, Code(position)); }
    FragPosition AtVertex(std::uint64_t position)
    {
        return {position, Point(position), FragPosition::kUnset};
    }

    CTessLinearBase& m_owner;
    MSet<CEntityKey>& m_keys;
    std::size_t m_passIndex;
    bool m_reversed;
    FMsArray m_points;
    FGridC m_view;
    FragPosition m_previous;
    FragPosition m_start;
    std::int64_t m_vertexCount = 0;
    bool m_open = false;
    bool m_wrapMark = false;
};
}  // namespace

void CTessLinearBase::WriteTessLinearPart(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
    points.Write(archive);
    archive.WriteCount(passes.size());
    for (const GridC& pass : passes)
        pass.Write(archive);
}

void CTessLinearBase::ReadTessLinearPart(EntityArchive& archive)
{
    // Old contents are dropped before the version is acted on, so loading version 1 leaves the
    // entity without points or passes instead of with those it held before.
    const std::int32_t version = ReadClassVersion(archive, {1, 2, kClassVersion});
    ReadTessGeometryPart(archive);
    points = MsArray();
    passes.clear();
    if (version == 1)
        return;
    if (version == 2) {
        ReadVersion2Geometry(archive);
        return;
    }
    points.Read(archive);
    // Each pass takes at least its version, kind, start, count and flags.
    const std::size_t count = archive.ReadBoundedCount(28);
    passes.resize(count);
    for (GridC& pass : passes)
        pass.Read(archive);
}

// The older record: a plain list of points and the old grids. The kinds
// that lie at levels, and boundaries whose box is flat, become planar at the
// height of the first point.
void CTessLinearBase::ReadVersion2Geometry(EntityArchive& archive)
{
    const std::size_t pointCount = archive.ReadBoundedCount(3 * sizeof(float));
    TArray<Cxyz<float>> list(pointCount);
    for (Cxyz<float>& p : list)
        archive.ReadValue(p.x).ReadValue(p.y).ReadValue(p.z);

    const std::int32_t type = GetTypeNumber();
    bool planar = type == kTypeTessToolpathZImported || type == kTypeTessToolpathAreaClear ||
                  type == kTypeTessToolpathHorizontalArea || type == kTypeTessToolpathWaterline ||
                  type == kTypeTessToolpathCoreRoughing;
    // The box is not read in this function, so the test depends on what the caller has already
    // loaded.
    if (type == kTypeTessBoundary)
        planar = box.zmax == box.zmin;
    // Without a first point there is no height to take; the empty array
    // needs none.
    const double height = list.empty() ? 0.0 : list.front().z;
    TMsArray working(planar, 0, 0, planar ? height : 0);
    for (const Cxyz<float>& p : list)
        working.AppendPoint(p);

    // Each old grid takes at least its version, code count and kind word.
    const std::size_t gridCount = archive.ReadBoundedCount(12);
    std::vector<GridC> converted;
    for (std::size_t i = 0; i < gridCount; ++i) {
        CGrid old;
        old.Read(archive);
        // The run form holds only consecutive indices; any other list of
        // codes is kept as it stands.
        bool consecutive = true;
        // Indices 7, 8, 9 are a run; 7, 8, 7 fails at k = 2, where 9 is expected. The choice is
        // made for the whole grid before the first append, so one grid does not mix the two forms.
        // A grid with no code or one code counts as a run.
        for (std::size_t k = 1; consecutive && k < old.codes.size(); ++k)
            consecutive = old.codes[k].PointIndex() == old.codes[0].PointIndex() + k;
        TGridC grid;
        for (const CGridVal& code : old.codes) {
            if (consecutive)
                grid.Append(code);
            else
                grid.AppendExplicit(code);
        }
        grid.passKind = old.userValue;
        converted.push_back(ToStoredGrid(grid));
    }
    // Installed only after the last grid has been read: an exception while reading leaves the
    // entity empty, as the caller set it, and not half converted.
    StoreWorkingPoints(points, working);
    passes = std::move(converted);
}

void CTessLinearBase::SetGeometry(const FMsArray& newPoints, std::span<const FGridC> newPasses)
{
    // The grids are copied before points or passes change, so a failure while copying leaves the
    // old geometry whole.
    std::vector<GridC> copies;
    copies.reserve(newPasses.size());
    for (const FGridC& pass : newPasses)
        copies.push_back(ToStoredGrid(pass));
    StoreWorkingPoints(points, newPoints);
    passes = std::move(copies);
}

void CTessLinearBase::AppendPasses(const MsArray& newPoints, const GridC& pass)
{
    points = newPoints;
    passes.push_back(pass);
}

// newPasses must not be this entity's own passes vector, as a vector cannot insert a range of its
// own elements.
void CTessLinearBase::AppendPasses(const MsArray& newPoints, const std::vector<GridC>& newPasses)
{
    points = newPoints;
    passes.insert(passes.end(), newPasses.begin(), newPasses.end());
}

void CTessLinearBase::ExtendBoxByFirstPass()
{
    if (passes.empty())
        return;
    const FMsArray array(points);
    FGridC view(passes.front());
    std::uint64_t position = 0;
    while (position < view.count) {
        const CGridVal code = GetGridPoint(view, position);
        const Cxyz<float> p = array.Point(code.PointIndex());
        // A horizontal arc needs the vertices on both sides of its centre, so a centre at either
        // end of the pass adds nothing. The arc's end vertex is then visited as an ordinary vertex
        // on the next step. Centres of other arcs are left out too, as a centre need not lie on
        // the path.
        if (code.IsPlanarArcCentre() && position > 0 && position + 1 < view.count) {
            const Cxyz<float> from = array.Point(GetGridPoint(view, position - 1).PointIndex());
            const Cxyz<float> to = array.Point(GetGridPoint(view, position + 1).PointIndex());
            box.AddHorizontalArc(code.Kind() == 4, from, p, to, true);
            ++position;
            continue;
        }
        if (!code.IsArcCentre())
            box.Extend(p);
        ++position;
    }
}

// passIndex must name an existing pass; it is not checked. The cutter lives for one pass, so an
// open frag or a wrap mark cannot carry over into the next.
void CTessLinearBase::CreateFragsForPass(MSet<CEntityKey>& keys, std::size_t passIndex,
                                         bool reversed)
{
    CFragCutter(*this, keys, passIndex, reversed).Run();
}

void CTessLinearBase::CreateFrags(MSet<CEntityKey>& keys, bool reversed)
{
    for (std::size_t pass = 0; pass < passes.size(); ++pass)
        CreateFragsForPass(keys, pass, reversed);
}

void CTessToolpath::WriteTessToolpathPart(EntityArchive& archive)
{
    // The name means this class's version here, 5, while WriteTessLinearPart writes its base's 3
    // straight after it.
    archive.WriteValue(kClassVersion);
    WriteTessLinearPart(archive);
    archive.WriteValue(toolpathNumber);
    toolAxes.Write(archive);
}

void CTessToolpath::ReadTessToolpathPart(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {4, kClassVersion});
    ReadTessLinearPart(archive);
    archive.ReadValue(toolpathNumber);
    toolAxes = MsArray();
    if (version == kClassVersion)
        toolAxes.Read(archive);
}

void CTessToolpath::AppendGeometry(const FMsArray& newPoints, std::span<const FGridC> grids,
                                   CEntityKey source)
{
    // Exactly 1048576 points pass, the last having index 1048575, the largest that 20 bits hold.
    if (newPoints.PointCount() > kMaxToolpathPoints)
        ThrowSourceLocationException("Tessellation\\TessToolpath", 212, kMsgBadInputData);
    sourceKey = source;
    workPlaneKey = kNoEntity;
    std::vector<GridC> copies;
    copies.reserve(grids.size());
    for (const FGridC& grid : grids)
        copies.push_back(ToStoredGrid(grid));
    MsArray stored;
    StoreWorkingPoints(stored, newPoints);
    // Taken before the append so that just the new passes grow the box: with 3 passes present and
    // 2 grids given, passes 3 and 4 are merged.
    const std::size_t first = passes.size();
    AppendPasses(stored, copies);
    MergePassBoxes(first);
}

void CTessToolpath::SetGeometry(const FMsArray& newPoints, std::span<const FGridC> grids)
{
    if (newPoints.PointCount() > kMaxToolpathPoints)
        ThrowSourceLocationException("Tessellation\\TessToolpath", 231, kMsgBadInputData);
    // Emptied after the limit check, so a refused call keeps the old box. The base setter does not
    // touch the box, and it is called by its qualified name because the plain name would call this
    // method again.
    box = EmptyFloatRange();
    CTessLinearBase::SetGeometry(newPoints, grids);
    MergePassBoxes(0);
}

// Each pass's own box, arcs and hidden moves included, merged in turn so
// that the count adds up over the passes.
void CTessToolpath::MergePassBoxes(std::size_t firstPass)
{
    const FMsArray view(points);
    for (std::size_t i = firstPass; i < passes.size(); ++i) {
        FloatBox passBox = EmptyFloatRange();
        FGridC grid(passes[i]);
        ExtendBoxByFragGrid(passBox, view, grid, true);
        box.Merge(passBox);
    }
}

ToolpathPosition CTessToolpath::GetFirstToolpathPosition() const
{
    return {0, GetFirstPosition()};
}

ToolpathPosition CTessToolpath::GetLastToolpathPosition() const
{
    // The size is unsigned, so without the test an entity with no passes would answer a huge pass
    // index; it answers 0 with an unset position instead.
    return {passes.empty() ? 0 : passes.size() - 1, GetLastPosition()};
}
