#include "Support/StockCheck.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

namespace {
using V = SCheckPoint;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The holder of a tool whose catalogue gives none: a cylinder this many
// cutter diameters across.
constexpr double kDefaultHolderDiameters = 2.5;
// A triangle whose unit normal has less Z than this is a wall: it covers no
// cell centre of the part's height map that its neighbours do not.
constexpr double kWallNormalZ = 1e-6;
// How far a feed rate may stray from the one set, as the program rounds it
// in its units: half the last digit of a feed posted in inches a minute at
// one decimal is 1.27 mm/min.
constexpr double kFeedRounding = 1.3;  // mm/min
// A move that rises or falls less than this keeps its level (mm).
constexpr double kLevelRise = 1e-4;
// How far a move's drop may stray from its ramp's, as the program rounds
// its two ends: half the last digit of a height posted in inches at four
// decimals is 0.00127 mm at each (mm).
constexpr double kRampRounding = 0.003;
// The stock is known at its cells' centres alone: samples this many to a
// cell sweep every centre the cutter passes over but for slivers at its rim
// far thinner than the allowance, and finer ones add nothing. On a block of
// metres, whose cells are millimetres wide, the gouge checks' step of
// 0.05 mm put hundreds of samples in a cell and made a roughing's check
// twenty times as long as on the same part at its own size.
constexpr double kSamplesPerCell = 20;

// Heights over a regular grid of cell centres, lowest first in x then y.
class CHeightMap
{
public:
    CHeightMap(const SStockBlock& block, double initial)
        : m_block(block),
          m_nx(std::max(1, static_cast<int>(std::ceil((block.xHigh - block.xLow) / block.cell)))),
          m_ny(std::max(1, static_cast<int>(std::ceil((block.yHigh - block.yLow) / block.cell)))),
          m_heights(static_cast<std::size_t>(m_nx) * m_ny, initial)
    {
    }

    double CentreX(int i) const { return m_block.xLow + (i + 0.5) * m_block.cell; }
    double CentreY(int j) const { return m_block.yLow + (j + 0.5) * m_block.cell; }
    std::size_t Index(int i, int j) const { return static_cast<std::size_t>(j) * m_nx + i; }
    std::size_t Size() const { return m_heights.size(); }
    int Columns() const { return m_nx; }
    double& At(int i, int j) { return m_heights[Index(i, j)]; }
    double At(int i, int j) const { return m_heights[Index(i, j)]; }
    double& At(std::size_t c) { return m_heights[c]; }
    double At(std::size_t c) const { return m_heights[c]; }

    // Calls f(i, j, d2) for every cell whose centre lies within r of (x, y),
    // d2 the square of that distance.
    template <class TVisit> void ForEachWithin(double x, double y, double r, TVisit f) const
    {
        const double c = m_block.cell;
        const int i0 = std::max(0, static_cast<int>(std::floor((x - r - m_block.xLow) / c)));
        const int i1 = std::min(m_nx - 1, static_cast<int>(std::floor((x + r - m_block.xLow) / c)));
        const int j0 = std::max(0, static_cast<int>(std::floor((y - r - m_block.yLow) / c)));
        const int j1 = std::min(m_ny - 1, static_cast<int>(std::floor((y + r - m_block.yLow) / c)));
        const double r2 = r * r;
        for (int j = j0; j <= j1; ++j) {
            const double dy = CentreY(j) - y;
            for (int i = i0; i <= i1; ++i) {
                const double dx = CentreX(i) - x;
                const double d2 = dx * dx + dy * dy;
                if (d2 <= r2)
                    f(i, j, d2);
            }
        }
    }

    // The last column and row of cells reach past the block's far sides
    // where it is no whole number of cells across: a cell whose centre lies
    // outside the block stands for none of it, and takes the value.
    void SetPastTheSides(double value)
    {
        for (int j = 0; j < m_ny; ++j)
            for (int i = 0; i < m_nx; ++i)
                if (CentreX(i) > m_block.xHigh || CentreY(j) > m_block.yHigh)
                    At(i, j) = value;
    }

