/*
 * Draws a spiral as straight chords, one grid a turn, then has it clipped and written as passes.
 * SpiralSamplesPerTurn finds the first angular step from the innermost chord, and MakeSpiral walks
 * outwards from there, refining the step where a chord strays too far. A place on the spiral is a
 * sample number k at n samples a turn, so the two must be scaled together. JoinPassGaps and
 * LinkPass depend on the passes standing in turn order, because gaps and links run from one turn
 * into the next.
 */
#include "plans/Pattern/EvaSpiralPassesPlan.h"

#include <cmath>
#include <numbers>

#include "Core/Exceptions.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Pattern/PatternMessages.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kParamSpiralClockwise = 6738;
constexpr std::int32_t kParamSpiralLinearisationTolerance = 6742;

constexpr double kTwoPi = 2 * std::numbers::pi;

// The spiral at sample k of n a turn: the angle reduced to the turn for the
// direction, unwrapped for the radius.
struct SSpiral
{
    const SSpiralSpec& spec;
    double growth;  // mm a radian

    double Radius(std::int64_t k, std::int64_t n) const
    {
        // k is not reduced here: with an inner radius of 10, a stepover of 2 and n = 8, sample 12
        // lies at 10 + 2 * 12 / 8 = 13.
        return spec.closeRadius + growth * kTwoPi * static_cast<double>(k) / static_cast<double>(n);
    }
    Cxy<double> Point(std::int64_t k, std::int64_t n) const
    {
        // The remainder gives samples a whole turn apart exactly the same angle, so rounding does
        // not build up over many turns.
        const double turn = kTwoPi * static_cast<double>(k % n) / static_cast<double>(n);
        const double r = Radius(k, n);
        // Only x changes sign, so the clockwise spiral starts on the -X side of the focal point
        // and the other on the +X side.
        const double c = spec.clockwise ? -1.0 : 1.0;
        return {spec.focal.x + c * std::cos(turn) * r, spec.focal.y + std::sin(turn) * r};
    }
    // Squared distance of the spiral point halfway in angle between samples
    // k and k + 1 of n from the midpoint of their chord.
    double MidDeviationSquared(std::int64_t k, std::int64_t n) const
    {
        const Cxy<double> a = Point(k, n);
        const Cxy<double> b = Point(k + 1, n);
        // Sample 2k + 1 of 2n is the half step: for k = 3 and n = 8 it is 7/16 of a turn, which is
        // 3.5/8.
        const Cxy<double> m = Point(2 * k + 1, 2 * n);
        const double dx = m.x - (a.x + b.x) * 0.5;
        const double dy = m.y - (a.y + b.y) * 0.5;
        return dx * dx + dy * dy;
    }
};

void RequireSpec(const SSpiralSpec& spec)
{
    // Tested first so that a NaN is reported as not finite; it would otherwise fail the stepover
    // test below.
    for (const double v : {spec.focal.x, spec.focal.y, spec.closeRadius, spec.farRadius,
                           spec.stepover, spec.tolerance})
        if (!std::isfinite(v))
            throw CPlanAbortException(kMsgPatternValueNotFinite);
    // A spiral that does not grow never reaches the outer radius.
    if (!(spec.stepover > 0))
        throw CPlanAbortException(kMsgPatternStepoverNotPositive);
    if (!(spec.tolerance > 0))
        throw CPlanAbortException(kMsgSpiralToleranceTooSmall);
}

FragPosition PassStart(const FMsArray& points, FGridC grid)
{
    // A grid of 5 points runs from index 1 at kStart to index 4 at kEnd. The grid must hold
    // points; MakeSpiral gives each grid at least two.
    const Cxyz<float> p = points.Point(GetGridPoint(grid, 0).PointIndex());
    return {1, {p.x, p.y, p.z}, FragPosition::kStart};
}

FragPosition PassEnd(const FMsArray& points, FGridC grid)
{
    const Cxyz<float> p = points.Point(GetGridPoint(grid, grid.count - 1).PointIndex());
    return {grid.count - 1, {p.x, p.y, p.z}, FragPosition::kEnd};
}

}  // namespace

std::int64_t SpiralSamplesPerTurn(const SSpiralSpec& spec)
{
    RequireSpec(spec);
    const SSpiral spiral{spec, spec.stepover / kTwoPi};
    const double limit = spec.tolerance * spec.tolerance;
    // At a radius of 10 with a small stepover and a tolerance of 0.01, 64 samples deviate by about
    // 0.012 and 128 by about 0.003, so n ends at 128. Only the first chord is tested here;
    // MakeSpiral tests the later ones.
    std::int64_t n = 4;
    while (spiral.MidDeviationSquared(0, n) > limit) {
        if (n >= kMaxSpiralSamples)
            throw CPlanAbortException(kMsgSpiralToleranceTooSmall);
        n *= 2;
    }
    return n;
}

