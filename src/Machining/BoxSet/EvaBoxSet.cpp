#include "Machining/BoxSet/EvaBoxSet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MemoryStatus.h"
#include "Core/Messages.h"
#include "Machining/BoxSet/CellRecordVisits.h"
#include "Machining/BoxSet/FacetFootprint.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/ToolBoxSet/HorizStockModel.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Tessellation/TessGeometryBase.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Framework/EvaPlan.h"

namespace {
constexpr std::int32_t kParamSurfaceBoxWidth = 6875;
constexpr std::int32_t kParamPosSmoothZNormLimit = 6858;
constexpr std::int32_t kParamPosSmoothZNormLimitV = 6983;
constexpr std::int32_t kParamPosSmoothAngThreshold = 6859;
constexpr std::int32_t kParamPosSmoothEdgeAngleThreshold = 6986;
constexpr std::int32_t kParamPosSmoothSurroundNormalDeviation = 7406;
constexpr std::int32_t kParamPosSmoothTol = 6857;
constexpr std::int32_t kParamPosFlatSmoothTol = 7364;
constexpr std::int32_t kParamPosSmoothTriangleExpandLimit = 7407;
constexpr std::int32_t kParamPosSmoothMinProportionSmoothed = 7408;
constexpr std::uint32_t kStampFlagBits = 0xF0000000;
// A smoothed facet's cells take the height of its neighbourhood raised by
// this much.
constexpr float kNeighbourLift = 0.02f;

[[noreturn]] void Fail(int line, int message)
{
    ThrowSourceLocationException("Machining\\EvaBoxSet", line, message);
}

Cxyz<double> Widened(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

bool Finite(const Cxyz<float>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The piece of an edge from parameter lo to hi packed for a cell entry:
// each end in SCellEntry::kPieceSteps steps of the grid's even cell from the
// cell's low corner (x0, y0), rounded to the nearest step.
// How many of SCellEntry::kPieceSteps steps of the grid's even cell v lies
// from the cell's low side at from, clamped to the cell, not rounded.
double CellSteps(double v, double from, double perUnit)
{
    return std::clamp((v - from) * perUnit, 0.0, 1.0) * SCellEntry::kPieceSteps;
}

std::uint32_t PackedPiece(const Cxyz<double>& a, const Cxyz<double>& b, double lo, double hi,
                          const CBoxGrid& g, double x0, double y0)
{
    const auto step = [](double from, double to, double t, double low, double perUnit) {
        const double v = from == to ? from : from + t * (to - from);
        return static_cast<std::uint32_t>(CellSteps(v, low, perUnit) + 0.5);
    };
    const double px = g.CellsPerUnitX(), py = g.CellsPerUnitY();
    return step(a.x, b.x, lo, x0, px) | step(a.y, b.y, lo, y0, py) << 7 |
           step(a.x, b.x, hi, x0, px) << 14 | step(a.y, b.y, hi, y0, py) << 21 |
           SCellEntry::kPieceKnown;
}

// Calls cell(index, top, piece) for every cell the edge p q crosses, with
// the edge's highest point in that cell and, when kPieces is set, its piece
// there packed for the cell entry (0 in the grid's border cells, where the
// clamped footprint also stands for what lies past the edge, and on a grid
// of uneven cells).
template <bool kPieces, class F>
void ForEachEdgeCell(const CBoxGrid& g, const Cxyz<float>& p, const Cxyz<float>& q, F&& cell)
{
    if (!Finite(p) || !Finite(q))
        return;
    const bool pFirst = p.z < q.z || (p.z == q.z && (p.y < q.y || (p.y == q.y && p.x < q.x)));
    const Cxyz<double> a = Widened(pFirst ? p : q);
    const Cxyz<double> b = Widened(pFirst ? q : p);
    const auto along = [](double from, double to, double at) { return (at - from) / (to - from); };
    const auto band = [&](double v0, double v1, double low, double high, bool entering) {
        // The parameter where the segment enters (or leaves) the band.
        const double v = entering ? v0 : v1;
        if (low <= v && v <= high)
            return entering ? 0.0 : 1.0;
        return along(v0, v1, v < low ? low : high);
    };
    const double ylow = std::min(a.y, b.y), yhigh = std::max(a.y, b.y);
    const std::int32_t c0 = std::max(0, g.FillColumn(std::min(a.x, b.x)));
    const std::int32_t c1 = std::min(g.nx - 1, g.CellX(std::max(a.x, b.x)));
    for (std::int32_t k = c0; k <= c1; ++k) {
        const double xl = g.xBounds[static_cast<std::size_t>(k)];
        const double xh = g.xBounds[static_cast<std::size_t>(k) + 1];
        const double t0 = band(a.x, b.x, xl, xh, true);
        const double t1 = band(a.x, b.x, xl, xh, false);
        const auto yAt = [&](double t) {
            return a.y == b.y ? a.y : std::clamp(a.y + t * (b.y - a.y), ylow, yhigh);
        };
        const double y0 = yAt(t0), y1 = yAt(t1);
        const std::int32_t r0 = std::max(0, g.FillRow(std::min(y0, y1)));
        const std::int32_t r1 = std::min(g.ny - 1, g.CellY(std::max(y0, y1)));
        for (std::int32_t r = r0; r <= r1; ++r) {
            const double yl = g.yBounds[static_cast<std::size_t>(r)];
            const double yh = g.yBounds[static_cast<std::size_t>(r) + 1];
            const double s1 = a.y == b.y ? 1.0 : band(a.y, b.y, yl, yh, false);
            const double t = std::min(t1, s1);
            const double top = a.z == b.z ? a.z : a.z + t * (b.z - a.z);
            std::uint32_t piece = 0;
            if constexpr (kPieces) {
                const double s0 = a.y == b.y ? 0.0 : band(a.y, b.y, yl, yh, true);
                const double lo = std::max(t0, s0);
                if (k > 0 && k + 1 < g.nx && r > 0 && r + 1 < g.ny && lo <= t &&
                    g.CellsPerUnitX() > 0 && g.CellsPerUnitY() > 0)
                    piece = PackedPiece(a, b, lo, t, g, xl, yl);
            }
            cell(k + r * g.nx, static_cast<float>(top), piece);
        }
    }
}

SRange ColumnRange(const CBoxGrid& g, std::int32_t c)
{
    return {g.xBounds[static_cast<std::size_t>(c)], g.xBounds[static_cast<std::size_t>(c) + 1]};
}

SRange RowRange(const CBoxGrid& g, std::int32_t r)
{
    return {g.yBounds[static_cast<std::size_t>(r)], g.yBounds[static_cast<std::size_t>(r) + 1]};
}

// The plan box (xs, ys) of an offset facet widened by the margin it is
// filed with, packed for its entry in the cell (column c, row r) as a piece
// is: its low corner as the first end and its high corner as the second,
// rounded outwards to whole steps and clamped to the cell. The axis of a
// drop outside it cannot reach the facet's plane from inside it. 0 in the
// grid's border cells and on a grid of uneven cells, as for a piece.
std::uint32_t PackedFootprintBox(const CBoxGrid& g, std::int32_t c, std::int32_t r,
                                 const SRange& xs, const SRange& ys)
{
    if (!(c > 0 && c + 1 < g.nx && r > 0 && r + 1 < g.ny && g.CellsPerUnitX() > 0 &&
          g.CellsPerUnitY() > 0))
        return 0;
    // Whole steps down for the low corner, up for the high one.
    const auto down = [](double s) { return static_cast<std::uint32_t>(s); };
    const auto up = [](double s) {
        const auto whole = static_cast<std::uint32_t>(s);
        return whole + (s > whole ? 1u : 0u);
    };
    const double x0 = g.xBounds[static_cast<std::size_t>(c)];
    const double y0 = g.yBounds[static_cast<std::size_t>(r)];
    const double px = g.CellsPerUnitX(), py = g.CellsPerUnitY();
    return down(CellSteps(xs.low, x0, px)) | down(CellSteps(ys.low, y0, py)) << 7 |
           up(CellSteps(xs.high, x0, px)) << 14 | up(CellSteps(ys.high, y0, py)) << 21 |
           SCellEntry::kPieceKnown;
}

// Cells across an element's plan box up to which its copies are filed as
// they come: the cost of a copy is then a handful of entries, less than the
// search for it.
constexpr float kStackedSpan = 2;

// The stored control height of an edge of a smoothed area, 0 when it has none.
float ControlHeight(const EvaTessArea& area, const TessEdge* edge)
{
    if (!edge)
        return 0;
    const std::size_t i = area.EdgeIndex(edge);
    const auto& midpoints = area.GetEdgeMidpoints();
    return i < midpoints.size() ? midpoints[i][1] : 0;
}

// One list family of the fill: its store, the cells' slices and the end
// each slice may not pass.
struct SFillFamily
{
    TArray<SCellEntry>* store = nullptr;
    TArray<SCellRange>* cells = nullptr;
    TArray<std::uint32_t> limits;
};

// The count and the fill of the box set, one class over both passes, so
// that both hand the same elements to the same cells.
template <bool kFill> class BoxTranslate
{
public:
    BoxTranslate(EvaBoxSet& set, BoxSetCount& count) : m_set(set), m_count(count), m_grid(set.grid)
    {
    }
    virtual ~BoxTranslate() = default;

    bool AreaInReach(const FloatBox& box)
    {
        if (CountIsLost())
            return false;
        return box.count == 0 || BoxesOverlap(box, m_grid.box);
    }

    // A vertex is filed in one cell: what the vertices add is bounded by
    // what the areas hold.
    void AddVertex(const Cxyz<float>& p, const Quaternion* rotation)
    {
        const Cxyz<float> at = RotateFacetPoint(p, rotation);
        if (!Finite(at))
            return;
        const std::int32_t c = m_grid.FillColumn(at.x);
        const std::int32_t r = m_grid.FillRow(at.y);
        if (c < 0 || c >= m_grid.nx || r < 0 || r >= m_grid.ny)
            return;
        const auto k = static_cast<std::size_t>(c + r * m_grid.nx);
        if constexpr (kFill) {
            const Cxyz<float>* filed = &p;
            if (rotation && rotation->w != 1.0) {
                // One copy a vertex, so that a vertex met from several patches
                // is still filed once.
                auto [copy, added] = m_rotatedCopies.try_emplace(&p, nullptr);
                if (added) {
                    m_set.rotatedVertices.push_back(at);
                    copy->second = &m_set.rotatedVertices.back();
                }
                filed = copy->second;
            }
            SCellRange& range = m_set.cellVertices[k];
            if (range.end >= m_vertexLimits[k])
                OverFull();
            m_set.vertexStore[range.end++] = filed;
        } else {
            ++m_count.vertexEntries;
            ++m_count.cellVertexCounts[k];
        }
    }

    // An edge inside a smoothed region is left out of a set without raw
    // facets.
    void AddRecordEdge(const TessEdge& edge, std::uint32_t flags)
    {
        // An edge with a facet is followed by that facet, which tests the
        // budget: the lost mark it leaves is enough here.
        if (edge.upNext ? CountWasLost() : CountIsLost())
            return;
        if (!m_grid.rawFacets && (flags & EdgeUpSmoothed) && (flags & EdgeDownSmoothed))
            return;
        if (Spreads(*edge.lower, *edge.upper, *edge.upper) &&
            (kFill ? !m_count.coincident.IsFirstEdge(edge) : m_count.coincident.RepeatsEdge(edge)))
            return;
        const std::uint32_t valley = kFill && IsValleyEdge(edge) ? SCellEntry::kValley : 0;
        ForEachEdgeCell<kFill>(m_grid, *edge.lower, *edge.upper,
                               [&](std::int32_t k, float top, std::uint32_t piece) {
                                   if constexpr (kFill)
                                       Append(m_edges, k, {&edge, top, valley | piece});
                                   else {
                                       ++m_count.edgeEntries;
                                       ++m_count.cellEdgeCounts[static_cast<std::size_t>(k)];
                                   }
                               });
    }

    void AddRecordFacet(const SRecordFacet& f)
    {
        if (CountIsLost())
            return;
        const EvaTessArea& area = *f.record->owner;
        const auto& tips = area.GetTipPositions();
        const bool smoothed = m_grid.smoothedFacets && (f.flags & EdgeUpSmoothed) &&
                              tips.size() == area.GetActiveVertexCount();
        // A smoothed facet's offset comes from its neighbourhood, which its
        // copies need not share.
        if (!smoothed && Spreads(*f.a, *f.b, *f.c) &&
            (kFill ? !m_count.coincident.IsFirstFacet(*f.record)
                   : m_count.coincident.RepeatsFacet(*f.record)))
            return;
        const Cxyz<double> a = Widened(*f.a), b = Widened(*f.b), c = Widened(*f.c);
        Cxyz<double> n = Cross(b - a, c - a);
        if (f.flags & EdgeFacesDown)
            n = n * -1.0;
        if (m_grid.rawFacets)
            ForEachTriangleCell(m_grid, a, b, c, 0, [&](std::int32_t col, std::int32_t row) {
                const std::int32_t k = col + row * m_grid.nx;
                if constexpr (kFill)
                    Append(m_raw, k,
                           {f.record,
                            static_cast<float>(TriangleMaxZInRect(a, b, c, ColumnRange(m_grid, col),
                                                                  RowRange(m_grid, row)))});
                else {
                    ++m_count.rawFacetEntries;
                    ++m_count.cellRawFacetCounts[static_cast<std::size_t>(k)];
                }
            });
        if (m_grid.cutter.kind == 0)
            return;
        Cxyz<double> o[3];
        if (smoothed) {
            o[0] = Widened(tips[area.VertexIndex(f.a)]);
            o[1] = Widened(tips[area.VertexIndex(f.b)]);
            o[2] = Widened(tips[area.VertexIndex(f.c)]);
        } else {
            // A vertical facet has no offset position.
            if (n.z == 0)
                return;
            const Cxyz<double> offset = m_grid.cutter.ContactOffsetFromNormal(n);
            o[0] = a + offset;
            o[1] = b + offset;
            o[2] = c + offset;
        }
        // The drop makes a smoothed facet's plane contact as well as its
        // patch's (the facet itself always holds the cutter up), and the
        // plane holds the cutter over the facet offset along its own
        // normal, which may reach past the tip positions: the entry covers
        // both triangles.
        Cxyz<double> plane[3];
        const bool withPlane = smoothed && n.z != 0;
        if (withPlane) {
            const Cxyz<double> offset = m_grid.cutter.ContactOffsetFromNormal(n);
            plane[0] = a + offset;
            plane[1] = b + offset;
            plane[2] = c + offset;
        }
        float neighbourTop = 0;
        if constexpr (kFill)
            if (smoothed) {
                // The neighbourhood's highest point: the corners, the stored
                // heights of the facet's edges and the plane's offset corners.
                const EdgeTriangles sides(*f.record);
                neighbourTop = static_cast<float>(std::max({o[0].z, o[1].z, o[2].z}));
                for (const TessEdge* e : {f.record, sides.upNext, sides.upThirdEdge})
                    neighbourTop = std::max(neighbourTop, ControlHeight(area, e));
                if (withPlane)
                    neighbourTop = std::max(
                        neighbourTop,
                        static_cast<float>(std::max({plane[0].z, plane[1].z, plane[2].z})));
                neighbourTop += kNeighbourLift;
            }
        // A drop meets the facet's plane only with the axis over the offset
        // facet of the normal turned up, which the record's flag turns all
        // but a nearly vertical facet's rounding.
        const bool boxed = !smoothed && n.z > 0;
        // The facet's plan box, widened as the facet is filed.
        SRange spanX{}, spanY{};
        if (kFill && boxed) {
            const double margin = m_grid.tolerance;
            spanX = {std::min({o[0].x, o[1].x, o[2].x}) - margin,
                     std::max({o[0].x, o[1].x, o[2].x}) + margin};
            spanY = {std::min({o[0].y, o[1].y, o[2].y}) - margin,
                     std::max({o[0].y, o[1].y, o[2].y}) + margin};
        }
        const auto file = [&](std::int32_t col, std::int32_t row) {
            const std::int32_t k = col + row * m_grid.nx;
            if constexpr (kFill)
                Append(m_offset, k,
                       {f.record,
                        smoothed ? neighbourTop
                                 : static_cast<float>(TriangleMaxZInRect(o[0], o[1], o[2],
                                                                         ColumnRange(m_grid, col),
                                                                         RowRange(m_grid, row))),
                        boxed ? PackedFootprintBox(m_grid, col, row, spanX, spanY) : 0});
            else {
                ++m_count.offsetFacetEntries;
                ++m_count.cellOffsetFacetCounts[static_cast<std::size_t>(k)];
            }
        };
        if (!withPlane) {
            ForEachTriangleCell(m_grid, o[0], o[1], o[2], m_grid.tolerance, file);
            return;
        }
        // Each cell once, whichever triangle covers it.
        m_facetCells.clear();
        const auto note = [&](std::int32_t col, std::int32_t row) {
            m_facetCells.push_back(col + row * m_grid.nx);
        };
        ForEachTriangleCell(m_grid, o[0], o[1], o[2], m_grid.tolerance, note);
        ForEachTriangleCell(m_grid, plane[0], plane[1], plane[2], m_grid.tolerance, note);
        std::sort(m_facetCells.begin(), m_facetCells.end());
        m_facetCells.erase(std::unique(m_facetCells.begin(), m_facetCells.end()),
                           m_facetCells.end());
        for (const std::int32_t k : m_facetCells)
            file(k % m_grid.nx, k / m_grid.nx);
    }

    SFillFamily m_raw, m_offset, m_edges;
    TArray<std::uint32_t> m_vertexLimits;

private:
    // A count past its try's budget need not go on: the try is lost
    // whatever the rest adds. The fill never stops.
    bool CountIsLost()
    {
        if constexpr (kFill)
            return false;
        else
            return m_count.lost = m_count.lost || m_count.OverBudget();
    }
    bool CountWasLost() const
    {
        if constexpr (kFill)
            return false;
        else
            return m_count.lost;
    }

    // Whether the element's plan box spans more than kStackedSpan cells: a
    // smaller one fills a few cells whatever its copies, and is filed without
    // looking for them.
    bool Spreads(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) const
    {
        const float dx = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
        const float dy = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
        return !(std::max(dx, dy) <= kStackedSpan * m_grid.cellSize);
    }

    [[noreturn]] static void OverFull()
    {
        // Both passes file the same elements: a fill past a cell's count is
        // a fault of the walk, never a write into the next cell.
        Fail(141, kMsgUnspecifiedException);
    }

    static void Append(SFillFamily& family, std::int32_t k, const SCellEntry& entry)
    {
        SCellRange& range = (*family.cells)[static_cast<std::size_t>(k)];
        if (range.end >= family.limits[static_cast<std::size_t>(k)])
            OverFull();
        (*family.store)[range.end++] = entry;
    }

    EvaBoxSet& m_set;
    BoxSetCount& m_count;
    const CBoxGrid& m_grid;
    std::unordered_map<const Cxyz<float>*, const Cxyz<float>*> m_rotatedCopies;
    std::vector<std::int32_t> m_facetCells;  // of one smoothed facet, reused
};

// Lays one family's cells out back to back by their counts; the limits are
// the slices' ends.
void LayOut(TArray<SCellRange>& cells, TArray<std::uint32_t>& limits,
            const TArray<std::uint32_t>& counts)
{
    cells.assign(counts.size(), SCellRange{});
    limits.assign(counts.size(), 0);
    std::uint32_t position = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        cells[k] = {position, position};
        position += counts[k];
        limits[k] = position;
    }
}

void SortByTop(TArray<SCellEntry>& store, const SCellRange& range)
{
    std::sort(store.begin() + range.begin, store.begin() + range.end,
              [](const SCellEntry& x, const SCellEntry& y) { return x.top > y.top; });
}

// The largest of each run of w consecutive values (read every stride), for
// the run starting at each i <= n - w, into out (written every outStride):
// the maxima of blocks of w values from their starts and from their ends,
// so that each run costs two reads whatever its width.
void RunMaxima(const float* values, std::size_t stride, std::size_t n, std::size_t w,
               TArray<float>& fromStart, TArray<float>& fromEnd, float* out, std::size_t outStride)
{
    fromStart.resize(n);
    fromEnd.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float v = values[i * stride];
        fromStart[i] = i % w == 0 ? v : std::max(fromStart[i - 1], v);
    }
    for (std::size_t i = n; i-- > 0;) {
        const float v = values[i * stride];
        fromEnd[i] = (i + 1) % w == 0 || i + 1 == n ? v : std::max(fromEnd[i + 1], v);
    }
    for (std::size_t i = 0; i + w <= n; ++i)
        out[i * outStride] = std::max(fromEnd[i], fromStart[i + w - 1]);
}

// The bytes the estimate counts for each cell whatever it holds.
std::uint64_t CellBytes(bool withSkipRuns)
{
    return withSkipRuns ? 64 : 48;
}
}  // namespace