    // The cell range whose centres lie within [low, high] in x and y.
    void CellRange(double xl, double yl, double xh, double yh, int& i0, int& i1, int& j0,
                   int& j1) const
    {
        const double c = m_block.cell;
        i0 = std::max(0, static_cast<int>(std::ceil((xl - m_block.xLow) / c - 0.5)));
        i1 = std::min(m_nx - 1, static_cast<int>(std::floor((xh - m_block.xLow) / c - 0.5)));
        j0 = std::max(0, static_cast<int>(std::ceil((yl - m_block.yLow) / c - 0.5)));
        j1 = std::min(m_ny - 1, static_cast<int>(std::floor((yh - m_block.yLow) / c - 0.5)));
    }

private:
    SStockBlock m_block;
    int m_nx, m_ny;
    std::vector<double> m_heights;
};

// Calls f(i, j, z) for every cell centre that the triangle covers seen from
// above, z its height there. A wall covers no centre that its neighbours do
// not, and is passed over.
template <class TVisit>
void ForEachCellUnder(const CHeightMap& map, const SPartTriangle& t, TVisit f)
{
    const V n = Cross(t.b - t.a, t.c - t.a);
    const double length = Length(n);
    if (!(length > 0) || std::abs(n.z) < kWallNormalZ * length)
        return;
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    map.CellRange(std::min({t.a.x, t.b.x, t.c.x}), std::min({t.a.y, t.b.y, t.c.y}),
                  std::max({t.a.x, t.b.x, t.c.x}), std::max({t.a.y, t.b.y, t.c.y}), i0, i1, j0, j1);
    // Barycentric coordinates of a cell centre p: p = a + s (b - a) + w (c - a).
    const double ux = t.b.x - t.a.x, uy = t.b.y - t.a.y;
    const double vx = t.c.x - t.a.x, vy = t.c.y - t.a.y;
    const double det = ux * vy - uy * vx;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const double px = map.CentreX(i) - t.a.x, py = map.CentreY(j) - t.a.y;
            const double s = (px * vy - py * vx) / det;
            const double w = (ux * py - uy * px) / det;
            if (s < 0 || w < 0 || s + w > 1)
                continue;
            f(i, j, t.a.z + s * (t.b.z - t.a.z) + w * (t.c.z - t.a.z));
        }
}

// The highest point of the part over each cell centre: the top of the
// material a holder must not reach. Cells over no triangle stay at -inf.
CHeightMap PartHeights(const SStockBlock& block, const std::vector<SPartTriangle>& part,
                       double& highest)
{
    CHeightMap map(block, -kInfinity);
    highest = -kInfinity;
    for (const SPartTriangle& t : part)
        ForEachCellUnder(map, t, [&](int i, int j, double z) {
            map.At(i, j) = std::max(map.At(i, j), z);
            highest = std::max(highest, z);
        });
    return map;
}

// The block's six faces, two triangles each.
std::vector<SPartTriangle> BlockFaces(const SStockBlock& block)
{
    const double x[2] = {block.xLow, block.xHigh}, y[2] = {block.yLow, block.yHigh},
                 z[2] = {block.bottom, block.top};
    const auto corner = [&](int i, int j, int k) { return V{x[i], y[j], z[k]}; };
    std::vector<SPartTriangle> faces;
    for (int side = 0; side < 2; ++side) {
        const auto quad = [&](const V& a, const V& b, const V& c, const V& d) {
            faces.push_back({a, b, c});
            faces.push_back({a, c, d});
        };
        quad(corner(side, 0, 0), corner(side, 1, 0), corner(side, 1, 1), corner(side, 0, 1));
        quad(corner(0, side, 0), corner(1, side, 0), corner(1, side, 1), corner(0, side, 1));
        quad(corner(0, 0, side), corner(1, 0, side), corner(1, 1, side), corner(0, 1, side));
    }
    return faces;
}

// The block a tilted tool cuts, in the tool's frame: over each cell the
// column from the block's lowest face to its highest there, the tool
// coming down into it along its own axis as an upright tool comes down
// into an upright block. Cells beside it stand for none of it.
// Nothing stands above top.
void TurnedBlockColumns(const std::vector<SPartTriangle>& faces, CHeightMap& tops,
                        CHeightMap& bottoms, double top)
{
    for (const SPartTriangle& t : faces)
        ForEachCellUnder(tops, t, [&](int i, int j, double z) {
            tops.At(i, j) = std::max(tops.At(i, j), z);
            bottoms.At(i, j) = std::min(bottoms.At(i, j), z);
        });
    for (std::size_t c = 0; c < tops.Size(); ++c) {
        tops.At(c) = std::min(tops.At(c), top);
        if (!(tops.At(c) > bottoms.At(c)))
            tops.At(c) = -kInfinity;
    }
}

// The tool's cutter as the gouge check sees it, for its section.
SCheckCutter CutterOf(const SStockTool& tool)
{
    SCheckCutter cutter;
    cutter.shape = tool.shape;
    cutter.radius = tool.radius;
    cutter.corner = tool.corner;
    cutter.taper = tool.taper;
    cutter.fluteLength = tool.fluteLength;
    return cutter;
}

// How far from its axis the tool cuts the stock, when no stock stands
// higher than top: a tapered flank as far as its radius reaches there.
double CuttingRadius(const SStockTool& tool, double tipZ, double top)
{
    if (tool.taper == 0)
        return tool.radius;
    return std::max(tool.radius, CutterRadiusAt(CutterOf(tool), top - tipZ));
}

