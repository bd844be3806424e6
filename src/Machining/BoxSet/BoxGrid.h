#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/HeapContainers.h"
#include "Geometry/FloatBox.h"
#include "Machining/Tools/Cutter.h"

// How far apart the intervals [low, high] and [otherLow, otherHigh] lie: 0
// where they meet.
inline double IntervalGap(double low, double high, double otherLow, double otherHigh)
{
    return std::max(std::max(otherLow - high, low - otherHigh), 0.0);
}

// A first index and a count of columns or rows; the count is zero or
// negative when nothing of the grid is touched.
struct SCellSpan
{
    std::int32_t first = 0;
    std::int32_t count = 0;
};

// The XY cell grid under the cell structures of the engine: nx columns and
// ny rows over a rectangle, kept in double precision and as a float box with
// a height range, with the boundary of every column and row. Cell (i, j) is
// i + j * nx. Besides the geometry it carries the cutter and the two list
// flags the triangle box set builds by. Its tables live on the private heap
// of the thread that fills it; one thread.
class CBoxGrid
{
public:
    // About the largest number of cells a grid is given, whatever the size
    // asked for.
    static constexpr double kMaxCells = 3.2e7;
    // A radius or margin that means the whole grid.
    static constexpr double kEverything = -1;
    // What the cells and lists of a grid may take whatever few elements
    // they file, beyond a multiple of the elements' own bytes: a point far
    // out stretches a grid's box without adding elements, and an element
    // that spans every cell of a grid at the cap is filed in each.
    static constexpr std::uint64_t kContentFloorBytes = std::uint64_t{64} << 20;

    // The double rectangle and the box start at the empty-range sentinels.
    CBoxGrid();

    // Cells of about size (float) over the ranges, enlarged so that the grid
    // never exceeds kMaxCells; replaces the whole geometry (the cutter and
    // the list flags are kept).
    void Init(std::pair<float, float> xRange, std::pair<float, float> yRange, float size,
              std::pair<float, float> zRange, std::uint8_t firstFlag, std::uint8_t secondFlag);
    // From ascending boundary lists (each at least one): a list of one
    // boundary gives no cells and sets only the two counts.
    void InitFromBoundaries(const std::vector<float>& xBoundaries,
                            const std::vector<float>& yBoundaries,
                            const std::pair<float, float>& heightRange);

    // The column or row of a coordinate: below 0 or at or past nx (ny) is
    // outside. On an inner boundary the cell above it; xmax gives nx. A value
    // that is not a number gives -1, one far outside -1 or nx.
    // Inline: the builds and walks look up every end of every segment.
    std::int32_t CellX(double x) const { return CellOf(x, xmin, xmax, nx, xBounds, m_xScale); }
    std::int32_t CellY(double y) const { return CellOf(y, ymin, ymax, ny, yBounds, m_yScale); }
    // As CellX and CellY, but the grid's far side itself is in its last
    // column or row: what lies on it is filed there, else no cell walk would
    // meet it.
    std::int32_t FillColumn(double x) const { return OnFarSide(CellX(x), x, xmax, nx); }
    std::int32_t FillRow(double y) const { return OnFarSide(CellY(y), y, ymax, ny); }
    // Cells per unit along x and y of an evenly divided grid, 0 for a grid
    // of uneven bounds.
    double CellsPerUnitX() const { return m_xScale; }
    double CellsPerUnitY() const { return m_yScale; }
    // Columns touched by [x - r, x + r]; r of -1 is every column.
    SCellSpan ColumnsWithin(double x, double r) const;
    SCellSpan ColumnsOfInterval(double x0, double x1, double r) const;
    // Rows of column i touched by the segment p0 p1 (p0 the left end)
    // widened by r; r of -1 is every row.
    SCellSpan RowsOfSweptSegment(std::int32_t i, std::pair<float, float> p0,
                                 std::pair<float, float> p1, double tOffset, double yOffset,
                                 double r) const;

    std::int32_t nx = 0;
    std::int32_t ny = 0;
    std::int32_t count = 0;
    double cellDiagonal = 0;
    double xmin, xmax, ymin, ymax;
    FloatBox box;
    float cellSize = 0;
    TArray<double> xBounds;
    TArray<double> yBounds;
    std::uint8_t flagA = 0;
    std::uint8_t flagB = 0;
    std::uint8_t rawFacets = 0;
    CCutter cutter;
    std::uint8_t smoothedFacets = 0;
    double tolerance = 0;

private:
    static std::int32_t OnFarSide(std::int32_t i, double v, double high, std::int32_t n)
    {
        return i == n && n > 0 && v <= high ? n - 1 : i;
    }
    static std::int32_t CellOf(double v, double low, double high, std::int32_t n,
                               const TArray<double>& bounds, double scale)
    {
        if (!(v >= low))
            return -1;
        if (v >= high)
            return n;
        // The product by the cells per unit rounds differently from the
        // quotient: near the top, where that rounding decides between the
        // last cell and outside, and on grids of uneven bounds (no scale),
        // the quotient decides. Elsewhere both land within a cell of the
        // answer, which the bounds then settle alike.
        double d = (v - low) * scale;
        if (!(scale > 0) || !(d < n - 1)) {
            d = (v - low) / (high - low) * n;
            if (!(d < n))
                return n;
        }
        auto i = static_cast<std::int32_t>(d);
        if (i >= 1 && v < bounds[static_cast<std::size_t>(i)])
            --i;
        if (i < n - 1 && v >= bounds[static_cast<std::size_t>(i) + 1])
            ++i;
        return i;
    }

    // Cells per unit of an evenly divided axis, 0 when the bounds are uneven.
    double m_xScale = 0;
    double m_yScale = 0;
};

// The y interval, at abscissa x, of the segment p0 p1 (p0 the left end)
// widened by r with round ends; tOffset shifts the segment parameter and
// yOffset is the band's vertical half-thickness, both from the caller.
std::pair<float, float> SweptSegmentYRange(double x, std::pair<float, float> p0,
                                           std::pair<float, float> p1, double tOffset,
                                           double yOffset, double r);

// The skip runs of a line of n cells, the k-th cell's top at tops[k * stride]
// and its runs at runs[k * stride]: for each cell l, slot `forward` gets the
// least f >= 1 with cell l + f past the line or above tops[l] + margin, and
// slot forward + 1 the least b >= 1 with cell l - b before the line or above
// it. O(n log n) whatever the tops: a line of tops
// all within the margin of each other but out of order (a stray vertex's
// grid of one column at the cell cap) must not cost n squared.
void LineSkipRuns(const float* tops, std::array<std::int32_t, 4>* runs, std::size_t stride,
                  std::int32_t n, float margin, int forward);

// The cell size, at least size, of a grid over the ranges that keeps within
// about maxCells cells: the area's share of them, and no more than maxCells
// along the longer side alone (a long thin range has little area).
float CappedCellSize(std::pair<float, float> xRange, std::pair<float, float> yRange, float size,
                     double maxCells);

// The closed overlap of two boxes on all three axes; their count words are
// not read, and a bound that is not a number fails.
bool BoxesOverlap(const FloatBox& a, const FloatBox& b);