std::uint64_t SystemBoxSetBudget()
{
    SMemoryStatus status;
    if (!GetMemoryStatus(status))
        return 0;
    return std::min(3 * (status.availablePageFile / 4), status.totalPhysical / 2);
}

BoxSetCount::BoxSetCount(EvaBoxSet& set, std::pair<float, float> xRange,
                         std::pair<float, float> yRange, float cellSize,
                         std::pair<float, float> zRange)
    : grid(&set.grid)
{
    grid->Init(xRange, yRange, cellSize, zRange, 0, 0);
    const auto cells = static_cast<std::size_t>(grid->count);
    cellVertexCounts.assign(cells, 0);
    if (grid->rawFacets)
        cellRawFacetCounts.assign(cells, 0);
    if (grid->cutter.kind != 0)
        cellOffsetFacetCounts.assign(cells, 0);
    cellEdgeCounts.assign(cells, 0);
}

bool BoxSetCount::OverBudget() const
{
    return EvaBoxSet::EstimatedBytes(*this, skipRuns) > budget;
}

EvaBoxSet::EvaBoxSet(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                     std::int32_t secondaryMode, std::int32_t depth)
    : EvaSurfaceCollection(database, key, primaryMode, secondaryMode, depth)
{
}

EvaBoxSet::EvaBoxSet(CEntityDatabase& database, const CEntityKey& key, const Quaternion& rotation,
                     std::int32_t depth)
    : EvaSurfaceCollection(database, key, rotation, depth)
{
}