// Height of the cutter's underside above its tip at d2, the square of the
// distance from its axis (within its cutting radius).
double UndersideRise(const SStockTool& tool, double d2)
{
    if (tool.taper != 0)
        return CutterRiseAt(CutterOf(tool), std::sqrt(d2));
    if (tool.shape == ECheckCutterShape::kFlatEnd)
        return 0;
    if (tool.shape == ECheckCutterShape::kBallNose)
        return tool.radius - std::sqrt(std::max(0.0, tool.radius * tool.radius - d2));
    // The bull nose is flat out to radius - corner, then rises along its
    // corner's quarter circle: rise = c - sqrt(c^2 - (d - (R - c))^2).
    const double out = std::sqrt(d2) - (tool.radius - tool.corner);
    if (out <= 0)
        return 0;
    return tool.corner - std::sqrt(std::max(0.0, tool.corner * tool.corner - out * out));
}

// Whether the move is one of its tool's moves between cuts, as
// SStockTool::passFeed tells them from its passes: a feed at another rate
// or an arc in a vertical plane.
bool IsMoveBetweenCuts(const SCanonMove& move, const StockToolTable& tools)
{
    const auto found = tools.find(move.tool);
    if (found == tools.end() || !(found->second.passFeed > 0) ||
        move.kind == ECanonMoveKind::kTraverse)
        return false;
    return std::abs(move.feed - found->second.passFeed) > kFeedRounding ||
           (move.kind == ECanonMoveKind::kArc && move.axis != 2);
}

// Whether the move comes down at all, and no steeper than the tool's ramp
// angle: a line, or an arc about the tool, its ends as the program rounds
// them.
bool ComesDownWithinRampAngle(const SCanonMove& move, const SStockTool& tool)
{
    if (!(tool.rampAngle > 0) || move.kind == ECanonMoveKind::kTraverse ||
        (move.kind == ECanonMoveKind::kArc && move.axis != 2))
        return false;
    const double drop = move.start.z - move.end.z;
    if (drop < kLevelRise)
        return false;
    const double length = MoveLength(move);
    const double run = std::sqrt(std::max(0.0, length * length - drop * drop));
    return drop <= run * std::tan(tool.rampAngle * std::numbers::pi / 180) + kRampRounding;
}

// Whether the move is a roughing's ramp into the stock: a helix about the
// tool that comes down no steeper than the tool's ramp angle, its ends as
// the program rounds them.
bool IsRampDown(const SCanonMove& move, const SStockTool& tool)
{
    return move.kind == ECanonMoveKind::kArc && ComesDownWithinRampAngle(move, tool);
}

