#include <algorithm>

#include "Core/LiveWorkUnit.h"
#include "Tessellation/Triangulator/FacetChecker.h"
#include "Tessellation/Triangulator/PSMesh.h"
#include "Tessellation/Triangulator/TrimSegment.h"

namespace {
// A box side shorter than this (squared, mm²) never seeds a flood.
constexpr double kShortestSeedSquared = 4e-08;
// Flood steps between two cancellation points: a fill of a large mesh runs
// for seconds, yet a check costs little beside a few thousand steps.
constexpr std::size_t kFloodStepsPerCheck = 4096;

// Asks the unit whether the run may go on, leaving its progress as it is:
// the orientation publishes its share only when it ends.
void CheckCancelled(LiveWorkUnit* unit)
{
    if (unit)
        unit->SetProgress(LiveWorkUnit::kKeepProgress);
}

Cxyz<double> PointOf(const PSVertex& v)
{
    return {v.X, v.Y, v.Z};
}

bool Odd(const TArray<std::int64_t>& multiplicities, std::int64_t trimEdge)
{
    return trimEdge >= 0 && static_cast<std::size_t>(trimEdge) < multiplicities.size() &&
           multiplicities[static_cast<std::size_t>(trimEdge)] % 2 != 0;
}
}  // namespace

std::int64_t PSMesh::FloodRegion(const TArray<std::int64_t>& multiplicities, std::int64_t seed,
                                 bool label, LiveWorkUnit* unit)
{
    TArray<std::pair<std::int64_t, bool>> queue;
    const std::size_t limit = 3 * Triangles.size();
    queue.emplace_back(seed, label);
    std::int64_t labelled = 0;
    for (std::size_t next = 0; next < queue.size() && queue.size() < limit; ++next) {
        if (next > 0 && next % kFloodStepsPerCheck == 0)
            CheckCancelled(unit);
        const auto [t, inside] = queue[next];
        PSTriangle& triangle = TriangleAt(t);
        const std::int32_t value = inside ? kInsideTrimmed : kOutsideTrimmed;
        if (triangle.Inside == value)
            continue;
        if (triangle.Inside != kInsideUnlabelled) {
            triangle.Inside = kInsideUnlabelled;
            --labelled;
            break;
        }
        triangle.Inside = value;
        ++labelled;
        for (const std::int64_t e : triangle.Edges) {
            if (e == kNoIndex)
                continue;
            const PSEdge& edge = Edges[static_cast<std::size_t>(e)];
            const std::int64_t other = edge.Triangles[0] + edge.Triangles[1] - t;
            if (!edge.Passable || other == kNoIndex)
                continue;
            queue.emplace_back(other, Odd(multiplicities, edge.TrimEdge) ? !inside : inside);
        }
    }
    return labelled;
}

bool PSMesh::LabelRegions(const TArray<TrimSegment>& trimEdges, bool boundaryOrientation,
                          double tolerance, LiveWorkUnit* unit)
{
    TArray<std::int64_t> multiplicities;
    for (const TrimSegment& t : trimEdges)
        multiplicities.push_back(t.useCount);
    const auto side = [&](const PSEdge& edge, bool alongU) {
        const PSVertex& a = Vertices[static_cast<std::size_t>(edge.Vertices[0])];
        const PSVertex& b = Vertices[static_cast<std::size_t>(edge.Vertices[1])];
        return alongU
                   ? ((a.U == Box.UMin && b.U == Box.UMin) || (a.U == Box.UMax && b.U == Box.UMax))
                   : ((a.V == Box.VMin && b.V == Box.VMin) || (a.V == Box.VMax && b.V == Box.VMax));
    };
    // The triangle of a candidate seed edge, or -1.
    const auto seedOf = [&](const PSEdge& edge, bool alongU) -> std::int64_t {
        if (edge.Triangles[0] != kNoIndex && edge.Triangles[1] != kNoIndex)
            return kNoIndex;
        if (!side(edge, alongU))
            return kNoIndex;
        const Cxyz<double> d = PointOf(Vertices[static_cast<std::size_t>(edge.Vertices[1])]) -
                               PointOf(Vertices[static_cast<std::size_t>(edge.Vertices[0])]);
        if (!(LengthSquared(d) >= kShortestSeedSquared))
            return kNoIndex;
        const std::int64_t t =
            edge.Triangles[0] != kNoIndex ? edge.Triangles[0] : edge.Triangles[1];
        return TriangleAt(t).Inside == kInsideUnlabelled ? t : kNoIndex;
    };
    const auto search = [&](bool alongU, bool trimmedOnly, std::int64_t& seedEdge) {
        for (std::size_t e = 0; e < Edges.size(); ++e) {
            const PSEdge& edge = Edges[e];
            if (trimmedOnly && !(edge.TrimEdge != kNoIndex &&
                                 static_cast<std::size_t>(edge.TrimEdge) < multiplicities.size() &&
                                 multiplicities[static_cast<std::size_t>(edge.TrimEdge)] > 0))
                continue;
            const std::int64_t t = seedOf(edge, alongU);
            if (t != kNoIndex) {
                seedEdge = static_cast<std::int64_t>(e);
                return t;
            }
        }
        return kNoIndex;
    };
    const auto allLabelled = [&] {
        return std::none_of(Triangles.begin(), Triangles.end(),
                            [](const PSTriangle& t) { return t.Inside == kInsideUnlabelled; });
    };
    for (;;) {
        // Every search scans all edges: a mesh of many walled regions makes
        // as many scans.
        CheckCancelled(unit);
        std::int64_t seedEdge = kNoIndex, seed = kNoIndex;
        if (!ClosedInU)
            seed = search(true, false, seedEdge);
        if (seed == kNoIndex && !ClosedInV)
            seed = search(false, false, seedEdge);
        if (seed == kNoIndex)
            OpenSidesExhausted = true;
        if (seed == kNoIndex && ClosedInU)
            seed = search(true, true, seedEdge);
        if (seed == kNoIndex && ClosedInV)
            seed = search(false, true, seedEdge);
        if (seed == kNoIndex && ClosedInU)
            seed = search(true, false, seedEdge);
        if (seed == kNoIndex && ClosedInV)
            seed = search(false, false, seedEdge);
        if (seed == kNoIndex)
            break;
        const bool label =
            Odd(multiplicities, Edges[static_cast<std::size_t>(seedEdge)].TrimEdge) !=
            boundaryOrientation;
        // A fill that labels nothing (its seed conflicted at once) would be
        // met by the same search again: the finish step decides instead.
        if (FloodRegion(multiplicities, seed, label, unit) <= 0)
            break;
        if (allLabelled())
            break;
    }
    for (PSTriangle& t : Triangles) {
        if (t.Inside != kInsideUnlabelled)
            continue;
        const double height =
            TriangleHeight(PointOf(Vertices[static_cast<std::size_t>(t.Vertices[0])]),
                           PointOf(Vertices[static_cast<std::size_t>(t.Vertices[1])]),
                           PointOf(Vertices[static_cast<std::size_t>(t.Vertices[2])]));
        if (height >= tolerance)
            return false;
        t.Inside = kOutsideTrimmed;
    }
    return true;
}