EvaBoxSet::~EvaBoxSet() = default;

void EvaBoxSet::SetCutter(float floor, double radius, double corner)
{
    SetCutterSmoothed(floor, radius, corner, false);
}

void EvaBoxSet::SetCutterSmoothed(float floor, double radius, double corner, bool smoothed)
{
    baseZ = floor;
    grid.rawFacets = 1;
    cutterRadius = radius;
    cornerRadius = corner;
    grid.cutter.InitFromRadii(radius, corner);
    grid.smoothedFacets = smoothed ? 1 : 0;
}

void EvaBoxSet::SetCutterFromProfile(float floor, const CCutter& cutter, bool otherCutters)
{
    SetCutter(floor, cutter.radius, cutter.cornerRadius);
    const auto& profile = cutter.profile;
    const bool straightSide =
        profile.size() == 1 || (profile.size() == 2 && profile[0].radius == profile[1].radius);
    grid.rawFacets = straightSide && !otherCutters ? 0 : 1;
}

void EvaBoxSet::OrientEntityBox(EvaTessArea& area, std::int32_t line)
{
    const CEntityBase* entity = area.GetEntity();
    if (!dynamic_cast<const CTessGeometryBase*>(entity) &&
        !dynamic_cast<const CTessSurfaceCollection*>(entity))
        Fail(line, kMsgEntityWrongTypeInEvaluator);
}

