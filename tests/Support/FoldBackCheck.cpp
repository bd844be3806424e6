#include "Support/FoldBackCheck.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>
#include <utility>

namespace {
using V = SCheckPoint;

// Points of one line agree across it to the posted coordinates' last digit
// (0.1 um, more once the raster is turned); a link or a side lead steps
// across by a good part of a stepover.
constexpr double kAcrossBand = 1e-3;  // mm

// An arc sampled at a step fitted to its radius: a sample misses its extreme
// along the line by no more than kCheckSampleSag, which a small cutter's
// leads, arcs of a fraction of a millimetre, would pass between positions
// kCheckSampleStep apart. A helix or spiral takes its smaller radius.
std::vector<V> ArcPoints(const SCanonMove& move)
{
    const auto radius = [&](const V& p) {
        const V d = p - move.centre;
        return move.axis == 0   ? std::hypot(d.y, d.z)
               : move.axis == 1 ? std::hypot(d.z, d.x)
                                : std::hypot(d.x, d.y);
    };
    return SampleMove(move, RimSampleStep(std::min(radius(move.start), radius(move.end))));
}

struct SLinePoint
{
    V point;
    double along = 0;
    std::size_t move = 0;
};

struct SLine
{
    int tool = -1;
    double across = 0;
    std::size_t firstMove = 0;
    std::vector<SLinePoint> points;
};

// How far a line goes back in one way: the largest drop of the progress
// below the farthest it has reached before.
struct SFold
{
    double depth = 0;
    std::size_t farthest = 0;  // indices in the line's points
    std::size_t back = 0;
};

SFold FoldAlong(const std::vector<SLinePoint>& points, double way)
{
    SFold fold;
    double best = -std::numeric_limits<double>::infinity();
    std::size_t bestAt = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double along = way * points[i].along;
        if (along > best) {
            best = along;
            bestAt = i;
        } else if (best - along > fold.depth) {
            fold = {best - along, bestAt, i};
        }
    }
    return fold;
}

std::string Point(const V& p)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(4) << '(' << p.x << ", " << p.y << ", " << p.z << ')';
    return text.str();
}
}  // namespace

std::string SFoldBackReport::Describe() const
{
    std::ostringstream text;
    text << lines << " raster lines, " << folded << " going back by more than " << limit << " mm";
    if (deepest > 0)
        text << std::fixed << std::setprecision(4) << "; the most: " << deepest
             << " mm, on the line from move " << firstMove << " (line " << firstLine
             << "), back from " << Point(farthest) << " to " << Point(back) << " at move " << move
             << " (line " << line << ")";
    return text.str();
}

SFoldBackReport CheckFoldBack(const std::vector<SCanonMove>& moves, double passAngle, double limit)
{
    const double angle = passAngle * std::numbers::pi / 180;
    const double dx = std::cos(angle), dy = std::sin(angle);
    const auto along = [&](const V& p) { return p.x * dx + p.y * dy; };
    const auto across = [&](const V& p) { return p.y * dx - p.x * dy; };

    SFoldBackReport report;
    report.limit = limit;
    std::optional<SLine> current;
    const auto finish = [&] {
        if (!current)
            return;
        const SLine line = std::move(*current);
        current.reset();
        const auto [low, high] = std::minmax_element(
            line.points.begin(), line.points.end(),
            [](const SLinePoint& a, const SLinePoint& b) { return a.along < b.along; });
        // A plunge or a lift in one place goes nowhere along the direction.
        if (high->along - low->along <= kAcrossBand)
            return;
        ++report.lines;
        const SFold forwards = FoldAlong(line.points, 1);
        const SFold backwards = FoldAlong(line.points, -1);
        const SFold& fold = forwards.depth <= backwards.depth ? forwards : backwards;
        if (fold.depth > limit)
            ++report.folded;
        if (fold.depth <= report.deepest)
            return;
        const SLinePoint& back = line.points[fold.back];
        report.deepest = fold.depth;
        report.firstMove = line.firstMove;
        report.firstLine = moves[line.firstMove].line;
        report.move = back.move;
        report.line = moves[back.move].line;
        report.farthest = line.points[fold.farthest].point;
        report.back = back.point;
    };

    for (std::size_t i = 0; i < moves.size(); ++i) {
        const SCanonMove& move = moves[i];
        if (move.kind == ECanonMoveKind::kTraverse) {
            finish();
            continue;
        }
        const std::vector<V> points = move.kind == ECanonMoveKind::kFeed
                                          ? std::vector<V>{move.start, move.end}
                                          : ArcPoints(move);
        const auto stays = [&](double on) {
            return std::all_of(points.begin(), points.end(),
                               [&](const V& p) { return std::abs(across(p) - on) <= kAcrossBand; });
        };
        if (current && current->tool == move.tool && stays(current->across)) {
            // The move starts where the line's last one ended.
            for (std::size_t k = 1; k < points.size(); ++k)
                current->points.push_back({points[k], along(points[k]), i});
            continue;
        }
        finish();
        if (!stays(across(move.start)))
            continue;
        current = SLine{move.tool, across(move.start), i, {}};
        for (const V& p : points)
            current->points.push_back({p, along(p), i});
    }
    finish();
    return report;
}
