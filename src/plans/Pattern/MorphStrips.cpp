/*
 * Joins the valid patches of a graph into strips, groups linked strips into ordered regions, makes
 * each strip's passes and links the pass records. BuildMorphStrips comes first, because it writes
 * the strip number into each patch that the neighbour lists are translated through.
 * BuildMorphRegions then fills those lists for every strip and sorts each region by them.
 * MakePasses appends points, grids, clipped pieces and records to a shared work object, whose
 * counter numbers the passes across strips. LinkMorphPassRecords needs the finished pass numbers
 * of neighbouring strips, so it comes last.
 */
#include "plans/Pattern/MorphStrips.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "plans/Pattern/PatternMessages.h"

namespace {
constexpr double kHalfPi = 1.5707963267948966;

// The least step of an interior pass in the patch parameter a: without it a
// tolerance and a shortest chord of 0 could halve the step until a stops
// moving. A runaway pass then meets the pattern's point limit.
constexpr double kMinimumAdvance = 1e-6;

// The patch field across an edge of the side: which of the edge's two
// patches lies across depends on the side and the patch's orientation.
std::int32_t AcrossEdge(const MorphEdge& edge, int side, bool orientation)
{
    // Sides 0 and 3 run along one circuit of the face and sides 1 and 2 run against it, so the two
    // pairs read opposite fields. With orientation true, side 0 reads PatchForward and side 2
    // reads PatchReverse; with false they swap.
    const bool forward = (side == 0 || side == 3) ? orientation : !orientation;
    return forward ? edge.PatchForward : edge.PatchReverse;
}

void AppendAll(TArray<std::int32_t>& to, const TArray<std::int32_t>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// Appends a pass point and its index to the grid, within the pattern's
// point limit.
void AppendPassPoint(MorphPassWork& work, const Cxy<double>& p)
{
    // The index is taken before the append, so the code written to the grid names the new point.
    // The caller must have opened a grid first, since the code goes to the last one.
    const std::size_t index = work.points.PointCount();
    if (index >= kMaxPatternPoints)
        throw CPlanAbortException(kMsgPatternTooManyPoints);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        throw CPlanAbortException(kMsgPatternValueNotFinite);
    work.points.AppendPoint({static_cast<float>(p.x), static_cast<float>(p.y), 0.0f});
    work.grids.back().Append(CGridVal(index));
}

// Fails unless the patches are the same one, answering it; -1 otherwise.
std::int32_t AllSame(const TArray<std::int32_t>& list)
{
    // An empty list also answers -1, which keeps front() from being read on a list without
    // elements.
    if (list.empty())
        return -1;
    for (const std::int32_t p : list)
        if (p != list.front())
            return -1;
    return list.front();
}

// The one-to-one partner across side 2 or 3: every edge of the side faces
// the same patch, whose opposite side faces one patch along all its edges.
std::int32_t OneToOneNeighbour(const MorphGraph& graph, const MorphPatch& patch, int side)
{
    TArray<std::int32_t> across;
    NeighboursAcrossSide(graph, patch, side, across);
    // NeighboursAcrossSide leaves out edges with no matching patch, so a shorter list means that
    // part of the side has no partner. If edges 5 and 6 both face patch 2 the side passes; if 6
    // faces patch 4 or nothing, the strip ends here.
    if (across.size() < patch.SideEdges[side].size())
        return -1;
    const std::int32_t q = AllSame(across);
    if (q < 0)
        return -1;
    const MorphPatch& other = graph.Patches[static_cast<std::size_t>(q)];
    // Strips run from side 2 to side 3, so leaving by side 3 enters the next patch by its side 2,
    // and the other way round.
    const int opposite = side == 2 ? 3 : 2;
    TArray<std::int32_t> back;
    NeighboursAcrossSide(graph, other, opposite, back);
    if (back.size() < other.SideEdges[opposite].size() || AllSame(back) < 0)
        return -1;
    return q;
}

Cxy<double> Middle(const Cxy<double>& a, const Cxy<double>& b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

double Distance(const Cxy<double>& a, const Cxy<double>& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
}  // namespace

// Gives one entry per matching edge, in edge order and with repeats: OneToOneNeighbour compares
// the count with the number of edges. The list is cleared first, so callers that gather over
// several patches go through a scratch list and AppendAll.
void NeighboursAcrossSide(const MorphGraph& graph, const MorphPatch& patch, int side,
                          TArray<std::int32_t>& out)
{
    out.clear();
    for (const std::int32_t e : patch.SideEdges[side]) {
        const std::int32_t q =
            AcrossEdge(graph.Edges[static_cast<std::size_t>(e)], side, patch.Orientation);
        if (q < 0)
            continue;
        const MorphPatch& other = graph.Patches[static_cast<std::size_t>(q)];
        // A patch of the other orientation counts as no neighbour, just like an invalid one, so a
        // strip holds patches of one orientation.
        if (other.Valid && other.Orientation == patch.Orientation)
            out.push_back(q);
    }
}

// Side 2 lies at a = 0, so the partner across it ends where this patch begins.
std::int32_t PreviousInStrip(const MorphGraph& graph, const MorphPatch& patch)
{
    return OneToOneNeighbour(graph, patch, 2);
}

std::int32_t NextInStrip(const MorphGraph& graph, const MorphPatch& patch)
{
    return OneToOneNeighbour(graph, patch, 3);
}

double LargestChordSweep(double radius, double tolerance)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(tolerance > 0) || !std::isfinite(tolerance))
        throw CPlanAbortException(kMsgMorphToleranceNotPositive);
    // With the radius at or below the tolerance, d would be zero or negative and the formula would
    // lose its meaning, so a quarter turn is the answer.
    if (!(radius > tolerance))
        return kHalfPi;
    // The chord whose sagitta is the tolerance: half of it subtends
    // atan2(sqrt(r^2 - (r - tol)^2), r - tol).
    const double d = radius - tolerance;
    // For radius 10 and tolerance 0.1, d is 9.9, the root is about 1.411 and the result about
    // 0.283 radians. The max keeps the root's argument from going below zero.
    return 2 * std::atan2(std::sqrt(std::max(0.0, radius * radius - d * d)), d);
}

MorphStrip::MorphStrip(TArray<std::int32_t> chain, MorphGraph& graph,
                       const MorphPassSettings& settings)
    : Patches(std::move(chain)), Graph(&graph), Settings(settings)
{
    // Changes the strip's own copy of the settings: a negative maximum selects 10. Zero is kept,
    // and NextPassPoint then falls back to kMinimumAdvance.
    if (Settings.ThinSegmentLengthMax < 0)
        Settings.ThinSegmentLengthMax = 10;
}

// Turns patch indices into sorted, unique strip numbers, in place. Patches 4, 7 and 7 lying in
// strips 1, 0 and 0 become {0, 1}. A list must go through this once only, as a second time would
// use strip numbers as patch indices.
void MorphStrip::ToStripNumbers(TArray<std::int32_t>& list) const
{
    for (std::int32_t& p : list)
        p = Graph->Patches[static_cast<std::size_t>(p)].Strip;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Needs the strip number of every neighbouring patch, so all strips must have been built. Across
// sides 2 and 3 only the chain's two ends are asked, while sides 0 and 1 are gathered over every
// patch.
void MorphStrip::CollectNeighbourStrips()
{
    TArray<std::int32_t> across;
    const MorphPatch& first = Graph->Patches[static_cast<std::size_t>(Patches.front())];
    const MorphPatch& last = Graph->Patches[static_cast<std::size_t>(Patches.back())];
    NeighboursAcrossSide(*Graph, first, 2, StartStrips);
    NeighboursAcrossSide(*Graph, last, 3, EndStrips);
    Side0Strips.clear();
    Side1Strips.clear();
    for (const std::int32_t p : Patches) {
        const MorphPatch& patch = Graph->Patches[static_cast<std::size_t>(p)];
        NeighboursAcrossSide(*Graph, patch, 0, across);
        AppendAll(Side0Strips, across);
        NeighboursAcrossSide(*Graph, patch, 1, across);
        AppendAll(Side1Strips, across);
    }
    // These sums are made while the lists still hold patch indices; the loop below then translates
    // all six lists once each.
    PrecedingStrips = StartStrips;
    AppendAll(PrecedingStrips, Side0Strips);
    FollowingStrips = EndStrips;
    AppendAll(FollowingStrips, Side1Strips);
    for (TArray<std::int32_t>* list :
         {&StartStrips, &Side0Strips, &EndStrips, &Side1Strips, &PrecedingStrips, &FollowingStrips})
        ToStripNumbers(*list);
}

std::pair<int, double> MorphStrip::PassCount() const
{
    // The longest cross side sets the count. Side 2 is read for the first patch alone, because
    // further on it is joined to side 3 of the patch before.
    double L = Graph->Patches[static_cast<std::size_t>(Patches.front())].SideLengths[2];
    for (const std::int32_t p : Patches)
        L = std::max(L, Graph->Patches[static_cast<std::size_t>(p)].SideLengths[3]);
    // A stepover of 0 gives infinity or NaN here, and the negated test below refuses both before
    // the cast to int.
    const double quotient = L / Settings.MachStepover;
    // More passes than the pattern holds points can never be made.
    if (!(quotient < static_cast<double>(kMaxPatternPoints)))
        throw CPlanAbortException(kMsgPatternTooManyPoints);
    // Length 25 with stepover 10 gives 2.5, so n is 3 and the spacing about 8.33. An exact
    // multiple also rounds up: length 20 gives 3, not 2. A length of 0 gives n = 1 and no interior
    // pass.
    const int n = static_cast<int>(quotient) + 1;
    return {n, 1.0 / n};
}

// Finds the next point of an interior pass after parameter a and returns its parameter. It tries a
// long step first and halves it while the chord's midpoint lies too far from the patch point at
// the middle parameter.
double MorphStrip::NextPassPoint(double a, double b, const MorphPatch& patch,
                                 const Cxy<double>& previous, Cxy<double>& next) const
{
    const double L0 = patch.SideLengths[0];
    const double L1 = patch.SideLengths[1];
    const double shorter = std::min(L0, L1);
    const double longer = std::max(L0, L1);
    // A maximum of 10 on a shorter side of 40 gives a step of 0.25. The cap of 0.5 makes each
    // patch take at least two steps, and 0.1 stands in for a side of length 0 to avoid dividing by
    // it.
    double step = std::min(Settings.ThinSegmentLengthMax / (shorter == 0 ? 0.1 : shorter), 0.5);
    // Catches a step of 0 as well as NaN, since neither compares as at least the minimum.
    if (!(step >= kMinimumAdvance))
        step = kMinimumAdvance;
    double t = std::min(a + step, 1.0);
    // Steps that add up to 1 in exact arithmetic fall short of it in
    // floating point: the remainder would be a point on top of the last.
    if (1 - t < kMinimumAdvance)
        t = 1;
    next = patch.PointAt(t, b);
    double g = t == a ? a : (a + t) / 2;
    Cxy<double> C = patch.PointAt(g, b);
    double deviation = Distance(Middle(previous, next), C);
    const double shortest = Settings.ThinSegmentLengthMin / (longer == 0 ? 1 : longer);
    // Each turn makes the middle point the new end: from a = 0 and t = 0.5, the end moves to 0.25
    // and the next test is at 0.125. The check on g - a is what guarantees progress, because g
    // becomes the returned parameter and the loop in MakePasses ends only if a keeps growing.
    while (deviation > Settings.SpiralLinearisationTolerance &&
           Distance(next, previous) > shortest && g - a >= kMinimumAdvance) {
        next = C;
        t = g;
        g = g == a ? a : (a + g) / 2;
        C = patch.PointAt(g, b);
        deviation = Distance(Middle(previous, next), C);
    }
    return t;
}

// Collects the side 0 edges with no valid patch across them. A shared edge ends the run, and a run
// may go on from one patch into the next: edges 1, 2, 3, 4 with 3 shared give {1, 2} and {4}.
void MorphStrip::Side0Runs(TArray<TArray<std::int32_t>>& runs) const
{
    runs.clear();
    bool newRun = true;
    for (const std::int32_t p : Patches) {
        const MorphPatch& patch = Graph->Patches[static_cast<std::size_t>(p)];
        for (const std::int32_t e : patch.SideEdges[0]) {
            const std::int32_t q =
                AcrossEdge(Graph->Edges[static_cast<std::size_t>(e)], 0, patch.Orientation);
            if (q >= 0 && Graph->Patches[static_cast<std::size_t>(q)].Valid) {
                newRun = true;
                continue;
            }
            if (newRun)
                runs.emplace_back();
            runs.back().push_back(e);
            newRun = false;
        }
    }
}

// Takes each side 1 edge that is still unused and marks it, so the first strip to ask gets the
// edge and a second call finds nothing. An edge already used splits the run, as a shared edge does
// on side 0.
void MorphStrip::Side1Runs(TArray<TArray<std::int32_t>>& runs)
{
    runs.clear();
    bool newRun = true;
    for (const std::int32_t p : Patches)
        for (const std::int32_t e : Graph->Patches[static_cast<std::size_t>(p)].SideEdges[1]) {
            MorphEdge& edge = Graph->Edges[static_cast<std::size_t>(e)];
            if (edge.Used) {
                newRun = true;
                continue;
            }
            if (newRun)
                runs.emplace_back();
            runs.back().push_back(e);
            edge.Used = true;
            newRun = false;
        }
}

// Clips the last grid of the work object and records it as a pass if anything is left. Interior
// passes update the strip's first and last numbers; for side passes the numbers list must not be
// null.
void MorphStrip::ClipAndRecord(MorphPassWork& work, std::int32_t kind,
                               TArray<std::int32_t>* numbers)
{
    // The new pass alone: clipping and gap joining then cost the pass's own
    // size, not that of every pass made before it.
    const FGridC view(work.grids.back());
    PatternPieces kept;
    work.clip(kept, FMsArray(work.points), std::span<const FGridC>(&view, 1), 0);
    // An entry is added even when the pass is clipped away, which keeps pieces in step with grids.
    // Records and the counter skip such passes: three grids with the middle one lost give three
    // pieces entries and two records.
    PassPieces& pieces = work.pieces.emplace_back();
    if (!kept.empty())
        pieces = std::move(kept.front());
    if (pieces.empty())
        return;
    if (kind == kInteriorPass) {
        LastInteriorPass = work.counter;
        if (FirstInteriorPass == -1)
            FirstInteriorPass = work.counter;
    } else {
        numbers->push_back(work.counter);
    }
    MorphPassRecord& record = work.records->emplace_back();
    record.Strip = Number;
    record.Kind = kind;
    // LinkMorphPassRecords compares these numbers with record indices, so the counter must rise
    // exactly when a record is added.
    ++work.counter;
}

// Makes one pass per run by following the boundary positions of its edges, with arcs broken into
// chords.
void MorphStrip::MakeRunPasses(const TArray<TArray<std::int32_t>>& runs, MorphPassWork& work,
                               const MorphBoundaryList& boundaries, bool side0)
{
    for (const TArray<std::int32_t>& run : runs) {
        bool firstEdge = true;
        for (const std::int32_t e : run) {
            const MorphEdge& edge = Graph->Edges[static_cast<std::size_t>(e)];
            const MorphBoundary& boundary = boundaries[static_cast<std::size_t>(edge.Boundary)];
            const auto N = static_cast<std::int32_t>(boundary.Count());
            const auto point = [&](std::int32_t p) {
                return boundary.Point(static_cast<std::size_t>(p));
            };
            std::int32_t i = edge.StartPos;
            // False only for a section that still has to cross the seam of a closed boundary.
            // Until it does, EndPos is no limit, as it lies at or below the start.
            bool wrapped = !(boundary.closed && edge.StartPos >= edge.EndPos);
            // Only the run's first edge adds its starting point; later edges carry on from the
            // last point, so the shared node is not doubled.
            if (firstEdge) {
                work.grids.emplace_back();
                AppendPassPoint(work, point(i));
            }
            firstEdge = false;
            // Each step moves on by at least one position and wraps at most
            // once.
            for (std::int32_t steps = 0; steps <= 2 * N + 2; ++steps) {
                // Reached when the walk stands on the last position, for instance after an arc
                // that ends there. That position repeats the first, so the walk goes on from 0
                // without adding the point again.
                if (boundary.closed && !wrapped && i + 1 == N) {
                    wrapped = true;
                    i = 0;
                }
                std::int32_t j = i + 1;
                // Steps over the repeated last position. With N = 5, StartPos 3 and EndPos 1, the
                // points come from positions 3, 0 and 1, and position 4 is left out.
                if (boundary.closed && !wrapped && i + 2 == N) {
                    wrapped = true;
                    j = 0;
                }
                if ((wrapped && j > edge.EndPos) || j >= N)
                    break;
                // The position after i is an arc centre and the one after that the arc's end. The
                // centre itself never becomes a pass point.
                if (boundary.IsArcCentre(static_cast<std::size_t>(j)) && j + 1 < N) {
                    const MorphArc arc{point(i), point(j), point(j + 1), boundary.Clockwise(j)};
                    const double sweep = arc.Sweep();
                    const double chords =
                        sweep /
                        LargestChordSweep(arc.Radius(), Settings.SpiralLinearisationTolerance);
                    // A chord sweep that rounds down to 0 makes this infinite or NaN, and the
                    // negated test refuses both.
                    if (!(chords < static_cast<double>(kMaxPatternPoints)))
                        throw CPlanAbortException(kMsgPatternTooManyPoints);
                    // A quarter turn of radius 10 at tolerance 0.1 gives about 5.55, hence 6
                    // chords: five points inside the arc here, then its end from the append below.
                    const int m = static_cast<int>(chords) + 1;
                    for (int k = 1; k < m; ++k)
                        AppendPassPoint(work, arc.PointAt(static_cast<double>(k) / m));
                    ++j;
                }
                AppendPassPoint(work, point(j));
                i = j;
            }
        }
        ClipAndRecord(work, side0 ? kSide0Pass : kSide1Pass, side0 ? &Side0Passes : &Side1Passes);
    }
}

// Makes the passes in the order side 0, interior, side 1, so their numbers rise across the strip
// and the interior ones are consecutive, which the record links depend on.
void MorphStrip::MakePasses(MorphPassWork& work, const MorphBoundaryList& boundaries)
{
    // Side passes chord their arcs: a tolerance of 0 is refused before
    // anything is made.
    LargestChordSweep(1, Settings.SpiralLinearisationTolerance);
    const auto [n, s] = PassCount();
    TArray<TArray<std::int32_t>> runs;
    Side0Runs(runs);
    MakeRunPasses(runs, work, boundaries, true);

    double b = 0;
    // Covers b from s to 1 - s. The rows at 0 and 1 are left to the side passes, which follow the
    // boundaries themselves.
    for (int k = 1; k < n; ++k) {
        b += s;
        bool firstPatch = true;
        for (const std::int32_t p : Patches) {
            const MorphPatch& patch = Graph->Patches[static_cast<std::size_t>(p)];
            // Every patch starts again at its own a = 0, but only the first adds that point. Later
            // patches continue from the end of the patch before.
            Cxy<double> previous = patch.PointAt(0, b);
            if (firstPatch) {
                work.grids.emplace_back();
                AppendPassPoint(work, previous);
            }
            firstPatch = false;
            double a = 0;
            while (a < 1) {
                Cxy<double> next;
                a = NextPassPoint(a, b, patch, previous, next);
                AppendPassPoint(work, next);
                previous = next;
            }
        }
        ClipAndRecord(work, kInteriorPass, nullptr);
    }

    Side1Runs(runs);
    MakeRunPasses(runs, work, boundaries, false);
}

// Sorts the region's strips so that each comes after the strips preceding it, as far as cycles
// allow.
void MorphRegion::OrderStrips()
{
    StripOrder.clear();
    // Maps a strip number to its place in Strips; -1 marks strips outside the region, which hold
    // nothing back.
    TArray<std::int32_t> positionOf(StripList->size(), -1);
    for (std::size_t k = 0; k < Strips.size(); ++k)
        positionOf[static_cast<std::size_t>(Strips[k])] = static_cast<std::int32_t>(k);
    TArray<bool> placed(Strips.size(), false);
    const auto unplacedBefore = [&](std::int32_t strip) {
        std::size_t count = 0;
        for (const std::int32_t t : (*StripList)[static_cast<std::size_t>(strip)].PrecedingStrips) {
            const std::int32_t at = positionOf[static_cast<std::size_t>(t)];
            if (at >= 0 && !placed[static_cast<std::size_t>(at)])
                ++count;
        }
        return count;
    };
    while (StripOrder.size() < Strips.size()) {
        bool any = false;
        // Placing a strip counts at once, so it can release later ones in the same sweep. If 1
        // precedes 0 and 0 precedes 2, the first sweep places 1 and the second places 0 and 2.
        for (std::size_t k = 0; k < Strips.size(); ++k)
            if (!placed[k] && unplacedBefore(Strips[k]) == 0) {
                StripOrder.push_back(Strips[k]);
                placed[k] = true;
                any = true;
            }
        if (any)
            continue;
        // A cycle: break it at the strip held back by the fewest others.
        std::size_t best = Strips.size();
        std::size_t fewest = 0;
        // A strip whose chain closes into a ring lists itself as preceding, so its count never
        // reaches 0 and it is placed by this branch.
        for (std::size_t k = 0; k < Strips.size(); ++k) {
            if (placed[k])
                continue;
            const std::size_t held = unplacedBefore(Strips[k]);
            // Strips.size() means that no candidate has been found yet. On a tie the earlier strip
            // stays, because the comparison is strict.
            if (best == Strips.size() || held < fewest) {
                best = k;
                fewest = held;
            }
        }
        StripOrder.push_back(Strips[best]);
        placed[best] = true;
    }
}

// Grows a strip from each valid patch not yet taken, first backwards and then forwards. Starting
// at patch 2 with 5 before it and 7 after it, the chain becomes {5, 2} and then {5, 2, 7}.
void BuildMorphStrips(MorphGraph& graph, const MorphPassSettings& settings,
                      TArray<MorphStrip>& strips)
{
    TArray<bool> visited(graph.Patches.size(), false);
    for (std::size_t m = 0; m < graph.Patches.size(); ++m) {
        if (visited[m])
            continue;
        visited[m] = true;
        if (!graph.Patches[m].Valid)
            continue;
        // The number is the strip's index in the list, and later code uses it as such, so the
        // list's order must not change.
        const auto number = static_cast<std::int32_t>(strips.size());
        TArray<std::int32_t> chain;
        chain.push_back(static_cast<std::int32_t>(m));
        graph.Patches[m].Strip = number;
        // Every step marks a patch, so both walks end.
        for (std::int32_t k = PreviousInStrip(graph, graph.Patches[m]);
             k >= 0 && !visited[static_cast<std::size_t>(k)];
             k = PreviousInStrip(graph, graph.Patches[static_cast<std::size_t>(k)])) {
            chain.insert(chain.begin(), k);
            graph.Patches[static_cast<std::size_t>(k)].Strip = number;
            visited[static_cast<std::size_t>(k)] = true;
        }
        // For a closed ring the backward walk has already taken every patch, and this one stops at
        // once.
        for (std::int32_t k = NextInStrip(graph, graph.Patches[m]);
             k >= 0 && !visited[static_cast<std::size_t>(k)];
             k = NextInStrip(graph, graph.Patches[static_cast<std::size_t>(k)])) {
            chain.push_back(k);
            graph.Patches[static_cast<std::size_t>(k)].Strip = number;
            visited[static_cast<std::size_t>(k)] = true;
        }
        MorphStrip& strip = strips.emplace_back(std::move(chain), graph, settings);
        strip.Number = number;
    }
}

void BuildMorphRegions(TArray<MorphStrip>& strips, TArray<MorphRegion>& regions)
{
    // A separate loop, because the search below reads the neighbour lists of strips it has not yet
    // started from.
    for (MorphStrip& strip : strips)
        strip.CollectNeighbourStrips();
    TArray<bool> taken(strips.size(), false);
    for (std::size_t s = 0; s < strips.size(); ++s) {
        if (taken[s])
            continue;
        MorphRegion& region = regions.emplace_back();
        // The region keeps a pointer to the strip list, which must outlive it.
        region.StripList = &strips;
        TArray<std::int32_t> frontier;
        frontier.push_back(static_cast<std::int32_t>(s));
        taken[s] = true;
        while (!frontier.empty()) {
            AppendAll(region.Strips, frontier);
            TArray<std::int32_t> next;
            for (const std::int32_t f : frontier) {
                const MorphStrip& strip = strips[static_cast<std::size_t>(f)];
                for (const TArray<std::int32_t>* list :
                     {&strip.PrecedingStrips, &strip.FollowingStrips})
                    for (const std::int32_t t : *list)
                        if (!taken[static_cast<std::size_t>(t)]) {
                            // Marked when found, not when visited, so a strip reached from two
                            // neighbours enters the frontier once.
                            taken[static_cast<std::size_t>(t)] = true;
                            next.push_back(t);
                        }
            }
            // Makes the order within a layer independent of which neighbour found a strip first;
            // OrderStrips settles ties by this order.
            std::sort(next.begin(), next.end());
            frontier = std::move(next);
        }
        region.OrderStrips();
    }
}

// Fills each record's Before and After lists with record indices. Old contents are cleared, so the
// links can be rebuilt.
void LinkMorphPassRecords(TArray<MorphPassRecord>& records, const TArray<MorphStrip>& strips)
{
    const auto strip = [&](std::int32_t t) -> const MorphStrip& {
        return strips[static_cast<std::size_t>(t)];
    };
    for (std::size_t r = 0; r < records.size(); ++r) {
        MorphPassRecord& record = records[r];
        const auto i = static_cast<std::int32_t>(r);
        const MorphStrip& S = strip(record.Strip);
        record.Before.clear();
        record.After.clear();
        switch (record.Kind) {
        case kSide1Pass:
            if (S.LastInteriorPass != -1)
                record.Before.push_back(S.LastInteriorPass);
            else
                AppendAll(record.Before, S.Side0Passes);
            for (const std::int32_t t : S.EndStrips)
                AppendAll(record.After, strip(t).Side0Passes);
            for (const std::int32_t t : S.Side1Strips)
                AppendAll(record.After, strip(t).Side0Passes);
            // The strip across may have no side 0 pass along a shared edge, since Side0Runs skips
            // it, so the link also goes straight to its first interior pass, or to its side 1
            // passes when it has none.
            for (const std::int32_t t : S.Side1Strips) {
                if (strip(t).FirstInteriorPass != -1)
                    record.After.push_back(strip(t).FirstInteriorPass);
                else
                    AppendAll(record.After, strip(t).Side1Passes);
            }
            break;
        case kInteriorPass:
            if (i == S.FirstInteriorPass) {
                AppendAll(record.Before, S.Side0Passes);
                for (const std::int32_t t : S.Side0Strips)
                    AppendAll(record.Before, strip(t).Side1Passes);
            } else {
                // Holds because a strip's interior passes are numbered without gaps: of 4, 5 and
                // 6, pass 5 gets 4 before it and 6 after it.
                record.Before.push_back(i - 1);
            }
            if (i == S.LastInteriorPass)
                AppendAll(record.After, S.Side1Passes);
            else
                record.After.push_back(i + 1);
            break;
        case kSide0Pass:
            for (const std::int32_t t : S.Side0Strips)
                AppendAll(record.Before, strip(t).Side1Passes);
            // Mirrors the side 1 case: the last interior pass of the strip across, or its side 0
            // passes when it has none.
            for (const std::int32_t t : S.Side0Strips) {
                if (strip(t).LastInteriorPass != -1)
                    record.Before.push_back(strip(t).LastInteriorPass);
                else
                    AppendAll(record.Before, strip(t).Side0Passes);
            }
            if (S.FirstInteriorPass != -1)
                record.After.push_back(S.FirstInteriorPass);
            else
                AppendAll(record.After, S.Side1Passes);
            break;
        default:
            break;
        }
    }
}