void EvaBoxSet::SetOrientation(const Quaternion& orientation)
{
    if (built)
        return;
    OrientEntityBox(*this, 315);
    for (std::uint64_t i = 0; i < GetCount(); ++i)
        if (auto* area = dynamic_cast<EvaTessArea*>(GetMember(i)))
            OrientEntityBox(*area, 332);
    EvaTessArea::Reorient(orientation);
    for (std::uint64_t i = 0; i < GetCount(); ++i)
        if (auto* area = dynamic_cast<EvaTessArea*>(GetMember(i)))
            area->Reorient(orientation);
}

void EvaBoxSet::PrepareForPlan(EvaPlan& plan, const FloatBox& box, float margin, bool withSkipRuns,
                               LiveWorkUnit& unit)
{
    if (IsEmpty())
        return;
    PrepareVertices();
    std::int64_t bytes = 0;
    {
        LiveWorkUnit edges(unit, 0.3f);
        bytes = BuildMemberEdgeTables(edges);
    }
    edgeRecordBytes = static_cast<std::uint64_t>(bytes);
    if (grid.smoothedFacets) {
        SmoothingParameters smoothing;
        smoothing.set = true;
        smoothing.cutter = grid.cutter;
        smoothing.minimumNormalZ = std::cos(plan.GetAngleParameter(kParamPosSmoothZNormLimit));
        smoothing.maximumNormalZ = std::cos(plan.GetAngleParameter(kParamPosSmoothZNormLimitV));
        smoothing.faceAngleCosine = std::cos(plan.GetAngleParameter(kParamPosSmoothAngThreshold));
        smoothing.edgeAngleCosine =
            std::cos(plan.GetAngleParameter(kParamPosSmoothEdgeAngleThreshold));
        smoothing.surroundCosine =
            std::cos(plan.GetAngleParameter(kParamPosSmoothSurroundNormalDeviation));
        smoothing.smoothingTolerance = plan.GetRealParameter(kParamPosSmoothTol);
        smoothing.flatTolerance = plan.GetRealParameter(kParamPosFlatSmoothTol);
        smoothing.expandLimit = plan.GetRealParameter(kParamPosSmoothTriangleExpandLimit);
        smoothing.minimumProportion = plan.GetRealParameter(kParamPosSmoothMinProportionSmoothed);
        LiveWorkUnit smooth(unit, 0.5f);
        SmoothMemberPositions(smoothing, smooth);
    }
    CLogFilePtr(kLogInformation | kLogReportCategory, &GetDatabase())
        .AppendText("efak memory ")
        .AppendDouble(static_cast<double>(bytes) * 1e-6);
    const float low = baseZ - 1;
    const float high = std::max(baseZ, GetAreaBox().zmax) + 1;
    LiveWorkUnit cells(unit, 1.0f);
    double width = 0;
    if (!plan.FindCachedRealParameter(kParamSurfaceBoxWidth, width)) {
        if (!plan.EvaluateRealParameter(kParamSurfaceBoxWidth, width))
            width = 0;
        plan.CacheRealParameter(kParamSurfaceBoxWidth, width);
    }
    BuildCells({box.xmin, box.xmax}, {box.ymin, box.ymax}, margin, {low, high},
               static_cast<float>(width), withSkipRuns, cells);
}

