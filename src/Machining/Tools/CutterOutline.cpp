#include "Machining/Tools/CutterOutline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/PolynomialSolvers.h"
#include "Core/ValueList.h"
#include "Geometry/Cxy.h"
#include "Machining/Tools/ToolDefinitions.h"

namespace {
using Point = Cxy<double>;

// A body pair whose half-diameter is this close to the radius below it adds
// a plain rise, not a step.
constexpr double kBodyStepTolerance = 0.001;  // mm
// Joints turning by less than this (the sine of the turn) are left open.
constexpr double kConvexTurn = 0.01f;
// A convex joint is closed by its mitre unless the mitre lies further back
// than this many offsets; then it is bevelled.
constexpr double kMitreLimit = 1.1f;
// Shrunk radii of the first two segments stay at least this wide.
constexpr double kShrunkMinimum = 0.05;  // mm

void RequireFinite(double value, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!std::isfinite(value))
        ThrowSourceLocationException(kMsgBadInputData, file, line);
}

void RequireFiniteList(const RealList& list, const char* file = __builtin_FILE(),
                       int line = __builtin_LINE())
{
    for (double v : list.Elements())
        RequireFinite(v, file, line);
}

Point Start(const CCutterOutlineSegment& s)
{
    return {s.x0, s.y0};
}

Point End(const CCutterOutlineSegment& s)
{
    return {s.x1, s.y1};
}

void SetStart(CCutterOutlineSegment& s, const Point& p)
{
    s.x0 = p.x;
    s.y0 = p.y;
}

void SetEnd(CCutterOutlineSegment& s, const Point& p)
{
    s.x1 = p.x;
    s.y1 = p.y;
}

bool Same(const Point& a, const Point& b)
{
    return a.x == b.x && a.y == b.y;
}

// A zero-length segment is divided by 1 and stays zero.
Point UnitDirection(const CCutterOutlineSegment& s)
{
    const Point d{s.x1 - s.x0, s.y1 - s.y0};
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    return d / (length == 0 ? 1.0 : length);
}
}  // namespace

void BuildCutterOutline(CutterOutline& outline, std::uint64_t& cuttingSegmentCount, double R,
                        double r, double theta, double L, const RealList& body,
                        const RealList& holder)
{
    RequireFinite(R);
    RequireFinite(r);
    RequireFinite(theta);
    RequireFinite(L);
    RequireFiniteList(body);
    RequireFiniteList(holder);
    // At a right angle the flank never reaches the flute length.
    if (std::abs(theta) >= std::numbers::pi / 2)
        ThrowSourceLocationException(kMsgBadInputData);

    TArray<Point> points{HeapAllocator<Point>(GetThreadHeap())};
    if (theta == 0) {
        points.push_back({R, r});
        points.push_back({R, L});
    } else {
        // The tangent point of the corner circle and the flank, then the
        // flank up to the flute length.
        const Point p0{R - r + r * std::cos(theta), r - r * std::sin(theta)};
        points.push_back(p0);
        points.push_back({p0.x + (L - p0.y) * std::sin(theta) / std::cos(theta), L});
    }

    const std::vector<double>& b = body.Elements();
    if (!b.empty() && b.back() != 0) {
        for (std::size_t i = 1; i < b.size(); i += 2) {
            const double half = b[i - 1] / 2;
            const double height = L + b[i];
            const double x = points.back().x;
            const bool steps = std::abs(half - x) > kBodyStepTolerance;
            if (i == 1) {
                points.push_back({x, height});
                if (steps)
                    points.push_back({half, height});
            } else {
                points.push_back({steps ? half : x, height});
            }
        }
    }
    const std::size_t bodyEnd = points.size();

    const std::vector<double>& h = holder.Elements();
    const double top = points.back().y;
    for (std::size_t i = 1; i < h.size(); i += 2)
        points.push_back({h[i - 1] / 2, top + h[i]});
    if (h.size() == 2)
        points.push_back(points.back());

    bool counted = false;
    for (std::size_t j = 1; j < points.size(); ++j) {
        if (j == bodyEnd) {
            // The holder is not joined to the body.
            cuttingSegmentCount = outline.size();
            counted = true;
            continue;
        }
        if (theta != 0 && Same(points[j - 1], points[j]))
            continue;
        outline.push_back({points[j - 1].x, points[j - 1].y, points[j].x, points[j].y});
    }
    if (!counted)
        cuttingSegmentCount = outline.size();
}

