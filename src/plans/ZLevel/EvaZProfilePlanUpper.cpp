#include "plans/ZLevel/EvaZProfilePlan.h"

#include <algorithm>
#include <cmath>

#include "Core/LogFile.h"
#include "Database/EntityDatabase.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Tessellation/TessGeometryBase.h"
#include "Tessellation/TessLinear.h"

namespace {
// Side offset of the first attempt's samples, unless the record is narrower.
constexpr double kSideOffset = 0.1;  // mm
// Reach of the strict inside tests: a sample this near an upper outline
// still counts for the nearest one on the second attempt.
constexpr double kStrictReach = 0.01;  // mm
// Reach of the interiorness attempt: every upper record of a level lies
// within it.
constexpr double kInteriornessReach = 1000.0;  // mm
// A sideways sample must lie inside the record itself by this reach.
constexpr double kOwnInsideReach = 0.01;  // mm

// The box of an upper record without a written toolpath: nothing lies in it.
FloatBox EmptyUpperBox()
{
    FloatBox box;
    box.count = 0;
    box.xmin = box.ymin = box.zmin = 99999.99f;
    box.xmax = box.ymax = box.zmax = -8.88888e28f;
    return box;
}

FloatBox ToolpathBox(CEntityDatabase& database, CEntityKey key)
{
    const CEntityHolderR<CTessToolpath> toolpath(&database, key);
    return toolpath->box;
}

// The segment sets live in the records, built on first use; the records are
// the engine's own, so building one is no change the caller can see.
ToolBoxSet& SegmentSetOf(EvaZProfilePlan& engine, const SZLevelToolpath& record)
{
    auto& owned = const_cast<SZLevelToolpath&>(record);
    engine.BuildLevelToolpathSegmentSet(owned);
    return static_cast<ToolBoxSet&>(*owned.evaluator);
}

// One step of the walk of an outline: where it starts and ends, and, for
// arcs, the centre and the sense.
struct SOutlineStep
{
    Cxyz<double> start, end, centre;
    bool arc = false;
    bool clockwise = false;
};

// The point halfway along the step (by arc length on arcs), pushed to the
// right of the direction of travel by a.
Cxyz<double> SidewaysMidpoint(const SOutlineStep& s, double a)
{
    double mx = 0, my = 0, dx = 0, dy = 0;
    if (s.arc) {
        const double r0x = s.start.x - s.centre.x, r0y = s.start.y - s.centre.y;
        const double r1x = s.end.x - s.centre.x, r1y = s.end.y - s.centre.y;
        const double radius = std::hypot(r0x, r0y);
        double sweep = std::atan2(r0x * r1y - r0y * r1x, r0x * r1x + r0y * r1y);
        // The sweep in the arc's own sense, a full turn for coinciding ends.
        if (s.clockwise && sweep >= 0)
            sweep -= 2 * M_PI;
        else if (!s.clockwise && sweep <= 0)
            sweep += 2 * M_PI;
        const double angle = std::atan2(r0y, r0x) + sweep / 2;
        mx = s.centre.x + radius * std::cos(angle);
        my = s.centre.y + radius * std::sin(angle);
        // The tangent in the sense of travel.
        dx = s.clockwise ? std::sin(angle) : -std::sin(angle);
        dy = s.clockwise ? -std::cos(angle) : std::cos(angle);
    } else {
        mx = (s.start.x + s.end.x) / 2;
        my = (s.start.y + s.end.y) / 2;
        const double length = std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
        if (length > 0) {
            dx = (s.end.x - s.start.x) / length;
            dy = (s.end.y - s.start.y) / length;
        }
    }
    // Right of (dx, dy) is (dy, -dx).
    return {mx + a * dy, my - a * dx, s.start.z};
}

// Walks the outline from its first vertex to its last; visit(step) answers
// false to stop the walk.
template <class Visit> bool WalkOutline(const FMsArray& points, const TGridC& grid, Visit visit)
{
    FGridC view(grid);
    bool haveVertex = false;
    SOutlineStep step;
    for (std::uint64_t p = 0; p < view.count; ++p) {
        const CGridVal code = GetGridPoint(view, p);
        const Cxyz<float> q = points.Point(code.PointIndex());
        const Cxyz<double> point{q.x, q.y, q.z};
        if (code.IsArcCentre()) {
            step.arc = code.IsPlanarArcCentre();
            step.clockwise = code.Kind() == 4;
            step.centre = point;
            continue;
        }
        if (haveVertex) {
            step.end = point;
            if (!visit(step))
                return false;
        }
        haveVertex = true;
        step = SOutlineStep{};
        step.start = point;
    }
    return true;
}
}  // namespace