void EvaBoxSet::BuildForCutter(float floor, double radius, double corner, const FloatBox& box,
                               float width)
{
    SetCutter(floor, radius, corner);
    PrepareVertices();
    {
        LiveWorkUnit detached;
        edgeRecordBytes = static_cast<std::uint64_t>(BuildMemberEdgeTables(detached));
    }
    LiveWorkUnit detached;
    BuildCells({box.xmin, box.xmax}, {box.ymin, box.ymax}, 0, {box.zmin, box.zmax}, width, true,
               detached);
}

std::uint64_t EvaBoxSet::EstimatedBytes(const BoxSetCount& count, bool withSkipRuns)
{
    const auto cells = static_cast<std::uint64_t>(count.grid->count);
    return 8 * count.vertexEntries + CellBytes(withSkipRuns) * cells +
           16 * (count.rawFacetEntries + count.offsetFacetEntries + count.edgeEntries);
}

std::uint64_t EvaBoxSet::ContentBudget() const
{
    return kContentFloorBytes + kBytesPerRecordByte * edgeRecordBytes;
}

std::uint64_t EvaBoxSet::HeldBytes() const
{
    const auto ranges = cellVertices.capacity() + cellRawFacets.capacity() +
                        cellOffsetFacets.capacity() + cellEdges.capacity();
    return vertexStore.capacity() * sizeof(vertexStore[0]) +
           (rawFacetStore.capacity() + offsetFacetStore.capacity() + edgeStore.capacity()) *
               sizeof(SCellEntry) +
           ranges * sizeof(SCellRange) +
           (cellTops.capacity() + reachTops.capacity()) * sizeof(float) +
           reachRings.steps.capacity() * sizeof(SCellRingStep) +
           reachRings.ringEnds.capacity() * sizeof(std::uint32_t) +
           rawFacetEntries.capacity() * sizeof(SFacetEntry) +
           rawFacetCorners.capacity() * sizeof(rawFacetCorners[0]) +
           rawFacetMarks.capacity() * sizeof(std::uint32_t) +
           (edgeEntryPlaces.capacity() + edgeMarks.capacity()) * sizeof(std::uint32_t) +
           edgeEnds.capacity() * sizeof(edgeEnds[0]) + skipRuns.capacity() * sizeof(skipRuns[0]) +
           rotatedVertices.size() * sizeof(Cxyz<float>) +
           dropRegion.list.capacity() * sizeof(SRegionCandidate) +
           dropRegion.order.capacity() * sizeof(SDropRegion::SPlace);
}