// The XY distance from p to the segment from a to b.
double DistanceToSegmentXY(const V& p, const V& a, const V& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double squared = dx * dx + dy * dy;
    const double t =
        squared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The box in XY of all a move can pass over: an arc's whole circle.
std::array<double, 4> MoveBoxXY(const SCanonMove& move)
{
    if (move.kind == ECanonMoveKind::kArc) {
        const double r =
            std::max(std::hypot(move.start.x - move.centre.x, move.start.y - move.centre.y),
                     std::hypot(move.end.x - move.centre.x, move.end.y - move.centre.y));
        return {move.centre.x - r, move.centre.y - r, move.centre.x + r, move.centre.y + r};
    }
    return {std::min(move.start.x, move.end.x), std::min(move.start.y, move.end.y),
            std::max(move.start.x, move.end.x), std::max(move.start.y, move.end.y)};
}

// Steps along a ramp and the cut it joins at which the two are compared:
// a chord of a cut's arc this long strays from it by less than the
// rounding where the arc's radius is a tenth of a millimetre or more (mm).
constexpr double kRampPathStep = 0.02;

// For each move, the height its ramp comes down from where the move is a
// roughing's ramp along the cut it enters; NaN elsewhere. Such a ramp is a
// run of moves of one tool, each coming down no steeper than the tool's
// ramp angle, and never below the slope of that angle from where the run
// began, that ends at the height of the cut its next move begins, and
// every point of which lies on that cut's path in XY, as the program rounds
// it: a profile ramp that follows its level's pass, back and forth along
// an open one or back round a loop. The last, nearly level chords of a
// lead arc onto the ramp's top come down within the angle too, off the
// path: the ramp is what follows them. The cutter goes over only what that
// pass goes over, between the pass's level and the ramp's top: the stock
// the level removes, its bottom cutting the ramp's slope.
std::vector<double> RampsAlongTheirCuts(const std::vector<SCanonMove>& moves,
                                        const StockToolTable& tools, std::size_t firstMove)
{
    std::vector<double> tops(moves.size(), std::numeric_limits<double>::quiet_NaN());
    // A move of a ramp: one between cuts that comes down within the angle,
    // or one the program's rounding leaves level, as it does a short move
    // of a ramp's.
    const auto shallow = [&](std::size_t m) {
        const auto found = tools.find(moves[m].tool);
        if (found == tools.end() || !IsMoveBetweenCuts(moves[m], tools))
            return false;
        const SCanonMove& move = moves[m];
        const double drop = move.start.z - move.end.z;
        return ComesDownWithinRampAngle(move, found->second) ||
               (found->second.rampAngle > 0 && std::abs(drop) < kLevelRise &&
                (move.kind == ECanonMoveKind::kFeed || move.axis == 2));
    };
    for (std::size_t k = firstMove; k < moves.size();) {
        if (!shallow(k)) {
            ++k;
            continue;
        }
        const int toolNumber = moves[k].tool;
        const SStockTool& tool = tools.at(toolNumber);
        const double slope = std::tan(tool.rampAngle * std::numbers::pi / 180);
        const double top = moves[k].start.z;
        // The run, as long as it stays on or over its slope from the top.
        std::size_t end = k;
        double along = 0;
        while (end < moves.size() && moves[end].tool == toolNumber && shallow(end)) {
            const double length = MoveLength(moves[end]);
            const double drop = moves[end].start.z - moves[end].end.z;
            along += std::sqrt(std::max(0.0, length * length - drop * drop));
            if (top - moves[end].end.z > along * slope + kRampRounding)
                break;
            ++end;
        }
        if (end == k) {
            ++k;
            continue;
        }
        const std::size_t from = k;
        k = end;
        if (top - moves[end - 1].end.z < kLevelRise)
            continue;
        // The cut it enters: level moves of the tool's passes from its foot.
        const double level = moves[end - 1].end.z;
        std::size_t cutEnd = end;
        while (cutEnd < moves.size() && moves[cutEnd].tool == toolNumber &&
               moves[cutEnd].kind != ECanonMoveKind::kTraverse &&
               !IsMoveBetweenCuts(moves[cutEnd], tools) &&
               std::abs(moves[cutEnd].start.z - level) < kLevelRise &&
               std::abs(moves[cutEnd].end.z - level) < kLevelRise)
            ++cutEnd;
        if (cutEnd == end)
            continue;
        std::vector<std::vector<V>> rampPoints;
        std::array<double, 4> box{kInfinity, kInfinity, -kInfinity, -kInfinity};
        for (std::size_t m = from; m < end; ++m) {
            rampPoints.push_back(SampleMove(moves[m], kRampPathStep));
            for (const V& p : rampPoints.back())
                box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x),
                       std::max(box[3], p.y)};
        }
        std::vector<std::pair<V, V>> path;
        for (std::size_t m = end; m < cutEnd; ++m) {
            const std::array<double, 4> near = MoveBoxXY(moves[m]);
            if (near[0] > box[2] + kRampRounding || near[2] < box[0] - kRampRounding ||
                near[1] > box[3] + kRampRounding || near[3] < box[1] - kRampRounding)
                continue;
            const std::vector<V> points = SampleMove(moves[m], kRampPathStep);
            for (std::size_t i = 1; i < points.size(); ++i)
                path.emplace_back(points[i - 1], points[i]);
        }
        const auto onPath = [&](const std::vector<V>& points) {
            return std::all_of(points.begin(), points.end(), [&](const V& p) {
                return std::any_of(path.begin(), path.end(), [&](const std::pair<V, V>& s) {
                    return DistanceToSegmentXY(p, s.first, s.second) <= kRampRounding;
                });
            });
        };
        // The ramp starts after the last move off the path, and from there
        // keeps to its own slope.
        std::size_t start = end;
        while (start > from && onPath(rampPoints[start - 1 - from]))
            --start;
        if (start == end)
            continue;
        const double rampTop = moves[start].start.z;
        if (rampTop - level < kLevelRise)
            continue;
        double run = 0;
        bool steeper = false;
        for (std::size_t m = start; m < end && !steeper; ++m) {
            const double length = MoveLength(moves[m]);
            const double drop = moves[m].start.z - moves[m].end.z;
            run += std::sqrt(std::max(0.0, length * length - drop * drop));
            steeper = rampTop - moves[m].end.z > run * slope + kRampRounding;
        }
        if (!steeper)
            std::fill(tops.begin() + start, tops.begin() + end, rampTop);
    }
    return tops;
}

// Whether it is one of the leads and approaches among them: a level move
// runs along the surface from one cut to the next, a link and not a way
// down to a cut or up from it.
bool IsLeadMove(const SCanonMove& move, const StockToolTable& tools)
{
    const bool level = std::abs(move.end.z - move.start.z) < kLevelRise &&
                       (move.kind != ECanonMoveKind::kArc || move.axis == 2);
    return IsMoveBetweenCuts(move, tools) && !level;
}

