#include "Support/ToolBodyCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace {
using V = SCheckPoint;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct SPoint2
{
    double x = 0, y = 0;
};

// The triangles bucketed by their XY boxes, so that a position reads only
// those within its body's reach.
class CTriangleGrid
{
public:
    CTriangleGrid(const std::vector<SPartTriangle>& triangles, double cell) : m_cell(cell)
    {
        for (const SPartTriangle& t : triangles) {
            m_low.x = std::min({m_low.x, t.a.x, t.b.x, t.c.x});
            m_low.y = std::min({m_low.y, t.a.y, t.b.y, t.c.y});
            m_high.x = std::max({m_high.x, t.a.x, t.b.x, t.c.x});
            m_high.y = std::max({m_high.y, t.a.y, t.b.y, t.c.y});
        }
        if (triangles.empty())
            return;
        m_nx = static_cast<int>((m_high.x - m_low.x) / m_cell) + 1;
        m_ny = static_cast<int>((m_high.y - m_low.y) / m_cell) + 1;
        m_cells.resize(static_cast<std::size_t>(m_nx) * m_ny);
        for (std::uint32_t k = 0; k < triangles.size(); ++k) {
            const SPartTriangle& t = triangles[k];
            const int i0 = Column(std::min({t.a.x, t.b.x, t.c.x}));
            const int i1 = Column(std::max({t.a.x, t.b.x, t.c.x}));
            const int j0 = Row(std::min({t.a.y, t.b.y, t.c.y}));
            const int j1 = Row(std::max({t.a.y, t.b.y, t.c.y}));
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                    m_cells[static_cast<std::size_t>(j) * m_nx + i].push_back(k);
        }
        m_seen.assign(triangles.size(), 0);
    }

    // Each triangle in a cell within reach of (x, y), once.
    template <class F> void ForEachNear(double x, double y, double reach, F&& visit)
    {
        if (m_cells.empty())
            return;
        ++m_stamp;
        const int i0 = Column(x - reach), i1 = Column(x + reach);
        const int j0 = Row(y - reach), j1 = Row(y + reach);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                for (std::uint32_t k : m_cells[static_cast<std::size_t>(j) * m_nx + i]) {
                    if (m_seen[k] == m_stamp)
                        continue;
                    m_seen[k] = m_stamp;
                    visit(k);
                }
    }

private:
    int Column(double x) const
    {
        return std::clamp(static_cast<int>(std::floor((x - m_low.x) / m_cell)), 0, m_nx - 1);
    }
    int Row(double y) const
    {
        return std::clamp(static_cast<int>(std::floor((y - m_low.y) / m_cell)), 0, m_ny - 1);
    }

    double m_cell;
    SPoint2 m_low{kInfinity, kInfinity}, m_high{-kInfinity, -kInfinity};
    int m_nx = 0, m_ny = 0;
    std::vector<std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_seen;
    std::uint32_t m_stamp = 0;
};

// The part of the triangle between the levels low and high, as a convex
// polygon in order; empty when it lies wholly above or below.
std::vector<V> ClipToSlab(const SPartTriangle& t, double low, double high)
{
    std::vector<V> polygon{t.a, t.b, t.c};
    const auto clip = [&](double level, double side) {
        std::vector<V> kept;
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const V& p = polygon[k];
            const V& q = polygon[(k + 1) % polygon.size()];
            const double dp = side * (p.z - level), dq = side * (q.z - level);
            if (dp >= 0)
                kept.push_back(p);
            if ((dp >= 0) != (dq >= 0))
                kept.push_back(p + (q - p) * (dp / (dp - dq)));
        }
        polygon = std::move(kept);
    };
    clip(low, 1);
    if (!polygon.empty())
        clip(high, -1);
    return polygon;
}

double SegmentDistance(const SPoint2& p, const V& a, const V& b)
{
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double length2 = ux * ux + uy * uy;
    double s = length2 > 0 ? ((p.x - a.x) * ux + (p.y - a.y) * uy) / length2 : 0;
    s = std::clamp(s, 0.0, 1.0);
    return std::hypot(p.x - (a.x + s * ux), p.y - (a.y + s * uy));
}

// The horizontal distance from the axis through p to the polygon seen from
// above: 0 when the axis passes through it.
double AxisDistance(const SPoint2& p, const std::vector<V>& polygon)
{
    double area = 0;
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        const V& a = polygon[k];
        const V& b = polygon[(k + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    double nearest = kInfinity;
    bool inside = std::abs(area) > 1e-12;
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        const V& a = polygon[k];
        const V& b = polygon[(k + 1) % polygon.size()];
        nearest = std::min(nearest, SegmentDistance(p, a, b));
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross * area < 0)
            inside = false;
    }
    return inside ? 0 : nearest;
}