void EvaBoxSet::BuildCells(std::pair<float, float> xRange, std::pair<float, float> yRange,
                           float margin, std::pair<float, float> zRange, float width,
                           bool withSkipRuns, LiveWorkUnit& unit)
{
    if (!(width > 0))
        Fail(391, kMsgBadInputData);
    xRange = {xRange.first - margin, xRange.second + margin};
    yRange = {yRange.first - margin, yRange.second + margin};
    const float extent = std::max(xRange.second - xRange.first, yRange.second - yRange.first);
    const std::uint64_t content = ContentBudget();
    const std::uint64_t budget =
        std::min(content, m_budget ? m_budget->AvailableBytes() : SystemBoxSetBudget());
    const double maxCells = static_cast<double>(content) / CellBytes(withSkipRuns);
    bool mayRefine = true;
    float coarsest = std::numeric_limits<float>::infinity();
    for (std::int32_t attempt = 0; attempt < kMaxTries && !built; ++attempt) {
        BoxSetCount count(*this, xRange, yRange, CappedCellSize(xRange, yRange, width, maxCells),
                          zRange);
        count.budget = budget;
        count.skipRuns = withSkipRuns;
        width = grid.cellSize;
        StockModelList scratch;
        {
            LiveWorkUnit detached;
            BoxTranslate<false> counter(*this, count);
            VisitSurfaceCollection(counter, *this, detached, {}, &scratch);
        }
        estimatedBytes = EstimatedBytes(count, withSkipRuns);
        if (estimatedBytes > budget)
            mayRefine = false;
        // A width that suits a part of many millimetres puts most of a part
        // of a few millimetres in one cell, and every drop then walks all of
        // its facets: finer cells are counted while the lists still fit. The
        // vertices measure it, each filed once whatever the cutter's reach.
        if (mayRefine && attempt + 1 < kMaxTries && width < coarsest &&
            count.vertexEntries > kCrowdedCellVertices * static_cast<std::uint64_t>(grid.count)) {
            coarsest = width;
            width /= kCellGrowth;
            continue;
        }
        mayRefine = false;
        if (estimatedBytes <= budget) {
            FillCells(count, scratch, unit);
            if (withSkipRuns)
                ComputeSkipRuns();
        }
        if (!built) {
            width *= kCellGrowth;
            if (width > extent)
                break;
        }
    }
    // Segments are sparser than facets: their cells may be coarser.
    BuildAttachedToolBoxSet(kCellGrowth * width, margin);
}

void EvaBoxSet::BuildAttachedToolBoxSet(float width, float margin)
{
    if (!toolBoxSet)
        return;
    // A stock model builds its turned set and level tables with its cells.
    if (EvaToolBoxHorizStockModel* model = toolBoxSet->LevelModel())
        model->Build(width, margin, grid.cutter);
    else
        toolBoxSet->BuildToolBoxSetRoundEverything(true, width, margin);
}

