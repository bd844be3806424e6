#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "Machining/StockModel/StockModel.h"

class ILogContext;
class LiveWorkUnit;

// Where two neighbouring points of a grid edge are close enough that the
// edge between them needs no sample: S bounds the step from one point's Z
// to the other's TopZ, V the height change, H the shortest segment that is
// still split, N the squared distance of their packed normals.
struct SStockEdgeLimits
{
    float shaftStep = 0.4f;
    float verticalStep = 2.0f;
    float horizontalStep = 0.005f;
    std::int32_t normalLimit = 0;
};

// The squared distance, in packed units (128 per unit), between two unit
// normals the angle apart (radians).
std::int32_t StockNormalChangeLimit(double angle);

// Whether the two points agree: the same tool class and either both outside
// the stock, or within every limit.
bool StockPointsAgree(float lowZ, float lowTopZ, const SampleAttribute& low, float highZ,
                      float highTopZ, const SampleAttribute& high, const SStockEdgeLimits& limits);

// The point at fraction f (1/65536 of the edge, 0 to 65536 inclusive) of the
// edge from a to b, in floats: a wherever a equals b.
float StockEdgePosition(float a, float b, std::int32_t fraction);

// The new sample at the position along the edge, fraction set by the caller.
using StockSampleMaker = std::function<SStockEdgeSample(float position)>;

// Refines the edge from node first (at a) to node second (at b) by
// bisection where neighbouring points disagree, and appends to out, in
// rising fraction, the samples on either side of each break that cannot be
// split further and the drift samples that hold the height within V between
// them. Answers the number appended.
std::int32_t SampleStockEdge(std::vector<SStockEdgeSample>& out, const SStockNode& first, float a,
                             const SStockNode& second, float b, const SStockEdgeLimits& limits,
                             const StockSampleMaker& make);

// The new sample on an edge: on an X edge (along x at fixed y) or a Y edge,
// at (x, y).
using StockGridSampleMaker =
    std::function<SStockEdgeSample(bool xEdge, std::int32_t fixedIndex, float x, float y)>;

struct SStockSamplingCounts
{
    std::int64_t cells = 0;    // nodes, nx times ny
    std::int64_t lists = 0;    // nodes with samples of their own
    std::int64_t samples = 0;  // all samples stored
};

// Samples every X and Y edge of the model's grid and fills its sample lists,
// their count, the complex-cell slots and the nodes' list indices. Lists
// that would need more than budget bytes raise 5970 naming the grid. Logs
// the counts at level 1 on the log; progress by rows.
SStockSamplingCounts SampleStockEdges(CStockModel& model, const SStockEdgeLimits& limits,
                                      const StockGridSampleMaker& make, std::uint64_t budget,
                                      LiveWorkUnit& unit, const ILogContext* log);