struct SBodyGap
{
    double gap = kInfinity;
    double height = 0;  // of the bottom of the piece of the body nearest the part
    double offset = 0;  // by which that piece was shrunk
};

// The least horizontal gap between the triangle and the body standing at
// tip, shrunk by offset all round (grown where offset < 0), the holder by
// holderOffset: each piece's radius less its offset, and its bottom raised
// and its top lowered by it where they are faces of their own, wider than
// what stands below or above them. The part is nearer a piece than minus
// its offset where the gap is below 0. Exact within a slice's lean below
// bound, above it only known to be so.
SBodyGap BodyTriangleGap(const SBodyTool& tool, const V& tip, const SPartTriangle& t,
                         double bodyOffset, double holderOffset, double bound)
{
    const std::vector<SBodyPoint>& section = tool.section;
    const SPoint2 axis{tip.x, tip.y};
    SBodyGap best;
    double offset = bodyOffset;
    const auto keep = [&](double gap, double height) {
        if (gap < best.gap)
            best = {gap, height, offset};
    };
    for (std::size_t k = 0; k + 1 < section.size(); ++k) {
        const SBodyPoint& lo = section[k];
        const SBodyPoint& hi = section[k + 1];
        offset = k >= tool.holderFrom ? holderOffset : bodyOffset;
        if (hi.height <= lo.height)
            continue;
        std::size_t first = k, last = k + 1;
        while (first > 0 && section[first - 1].height == lo.height)
            --first;
        while (last + 1 < section.size() && section[last + 1].height == hi.height)
            ++last;
        const double below = first > 0 ? section[first].radius : tool.cutterRadius;
        const double above = last + 1 < section.size() ? section[last].radius : 0;
        const double bottom = lo.height + (below < lo.radius ? offset : 0);
        const double top = hi.height - (above < hi.radius ? offset : 0);
        if (top <= bottom)
            continue;
        const std::vector<V> piece = ClipToSlab(t, tip.z + bottom, tip.z + top);
        if (piece.empty())
            continue;
        const double distance = AxisDistance(axis, piece);
        const double widest = std::max(lo.radius, hi.radius) - offset;
        if (lo.radius == hi.radius || distance - widest >= std::min(best.gap, bound)) {
            keep(distance - widest, lo.height);
            continue;
        }
        const int slices = static_cast<int>(std::ceil((top - bottom) / kBodySliceHeight));
        const double step = (top - bottom) / slices;
        const double lean = (hi.radius - lo.radius) / (hi.height - lo.height);
        for (int s = 0; s < slices; ++s) {
            const double a = bottom + s * step, b = a + step;
            const std::vector<V> slice = ClipToSlab(t, tip.z + a, tip.z + b);
            if (slice.empty())
                continue;
            const double radius =
                std::min(lo.radius + lean * (a - lo.height), lo.radius + lean * (b - lo.height));
            keep(AxisDistance(axis, slice) - (radius - offset), a);
        }
    }
    return best;
}

std::vector<V> Positions(const SCanonMove& move, double step)
{
    if (move.kind != ECanonMoveKind::kTraverse)
        return SampleMove(move, step);
    const double length = Length(move.end - move.start);
    const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
    std::vector<V> positions;
    positions.reserve(n + 1);
    for (int k = 0; k <= n; ++k)
        positions.push_back(move.start + (move.end - move.start) * (double(k) / n));
    return positions;
}

}  // namespace

std::size_t BodySectionHolderFrom(const std::vector<double>& body)
{
    // A body whose top is no higher than the flutes' is no body: the tool
    // definition leaves it out whole, and the holder stands on the flutes.
    return body.empty() || body.back() == 0 ? 0 : body.size() / 2;
}

std::vector<SBodyPoint> BodySection(double fluteLength, const std::vector<double>& body,
                                    const std::vector<double>& holder)
{
    if (body.size() % 2 != 0 || holder.size() % 2 != 0)
        throw std::invalid_argument("a body or holder list of diameter and height pairs is odd");
    std::vector<SBodyPoint> section;
    for (std::size_t k = 0; k < 2 * BodySectionHolderFrom(body); k += 2)
        section.push_back({body[k] / 2, fluteLength + body[k + 1]});
    const double top = section.empty() ? fluteLength : section.back().height;
    // The holder's outline is not joined to the body's: where it starts
    // above the body's top, the body goes on as its top is up into the
    // holder, whose bottom is a face of its own there, not a cone out to it.
    if (!section.empty() && !holder.empty() && holder[1] > 0)
        section.push_back({section.back().radius, top + holder[1]});
    for (std::size_t k = 0; k < holder.size(); k += 2)
        section.push_back({holder[k] / 2, top + holder[k + 1]});
    return section;
}

