#include "Geometry/CoincidentLoops.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Segment2D.h"

namespace {

struct SLoopBox
{
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

SLoopBox BoxOf(const FlatLoop& loop)
{
    SLoopBox box{loop.front().x, loop.front().y, loop.front().x, loop.front().y};
    for (const Cxy<double>& p : loop) {
        box.xmin = std::min(box.xmin, p.x);
        box.ymin = std::min(box.ymin, p.y);
        box.xmax = std::max(box.xmax, p.x);
        box.ymax = std::max(box.ymax, p.y);
    }
    return box;
}

bool BoxesMatch(const SLoopBox& a, const SLoopBox& b, double tolerance)
{
    return std::abs(a.xmin - b.xmin) <= tolerance && std::abs(a.ymin - b.ymin) <= tolerance &&
           std::abs(a.xmax - b.xmax) <= tolerance && std::abs(a.ymax - b.ymax) <= tolerance;
}

Segment2D Chord(const FlatLoop& loop, std::size_t k)
{
    const Cxy<double>& a = loop[k];
    const Cxy<double>& b = loop[(k + 1) % loop.size()];
    return {a.x, a.y, b.x, b.y};
}

// The chords of a loop sorted into square cells, each chord in every cell
// that its box grown by the tolerance meets: every chord within the
// tolerance of a point is in the point's cell.
class CChordCells
{
public:
    CChordCells(const FlatLoop& loop, const SLoopBox& box, double tolerance)
        : m_loop(loop), m_tolerance(tolerance), m_x0(box.xmin - tolerance),
          m_y0(box.ymin - tolerance)
    {
        constexpr double kCellsAcross = 64;
        const double w = box.xmax - box.xmin + 2 * tolerance;
        const double h = box.ymax - box.ymin + 2 * tolerance;
        m_size = std::max({w, h, tolerance}) / kCellsAcross;
        if (!(m_size > 0))
            m_size = 1;
        m_columns = static_cast<int>(w / m_size) + 1;
        m_rows = static_cast<int>(h / m_size) + 1;
        m_cells.resize(static_cast<std::size_t>(m_columns) * m_rows);
        for (std::size_t k = 0; k < loop.size(); ++k) {
            const Segment2D s = Chord(loop, k);
            const int c0 = Column(std::min(s.x0, s.x1) - tolerance);
            const int c1 = Column(std::max(s.x0, s.x1) + tolerance);
            const int r0 = Row(std::min(s.y0, s.y1) - tolerance);
            const int r1 = Row(std::max(s.y0, s.y1) + tolerance);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    m_cells[static_cast<std::size_t>(r) * m_columns + c].push_back(k);
        }
    }

    bool Near(const Cxy<double>& p) const
    {
        if (p.x < m_x0 || p.y < m_y0)
            return false;
        const double fc = (p.x - m_x0) / m_size, fr = (p.y - m_y0) / m_size;
        if (!(fc < m_columns) || !(fr < m_rows))
            return false;
        const auto& cell =
            m_cells[static_cast<std::size_t>(fr) * m_columns + static_cast<std::size_t>(fc)];
        return std::any_of(cell.begin(), cell.end(), [&](std::size_t k) {
            return Chord(m_loop, k).ClosestPointClamped(p).distanceSquared <=
                   m_tolerance * m_tolerance;
        });
    }

private:
    int Column(double x) const
    {
        return std::clamp(static_cast<int>((x - m_x0) / m_size), 0, m_columns - 1);
    }
    int Row(double y) const
    {
        return std::clamp(static_cast<int>((y - m_y0) / m_size), 0, m_rows - 1);
    }

    const FlatLoop& m_loop;
    double m_tolerance, m_x0, m_y0, m_size = 1;
    int m_columns = 1, m_rows = 1;
    std::vector<std::vector<std::size_t>> m_cells;
};

// Whether every corner of the loop, and points along its chords no farther
// apart than step, lie within the tolerance of the other loop's chords.
bool LiesAlong(const FlatLoop& loop, const CChordCells& other, double step)
{
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const Segment2D s = Chord(loop, k);
        const double length = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
        const int samples = static_cast<int>(std::ceil(length / step));
        for (int i = 0; i < std::max(samples, 1); ++i)
            if (!other.Near(s.PointAt(static_cast<double>(i) / std::max(samples, 1))))
                return false;
    }
    return true;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>>
PairCoincidentLoops(const std::vector<FlatLoop>& loops, double tolerance)
{
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::vector<SLoopBox> boxes(loops.size());
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < loops.size(); ++k) {
        if (loops[k].size() < 2)
            continue;
        boxes[k] = BoxOf(loops[k]);
        order.push_back(k);
    }
    // Only loops whose boxes match within the tolerance can lie on one
    // another: swept in order of their low x, each meets only those whose
    // low x is that near its own.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return boxes[a].xmin < boxes[b].xmin; });
    std::vector<bool> paired(loops.size(), false);
    std::vector<std::pair<std::size_t, std::size_t>> candidates;
    for (std::size_t u = 0; u < order.size(); ++u)
        for (std::size_t v = u + 1;
             v < order.size() && boxes[order[v]].xmin <= boxes[order[u]].xmin + tolerance; ++v)
            if (BoxesMatch(boxes[order[u]], boxes[order[v]], tolerance))
                candidates.emplace_back(std::min(order[u], order[v]), std::max(order[u], order[v]));
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [i, j] : candidates) {
        if (paired[i] || paired[j])
            continue;
        const SLoopBox& box = boxes[i];
        // Points along each chord a small part of the loop's size apart, so
        // that a loop that leaves the other between two corners is caught.
        constexpr double kStepsAcross = 256;
        const double step = std::max(
            std::hypot(box.xmax - box.xmin, box.ymax - box.ymin) / kStepsAcross, tolerance);
        const CChordCells alongI(loops[i], box, tolerance);
        const CChordCells alongJ(loops[j], boxes[j], tolerance);
        if (LiesAlong(loops[i], alongJ, step) && LiesAlong(loops[j], alongI, step)) {
            paired[i] = paired[j] = true;
            pairs.emplace_back(i, j);
        }
    }
    return pairs;
}
