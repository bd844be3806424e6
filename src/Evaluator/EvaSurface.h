#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Evaluator/evaBase.h"
#include "Geometry/IntervalList.h"

// A point of a surface's parameter space.
struct SParameterPair
{
    double u, v;
};

// The axis of a cylinder or cone, as two output-space points.
struct SAxisSegment
{
    Cxyz<double> start, end;
};

// The narrow window around one breakpoint from which parameters are pushed
// before a normal is taken; side decides which edge a parameter goes to.
struct SBreakpointWindow
{
    double low, high, side;
};

// The interface of every surface evaluator, in model space like the curves,
// with the parameter windows that keep unit normals away from breakpoints and
// from spans where the surface collapses to a point.
class EvaSurface : public EvaGeometryBase
{
public:
    EvaSurface(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
               std::int32_t depth, const CEntityKey& placementKey);
    ~EvaSurface() override;

    // Ascending breakpoints; some evaluators append to what the list holds,
    // so callers pass an empty list.
    virtual std::int32_t GetBreakpointsU(TArray<double>& list) = 0;
    virtual std::int32_t GetBreakpointsV(TArray<double>& list) = 0;
    virtual SParameterPair MidParameter(const SParameterPair& a, const SParameterPair& b);
    virtual SParameterPair CentroidParameter(const SParameterPair& a, const SParameterPair& b,
                                             const SParameterPair& c);
    // 0 neither, 1 cylinder (or a cone of nearly equal diameters), 2 cone;
    // 3 and 4 the same covering less than a full turn. The axis and diameters
    // are written only for a non-zero answer, the larger diameter first.
    virtual std::int32_t DetectCylinderOrCone(const double& distanceTolerance,
                                              const double& angleTolerance, const bool& allowCone,
                                              SAxisSegment& axis, double& firstDiameter,
                                              double& secondDiameter, bool& straightIsU,
                                              bool& exact);
    virtual Cxyz<double> DerivativeU(double u, double v) = 0;
    virtual Cxyz<double> DerivativeV(double u, double v) = 0;
    virtual Cxyz<double> Position(double u, double v) = 0;
    // Whether a control point of the surface, carried to output space, has a
    // coordinate beyond limit in absolute value (a NaN is not beyond it); the
    // surface lies within its control points. Surfaces without control
    // points answer false.
    virtual bool ControlPointBeyond(double limit);

    // Once the evaluator is set up: windows around every breakpoint and the
    // intervals over which the surface collapses. A second call rebuilds them.
    void BuildParameterWindows();
    // Moves u and v out of the windows; false when a collapsed interval has no
    // edge inside the range.
    bool AdjustParameter(double& u, double& v) const;
    // The normal at the adjusted pair; zero where it cannot be had.
    Cxyz<double> UnitNormal(double u, double v);
    // The surface does not move from (a, b) to (c, d) nor to their middle.
    bool IsDegenerateSpan(double a, double b, double c, double d);

    double GetUStart() const { return m_uStart; }
    double GetUEnd() const { return m_uEnd; }
    double GetVStart() const { return m_vStart; }
    double GetVEnd() const { return m_vEnd; }
    void SetURange(double start, double end);
    void SetVRange(double start, double end);

    // The trimming entity the surface is built for (0 for none). Trimmed
    // surfaces hand their own key over as soon as they hold the surface,
    // before any boundary is built; surfaces that size themselves from their
    // trims redo that then.
    virtual void SetContextKey(CEntityKey key);
    CEntityKey GetContextKey() const { return m_contextKey; }

    const TArray<SBreakpointWindow>& GetUWindows() const { return m_uWindows; }
    const TArray<SBreakpointWindow>& GetVWindows() const { return m_vWindows; }
    const IntervalList& GetUDegenerate() const { return m_uDegenerate; }
    const IntervalList& GetVDegenerate() const { return m_vDegenerate; }

private:
    CEntityKey m_contextKey = kNoEntity;
    double m_uStart = kUnsetRangeStart;
    double m_uEnd = kUnsetRangeEnd;
    double m_vStart = kUnsetRangeStart;
    double m_vEnd = kUnsetRangeEnd;
    TArray<SBreakpointWindow> m_uWindows;
    TArray<SBreakpointWindow> m_vWindows;
    IntervalList m_uDegenerate;
    IntervalList m_vDegenerate;
};

// Both list ends: the breakpoints of a surface without inner ones.
std::int32_t RangeEndBreakpoints(TArray<double>& list, double start, double end);
