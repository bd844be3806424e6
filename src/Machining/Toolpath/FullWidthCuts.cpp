/*
 * Finds the stretches of roughing moves where the cutter meets uncut ground across its full width
 * and lowers their feed. Moves are sorted into height levels, and each level gets its own grid of
 * nodes that remember which probe last covered them. Walking the segments in order, a disc is
 * stamped at intervals; if it touches no ground older than the previous stamp, that piece is split
 * off and flagged. The order of frags and segments therefore decides the result.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/ArcSpan3D.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathBuffer.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {
using FragSeg = CToolpathBuffer::FragSeg;

// A level's coverage grid may hold at most this many nodes; a finer cell
// than that is coarsened rather than allowed to exhaust memory.
constexpr double kMaxCoverageNodes = double(1 << 24);

bool IsRoughingPlanType(std::int32_t planType)
{
    return planType == kTypeAreaClearancePassesPlan || planType == kTypeHorizontalAreaPassesPlan ||
           planType == kTypeCoreRoughingPassesPlan || planType == kTypeZigZagRoughingPassesPlan;
}

// Coverage of one height level. nx and ny count cells, so there are (nx + 1) * (ny + 1) nodes,
// stored row by row along x. stamps holds the number of the last probe on a node. distance and
// fullWidth carry over from one segment or frag of the level to the next.
struct LevelGrid
{
    double originX = 0, originY = 0, cell = 1;
    std::int64_t nx = 0, ny = 0;
    std::vector<bool> covered;
    std::vector<std::uint32_t> stamps;
    std::uint32_t probes = 0;
    double distance = 0;
    bool fullWidth = true;

    // Whether an older probe than the previous one covered any node.
    bool MarkRectangle(double x0, double x1, double y0, double y1, std::uint32_t a)
    {
        // Rounding inwards takes only nodes inside the rectangle: with origin 0 and cell 0.5, the
        // range 0.6 to 1.7 gives nodes 2 and 3. Clamping keeps the indices on the grid, and a
        // rectangle off the grid or between nodes leaves an empty loop.
        const std::int64_t i0 = std::max<std::int64_t>(0, std::ceil((x0 - originX) / cell));
        const std::int64_t i1 = std::min<std::int64_t>(nx, std::floor((x1 - originX) / cell));
        const std::int64_t j0 = std::max<std::int64_t>(0, std::ceil((y0 - originY) / cell));
        const std::int64_t j1 = std::min<std::int64_t>(ny, std::floor((y1 - originY) / cell));
        bool hit = false;
        for (std::int64_t j = j0; j <= j1; ++j)
            for (std::int64_t i = i0; i <= i1; ++i) {
                const std::size_t node = static_cast<std::size_t>(j * (nx + 1) + i);
                // Successive discs may overlap, so ground of the previous probe must not count.
                // For probe 7 a covered node stamped 5 is a hit, while one stamped 6 or 7 is not.
                if (covered[node] && stamps[node] != a && stamps[node] + 1 != a)
                    hit = true;
                stamps[node] = a;
                covered[node] = true;
            }
        return hit;
    }

    // Thirteen rectangles tiling the disc: full-width when none met older ground.
    bool Probe(const Cxyz<double>& p, double w)
    {
        const std::uint32_t a = ++probes;
        // The outermost corners lie on the circle of radius w, so no rectangle leaves the disc.
        // For w = 10 the square reaches 7.07 each way, the four c1 strips extend it to 9.06, and
        // the eight small c2 pieces fill in beside them up to 8.19.
        const double q = w / std::sqrt(2.0);
        const double c1 = w * std::cos(1.13291), s1 = w * std::sin(1.13291);
        const double c2 = w * std::cos(0.95993), s2 = w * std::sin(0.95993);
        const double x = p.x, y = p.y;
        const double rects[13][4] = {
            {x - q, x + q, y - q, y + q},    {x - c1, x + c1, y + q, y + s1},
            {x - c1, x + c1, y - s1, y - q}, {x - s1, x - q, y - c1, y + c1},
            {x + q, x + s1, y - c1, y + c1}, {x - c2, x - c1, y + q, y + s2},
            {x + c1, x + c2, y + q, y + s2}, {x + q, x + s2, y + c1, y + c2},
            {x + q, x + s2, y - c2, y - c1}, {x + c1, x + c2, y - s2, y - q},
            {x - c2, x - c1, y - s2, y - q}, {x - s2, x - q, y - c2, y - c1},
            {x - s2, x - q, y + c1, y + c2},
        };
        bool hit = false;
        // The call stands left of || so that it runs even after a hit; otherwise the remaining
        // rectangles would go unmarked.
        for (const auto& r : rects)
            hit = MarkRectangle(r[0], r[1], r[2], r[3], a) || hit;
        return !hit;
    }
};

struct XYBox
{
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    void Add(double x, double y, double margin = 0)
    {
        x0 = std::min(x0, x - margin);
        x1 = std::max(x1, x + margin);
        y0 = std::min(y0, y - margin);
        y1 = std::max(y1, y + margin);
    }
    bool Empty() const { return x0 > x1; }
};

ArcSpan3D FlatSpanOf(const FragSeg& segment)
{
    return ArcSpan3D(segment.start, segment.centre, segment.end, segment.radius,
                     {0, 0, segment.clockwise ? -1.0 : 1.0}, true);
}

Cxyz<double> PointAt(const FragSeg& segment, double t)
{
    if (segment.isLine || segment.radius <= 0)
        return segment.start + (segment.end - segment.start) * t;
    return FlatSpanOf(segment).PointAtParameter(t);
}

double XYDistance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
}  // namespace

void CToolpathBuffer::ApplyFullWidthCutReduction(std::int32_t planType, double resolutionFactor,
                                                 double stepdown, double reductionPercent)
{
    MarkFullWidthCuts(planType, resolutionFactor, stepdown);
    // A reduction of 30 percent gives a factor of 0.7; segments without the flag keep the factor
    // they have.
    for (FragListEntry& entry : frags)
        for (FragSeg& segment : entry.segments)
            if (segment.isFullWidth)
                segment.feedFactor = 1 - 0.01 * reductionPercent;
}

void CToolpathBuffer::MarkFullWidthCuts(std::int32_t planType, double resolutionFactor,
                                        double stepdown)
{
    if (!IsRoughingPlanType(planType))
        return;
    if (!(resolutionFactor > 0) || !std::isfinite(resolutionFactor))
        ThrowSourceLocationException(kMsgBadInputData);
    const double cutterRadius = cutter.radius;
    fullWidthResolution = resolutionFactor * 2 * cutterRadius;
    if (!(fullWidthResolution > 0))
        return;

    std::map<float, std::vector<std::uint64_t>> levels;
    // A frag that is not planar joins the height of the last planar one kept before it, or 0 when
    // there is none.
    float previousHeight = 0;
    for (std::uint64_t i = 0; i < frags.size(); ++i) {
        Quaternion identity = IdentityOrientation();
        CFragQueriesHolder frag;
        frag.Assign(CreateEvaluator(*database, frags[i].fragKey, identity, 0));
        if (frag->GetFrag().moveClass != 2)
            continue;
        if (frag->IsPlanar())
            previousHeight = static_cast<float>(GetFragPlanarOffset(*database, frag->GetFrag()));
        levels[previousHeight].push_back(i);
    }

    for (auto level = levels.begin(); level != levels.end(); ++level) {
        const auto next = std::next(level);
        // The map runs from the lowest level up, so the depth is the distance to the level above,
        // and the top level uses stepdown. Heights 0, 5 and 12 with stepdown 4 give 5, 7 and 4.
        const double depth = next == levels.end() ? stepdown : double(next->first) - level->first;
        const double w = cutter.RadiusAtHeight(depth, -1);

        // The extent of the level's moves, arcs by their whole circles.
        XYBox box;
        for (const std::uint64_t i : level->second)
            for (const FragSeg& segment : frags[i].segments) {
                box.Add(segment.start.x, segment.start.y);
                box.Add(segment.end.x, segment.end.y);
                if (!segment.isLine && segment.radius > 0)
                    box.Add(segment.centre.x, segment.centre.y, segment.radius);
            }
        if (box.Empty())
            continue;
        LevelGrid grid;
        const double margin = cutterRadius + fullWidthResolution;
        grid.cell = fullWidthResolution;
        const double width = box.x1 - box.x0 + 2 * margin;
        const double height = box.y1 - box.y0 + 2 * margin;
        // Counted in double, so a huge extent cannot overflow an integer here. A 5000 by 5000 area
        // at cell 1 needs 5001 * 5001 nodes, which is too many; cell 2 needs 2501 * 2501 and fits.
        while ((std::ceil(width / grid.cell) + 1) * (std::ceil(height / grid.cell) + 1) >
               kMaxCoverageNodes)
            grid.cell *= 2;
        grid.originX = box.x0 - margin;
        grid.originY = box.y0 - margin;
        grid.nx = static_cast<std::int64_t>(std::ceil(width / grid.cell));
        grid.ny = static_cast<std::int64_t>(std::ceil(height / grid.cell));
        const std::size_t nodes = static_cast<std::size_t>((grid.nx + 1) * (grid.ny + 1));
        grid.covered.assign(nodes, false);
        grid.stamps.assign(nodes, 0);
        const double spacing = grid.cell / std::sqrt(2.0);

        for (const std::uint64_t i : level->second) {
            SegmentList& list = frags[i].segments;
            for (auto position = list.begin(); position != list.end(); ++position) {
                FragSeg& segment = *position;
                double step;
                if (segment.isLine || segment.radius <= 0) {
                    const double length = XYDistance(segment.start, segment.end);
                    if (length == 0)
                        continue;
                    // One step moves the disc by its own radius: w = 5 on a length of 20 gives
                    // 0.25.
                    step = w / length;
                } else {
                    const double arcLength = segment.radius * FlatSpanOf(segment).Sweep();
                    if (arcLength == 0)
                        continue;
                    step = w / arcLength;
                }
                for (double t = 0;;) {
                    const double u = t + step;
                    const double v = std::min(u, 1.0);
                    grid.distance += XYDistance(PointAt(*position, t), PointAt(*position, v));
                    if (grid.distance >= spacing) {
                        grid.distance = 0;
                        if (grid.Probe(PointAt(*position, v), w)) {
                            grid.fullWidth = true;
                            // Whatever lies before t in this segment has already been judged not
                            // full width, so only the piece from t to v is cut out.
                            const SegmentPosition piece = SplitSegment(position, list, t, v);
                            if (piece != list.end()) {
                                piece->isFullWidth = true;
                                // The remainder, when there is one, is
                                // stepped as a segment of its own.
                                position = piece;
                            }
                            break;
                        }
                        grid.fullWidth = false;
                    } else {
                        // Too little movement for a new probe, so the last verdict holds for this
                        // segment. A true one can only come from an earlier segment or the initial
                        // value, because a successful probe leaves the loop.
                        position->isFullWidth = grid.fullWidth;
                        if (grid.fullWidth)
                            break;
                    }
                    if (u >= 1)
                        break;
                    t = u;
                }
            }
        }
    }
}
