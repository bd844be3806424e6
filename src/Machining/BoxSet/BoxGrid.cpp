#include "Machining/BoxSet/BoxGrid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kRangeStart = 99999.99f;
constexpr float kRangeEnd = -8.88888e28f;
constexpr std::int32_t kBoxSet = 6;
// Keeps an extent that is an exact multiple of the size from getting one
// cell more than the size allows.
constexpr float kCountSlack = 0.0001f;

std::int32_t CountCells(double low, double high, float size)
{
    const double n = std::trunc((high - low) * (1.0 / size) - double(kCountSlack));
    // A range that is not a number, or too wide for a count, still gets a
    // grid of at least one cell; the cap keeps real ones far below this.
    if (!(n >= 1))
        return 1;
    return n > 1e9 ? 1000000000 : static_cast<std::int32_t>(n);
}

void FillBounds(TArray<double>& bounds, double low, double high, std::int32_t n)
{
    bounds.clear();
    bounds.reserve(static_cast<std::size_t>(n) + 1);
    const double step = 1.0 / n;
    for (std::int32_t k = 0; k <= n; ++k) {
        const double t = k * step;
        bounds.push_back(low == high ? low : (1 - t) * low + t * high);
    }
}

SCellSpan Span(std::int32_t first, std::int32_t last, std::int32_t n)
{
    first = std::max(0, first);
    last = std::min(n - 1, last);
    return {first, last - first + 1};
}

float Lerp(float a, float b, double t)
{
    return a == b ? a : static_cast<float>((1 - t) * a + t * b);
}
}  // namespace

CBoxGrid::CBoxGrid() : xmin(kRangeStart), xmax(kRangeEnd), ymin(kRangeStart), ymax(kRangeEnd)
{
    box.count = 0;
    box.xmin = box.ymin = box.zmin = kRangeStart;
    box.xmax = box.ymax = box.zmax = kRangeEnd;
}

void CBoxGrid::Init(std::pair<float, float> xRange, std::pair<float, float> yRange, float size,
                    std::pair<float, float> zRange, std::uint8_t firstFlag, std::uint8_t secondFlag)
{
    size = CappedCellSize(xRange, yRange, size, kMaxCells);
    xmin = xRange.first;
    xmax = xRange.second;
    ymin = yRange.first;
    ymax = yRange.second;
    nx = CountCells(xmin, xmax, size);
    ny = CountCells(ymin, ymax, size);
    count = nx * ny;
    box.count = kBoxSet;
    box.xmin = xRange.first;
    box.xmax = xRange.second;
    box.ymin = yRange.first;
    box.ymax = yRange.second;
    box.zmin = zRange.first;
    box.zmax = zRange.second;
    flagA = firstFlag;
    flagB = secondFlag;
    FillBounds(xBounds, xmin, xmax, nx);
    FillBounds(yBounds, ymin, ymax, ny);
    cellSize = size;
    m_xScale = nx / (xmax - xmin);
    m_yScale = ny / (ymax - ymin);
    const double dy = (ymax - ymin) / ny, dx = (xmax - xmin) / nx;
    cellDiagonal = std::sqrt(dy * dy + dx * dx);
    tolerance = std::min(0.01, 0.02 * cellDiagonal);
}

void CBoxGrid::InitFromBoundaries(const std::vector<float>& xBoundaries,
                                  const std::vector<float>& yBoundaries,
                                  const std::pair<float, float>& heightRange)
{
    nx = static_cast<std::int32_t>(xBoundaries.size()) - 1;
    ny = static_cast<std::int32_t>(yBoundaries.size()) - 1;
    m_xScale = m_yScale = 0;
    // An empty list would leave no first boundary to read: it gives no
    // cells, like a single boundary.
    if (nx <= 0 || ny <= 0)
        return;
    count = nx * ny;
    xmin = xBoundaries.front();
    xmax = xBoundaries.back();
    ymin = yBoundaries.front();
    ymax = yBoundaries.back();
    box.count = kBoxSet;
    box.xmin = static_cast<float>(xmin);
    box.xmax = static_cast<float>(xmax);
    box.ymin = static_cast<float>(ymin);
    box.ymax = static_cast<float>(ymax);
    box.zmin = heightRange.first;
    box.zmax = heightRange.second;
    flagA = flagB = 0;
    for (const float x : xBoundaries)
        xBounds.push_back(x);
    for (const float y : yBoundaries)
        yBounds.push_back(y);
    const double dy = (ymax - ymin) / ny, dx = (xmax - xmin) / nx;
    cellDiagonal = std::sqrt(dy * dy + dx * dx);
    tolerance = std::min(0.02 * cellDiagonal, 0.01);
}

SCellSpan CBoxGrid::ColumnsWithin(double x, double r) const
{
    return ColumnsOfInterval(x, x, r);
}

SCellSpan CBoxGrid::ColumnsOfInterval(double x0, double x1, double r) const
{
    if (r == kEverything)
        return {0, nx};
    return Span(CellX(x0 - r), CellX(x1 + r), nx);
}

