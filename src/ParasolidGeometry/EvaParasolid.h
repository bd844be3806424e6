#pragma once
#include <cstdint>

#include "Evaluator/CurveChain.h"
#include "Evaluator/EvaChainPCurve.h"
#include "Evaluator/EvaRationalBSplineCurve.h"
#include "Evaluator/EvaRationalBSplineSurface.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"

// An SP-curve: a B-spline in its surface's (u, v) space, x and y the
// surface parameters.
class EvaPKSPCurve : public EvaRationalBSplineCurve
{
public:
    EvaPKSPCurve(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                 std::int32_t depth, const CEntityKey& placementKey);
};

class EvaPKRationalBSplineSurface : public EvaRationalBSplineSurface
{
public:
    EvaPKRationalBSplineSurface(CEntityDatabase& database, const CEntityKey& key,
                                const CEntityKey& workPlaneKey, std::int32_t depth,
                                const CEntityKey& placementKey);
};

// A loop's SP-curves end to end, as the kernel orders and orients them (no
// member is reversed), evaluated on the surface at (u, v) clamped into its
// ranges. No arc: the kernel's loops are B-splines.
class EvaPKBoundaryLoop : public EvaChainPCurve<CCurveChain>
{
public:
    // surface: the trimmed surface's evaluator, or empty to build one from
    // the loop's surface key.
    EvaPKBoundaryLoop(CEntityDatabase& database, const CEntityKey& key,
                      const CEntityKey& workPlaneKey, std::int32_t depth,
                      const CEntityKey& placementKey, const CEvaluatorHolder& surface);
};

// A face: its surface, the first loop outer and the others inner.
class EvaPKTrimmedSurface : public EvaTrimmedSurface
{
public:
    EvaPKTrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                        const CEntityKey& workPlaneKey, std::int32_t depth);
};