void BuildCutterOutline(CutterOutline& outline, std::uint64_t& cuttingSegmentCount,
                        const CToolDefinition& tool)
{
    const CCutterDefinition& cutter = tool.Cutter;
    BuildCutterOutline(outline, cuttingSegmentCount, cutter.GetEffectiveRadius(),
                       cutter.ToolCornerRadius, DegreesToRadians(cutter.ToolTaperAngle),
                       cutter.ToolFluteLength, cutter.ToolBodyDefinition,
                       tool.Holder.ToolHolderDefinition);
}

void CCutter::OffsetOutline(CCutter& target, const CCutter& source, double a, double b, double c)
{
    const CutterOutline& s = source.outline;
    CutterOutline& t = target.outline;
    t.clear();
    const double holderOffset = a + b > a ? a + b : a;
    const auto offsetOf = [&](std::size_t i) {
        return i < source.cuttingSegmentCount ? b : holderOffset;
    };

    Point previousShift{0, 0};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const CCutterOutlineSegment& seg = s[i];
        const double o = offsetOf(i);
        const double dx = seg.x1 - seg.x0;
        const double dy = seg.y1 - seg.y0;
        const double length = std::sqrt(dx * dx + dy * dy);
        const Point shift = length != 0 && dx > 0 ? Point{c + o * dy / length, b - o * dx / length}
                                                  : Point{o + c, b};
        Point start = Start(seg) + shift;
        Point end = End(seg) + shift;
        if (i == 0) {
            if (dx == 0 && source.kind != kCutterOutline && seg.x0 == source.radius &&
                seg.y0 == source.cornerRadius)
                start = {target.radius, target.cornerRadius};
        } else if (Same(shift, previousShift) && Same(Start(seg), End(s[i - 1]))) {
            start = End(t.back());
        }
        if (seg.x0 == seg.x1)
            end.x = start.x;
        if (seg.y0 == seg.y1)
            end.y = start.y;
        t.push_back({start.x, start.y, end.x, end.y});
        previousShift = shift;
    }

    // Close the convex joints the shift opened.
    const std::size_t count = s.size();
    for (std::size_t i = 0; i < count; ++i) {
        const double o = offsetOf(i);
        if (!(o > 0))
            continue;
        const Point u = UnitDirection(s[i]);
        const bool shared =
            i + 1 < count && offsetOf(i + 1) == o && Same(Start(s[i + 1]), End(s[i]));
        const Point n = shared ? UnitDirection(s[i + 1]) : Point{0, 1};
        const Point p = shared ? Start(t[i + 1]) : Point{s[i].x1 + o + c, s[i].y1 + b};
        const double turn = u.x * n.y - u.y * n.x;
        if (!(turn > kConvexTurn))
            continue;
        const Point e = End(t[i]);
        const double along = (u.x * (p.y - e.y) - u.y * (p.x - e.x)) / turn;
        if (along > kMitreLimit * o) {
            const Point bevelStart = e + u * (kMitreLimit * o);
            const Point bevelEnd = p - n * (kMitreLimit * o);
            SetEnd(t[i], bevelStart);
            if (shared)
                SetStart(t[i + 1], bevelEnd);
            t.push_back({bevelStart.x, bevelStart.y, bevelEnd.x, bevelEnd.y});
            continue;
        }
        Point q = e + u * std::max(along, 0.0);
        if (n.x == 0)
            q.x = p.x;
        if (n.y == 0)
            q.y = p.y;
        SetEnd(t[i], q);
        if (shared)
            SetStart(t[i + 1], q);
    }
}

std::int64_t CCutter::GetHolderOutline(CutterOutline& out) const
{
    const double base =
        cuttingSegmentCount < outline.size() ? outline[cuttingSegmentCount].y0 : 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        if (i < cuttingSegmentCount) {
            out.push_back({});
            continue;
        }
        const CCutterOutlineSegment& s = outline[i];
        out.push_back({s.x0, s.y0 - base, s.x1, s.y1 - base});
    }
    return static_cast<std::int64_t>(outline.size());
}

std::int64_t CCutter::GetShrunkOutline(CutterOutline& out, double a) const
{
    const auto clamp = [](double v) { return v > kShrunkMinimum ? v : kShrunkMinimum; };
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const CCutterOutlineSegment& s = outline[i];
        if (i == 0)
            out.push_back({s.x0, s.y0, clamp(s.x1 - a), s.y1});
        else if (i == 1)
            out.push_back({clamp(s.x0 - a), s.y0, clamp(s.x1 - a), s.y1});
        else if (i < cuttingSegmentCount)
            out.push_back({s.x0 - a, s.y0, s.x1 - a, s.y1});
        else
            out.push_back(s);
    }
    return static_cast<std::int64_t>(outline.size());
}
