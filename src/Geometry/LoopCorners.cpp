#include "Geometry/LoopCorners.h"

#include <algorithm>
#include <cmath>

#include "Core/HeapContainers.h"
#include "Core/MathConstants.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Geometry/Segment3D.h"

namespace {
// Corners sharper than this angle all score alike, so near-spikes of
// different widths go in loop order rather than by rounding noise.
constexpr float kSmallestScoredAngle = 0.1f;  // radians
// Normalised z of the corner's cross product beyond which it turns inward
// (counter-clockwise travel); between the two limits the corner is steep.
constexpr double kInwardTurn = 0.1;
// A loop of this many vertices or fewer keeps them all: a quadrilateral
// has no corner whose removal leaves an area outline.
constexpr std::size_t kFewestSmoothedVertices = 4;
// Deviation not yet computed since a neighbour went.
constexpr float kUnknownDeviation = -1.0f;

struct SCornerRecord
{
    std::int32_t entry;
    float deviation;
    float score;
};

Cxyz<double> EntryPoint(const FMsArray& points, const TArray<CGridVal>& entries, std::int32_t k)
{
    const Cxyz<float> p = GetArrayPoint(points, entries[static_cast<std::size_t>(k)].PointIndex());
    return {p.x, p.y, p.z};
}

// The largest squared distance of the entries strictly between prev and next
// (wrapping over the loop's n distinct entries) from the chord prev-next.
float ChordDeviation(const FMsArray& points, const TArray<CGridVal>& entries, std::int32_t n,
                     std::int32_t prev, std::int32_t next)
{
    const Segment3D chord =
        MakeSegment3D(EntryPoint(points, entries, prev), EntryPoint(points, entries, next));
    double worst = 0;
    for (std::int32_t k = (prev + 1) % n; k != next; k = (k + 1) % n)
        worst = std::max(
            worst,
            ClosestPointOnSegmentClamped(chord, EntryPoint(points, entries, k)).distanceSquared);
    return static_cast<float>(worst);
}

// Sharper corners score higher; inward turns, and steep corners whose
// neighbours both lie below, score 0 and are kept.
float CornerScore(const Cxyz<double>& p, const Cxyz<double>& v, const Cxyz<double>& n)
{
    const Cxyz<double> a = p - v;
    const Cxyz<double> b = n - v;
    const Cxyz<double> cross = Cross(a, b);
    const double crossLength = Length(cross);
    const double dot = Dot(a, b);
    const double angle = crossLength == 0 && dot == 0 ? 0.0 : std::atan2(crossLength, dot);
    const float score =
        static_cast<float>(Pi / std::max(angle, static_cast<double>(kSmallestScoredAngle)));
    const double z = crossLength == 0 ? cross.z : cross.z / crossLength;
    if (z > kInwardTurn)
        return 0;
    if (z > -kInwardTurn && a.z < 0 && b.z < 0)
        return 0;
    return score;
}
}  // namespace

void SmoothLoopCorners(const FMsArray& points, TGridC& grid, float d)
{
    TArray<CGridVal> entries;
    {
        FGridC view(grid);
        for (std::uint64_t p = 0; p < view.count; ++p)
            entries.push_back(GetGridPoint(view, p));
    }
    if (entries.size() < 2)
        return;
    const auto n = static_cast<std::int32_t>(entries.size() - 1);
    TArray<SCornerRecord> records;
    for (std::int32_t k = 0; k < n; ++k)
        records.push_back({k, kUnknownDeviation, 0.0f});

    const float limit = d * d;
    while (records.size() > kFewestSmoothedVertices) {
        const std::size_t c = records.size();
        for (std::size_t k = 0; k < c; ++k) {
            SCornerRecord& record = records[k];
            if (record.deviation != kUnknownDeviation)
                continue;
            const std::int32_t prev = records[k == 0 ? c - 1 : k - 1].entry;
            const std::int32_t next = records[k + 1 == c ? 0 : k + 1].entry;
            record.deviation = ChordDeviation(points, entries, n, prev, next);
            record.score = CornerScore(EntryPoint(points, entries, prev),
                                       EntryPoint(points, entries, record.entry),
                                       EntryPoint(points, entries, next));
        }
        std::size_t best = c;
        for (std::size_t k = 0; k < c; ++k) {
            const SCornerRecord& record = records[k];
            if (record.deviation < limit && record.score > 0 &&
                (best == c || record.score > records[best].score))
                best = k;
        }
        if (best == c)
            break;
        records[best == 0 ? c - 1 : best - 1].deviation = kUnknownDeviation;
        records[best + 1 == c ? 0 : best + 1].deviation = kUnknownDeviation;
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(best));
    }

    TArray<CGridVal> kept;
    for (const SCornerRecord& record : records)
        kept.push_back(entries[static_cast<std::size_t>(record.entry)]);
    kept.push_back(kept.front());
    const std::int32_t kind = grid.passKind;
    grid = TGridC(kept.data(), kept.size());
    grid.passKind = kind;
}

Cxy<double> GridSpanPointAt(const FMsArray& points, const CGridVal* entries, std::size_t count,
                            std::uint64_t i, double t)
{
    const auto xy = [&](std::uint64_t k) {
        const Cxyz<float> p = GetArrayPoint(points, entries[k].PointIndex());
        return Cxy<double>{p.x, p.y};
    };
    const Cxy<double> start = xy(i - 1);
    if (entries[i].IsPlanarArcCentre() && i + 1 < count) {
        const Cxy<double> centre = xy(i);
        const Cxy<double> end = xy(i + 1);
        const ArcSpan2D arc{centre.x,
                            centre.y,
                            std::hypot(start.x - centre.x, start.y - centre.y),
                            start.x,
                            start.y,
                            end.x,
                            end.y,
                            entries[i].Kind() == 4};
        return arc.PointAtParameter(t);
    }
    const Cxy<double> end = xy(i);
    // Zero-length span: no direction to move along.
    if (start.x == end.x && start.y == end.y)
        return start;
    return {(1 - t) * start.x + t * end.x, (1 - t) * start.y + t * end.y};
}

Cxy<double> GridSpanPointAt(const FMsArray& points, const FGridC& grid, std::uint64_t i, double t)
{
    FGridC view(grid);
    CGridVal span[3];
    const std::uint64_t last = std::min(i + 1, grid.count - 1);
    for (std::uint64_t k = i - 1; k <= last; ++k)
        span[k - (i - 1)] = GetGridPoint(view, k);
    return GridSpanPointAt(points, span, last - (i - 1) + 1, 1, t);
}