bool PSMesh::VoteByBoxSides(bool boundaryOrientation, bool& undecided) const
{
    undecided = true;
    if (Triangles.empty())
        return false;
    // Sides u low, u high, v low, v high.
    bool byInside[4] = {}, byOutside[4] = {};
    const bool collapsed[4] = {CollapsedAtUMin, CollapsedAtUMax, CollapsedAtVMin, CollapsedAtVMax};
    for (const PSTriangle& t : Triangles) {
        int count[4] = {};
        for (const std::int64_t v : t.Vertices) {
            const PSVertex& p = Vertices[static_cast<std::size_t>(v)];
            count[0] += p.U == Box.UMin;
            count[1] += p.U == Box.UMax;
            count[2] += p.V == Box.VMin;
            count[3] += p.V == Box.VMax;
        }
        for (int s = 0; s < 4; ++s)
            if (count[s] == 2) {
                byInside[s] = byInside[s] || t.Inside == kInsideTrimmed;
                byOutside[s] = byOutside[s] || t.Inside == kOutsideTrimmed;
            }
    }
    for (const bool testCollapsed : {true, false}) {
        bool insideOnly = false, outsideOnly = false;
        for (int s = 0; s < 4; ++s) {
            if (testCollapsed && collapsed[s])
                continue;
            insideOnly = insideOnly || (byInside[s] && !byOutside[s]);
            outsideOnly = outsideOnly || (byOutside[s] && !byInside[s]);
        }
        if (insideOnly != outsideOnly) {
            undecided = false;
            return insideOnly != boundaryOrientation;
        }
        if (insideOnly && outsideOnly)
            return false;
    }
    return false;
}

bool PSMesh::TrimAgreesWithLabels(const TArray<TrimSegment>& trimEdges) const
{
    if (std::none_of(Triangles.begin(), Triangles.end(),
                     [](const PSTriangle& t) { return t.Inside == kInsideTrimmed; }))
        return true;
    for (const TrimSegment& trim : trimEdges) {
        if (trim.removed || trim.useCount % 2 == 0)
            continue;
        if (trim.meshEdge < 0 || static_cast<std::size_t>(trim.meshEdge) >= Edges.size())
            return false;
        const PSEdge& edge = Edges[static_cast<std::size_t>(trim.meshEdge)];
        if (edge.Triangles[0] == kNoIndex && edge.Triangles[1] == kNoIndex)
            return false;
        for (const std::int64_t t : edge.Triangles) {
            if (t == kNoIndex)
                continue;
            const PSTriangle& triangle = Triangles[static_cast<std::size_t>(t)];
            for (std::size_t k = 0; k < 3; ++k) {
                const std::int64_t a = triangle.Vertices[k], b = triangle.Vertices[(k + 1) % 3];
                if (triangle.Inside == kInsideTrimmed && trim.startVertex == a &&
                    trim.endVertex == b)
                    return true;
                if (triangle.Inside == kOutsideTrimmed && trim.startVertex == b &&
                    trim.endVertex == a)
                    return true;
            }
        }
    }
    return false;
}

void PSMesh::ReverseRegions()
{
    for (PSTriangle& t : Triangles)
        if (t.Inside == kInsideTrimmed)
            t.Inside = kOutsideTrimmed;
        else if (t.Inside == kOutsideTrimmed)
            t.Inside = kInsideTrimmed;
}