void Record(SStockViolation& v, double excess, double amount, const SCanonMove& move, const V& tip)
{
    ++v.count;
    if (excess <= v.worst)
        return;
    v.worst = excess;
    v.line = move.line;
    v.fileLine = move.fileLine;
    v.tool = move.tool;
    v.tip = tip;
    v.amount = amount;
}

std::string DescribeViolation(const char* what, const SStockViolation& v)
{
    std::ostringstream out;
    out << what << ": " << v.count;
    if (v.count > 0) {
        out << ", worst " << ProgramPlace(v.fileLine, v.line) << " tool " << v.tool << " at ("
            << v.tip.x << ", " << v.tip.y << ", " << v.tip.z << ")";
        if (v.alongTool)
            out << " (along the tool: " << v.alongTool->x << ", " << v.alongTool->y << ", "
                << v.alongTool->z << ")";
        out << ": " << v.amount << " mm, " << v.worst << " mm past its limit";
    }
    out << "\n";
    return out.str();
}
}  // namespace

SStockTool DefaultHolderTool(ECheckCutterShape shape, double radius, double fluteLength)
{
    SStockTool tool;
    tool.shape = shape;
    tool.radius = radius;
    tool.fluteLength = fluteLength;
    tool.holderRadius = kDefaultHolderDiameters * radius;
    tool.holderHeight = fluteLength;
    return tool;
}

bool SStockReport::Passed() const
{
    return rapids.count == 0 && flutes.count == 0 && engagements.count == 0 && leads.count == 0 &&
           holders.count == 0 && errors.empty();
}

std::string SStockReport::Describe() const
{
    std::ostringstream out;
    out << "samples: " << samples << "\n";
    out << DescribeViolation("rapids into the stock", rapids);
    out << DescribeViolation("stock above the flutes", flutes);
    out << DescribeViolation("stock above the engagement limit", engagements);
    out << DescribeViolation("leads, approaches and stay-down links through the stock", leads);
    out << DescribeViolation("holders into the stock or the part", holders);
    for (const auto& [tool, depth] : deepestEngagement)
        out << "tool " << tool << " went through at most " << depth << " mm of stock\n";
    for (const std::string& e : errors)
        out << e << "\n";
    return out.str();
}