void EvaBoxSet::FillCells(BoxSetCount& count, StockModelList& scratch, LiveWorkUnit& unit)
{
    const auto cells = static_cast<std::size_t>(grid.count);
    try {
        BoxTranslate<true> fill(*this, count);
        vertexStore.assign(count.vertexEntries, nullptr);
        LayOut(cellVertices, fill.m_vertexLimits, count.cellVertexCounts);
        rawFacetStore.assign(grid.rawFacets ? count.rawFacetEntries : 0, SCellEntry{});
        LayOut(cellRawFacets, fill.m_raw.limits, count.cellRawFacetCounts);
        offsetFacetStore.assign(grid.cutter.kind != 0 ? count.offsetFacetEntries : 0, SCellEntry{});
        LayOut(cellOffsetFacets, fill.m_offset.limits, count.cellOffsetFacetCounts);
        edgeStore.assign(count.edgeEntries, SCellEntry{});
        LayOut(cellEdges, fill.m_edges.limits, count.cellEdgeCounts);
        fill.m_raw.store = &rawFacetStore;
        fill.m_raw.cells = &cellRawFacets;
        fill.m_offset.store = &offsetFacetStore;
        fill.m_offset.cells = &cellOffsetFacets;
        fill.m_edges.store = &edgeStore;
        fill.m_edges.cells = &cellEdges;
        rotatedVertices.clear();
        scratch.clear();
        {
            LiveWorkUnit walk(unit, 0.8f);
            VisitSurfaceCollection(fill, *this, walk, {}, &scratch);
        }
        stockModels = scratch;
        cellTops.assign(cells, 0);
        topMargin = 0;
        FinishCells(unit);
        ComputeReachTops();
        PlaceRawFacets();
        PlaceEdges();
        everyEntryRecorded = EveryEntryRecorded();
        dropLead = {};
        ResetDropRegion();
    } catch (...) {
        // A failed or cancelled fill leaves an unbuilt set with no lists.
        for (auto* store : {&rawFacetStore, &offsetFacetStore, &edgeStore})
            store->clear();
        rawFacetEntries.clear();
        rawFacetCorners.clear();
        rawFacetMarks.clear();
        edgeEntryPlaces.clear();
        edgeEnds.clear();
        edgeMarks.clear();
        for (auto* ranges : {&cellVertices, &cellRawFacets, &cellOffsetFacets, &cellEdges})
            ranges->clear();
        vertexStore.clear();
        cellTops.clear();
        reachTops.clear();
        reachRings = {};
        rotatedVertices.clear();
        everyEntryRecorded = false;
        dropLead = {};
        dropRegion.live = false;
        dropRegion.hasLast = false;
        throw;
    }
    built = true;
    cellsHoldEveryArea = true;
    for (std::uint64_t i = 0; i < GetCount() && cellsHoldEveryArea; ++i) {
        const auto* area = dynamic_cast<const EvaTessArea*>(GetMember(i));
        if (!area)
            continue;
        const FloatBox& b = area->GetAreaBox();
        const bool inside =
            b.count > 0 && b.xmin >= grid.xmin && b.xmax <= grid.xmax && b.ymin >= grid.ymin &&
            b.ymax <= grid.ymax &&
            (grid.box.count == 0 || (b.zmin >= grid.box.zmin && b.zmax <= grid.box.zmax));
        cellsHoldEveryArea = inside;
    }
}

void EvaBoxSet::FinishCells(LiveWorkUnit& unit)
{
    LiveWorkUnit finish(unit, 1.0f);
    const auto cells = static_cast<std::size_t>(grid.count);
    for (std::size_t k = 0; k < cells; ++k) {
        finish.SetProgress(k, cells);
        SCellRange& vertices = cellVertices[k];
        const auto begin = vertexStore.begin() + vertices.begin;
        auto end = vertexStore.begin() + vertices.end;
        std::sort(begin, end, [](const Cxyz<float>* x, const Cxyz<float>* y) {
            return x->z != y->z ? x->z > y->z : std::less<>()(x, y);
        });
        end = std::unique(begin, end);
        vertices.end = static_cast<std::uint32_t>(end - vertexStore.begin());
        if (grid.rawFacets)
            SortByTop(rawFacetStore, cellRawFacets[k]);
        if (grid.cutter.kind != 0)
            SortByTop(offsetFacetStore, cellOffsetFacets[k]);
        SortByTop(edgeStore, cellEdges[k]);
        float top = vertices.begin != vertices.end ? vertexStore[vertices.begin]->z : baseZ;
        if (grid.rawFacets) {
            if (cellRawFacets[k].begin != cellRawFacets[k].end)
                top = std::max(top, rawFacetStore[cellRawFacets[k].begin].top);
            if (cellEdges[k].begin != cellEdges[k].end)
                top = std::max(top, edgeStore[cellEdges[k].begin].top);
        }
        cellTops[k] = top;
    }
}

bool EvaBoxSet::EveryEntryRecorded()
{
    const auto recorded = [](const TArray<SCellEntry>& store) {
        return std::all_of(store.begin(), store.end(), [](const SCellEntry& entry) {
            const TessEdge* record = entry.element;
            EvaTessArea* area = record ? record->owner : nullptr;
            return area && area->EdgeIndex(record) < area->GetEdgeFlags().size();
        });
    };
    return recorded(edgeStore) && recorded(rawFacetStore) && recorded(offsetFacetStore);
}

void EvaBoxSet::ResetDropRegion()
{
    dropRegion.live = false;
    dropRegion.hasLast = false;
    if (reachRings.steps.empty()) {
        dropRegion.list = {};
        dropRegion.order = {};
    } else {
        dropRegion.list.reserve(SDropRegion::kRoom);
        dropRegion.order.reserve(SDropRegion::kRoom);
    }
}

void EvaBoxSet::ComputeReachTops()
{
    reachTops.clear();
    reachTopRadius = 0;
    reachRings = {};
    if (grid.cutter.kind == 0 || grid.cutter.profile.empty() || grid.count == 0)
        return;
    const double reach = grid.cutter.profile.back().radius;
    // A cell at k columns from the axis's cell is at least k - 1 cell widths
    // away from the axis.
    const auto cellsOf = [&](double extent, std::int32_t n) {
        const double width = extent / n;
        return width > 0 ? static_cast<std::int32_t>(std::ceil(reach / width)) + 1 : n;
    };
    const std::int32_t kx = cellsOf(grid.xmax - grid.xmin, grid.nx);
    const std::int32_t ky = cellsOf(grid.ymax - grid.ymin, grid.ny);
    if (!(reach >= 0) || 2 * kx >= grid.nx || 2 * ky >= grid.ny)
        return;
    const auto nx = static_cast<std::size_t>(grid.nx);
    const auto ny = static_cast<std::size_t>(grid.ny);
    const auto wx = static_cast<std::size_t>(kx);
    const auto wy = static_cast<std::size_t>(ky);
    // The window's maximum, along x and then along y: a window that leaves
    // the grid gets the largest float.
    constexpr float kPastEdge = kReachTopPastEdge;
    TArray<float> rows(cellTops.size(), kPastEdge);
    TArray<float> fromStart, fromEnd;
    for (std::size_t j = 0; j < ny; ++j)
        RunMaxima(&cellTops[j * nx], 1, nx, 2 * wx + 1, fromStart, fromEnd, &rows[wx + j * nx], 1);
    reachTops.assign(cellTops.size(), kPastEdge);
    for (std::size_t i = 0; i < nx; ++i)
        RunMaxima(&rows[i], nx, ny, 2 * wy + 1, fromStart, fromEnd, &reachTops[i + wy * nx], nx);
    reachTopRadius = reach;
    reachRings = CellRingOrderOf(kx, ky, grid.nx);
}