SCellSpan CBoxGrid::RowsOfSweptSegment(std::int32_t i, std::pair<float, float> p0,
                                       std::pair<float, float> p1, double tOffset, double yOffset,
                                       double r) const
{
    if (r == kEverything)
        return {0, ny};
    const double left = xBounds[static_cast<std::size_t>(i)];
    const double right = xBounds[static_cast<std::size_t>(i) + 1];
    const auto a = SweptSegmentYRange(left, p0, p1, tOffset, yOffset, r);
    const auto b = SweptSegmentYRange(right, p0, p1, tOffset, yOffset, r);
    double low = std::min(a.first, b.first);
    double high = std::max(a.second, b.second);
    const auto inColumn = [&](std::pair<float, float> p) {
        return left <= p.first && p.first <= right;
    };
    if (p0.second > p1.second) {
        if (inColumn(p1))
            low = p1.second - r;
        if (inColumn(p0))
            high = p0.second + r;
    } else {
        if (inColumn(p0))
            low = p0.second - r;
        if (inColumn(p1))
            high = p1.second + r;
    }
    return Span(CellY(low), CellY(high), ny);
}

namespace {
// The runs one way along the line: from cell l, step (+1 or -1) to the
// first cell above tops[l] + margin. The chain holds the cells already passed
// whose tops rise above every cell between them and l, nearest last, so its
// tops fall towards its end and the first cell above a height is found by
// bisection.
void OneWaySkipRuns(const float* tops, std::array<std::int32_t, 4>* runs, std::size_t stride,
                    std::int32_t n, float margin, std::int32_t step, int slot,
                    std::vector<std::int32_t>& chain)
{
    chain.clear();
    const auto top = [&](std::int32_t k) { return tops[static_cast<std::size_t>(k) * stride]; };
    const std::int32_t first = step > 0 ? n - 1 : 0;
    for (std::int32_t l = first, i = 0; i < n; ++i, l -= step) {
        const float t = top(l);
        const float height = t + margin;
        const auto above = std::partition_point(
            chain.begin(), chain.end(), [&](std::int32_t k) { return !(top(k) <= height); });
        const std::int32_t run =
            above == chain.begin() ? (step > 0 ? n - l : l + 1) : (*(above - 1) - l) * step;
        runs[static_cast<std::size_t>(l) * stride][static_cast<std::size_t>(slot)] = run;
        while (!chain.empty() && top(chain.back()) <= t)
            chain.pop_back();
        chain.push_back(l);
    }
}
}  // namespace

void LineSkipRuns(const float* tops, std::array<std::int32_t, 4>* runs, std::size_t stride,
                  std::int32_t n, float margin, int forward)
{
    std::vector<std::int32_t> chain;
    chain.reserve(64);
    OneWaySkipRuns(tops, runs, stride, n, margin, 1, forward, chain);
    OneWaySkipRuns(tops, runs, stride, n, margin, -1, forward + 1, chain);
}

float CappedCellSize(std::pair<float, float> xRange, std::pair<float, float> yRange, float size,
                     double maxCells)
{
    const float area = (xRange.second - xRange.first) * (yRange.second - yRange.first);
    if (area > size * maxCells * size)
        size = static_cast<float>(std::sqrt(area * (1.0 / maxCells)));
    // A range long in one direction and thin in the other has little area,
    // yet would give one row of as many cells as its length allows: a model
    // with a stray point far out must not cost gigabytes of bounds.
    const double longest =
        std::max(double(xRange.second) - xRange.first, double(yRange.second) - yRange.first);
    if (longest > size * maxCells)
        size = static_cast<float>(longest * (1.0 / maxCells));
    return size;
}

std::pair<float, float> SweptSegmentYRange(double x, std::pair<float, float> p0,
                                           std::pair<float, float> p1, double tOffset,
                                           double yOffset, double r)
{
    const auto [x0, y0] = p0;
    const auto [x1, y1] = p1;
    if (x < x0 - r)
        return {y0, y0};
    if (x > x1 + r)
        return {y1, y1};
    const double h0 = std::sqrt(std::max(0.0, r * r - (x0 - x) * (x0 - x)));
    const double h1 = std::sqrt(std::max(0.0, r * r - (x1 - x) * (x1 - x)));
    if (x1 == x0)
        return {static_cast<float>(y0 - h0), static_cast<float>(y1 + h1)};
    const double s = (x - x0) / (double(x1) - x0);
    const double w = y0 > y1 ? s + tOffset : s - tOffset;
    const double v = y0 > y1 ? s - tOffset : s + tOffset;
    const double low = w < 0 ? y0 - h0 : w <= 1 ? Lerp(y0, y1, w) - yOffset : y1 - h1;
    const double high = v > 1 ? y1 + h1 : v >= 0 ? Lerp(y0, y1, v) + yOffset : y0 + h0;
    return {static_cast<float>(low), static_cast<float>(high)};
}

bool BoxesOverlap(const FloatBox& a, const FloatBox& b)
{
    return a.xmax >= b.xmin && b.xmax >= a.xmin && a.ymax >= b.ymin && b.ymax >= a.ymin &&
           a.zmax >= b.zmin && b.zmax >= a.zmin;
}