std::string SBodyReport::Describe() const
{
    std::ostringstream out;
    out << samples << " positions tested, " << feedTouches << " feeds and " << rapidTouches
        << " rapids with the body or holder nearer the part than allowed";
    if (found)
        out << "; nearest: " << ProgramPlace(fileLine, line) << " (" << (rapid ? "rapid" : "feed")
            << ", tool " << tool << ") at tip (" << tip.x << ", " << tip.y << ", " << tip.z
            << "), the body from " << height << " above the tip " << (gap < 0 ? -gap : gap)
            << (gap < 0 ? " into the part" : " from the part") << ", " << margin
            << " past its allowance";
    for (const std::string& error : errors)
        out << "; " << error;
    return out.str();
}

SBodyReport CheckToolBody(const std::vector<SCanonMove>& moves,
                          const std::vector<SPartTriangle>& triangles, const BodyToolTable& tools,
                          const SCheckPoint& toolAxis)
{
    if (toolAxis != V{0, 0, 1}) {
        SBodyReport report = CheckToolBody(TurnedIntoToolFrame(moves, toolAxis),
                                           TurnedIntoToolFrame(triangles, toolAxis), tools);
        if (report.found)
            report.tip = TurnedOutOfToolFrame(report.tip, toolAxis);
        return report;
    }
    SBodyReport report;
    double reach = 1;
    for (const auto& [number, tool] : tools)
        for (const SBodyPoint& p : tool.section)
            reach = std::max(reach, p.radius + std::max({tool.clearance, tool.holderClearance,
                                                         tool.rapidClearance}));
    CTriangleGrid grid(triangles, reach);
    std::vector<double> tops(triangles.size()), bottoms(triangles.size());
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        const SPartTriangle& t = triangles[k];
        tops[k] = std::max({t.a.z, t.b.z, t.c.z});
        bottoms[k] = std::min({t.a.z, t.b.z, t.c.z});
    }

    for (const SCanonMove& move : PlacedMoves(moves)) {
        const bool rapid = move.kind == ECanonMoveKind::kTraverse;
        const auto found = tools.find(move.tool);
        if (found == tools.end()) {
            if (!rapid)
                report.errors.push_back(ProgramPlace(move) + ": no body for tool " +
                                        std::to_string(move.tool));
            continue;
        }
        const SBodyTool& tool = found->second;
        if (tool.section.size() < 2)
            continue;
        const double allowed = rapid ? tool.rapidClearance : tool.clearance;
        const double holderAllowed = rapid ? tool.rapidClearance : tool.holderClearance;
        double lowest = kInfinity, highest = -kInfinity, widest = 0, narrowest = kInfinity;
        for (const SBodyPoint& p : tool.section) {
            lowest = std::min(lowest, p.height), highest = std::max(highest, p.height);
            widest = std::max(widest, p.radius), narrowest = std::min(narrowest, p.radius);
        }
        // The narrowest piece's rim sags most between two positions.
        for (const V& tip : Positions(move, RimSampleStep(narrowest))) {
            ++report.samples;
            // The gap to the body grown by what is allowed: below 0, the
            // part comes nearer than that.
            double nearest = kInfinity;
            double height = 0, nearestAllowed = allowed;
            const double grown = std::max({0.0, allowed, holderAllowed});
            grid.ForEachNear(tip.x, tip.y, widest + grown, [&](std::uint32_t k) {
                if (tops[k] < tip.z + lowest - grown || bottoms[k] > tip.z + highest + grown)
                    return;
                const SBodyGap gap = BodyTriangleGap(tool, tip, triangles[k], -allowed,
                                                     -holderAllowed, std::min(nearest, 1.0));
                if (gap.gap < nearest)
                    nearest = gap.gap, height = gap.height, nearestAllowed = -gap.offset;
            });
            if (nearest == kInfinity)
                continue;
            if (nearest < 0)
                ++(rapid ? report.rapidTouches : report.feedTouches);
            if (nearest < report.margin) {
                report.found = true;
                report.margin = nearest;
                report.gap = nearest + nearestAllowed;
                report.height = height;
                report.line = move.line;
                report.fileLine = move.fileLine;
                report.tool = move.tool;
                report.rapid = rapid;
                report.tip = tip;
            }
        }
    }
    return report;
}
