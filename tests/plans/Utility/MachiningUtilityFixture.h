/*
 * Builds curve plans in a test database and turns toolpath frags into plain segment lists that
 * tests can measure. Keys from MakeCurve feed MakeCurvesPlan, whose plan serves as a source; the
 * keys that OutputFrags reads from a plan's output go one by one to Walk. DistanceToPolygon then
 * compares walked points with an input outline, in x and y only.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Display/EvaToolpathFrag.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "plans/Pattern/PatternFixture.h"

inline constexpr std::int32_t kParamCurves = 7752;
inline constexpr std::int32_t kParamAlongCurveDepth = 7750;
inline constexpr std::int32_t kParamAlongCurveReverse = 7793;
inline constexpr std::int32_t kParamAlongCurveSide = 7794;
inline constexpr std::int32_t kParamAlongCurveFullOffset = 7796;
inline constexpr std::int32_t kParamAlongCurveFullDepth = 7819;
inline constexpr std::int32_t kOutputTrimBoundaries = 7801;

// One segment of a written pass as its frag walks it.
struct SWalkedSegment
{
    bool arc = false;
    // Centre and radius are copied from the iterator whatever the segment's kind, so check arc
    // before relying on them.
    Cxyz<double> start, end, centre;
    double radius = 0;
};

// The frag's segments, its length and whether it closes on itself.
struct SWalkedFrag
{
    std::vector<SWalkedSegment> segments;
    double length = 0;
    bool closed = false;
};

struct SMachiningUtilityDatabase : SPatternDatabase
{
    // A polyline curve through the points, committed.
    CEntityKey MakeCurve(const std::vector<Cxyz<float>>& points)
    {
        CEntityKey key = kNoEntity;
        {
            // The holder starts from kNoEntity and sets key to the new entity. The inner scope
            // releases it before the commit.
            CEntityHolderW<CTessSimpleCurve> curve(&database, kTypeTessSimpleCurve, key);
            for (const Cxyz<float>& p : points)
                curve->points.AppendPoint(p);
            curve->passes.emplace_back().count = points.size();
            // The box depends on the points, so it is computed after they are all in.
            curve->RecomputeBox();
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A plan whose Tessellations output is a collection of the curves.
    CEntityKey MakeCurvesPlan(const std::vector<CEntityKey>& curves)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessCollection> collection(&database, kTypeTessCollection, key);
            for (const CEntityKey curve : curves)
                collection->AddKey(curve);
        }
        database.GetEntityStore().CommitEntity(key);
        return MakeSourcePlan(kOutputTessellations, key);
    }

    CEntityKey FindOutput(CEntityKey plan, std::int32_t outputId)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        return read->FindOutputKey(outputId);
    }

    std::vector<CEntityKey> OutputFrags(CEntityKey plan, std::int32_t outputId)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        CEntityHolderR<CTessCollection> collection(&database, read->FindOutputKey(outputId));
        const auto& keys = collection->GetMembers().Elements();
        // The keys are copied out before the two read holders are released.
        return {keys.begin(), keys.end()};
    }

    SWalkedFrag Walk(CEntityKey frag)
    {
        const Quaternion identity{0, 0, 0, 1};
        EvaluatorHolder<EvaToolpathFrag> evaluator(database, frag, identity, 0);
        SWalkedFrag out;
        out.length = evaluator->GetFragLength();
        CFragIterator walk(*evaluator.Get(), false);
        do {
            // In a do-while loop, continue jumps to the condition, so Next still advances past a
            // position with nothing loaded.
            if (!walk.loaded)
                continue;
            out.segments.push_back(
                {IsAnyArcKind(walk.kind), walk.start, walk.end, walk.centre, walk.radius});
        } while (walk.Next());
        // front and back need at least one segment; an empty walk stays not closed.
        if (!out.segments.empty()) {
            const Cxyz<double> d = out.segments.front().start - out.segments.back().end;
            out.closed = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < 1e-4;
        }
        return out;
    }
};

// The distance in plan from the point to the polygon's edges.
inline double DistanceToPolygon(const std::vector<Cxyz<float>>& polygon, const Cxyz<double>& p)
{
    double best = 1e300;
    // Only neighbouring points form edges, so the polygon has to repeat its first point at the end
    // for the closing edge to count. Fewer than two points give 1e300.
    for (std::size_t i = 0; i + 1 < polygon.size(); ++i) {
        const double ax = polygon[i].x, ay = polygon[i].y;
        const double ex = polygon[i + 1].x - ax, ey = polygon[i + 1].y - ay;
        const double l2 = ex * ex + ey * ey;
        // An edge of zero length is measured from its start point, which avoids dividing by zero.
        double t = l2 == 0 ? 0 : ((p.x - ax) * ex + (p.y - ay) * ey) / l2;
        // Clamping keeps the nearest point on the edge. For the edge (0,0) to (10,0) and the point
        // (13,4), t is 1.3 and becomes 1, so the distance is hypot(3, 4) = 5.
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - ax - t * ex, p.y - ay - t * ey));
    }
    return best;
}
