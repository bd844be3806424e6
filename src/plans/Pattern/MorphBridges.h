#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"
#include "plans/Pattern/MorphGraph.h"

class ILogContext;

// Positions on boundary 0 and on boundary 1.
using MorphPositionPair = std::pair<std::int32_t, std::int32_t>;

// How squarely a bridge between two positions meets both boundaries.
struct MorphBridgeCandidate
{
    double Score = 0;
    std::int32_t Position0 = 0;
    std::int32_t Position1 = 0;
    double AngleBack0 = 0;
    double AngleForward0 = 0;
    double AngleBack1 = 0;
    double AngleForward1 = 0;
    double RatioAt0 = -1;
    double RatioAt1 = -1;
    bool Valid = false;
};

// The candidate of the bridge from position i of boundary 0 to position j of
// boundary 1, both closed; positions next to the seam wrap.
MorphBridgeCandidate ScoreMorphBridge(const MorphBoundary& b0, std::int32_t i,
                                      const MorphBoundary& b1, std::int32_t j);

// The normalised length along one boundary, position by position.
class MorphBoundaryParameterisation
{
public:
    explicit MorphBoundaryParameterisation(const MorphBoundary& boundary);

    Cxy<double> PointAtParameter(double t) const;
    // 1 when d meets the boundary square at t, larger the more it leans
    // along it; -1 when the angle is undefined.
    double MeetingRatio(double t, const Cxy<double>& d) const;

    TArray<double> Parameters;  // -1 at arc centres

private:
    // The first position from 1 on whose parameter is at least t; the
    // count when there is none.
    std::size_t FirstAtOrAbove(double t) const;

    const MorphBoundary& m_boundary;
    TArray<double> m_rising;  // the parameters that are not -1, from position 1
    TArray<std::uint32_t> m_risingPosition;
};

// The largest meeting ratio of the pair's 99 samples; infinite when a sample
// is undefined, so that a degenerate pair never wins. Sampling stops once the
// largest so far reaches enough, answering that value.
double MorphBridgeWorstSample(const MorphBoundaryParameterisation& m0,
                              const MorphBoundaryParameterisation& m1,
                              const MorphPositionPair& pair,
                              double enough = std::numeric_limits<double>::infinity());

// The index in pairs of the pair whose sampled matching meets both
// boundaries most squarely; 0 when none qualifies.
std::size_t ChooseMorphBridge(const MorphBoundary& b0, const MorphBoundary& b1,
                              const TArray<MorphPositionPair>& pairs);

// The pairs that may carry the bridge between two closed boundaries, best
// first: those that cross no boundary, up to the score limit.
void FindMorphBridgeCandidates(const MorphBoundary& b0, const MorphBoundary& b1,
                               TArray<MorphPositionPair>& out);

// Whether the straight segment between the two points, short of its ends,
// crosses either boundary.
bool MorphBridgeCrosses(const MorphBoundary& b0, const MorphBoundary& b1, const Cxy<double>& p0,
                        const Cxy<double>& p1);

// With two drive boundaries of one type, both open or both closed: appends
// the bridges of the other type that let them enclose an area.
void AddMorphBridges(MorphBoundaryList& boundaries, const ILogContext* log);
