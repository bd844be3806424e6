#pragma once
#include <cstdint>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "VDAGeometry/VDASpanLookup.h"

class VDASurface;

// The VDA-FS surface: a grid of polynomial patches over the breakpoints in u
// and v, each on local parameters 0 to 1; derivatives are per unit of u and
// of v. Beyond the last breakpoint the last patch extrapolates.
class EvaVDASurface : public EvaSurface
{
public:
    // A surface whose lists do not hold what its counts say (a failed read,
    // no patches): "Bad input data.".
    EvaVDASurface(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                  std::int32_t depth, const CEntityKey& placementKey);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

private:
    struct SPatch
    {
        SVDASpan u, v;
    };
    SPatch FindPatch(double u, double v);

    const VDASurface& m_surface;
    SVDASpanCache m_uCache, m_vCache;
};

// The VDA-FS face: its surface, the first boundary outside and the others
// inside, each boundary built on the face's surface evaluator.
class EvaVDABoundedSurface : public EvaTrimmedSurface
{
public:
    EvaVDABoundedSurface(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         std::int32_t preference);
};