void MakeSpiral(const SSpiralSpec& spec, TMsArray& points, std::vector<TGridC>& grids)
{
    // Called before the radius test, so invalid values raise even when there is nothing to draw.
    std::int64_t n = SpiralSamplesPerTurn(spec);
    if (spec.closeRadius >= spec.farRadius)
        return;
    const SSpiral spiral{spec, spec.stepover / kTwoPi};
    const double limit = spec.tolerance * spec.tolerance;
    auto append = [&](const Cxy<double>& p) {
        if (points.PointCount() >= kMaxPatternPoints)
            throw CPlanAbortException(kMsgPatternTooManyPoints);
        const std::size_t index = points.PointCount();
        points.AppendPoint({static_cast<float>(p.x), static_cast<float>(p.y), 0});
        grids.back().Append(CGridVal(index));
    };
    std::int64_t current = 0;
    std::int64_t next = 1;
    for (;;) {
        // With n = 8, sample 8 ends the first grid as its ninth point and is then appended again
        // as the first point of the second. No chord is lost between turns.
        if (current % n == 0) {
            grids.emplace_back();
            append(spiral.Point(current, n));
        }
        append(spiral.Point(next, n));
        current = next;
        std::int64_t following = current + 1;
        // A later chord that strays beyond the tolerance halves the step
        // from here on; revolution starts stay whole multiples of n.
        while (spiral.MidDeviationSquared(current, n) > limit) {
            if (n >= kMaxSpiralSamples)
                throw CPlanAbortException(kMsgSpiralToleranceTooSmall);
            n *= 2;
            // Sample 9 of 8 becomes 18 of 16, the same place, so the next chord still starts at
            // the point appended last.
            current *= 2;
            following = current + 1;
        }
        // This comes before the next grid is opened, so a spiral that reaches the outer radius
        // exactly at the end of a turn leaves no grid with a single point.
        if (spiral.Radius(current, n) >= spec.farRadius)
            return;
        next = following;
    }
}

void EvaSpiralPassesPlan::BuildPattern()
{
    SSpiralSpec spec;
    spec.focal = {GetRealParameter(RadialFocalPointX), GetRealParameter(RadialFocalPointY)};
    spec.clockwise = GetBoolParameter(kParamSpiralClockwise);
    spec.tolerance = GetRealParameter(kParamSpiralLinearisationTolerance);
    spec.stepover = RequireStepover();
    spec.closeRadius = GetRealParameter(RadialCloseRad);
    spec.farRadius = GetRealParameter(RadialFarRad);
    TMsArray points(false);
    std::vector<TGridC> grids;
    MakeSpiral(spec, points, grids);
    std::vector<FGridC> views;
    views.reserve(grids.size());
    for (const TGridC& grid : grids)
        views.emplace_back(grid);
    PatternPieces pieces;
    const FMsArray view(points);
    ClipPassesToBoundaries(pieces, view, views, 0);
    BuildPassPolylines(pieces, {}, view, views);
}

void EvaSpiralPassesPlan::LinkPass(std::size_t index)
{
    if (index == 0)
        return;
    const auto& frags = OutputFrags().Elements();
    LinkFrags(frags[index - 1], frags[index]);
}

// Walks the pieces in spiral order and compares each with the last one kept, so the pieces of a
// pass must be sorted along it.
void EvaSpiralPassesPlan::JoinPassGaps(PatternPieces& pieces, const FMsArray& points,
                                       std::span<const FGridC> grids, double gap)
{
    const std::size_t passes = std::min(pieces.size(), grids.size());
    bool havePrevious = false;
    // The previous piece is kept as indices because erasing and appending can move the pieces in
    // memory.
    std::size_t pp = 0;  // pass of the previous piece
    std::size_t pk = 0;  // its index there
    for (std::size_t p = 0; p < passes; ++p) {
        for (std::size_t k = 0; k < pieces[p].size();) {
            if (!havePrevious) {
                havePrevious = true;
                pp = p, pk = k++;
                continue;
            }
            PassPiece& previous = pieces[pp][pk];
            PassPiece& piece = pieces[p][k];
            double length = 0;
            if (pp == p) {
                length = LengthAlongPass(points, grids[p], previous.end, piece.start);
            } else {
                // Across turns the gap is the rest of the previous piece's turn, each whole turn
                // between and the stretch before this piece: 2 + 60 + 3 = 65 mm.
                length =
                    LengthAlongPass(points, grids[pp], previous.end, PassEnd(points, grids[pp]));
                for (std::size_t q = pp + 1; q < p; ++q)
                    length += LengthAlongPass(points, grids[q], PassStart(points, grids[q]),
                                              PassEnd(points, grids[q]));
                length +=
                    LengthAlongPass(points, grids[p], PassStart(points, grids[p]), piece.start);
            }
            // The allowance lets a gap equal to the limit still be joined when rounding makes it
            // slightly longer.
            if (length > gap + kGapRounding) {
                pp = p, pk = k++;
                continue;
            }
            if (pp == p) {
                previous.end = piece.end;
                // k stays as it is, since the following piece moves into this place, and the
                // lengthened piece remains the previous one.
                pieces[p].erase(pieces[p].begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            // Pieces of different turns belong to different grids and cannot become one. Each is
            // run to the turn boundary instead, where both grids hold the same point.
            previous.end = PassEnd(points, grids[pp]);
            // The turns between have no pieces, or one of them would be the previous piece, so
            // each gets a single piece over its whole length.
            for (std::size_t q = pp + 1; q < p; ++q)
                pieces[q].push_back({PassStart(points, grids[q]), PassEnd(points, grids[q]), 0, 1});
            piece.start = PassStart(points, grids[p]);
            pp = p, pk = k++;
        }
    }
}
