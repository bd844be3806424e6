#pragma once
#include <cstdint>
#include <vector>

#include "DETKGeometry/DETKEvaluatorSupport.h"
#include "Evaluator/EvaRationalBSplineSurface.h"
#include "Evaluator/EvaRuledSurface.h"
#include "Evaluator/EvaSurface.h"
#include "Templates/TypedDtbObjectPtr.h"

// The surface evaluators of the CATIA entities. The unbounded ones (plane,
// extrusion, revolution) take finite ranges from the trims around them.

// The frame of an elementary surface's placement; all zero without one.
class EvaDETKElementarySurface : public EvaSurface
{
public:
    EvaDETKElementarySurface(CEntityDatabase& database, const CEntityKey& key,
                             const CEntityKey& workPlaneKey, std::int32_t depth);

protected:
    SDETKFrame m_frame;
};

// C + u X + v Y. Its range covers the parameter-space boundaries of every
// curve-bounded surface on it, 10 wider at each end; [-10, 11] without any.
class EvaDETKPlane : public EvaDETKElementarySurface
{
public:
    EvaDETKPlane(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                 std::int32_t depth);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;
};

// Longitude u and latitude v in degrees about the placement's frame: the
// poles lie on its axis.
class EvaDETKSphericalSurface : public EvaSphere
{
public:
    EvaDETKSphericalSurface(CEntityDatabase& database, const CEntityKey& key,
                            const CEntityKey& workPlaneKey, std::int32_t depth);

    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

private:
    SDETKFrame m_frame;
    Cxyz<double> m_axis;
};

// The basis surface moved along its unit normal by the distance.
class EvaDETKOffsetSurface : public EvaSurface
{
public:
    EvaDETKOffsetSurface(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

private:
    EvaluatorHolder<EvaSurface> m_basis;
    double m_distance;
};

// The V range of a swept surface from the boundaries of the trimmed
// surface it is built for: [0, 1] or [0, 2 pi] without one, unset when the
// trimming entity gives none.
class EvaDETKSweptSurface : public EvaSurface
{
public:
    EvaDETKSweptSurface(CEntityDatabase& database, const CEntityKey& key,
                        const CEntityKey& workPlaneKey, std::int32_t depth, const char* source,
                        int line);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    void SetContextKey(CEntityKey key) override;

protected:
    virtual void SetFreeVRange() = 0;

    EvaluatorHolder<EvaCurve> m_curve;
};

// curve(u) + v D.
class EvaDETKSurfaceOfLinearExtrusion : public EvaDETKSweptSurface
{
public:
    EvaDETKSurfaceOfLinearExtrusion(CEntityDatabase& database, const CEntityKey& key,
                                    const CEntityKey& workPlaneKey, std::int32_t depth);

    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

protected:
    void SetFreeVRange() override;

private:
    Cxyz<double> m_direction;
};

// curve(u) turned by v radians about the axis.
class EvaDETKSurfaceOfRevolution : public EvaDETKSweptSurface
{
public:
    EvaDETKSurfaceOfRevolution(CEntityDatabase& database, const CEntityKey& key,
                               const CEntityKey& workPlaneKey, std::int32_t depth);

    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;
    void SetContextKey(CEntityKey key) override;

protected:
    void SetFreeVRange() override;

private:
    Cxyz<double> Rotate(const Cxyz<double>& p, double angle) const;

    CTypedDtbObjectPtrR<CDETKAxis1Placement> m_axisEntity;  // kept while the evaluator lives
    Cxyz<double> m_location, m_axis, m_unitAxis;
};

// The basis surface over [u1, u2] x [v1, v2], its results as they are.
class EvaDETKRectangularTrimmedSurface : public EvaSurface
{
public:
    EvaDETKRectangularTrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                                     const CEntityKey& workPlaneKey, std::int32_t depth);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

private:
    EvaluatorHolder<EvaSurface> m_basis;
};

class EvaDETKRuledSurface : public EvaRuledSurface
{
public:
    EvaDETKRuledSurface(CEntityDatabase& database, const CEntityKey& key,
                        const CEntityKey& workPlaneKey, std::int32_t depth);
};

// A polynomial patch over [0, 1]^2.
class EvaDETKParametricPatch : public EvaSurface
{
public:
    // Coefficient rows that do not hold the counts: 5717.
    EvaDETKParametricPatch(CEntityDatabase& database, const CEntityKey& key,
                           const CEntityKey& workPlaneKey, std::int32_t depth);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

    // Unmapped: the grid surface maps once.
    Cxyz<double> Evaluate(double u, double v, int du, int dv) const;

private:
    std::vector<std::vector<Cxyz<double>>> m_coefficients;  // [power of u][power of v]
};

// A grid of patches, patch (i, j) over [i, i + 1] x [j, j + 1].
class EvaDETKParametricSurface : public EvaSurface
{
public:
    // Fewer patch rows or entries than the counts: 5717.
    EvaDETKParametricSurface(CEntityDatabase& database, const CEntityKey& key,
                             const CEntityKey& workPlaneKey, std::int32_t depth);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

private:
    Cxyz<double> Evaluate(double u, double v, int du, int dv) const;

    std::vector<std::vector<EvaluatorHolder<EvaDETKParametricPatch>>> m_patches;
    std::int32_t m_nu = 0, m_nv = 0;
};

// The generic B-spline surface set up from the entity with uniform knots
// and unit weights; the members replace knots and weights.
class EvaDETKBSplineSurface : public EvaRationalBSplineSurface
{
public:
    EvaDETKBSplineSurface(CEntityDatabase& database, const CEntityKey& key,
                          const CEntityKey& workPlaneKey, std::int32_t depth);

protected:
    // Multiplicities that do not expand to n + p + 1 knots in a direction: 5717.
    void SetKnotsFrom(const SDETKSurfaceKnots& knots);

    std::int32_t m_nu = 0, m_pu = 0, m_nv = 0, m_pv = 0;
};

class EvaDETKUniformSurface : public EvaDETKBSplineSurface
{
public:
    EvaDETKUniformSurface(CEntityDatabase& database, const CEntityKey& key,
                          const CEntityKey& workPlaneKey, std::int32_t depth);
};

class EvaDETKBSplineSurfaceWithKnots : public EvaDETKBSplineSurface
{
public:
    EvaDETKBSplineSurfaceWithKnots(CEntityDatabase& database, const CEntityKey& key,
                                   const CEntityKey& workPlaneKey, std::int32_t depth);
};

class EvaDETKRationalBSplineSurfaceWithKnots : public EvaDETKBSplineSurface
{
public:
    // A weight of 0 or less logs 5044 and raises 5717.
    EvaDETKRationalBSplineSurfaceWithKnots(CEntityDatabase& database, const CEntityKey& key,
                                           const CEntityKey& workPlaneKey, std::int32_t depth);
};