void EvaBoxSet::ComputeSkipRuns()
{
    if (!built)
        return;
    topMargin = kSkipMargin;
    skipRuns.assign(static_cast<std::size_t>(grid.count), {0, 0, 0, 0});
    const auto nx = static_cast<std::size_t>(grid.nx);
    for (std::int32_t row = 0; row < grid.ny; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * nx;
        LineSkipRuns(&cellTops[at], &skipRuns[at], 1, grid.nx, topMargin, 0);
    }
    for (std::int32_t column = 0; column < grid.nx; ++column) {
        const auto at = static_cast<std::size_t>(column);
        LineSkipRuns(&cellTops[at], &skipRuns[at], nx, grid.ny, topMargin, 2);
    }
}

bool EvaBoxSet::NeedsFullVisit(const FloatBox& box, std::uint32_t sides) const
{
    if ((sides & kFullVisit) || !built || !grid.rawFacets)
        return true;
    return ((sides & 0x1) && box.xmin <= grid.xmin) || ((sides & 0x10) && box.xmax >= grid.xmax) ||
           ((sides & 0x100) && box.ymin <= grid.ymin) ||
           ((sides & 0x1000) && box.ymax >= grid.ymax);
}

void EvaBoxSet::PlaceRawFacets()
{
    rawFacetEntries.clear();
    rawFacetCorners.clear();
    rawFacetMarks.clear();
    rawFacetMark = 0;
    if (!grid.rawFacets || !copyRawFacets)
        return;
    rawFacetEntries.reserve(rawFacetStore.size());
    std::unordered_map<const TessEdge*, std::uint32_t> places;
    for (const SCellEntry& entry : rawFacetStore) {
        const TessEdge* record = entry.element;
        const Cxyz<float>*a, *b, *c;
        std::uint32_t facet = SFacetEntry::kNoFacet;
        if (record && RecordFacet(*record, a, b, c)) {
            const auto [at, added] =
                places.try_emplace(record, static_cast<std::uint32_t>(rawFacetCorners.size()));
            if (added) {
                rawFacetCorners.push_back({FacetBounds(*a, *b, *c), {*a, *b, *c}});
                EvaTessArea* area = record->owner;
                if (!area || area->EdgeIndex(record) >= area->GetEdgeFlags().size())
                    at->second |= SFacetEntry::kUnmarkedFacet;
                if (!NextFrom(*record->upNext, record->upper))
                    at->second |= SFacetEntry::kOpenFacet;
            }
            facet = at->second;
        }
        rawFacetEntries.push_back({entry.top, facet});
    }
    rawFacetMarks.assign(rawFacetCorners.size(), 0);
}

void EvaBoxSet::PlaceEdges()
{
    edgeEntryPlaces.clear();
    edgeEnds.clear();
    edgeMarks.clear();
    edgeMark = 0;
    if (!copyRawFacets)
        return;
    edgeEntryPlaces.reserve(edgeStore.size());
    std::unordered_map<const TessEdge*, std::uint32_t> places;
    for (const SCellEntry& entry : edgeStore) {
        const TessEdge* record = entry.element;
        std::uint32_t place = kRecordEdge;
        EvaTessArea* area = record ? record->owner : nullptr;
        if (area && record->lower && record->upper &&
            area->EdgeIndex(record) < area->GetEdgeFlags().size()) {
            const auto [at, added] =
                places.try_emplace(record, static_cast<std::uint32_t>(edgeEnds.size()));
            if (added)
                edgeEnds.push_back({*record->lower, *record->upper});
            place = at->second;
        }
        edgeEntryPlaces.push_back(place);
    }
    edgeMarks.assign(edgeEnds.size(), 0);
}

void EvaBoxSet::KeepRawFacetCopies()
{
    if (copyRawFacets)
        return;
    copyRawFacets = true;
    if (built) {
        PlaceRawFacets();
        PlaceEdges();
    }
}

std::uint32_t EvaBoxSet::NextEdgeMark()
{
    if (++edgeMark != 0)
        return edgeMark;
    std::fill(edgeMarks.begin(), edgeMarks.end(), 0);
    return edgeMark = 1;
}

std::uint32_t EvaBoxSet::NextRawFacetMark()
{
    if (++rawFacetMark != 0)
        return rawFacetMark;
    std::fill(rawFacetMarks.begin(), rawFacetMarks.end(), 0);
    return rawFacetMark = 1;
}

std::int32_t EvaBoxSet::NextVisitStamp()
{
    if (++visitStamp < kStampLimit)
        return visitStamp;
    visitStamp = 1;
    for (std::uint64_t i = 0; i < GetCount(); ++i)
        if (auto* area = dynamic_cast<EvaTessArea*>(GetMember(i)))
            for (std::uint32_t& word : area->GetEdgeFlags())
                word &= kStampFlagBits;
    return visitStamp;
}
