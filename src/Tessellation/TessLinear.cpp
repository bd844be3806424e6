#include "Tessellation/TessLinear.h"

#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Machining/Toolpath/ToolpathFrag.h"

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

    void Run()
    {
        const std::uint64_t n = m_view.count;
        if (n < 2)
            return;
        if (n == 2 && DistanceSquared(Point(0), Point(1)) < kSamePointSquared)
            return;
        const std::uint64_t c = StartPosition(n);
        m_previous = AtVertex(c);
        std::uint64_t v = c;
        bool first = true;
        while (true) {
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
            if (IsSegmentData(code)) {
                ++v;
                continue;
            }
            const ESignal signal = SignalOf(code);
            if (!m_open && signal == ESignal::kPlus) {
                m_open = true;
                m_start = m_previous;
                m_vertexCount = 0;
            }
            if (signal == ESignal::kPlus)
                ++m_vertexCount;
            if (m_open && signal == ESignal::kMinus)
                Close();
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
        if (m_start.point == end.point && m_vertexCount >= 2) {
            closed = true;
            end = m_start;
            wrapped = true;
        } else {
            wrapped = m_wrapMark;
        }
        CEntityKey key = kNoEntity;
        CreateFragOnToolpath(key, *m_owner.GetDatabase(), m_owner, m_passIndex, false, m_start,
                             false, end, closed, m_reversed, wrapped);
        m_keys.Add(key);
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

GridC ToStoredGrid(const TGridC& grid)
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
    const std::int32_t version = ReadClassVersion(archive, {1, kClassVersion});
    ReadTessGeometryPart(archive);
    points = MsArray();
    passes.clear();
    if (version == 1)
        return;
    points.Read(archive);
    // Each pass takes at least its version, kind, start, count and flags.
    const std::size_t count = archive.ReadBoundedCount(28);
    passes.resize(count);
    for (GridC& pass : passes)
        pass.Read(archive);
}

void CTessLinearBase::AppendPasses(const MsArray& newPoints, const GridC& pass)
{
    points = newPoints;
    passes.push_back(pass);
}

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

void CTessLinearBase::CreateFragsForPass(MSet<CEntityKey>& keys, std::size_t passIndex,
                                         bool reversed)
{
    CFragCutter(*this, keys, passIndex, reversed).Run();
}

void CTessToolpath::WriteTessToolpathPart(EntityArchive& archive)
{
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