namespace {
// Whether an odd number of the loops (each its corners' x and y in turn)
// hold the point.
bool InsideLoops(const std::vector<std::vector<double>>& loops, double x, double y)
{
    bool inside = false;
    for (const std::vector<double>& loop : loops) {
        const std::size_t corners = loop.size() / 2;
        for (std::size_t k = 0; k < corners; ++k) {
            const std::size_t next = (k + 1) % corners;
            const double x0 = loop[2 * k], y0 = loop[2 * k + 1];
            const double x1 = loop[2 * next], y1 = loop[2 * next + 1];
            if ((y0 > y) != (y1 > y) && x < x0 + (y - y0) * (x1 - x0) / (y1 - y0))
                inside = !inside;
        }
    }
    return inside;
}

// The check in the frame the tool stands upright in: block is the grid over
// the stock, from its lowest bottom to its highest top, and faces, where
// given, the block's own faces turned into that frame.
// An arc of a tilted tool's moves keeps its ends there, and is sampled as
// the arc it is: its move of the part's frame (original, in the moves'
// order) sampled there and each position turned to toolAxis.
SStockReport FollowStock(const std::vector<SCanonMove>& moves, const SStockBlock& block,
                         const std::vector<SPartTriangle>& faces, const StockToolTable& tools,
                         const std::vector<SPartTriangle>& part, std::size_t firstMove,
                         const std::vector<SCanonMove>& original = {},
                         const V& toolAxis = {0, 0, 1})
{
    SStockReport report;
    CHeightMap stock(block, faces.empty() ? block.top : -kInfinity);
    CHeightMap bottoms(block, faces.empty() ? block.bottom : kInfinity);
    if (faces.empty()) {
        // No tool need cut what lies beside the block.
        stock.SetPastTheSides(-kInfinity);
    } else {
        TurnedBlockColumns(faces, stock, bottoms, block.topAlongTool);
    }
    // What stands beyond the plan's boundary is no stock it roughs.
    const bool boxed = !faces.empty() && block.boxAlongTool;
    const std::array<double, 4> box =
        boxed ? *block.boxAlongTool : std::array{-kInfinity, -kInfinity, kInfinity, kInfinity};
    if (boxed || !block.outline.empty())
        for (std::size_t c = 0; c < stock.Size(); ++c) {
            const double x = stock.CentreX(static_cast<int>(c % stock.Columns())),
                         y = stock.CentreY(static_cast<int>(c / stock.Columns()));
            if (x < box[0] || x > box[2] || y < box[1] || y > box[3] ||
                (!block.outline.empty() && !InsideLoops(block.outline, x, y)))
                stock.At(c) = -kInfinity;
        }
    // What stands in a column above the underside: none where the tool has
    // cut the column through, or where it passes below the block.
    const auto inside = [&](std::size_t c, double h, double underside) {
        return h > bottoms.At(c) ? h - std::max(underside, bottoms.At(c)) : -kInfinity;
    };
    double partTop = -kInfinity;
    const CHeightMap partHeights = PartHeights(block, part, partTop);
    // The stock only ever comes down: a holder above both tops meets nothing.
    const double highest = std::max(block.top, partTop);
    // The stock as it stood when the move that last cut a cell began: what a
    // move goes through is measured against that, so that a plunge counts
    // its whole depth however finely it is sampled.
    std::vector<std::size_t> cutBy(stock.Size(), moves.size());
    std::vector<double> before(stock.Size());
    for (std::size_t c = 0; c < stock.Size(); ++c)
        before[c] = stock.At(c);
    std::set<int> missing;
    // The stock inside the tool with its tip at tip, cutting nothing: what
    // a cut's end there goes through, as the stock stood before the cut's
    // moves from since on took it.
    const auto depthAt = [&](const SStockTool& tool, const V& tip, std::size_t since) {
        double deepest = 0;
        const double reach = CuttingRadius(tool, tip.z, block.top);
        const double rim = std::max(0.0, reach - kRapidContactAllowance);
        stock.ForEachWithin(tip.x, tip.y, rim, [&](int i, int j, double d2) {
            const std::size_t c = stock.Index(i, j);
            const double h = cutBy[c] >= since && cutBy[c] < moves.size()
                                 ? std::max(stock.At(i, j), before[c])
                                 : stock.At(i, j);
            const double underside = tip.z + UndersideRise(tool, d2);
            if (!(partHeights.At(i, j) > underside))
                deepest = std::max(deepest, inside(c, h, underside));
        });
        return deepest;
    };
    // The stock a run of leads and approaches may go through: no deeper
    // than the cuts it joins stand in it where they meet it, as the stock
    // stood before the run, by more than the tool's allowance. A pass that
    // starts under stock no plan before it cut is reached through that
    // stock whichever way the tool comes, but no lead need go deeper.
    double leadLimit = kInfinity;
    bool runMeetsRapid = false;
    // A run that leaves one cut and comes to the next without a rapid
    // stays down on the part: the whole of it, level moves too, is held to
    // that limit, no deeper than the deeper of its two cuts.
    bool runStaysDown = false;
    // Once such a link has risen clear of the stock, its tip above where it
    // left its cut and over all the stock within its reach, it comes back
    // into the stock only to come down onto the cut it joins. One that goes
    // into the stock and rises clear of it again before that cut dipped into
    // what no pass needs it to go through, however deep its two cuts lie,
    // unless it stayed within a cutter's radius of where that cut begins,
    // in what the cut's first position goes through. The deepest such dip
    // is held until the run rises clear again (a fault) or reaches its cut.
    bool runRisenClear = false;
    double runFromZ = 0;  // where a stay-down run leaves its cut
    V nextCut;            // where the cut it joins begins
    double dipExcess = -kInfinity, dipThrough = 0;
    std::size_t dipMove = 0;
    V dipTip;
    const auto riseClear = [&] {
        if (dipExcess > 0)
            Record(report.leads, dipExcess, dipThrough, moves[dipMove], dipTip);
        dipExcess = -kInfinity;
        runRisenClear = true;
    };
    std::size_t cutStart = firstMove;  // the first move of the last cut
    const std::vector<double> rampTops = RampsAlongTheirCuts(moves, tools, firstMove);
    for (std::size_t k = firstMove; k < moves.size(); ++k) {
        const SCanonMove& move = moves[k];
        const auto found = tools.find(move.tool);
        if (found == tools.end()) {
            if (missing.insert(move.tool).second)
                report.errors.push_back(ProgramPlace(move) + ": tool " + std::to_string(move.tool) +
                                        " is not in the table");
            continue;
        }
        const SStockTool& tool = found->second;
        const bool rapid = move.kind == ECanonMoveKind::kTraverse;
        bool lead = IsLeadMove(move, tools);
        const bool between = IsMoveBetweenCuts(move, tools);
        if (between && (k == firstMove || !IsMoveBetweenCuts(moves[k - 1], tools))) {
            std::size_t end = k;
            while (end < moves.size() && IsMoveBetweenCuts(moves[end], tools) &&
                   moves[end].tool == move.tool)
                ++end;
            const auto joinsCut = [&](std::size_t m) {
                return m < moves.size() && m >= firstMove && moves[m].tool == move.tool &&
                       moves[m].kind != ECanonMoveKind::kTraverse &&
                       !IsMoveBetweenCuts(moves[m], tools);
            };
            const bool fromCut = k > firstMove && joinsCut(k - 1);
            double joined = 0;
            if (fromCut)
                joined = std::max(joined, depthAt(tool, move.start, cutStart));
            if (joinsCut(end))
                joined = std::max(joined, depthAt(tool, moves[end].start, moves.size()));
            leadLimit = joined + tool.leadEngagement + kRapidContactAllowance;
            // A run that starts or ends the tool's moves comes from or goes
            // up to where the tool is changed, clear of the part, as a
            // rapid would take it.
            const auto isRapid = [&](std::size_t m) {
                return m >= moves.size() || m < firstMove || moves[m].tool != move.tool ||
                       moves[m].kind == ECanonMoveKind::kTraverse;
            };
            runMeetsRapid = (k == firstMove || isRapid(k - 1)) || isRapid(end);
            runStaysDown = fromCut && joinsCut(end);
            runRisenClear = false;
            dipExcess = -kInfinity;
            runFromZ = move.start.z;
            if (runStaysDown)
                nextCut = moves[end].start;
        }
        lead = (between && runStaysDown) ||
               (lead && (runMeetsRapid || (move.kind == ECanonMoveKind::kArc && move.axis != 2)));
        const bool helix = IsRampDown(move, tool);
        const double rampTop = rampTops[k];
        if (!between &&
            (rapid || k == firstMove || IsMoveBetweenCuts(moves[k - 1], tools) ||
             moves[k - 1].kind == ECanonMoveKind::kTraverse || moves[k - 1].tool != move.tool)) {
            cutStart = k;
        }
        // A traverse is sampled along its line like a feed.
        SCanonMove sampled = move;
        if (rapid)
            sampled.kind = ECanonMoveKind::kFeed;
        const double step = std::max(RimSampleStep(tool.radius), block.cell / kSamplesPerCell);
        std::vector<V> tips;
        if (move.kind == ECanonMoveKind::kArc && !original.empty()) {
            for (const V& p : SampleMove(original[k], step))
                tips.push_back(TurnedIntoToolFrame(p, toolAxis));
            tips.front() = move.start, tips.back() = move.end;
        } else {
            tips = SampleMove(sampled, step);
        }
        for (const V& tip : tips) {
            ++report.samples;
            // The stock never stands above the block's top.
            if (tip.z >= block.top && tip.z + tool.holderHeight >= highest) {
                if (between && runStaysDown)
                    riseClear();
                continue;
            }
            double above = -kInfinity;     // highest stock met since the move began, over the tip
            double through = -kInfinity;   // deepest stock inside it since the move began
            double standing = -kInfinity;  // highest stock within its reach, over the tip
            // A cell centre at the cutter's rim stands for a sliver thinner
            // than the allowance that a chord of the path shaves off where a
            // pass beside it left it: cut, but not measured.
            const double reach = CuttingRadius(tool, tip.z, block.top);
            const double rim = std::max(0.0, reach - kRapidContactAllowance);
            stock.ForEachWithin(tip.x, tip.y, reach, [&](int i, int j, double d2) {
                const std::size_t c = stock.Index(i, j);
                const double h = stock.At(i, j);
                const double underside = tip.z + UndersideRise(tool, d2);
                if (d2 <= rim * rim && h > bottoms.At(c))
                    standing = std::max(standing, h - tip.z);
                if (inside(c, h, underside) > 0) {
                    if (cutBy[c] != k) {
                        cutBy[c] = k;
                        before[c] = h;
                    }
                    stock.At(i, j) = underside;
                }
                // A cell whose part stands above the cutter is a wall the
                // cutter grazes within its tolerance: what stands there is
                // the part, which the gouge checks judge, not stock.
                if (cutBy[c] == k && d2 <= rim * rim && !(partHeights.At(i, j) > underside)) {
                    through = std::max(through, inside(c, before[c], underside));
                    above = std::max(above, before[c] - tip.z);
                }
            });
            // A rapid is judged by all the stock it has gone through since it
            // began, not by what each sample adds to the one before: finely
            // sampled, a rapid through the block cuts little at each step.
            if (rapid) {
                if (through > kRapidContactAllowance)
                    Record(report.rapids, through - kRapidContactAllowance, through, move, tip);
            } else {
                // The stock's top and the tip are heights the program has
                // rounded: levels stepping down by the flutes' whole length
                // read as a hair past them.
                if (above > tool.fluteLength + kRampRounding)
                    Record(report.flutes, above - tool.fluteLength, above, move, tip);
                if (through > -kInfinity) {
                    double& deepest = report.deepestEngagement[move.tool];
                    deepest = std::max(deepest, through);
                }
                if (through > tool.maxEngagement)
                    Record(report.engagements, through - tool.maxEngagement, through, move, tip);
                // A ramp along its cut goes through no more than it has come
                // down by, nor than a level's depth, below what the lead may.
                const bool ramp =
                    helix || (!std::isnan(rampTop) &&
                              through <= leadLimit + std::min(rampTop - tip.z, tool.rampDepth));
                const bool overLimit = lead && !ramp && through > leadLimit;
                if (overLimit)
                    Record(report.leads, through - leadLimit, through, move, tip);
                if (between && runStaysDown) {
                    const double excess = through - tool.leadEngagement - kRapidContactAllowance;
                    if (standing <= kRapidContactAllowance &&
                        tip.z > runFromZ + kRapidContactAllowance) {
                        riseClear();
                    } else if (runRisenClear && !overLimit && !ramp && excess > dipExcess &&
                               std::hypot(tip.x - nextCut.x, tip.y - nextCut.y) > tool.radius) {
                        dipExcess = excess;
                        dipThrough = through;
                        dipMove = k;
                        dipTip = tip;
                    }
                }
            }
            const double holderBottom = tip.z + tool.holderHeight;
            if (tool.holderRadius <= 0 || holderBottom >= highest)
                continue;
            double holderInto = -kInfinity;
            stock.ForEachWithin(tip.x, tip.y, tool.holderRadius, [&](int i, int j, double) {
                const std::size_t c = stock.Index(i, j);
                holderInto = std::max({holderInto, inside(c, stock.At(c), holderBottom),
                                       partHeights.At(i, j) - holderBottom});
            });
            if (holderInto > kRapidContactAllowance)
                Record(report.holders, holderInto - kRapidContactAllowance, holderInto, move, tip);
        }
    }
    return report;
}
}  // namespace