std::int32_t FindInsideUpperToolpath(double x, double y, const ZLevelToolpaths& upper,
                                     const std::vector<FloatBox>& boxes,
                                     const std::vector<std::int32_t>& found, bool skipBoxes,
                                     bool interiorness, double& value)
{
    const double reach = interiorness ? kInteriornessReach : kStrictReach;
    value = -reach;
    std::int32_t best = -1;
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    for (std::size_t j = 0; j < upper.size() && j < boxes.size(); ++j) {
        const auto index = static_cast<std::int32_t>(j);
        const FloatBox& box = boxes[j];
        if (box.count == 0 || std::find(found.begin(), found.end(), index) != found.end())
            continue;
        if (!skipBoxes && (fx < box.xmin || fx > box.xmax || fy < box.ymin || fy > box.ymax))
            continue;
        if (!upper[j].evaluator)
            continue;  // the engine builds every candidate's set before asking
        const double v =
            MeasureInteriorDistance2D(x, y, reach, static_cast<ToolBoxSet&>(*upper[j].evaluator));
        if (v > 0) {
            value = v;
            return index;
        }
        if (v > value) {
            value = v;
            best = index;
        }
    }
    return skipBoxes ? best : -1;
}

void EvaZProfilePlan::DoFindUpperToolpaths(const SZLevelToolpath& record,
                                           const ZLevelToolpaths& upper,
                                           std::vector<std::int32_t>& result)
{
    if (upper.empty())
        return;
    const FloatBox own = ToolpathBox(Database(), record.toolpathKey);
    double sideOffset = kSideOffset;
    if (own.count > 0) {
        const double cx = own.xmax - own.xmin, cy = own.ymax - own.ymin;
        const double c = cy < cx ? cy : cx;
        if (c > 0 && c / 2 < kSideOffset)
            sideOffset = c / 2;
    }
    std::vector<FloatBox> boxes;
    boxes.reserve(upper.size());
    for (const SZLevelToolpath& u : upper) {
        if (u.toolpathKey == kNoEntity) {
            boxes.push_back(EmptyUpperBox());
            continue;
        }
        boxes.push_back(ToolpathBox(Database(), u.toolpathKey));
        SegmentSetOf(*this, u);
    }
    SegmentSetOf(*this, record);

    FindToolpathPointIsInside(record, boxes, upper, result, sideOffset, false);
    if (result.empty())
        FindToolpathPointIsInside(record, boxes, upper, result, 0, false);
    if (result.empty())
        FindToolpathPointIsInside(record, boxes, upper, result, 0, true);
    if (result.empty())
        CLogFilePtr(kLogWarning | kLogKernelCategory, GetDatabase())
            .AppendText("EvaZProfilePlan::DoFindUpperToolpaths failed to find adjacent toolpath "
                        "for toolpath key ")
            .AppendUnsigned(record.toolpathKey);
}

void EvaZProfilePlan::FindToolpathPointIsInside(const SZLevelToolpath& record,
                                                const std::vector<FloatBox>& boxes,
                                                const ZLevelToolpaths& upper,
                                                std::vector<std::int32_t>& result,
                                                double sideOffset, bool interiorness)
{
    ToolBoxSet& own = SegmentSetOf(*this, record);
    const FMsArray points(record.passPoints);
    std::vector<double> values(upper.size(), 0);
    std::vector<bool> noted(upper.size(), false);
    for (const TGridC& grid : record.passGrids) {
        if (!IsBoundaryLoopKind(grid.passKind))
            continue;
        const bool finished = !WalkOutline(points, grid, [&](const SOutlineStep& step) {
            Cxyz<double> sample = step.start;
            if (sideOffset != 0) {
                sample = SidewaysMidpoint(step, sideOffset);
                if (!(MeasureInteriorDistance2D(sample.x, sample.y, kOwnInsideReach, own) > 0))
                    return true;
            }
            double value = 0;
            const std::int32_t j = FindInsideUpperToolpath(sample.x, sample.y, upper, boxes, result,
                                                           sideOffset == 0, interiorness, value);
            if (j >= 0) {
                result.push_back(j);
                if (interiorness) {
                    values[static_cast<std::size_t>(j)] = value;
                    noted[static_cast<std::size_t>(j)] = true;
                    return true;
                }
            }
            return interiorness || result.size() < upper.size();
        });
        if (finished)
            break;
    }
    if (!interiorness)
        return;
    std::int32_t best = -1;
    for (const std::int32_t j : result)
        if (noted[static_cast<std::size_t>(j)] &&
            (best < 0 ||
             values[static_cast<std::size_t>(j)] > values[static_cast<std::size_t>(best)]))
            best = j;
    if (best < 0)
        return;
    result.assign(1, best);
    CLogFilePtr(kLogInformation | kLogKernelCategory, GetDatabase())
        .AppendText("EvaZProfilePlan::FindToolpathPointIsInside use profile with interiorness ")
        .AppendDouble(values[static_cast<std::size_t>(best)]);
}
