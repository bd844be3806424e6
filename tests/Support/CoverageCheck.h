#pragma once
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/PartGougeCheck.h"

// Whether a finishing, as rs274 plays its program back, leaves the surface
// it is meant to finish standing: the material its tool's cuts leave on a
// grid, against the lowest that tool could take each grid point down to.
// A pass that goes missing leaves the whole width between its neighbours
// uncut, far more than the scallop of the stepover; the gouge checks see
// nothing of that. Any thread may call it; each call is independent.

struct SCoverageOptions
{
    int tool = -1;  // the plan's tool (its key in the programs' moves)
    // Its cutter: ball, flat or bull nose, untapered; the stock it leaves.
    SCheckCutter cutter;
    double stepover = 0;  // mm, as the plan is given it
    // A constant stepover keeps it along the surface; the other plans keep
    // it in XY, so that across a slope of a it grows by 1 / cos a.
    bool alongSurface = false;
    // Degrees: the steepest slope the plan's stepover holds on, and so the
    // steepest judged.
    double steepest = 30;
    double tolerance = 0;  // mm: the plan's, with what the program's decimals add
    // The plan's boundary, each loop its corners' x and y in turn, a point
    // inside where an odd number hold it, in the frame the tool stands
    // upright in.
    std::vector<std::vector<double>> boundary;
    SCheckPoint toolAxis{0, 0, 1};
    // The grid's spacing is a sixth of the cutter's radius, or wider where
    // that would make more points than this.
    std::size_t maxPoints = 60000;
};

struct SCoverageReport
{
    double spacing = 0;      // mm between the grid's points
    std::size_t points = 0;  // grid points judged
    std::size_t over = 0;    // of them, those left higher than their bound
    std::size_t uncut = 0;   // of them, those no cut of the tool reached
    double worstExcess = -std::numeric_limits<double>::infinity();  // residual - bound
    // The point most over (or least under) its bound, in the tool's frame:
    // the material left above the ideal there, what was allowed, the slope.
    double x = 0, y = 0, residual = 0, bound = 0, slope = 0;
    // The cut that set the material there, or the nearest cut where none
    // reached it.
    int line = 0, fileLine = 0;

    // The largest patch of points over their bound with every judged
    // neighbour, side by side on the grid: its area and its middle. A cusp a little high where
    // offsets meet or passes end makes a speck; a pass gone missing a strip as wide as the cutter's
    // radius along it, and patches larger than the cutter's footprint fail.
    double largestPatch = 0;  // mm^2
    double patchX = 0, patchY = 0;
    double allowedPatch = 0;  // mm^2, pi R^2

    bool Passed() const { return points > 0 && largestPatch <= allowedPatch; }
    double ShareOver() const { return points ? double(over) / double(points) : 0; }
    std::string Describe() const;
};

// The material the tool's feeds and arcs leave, each grid point's lowest
// position of the cutter's underside over it from the block's top down,
// less the ideal: the part's drop-cutter heights on the grid, by brute
// force over its triangles, closed with the cutter's profile, raised by the
// stock the plan leaves. Judged where the plan finishes: inside the
// boundary shrunk by the cutter's radius and a grid step; where the tool
// over every point within its radius stands on the part, off the model's
// outer edges; off its creases by two radii and a step, where its faces
// fold by more than 30 degrees (there the passes' cusps are no plane's);
// and where the ideal slopes no steeper than options.steepest on either
// side of the point, nor the part's top anywhere within two radii. The bound there: the upright
// cusp that positions of the cutter a stepover apart leave on a plane of that slope (for a ball R -
// sqrt(R^2 - s^2 / 4) across it, over cos a), the tolerance over cos a, and what the sampled path
// may stand above the swept cutter. Where a point stands higher than that, and the drop heights
// about it are no plane, as where the cutter bridges a hollow it cannot follow and the ideal is it
// resting across the hollow, level: the most that positions a stepover apart in 3D along those
// heights, through the point in each of the grid's four directions, leave over it wherever they
// fall, with the tolerance and the sampling at the steepest slope they ride there. Each program is
// judged on its own against the one ideal.
std::vector<SCoverageReport>
CheckCoverageOfPrograms(const std::vector<std::vector<SCanonMove>>& programs,
                        const std::vector<SPartTriangle>& triangles,
                        const SCoverageOptions& options);
SCoverageReport CheckCoverage(const std::vector<SCanonMove>& moves,
                              const std::vector<SPartTriangle>& triangles,
                              const SCoverageOptions& options);
