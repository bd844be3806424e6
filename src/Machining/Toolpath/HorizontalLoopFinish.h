#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "Geometry/Cxy.h"
#include "Geometry/GridC.h"

class CCreateMachining;
class CFragIterator;
class FMsArray;

// Grid kinds of the boundary loops of a horizontal-area pass.
inline constexpr std::int32_t kExteriorLoopGridKind = 30;
inline constexpr std::int32_t kInteriorLoopGridKind = 31;

// The inside test of the loop nesting: the signed XY distance from a point to
// the inside of one closed grid of a pass, positive inside. Built once per
// flush over every grid of the pass; used by the thread that built it.
class ILoopInteriorMeasure
{
public:
    virtual ~ILoopInteriorMeasure() = default;
    virtual double MeasureGridInteriorDistance2D(std::size_t gridIndex,
                                                 const Cxy<double>& point) = 0;
};

// Makes the measure over the pass's points and views of all its grids, which
// outlive it.
using LoopInteriorMeasureMaker = std::function<std::unique_ptr<ILoopInteriorMeasure>(
    const FMsArray& points, std::span<const FGridC> grids)>;
// A maker in place of the built-in one, which measures every loop as chords;
// an empty maker restores it. Installed once at load, before any plan runs.
void InstallLoopInteriorMeasure(LoopInteriorMeasureMaker maker);
std::unique_ptr<ILoopInteriorMeasure> MakeLoopInteriorMeasure(const FMsArray& points,
                                                              std::span<const FGridC> grids);

// A forward walk over the whole of grid index, from its first vertex to its
// last (the first again when closed), over the pass's positions and no axes.
CFragIterator MakeLoopIterator(const std::vector<GridC>& grids, std::size_t index,
                               const FMsArray& positions);
bool IsLoopClockwise(const std::vector<GridC>& grids, std::size_t index, const FMsArray& positions);
// The XY point halfway along loop a.
Cxy<double> LoopHalfwayPoint(const std::vector<GridC>& grids, std::size_t a,
                             const FMsArray& positions);
// The halfway point of loop a lies inside loop b.
bool IsLoopInsideLoop(const std::vector<GridC>& grids, const FMsArray& positions, std::size_t a,
                      std::size_t b, ILoopInteriorMeasure& measure);
// How many other closed grids hold the halfway point of loop a inside.
std::size_t CountEnclosingLoops(const std::vector<GridC>& grids, std::size_t a,
                                const FMsArray& positions, ILoopInteriorMeasure& measure);
// The 3-D distance between the points of loops a and b nearest in XY;
// infinite when either has no segment to measure.
double MeasureLoopGap(const std::vector<GridC>& grids, const FMsArray& positions, std::size_t a,
                      std::size_t b);
// Appends the pairs of loops tied by nesting, direction and nearness, and
// sorts the vector by (first, second).
void BuildLoopOrderPairs(const CCreateMachining& builder,
                         std::vector<std::pair<std::int32_t, std::int32_t>>& pairs);

// The loop read backwards as a dense closed grid: point indices and flag
// nibbles kept, factors dropped, helix centres turned the other way.
GridC ReverseLoopGrid(const GridC& grid);
