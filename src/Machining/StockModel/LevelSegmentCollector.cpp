/*
 * Gathers the heights at which a toolpath runs level and picks the Z levels of a stock model from
 * them. CollectSet sends a set's elements through the visitor methods, which reduce each element
 * to straight chords and hand those to AddLevel. Levels and OffsetLevels grow in step there and
 * are not cleared between sets. ChooseStockZLevels takes both lists by value and uses them up from
 * the highest height down.
 */
#include "Machining/StockModel/LevelSegmentCollector.h"

#include <algorithm>
#include <cmath>

#include "Geometry/ChordCount.h"
#include "Geometry/VerticalArc.h"
#include "Machining/ToolBoxSet/ArcChords.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

// The ends are compared exactly, so heights a rounding apart count as sloped. MinZ and MaxZ start
// at 0 and need their values before the walk. Only direct repeats are dropped: 5, 5, 7, 5 adds 5,
// 7, 5.
void CLevelSegmentCollector::AddLevel(float z0, float z1)
{
    if (z0 != z1) {
        ++SlopedCount;
    } else if ((HasLevel == 0 || LastLevel != z0) && MinZ <= z0 && z0 <= MaxZ) {
        LastLevel = z0;
        Levels.push_back(z0);
        OffsetLevels.push_back(z0 + LevelOffset);
        HasLevel = 1;
    }
    ++SegmentCount;
}

void CLevelSegmentCollector::AddArc(bool clockwise, const Cxyz<float>& start,
                                    const Cxyz<float>& centre, const Cxyz<float>& end)
{
    const Cxyz<double> s{start.x, start.y, start.z}, c{centre.x, centre.y, centre.z},
        e{end.x, end.y, end.z};
    const double radius = std::sqrt((s.x - c.x) * (s.x - c.x) + (s.y - c.y) * (s.y - c.y) +
                                    (s.z - c.z) * (s.z - c.z));
    // A toolpath may carry an arc that collapsed to its centre: its chord
    // is the move.
    if (!(radius > 0) || !std::isfinite(radius)) {
        AddLevel(start.z, end.z);
        return;
    }
    const ::VerticalArc arc = MakeVerticalArc(s, c, e, clockwise);
    const double a0 = arc.clampedStartAngle;
    const double sweep = std::fabs(arc.clampedEndAngle - arc.clampedStartAngle);
    const double turn = arc.clampedEndAngle - arc.clampedStartAngle;
    const int n = SegmentCountForArc(arc.radius, sweep, kChordTolerance);
    float previous = start.z;
    for (int i = 1; i < n; ++i) {
        const auto z = static_cast<float>(arc.PointAtAngle(a0 + i * turn / n).z);
        AddLevel(previous, z);
        previous = z;
    }
    // The last chord ends at the given height, not at one computed from the angle, so rounding
    // cannot make a level chord sloped here.
    AddLevel(previous, end.z);
}

void CLevelSegmentCollector::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                  const SSegmentTag&)
{
    AddLevel(static_cast<float>(start.z), static_cast<float>(end.z));
}

void CLevelSegmentCollector::Helix(bool clockwise, const Cxyz<double>& start,
                                   const Cxyz<double>& centre, const Cxyz<double>& end,
                                   const SSegmentTag& tag)
{
    // Written as a negation so that a NaN radius, too, falls back to the single chord.
    if (!(std::hypot(start.x - centre.x, start.y - centre.y) > 0)) {
        AddLevel(static_cast<float>(start.z), static_cast<float>(end.z));
        return;
    }
    ForEachFlatArcChord(clockwise, start, centre, end, kChordTolerance, tag.rotation,
                        [this](const Cxyz<double>& a, const Cxyz<double>& b) {
                            AddLevel(static_cast<float>(a.z), static_cast<float>(b.z));
                        });
}

void CLevelSegmentCollector::VerticalArc(bool upper, const Cxyz<double>& start,
                                         const Cxyz<double>& centre, const Cxyz<double>& end,
                                         const SSegmentTag&)
{
    const auto f = [](const Cxyz<double>& p) {
        return Cxyz<float>{static_cast<float>(p.x), static_cast<float>(p.y),
                           static_cast<float>(p.z)};
    };
    AddArc(upper, f(start), f(centre), f(end));
}

void CLevelSegmentCollector::CollectSet(ToolBoxSet& set)
{
    LevelOffset = static_cast<float>(set.cutter.cornerRadius);
    // The next set may have another corner radius, so a height equal to the last one must be added
    // again with its own offset.
    HasLevel = 0;
    VisitToolBoxSetElements(set, *this, Quaternion{0, 0, 0, 1});
}

std::vector<float> ChooseStockZLevels(std::vector<float> levels, std::vector<float> offsetLevels,
                                      float top, float minStep, float maxStep)
{
    std::sort(levels.begin(), levels.end());
    std::sort(offsetLevels.begin(), offsetLevels.end());
    std::vector<float> chosen = {top};
    // With top 10, levels 0, 4, 10, offset levels 2, 6, 12, minStep 1 and maxStep 5: 4 lies below
    // the limit 5, so 6 is taken, then 4, then 0.
    while (!levels.empty()) {
        const float last = chosen.back();
        // Read before the popping below: when that empties the list, the lowest level still closes
        // the result, even if it is nearer than minStep.
        const float lowest = levels.front();
        while (!levels.empty() && levels.back() >= last - minStep)
            levels.pop_back();
        while (!offsetLevels.empty() && offsetLevels.back() >= last - minStep)
            offsetLevels.pop_back();
        // Steps of maxStep summed in floats miss a flat height by rounding:
        // within the slack it counts as reached, or two levels would stand a
        // rounding apart.
        const float slack = 1e-5f * std::max(1.0f, std::fabs(last));
        const float limit = last - maxStep;
        float next = lowest;
        if (!levels.empty()) {
            next = levels.back();
            if (next < limit - slack) {
                next = offsetLevels.empty() ? limit : offsetLevels.back();
                if (next < limit - slack)
                    next = limit;
            }
        }
        if (next != last)
            chosen.push_back(next);
    }
    return chosen;
}