SStockReport CheckStock(const std::vector<SCanonMove>& played, const SStockBlock& block,
                        const StockToolTable& tools, const std::vector<SPartTriangle>& part,
                        std::size_t firstMove, const SCheckPoint& toolAxis)
{
    const std::vector<SCanonMove> moves = PlacedMoves(played);
    const std::size_t madeUp = played.size() - moves.size();
    firstMove = firstMove > madeUp ? firstMove - madeUp : 0;
    if (toolAxis == V{0, 0, 1})
        return FollowStock(moves, block, {}, tools, part, firstMove);
    // Turned so that the tool stands upright. An arc keeps its ends and
    // which way its plane lies there: level, or standing across the levels
    // as a lead's does, though no plane rs274 knows holds it.
    std::vector<SCanonMove> turned;
    turned.reserve(moves.size());
    for (const SCanonMove& move : moves) {
        SCanonMove own = move;
        own.start = TurnedIntoToolFrame(move.start, toolAxis);
        own.end = TurnedIntoToolFrame(move.end, toolAxis);
        own.centre = TurnedIntoToolFrame(move.centre, toolAxis);
        if (move.kind == ECanonMoveKind::kArc) {
            const V normal{move.axis == 0 ? 1.0 : 0.0, move.axis == 1 ? 1.0 : 0.0,
                           move.axis == 2 ? 1.0 : 0.0};
            own.axis = std::abs(TurnedIntoToolFrame(normal, toolAxis).z) > 1 - 1e-9 ? 2 : 0;
        }
        turned.push_back(own);
    }
    const std::size_t first = std::min(firstMove, moves.size());
    const std::vector<SPartTriangle> faces = TurnedIntoToolFrame(BlockFaces(block), toolAxis);
    SStockBlock grid{kInfinity, kInfinity,  -kInfinity, -kInfinity,
                     kInfinity, -kInfinity, block.cell};
    for (const SPartTriangle& t : faces)
        for (const V& p : {t.a, t.b, t.c}) {
            grid.xLow = std::min(grid.xLow, p.x), grid.xHigh = std::max(grid.xHigh, p.x);
            grid.yLow = std::min(grid.yLow, p.y), grid.yHigh = std::max(grid.yHigh, p.y);
            grid.bottom = std::min(grid.bottom, p.z), grid.top = std::max(grid.top, p.z);
        }
    grid.top = std::min(grid.top, block.topAlongTool);
    grid.topAlongTool = block.topAlongTool;
    grid.boxAlongTool = block.boxAlongTool;
    grid.outline = block.outline;
    SStockReport report = FollowStock(turned, grid, faces, tools,
                                      TurnedIntoToolFrame(part, toolAxis), first, moves, toolAxis);
    for (SStockViolation* v :
         {&report.rapids, &report.flutes, &report.engagements, &report.leads, &report.holders})
        if (v->count > 0) {
            v->alongTool = v->tip;
            v->tip = TurnedOutOfToolFrame(v->tip, toolAxis);
        }
    return report;
}
