#pragma once
#include <cstdint>

#include "Evaluator/EvaRationalBSplineSurface.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Kavrel/KVAxisRotator.h"

class KVAnalyticBase;

// The cone, cylinder and sphere: a generator F(u) + R(u) turned about the
// axis D through A by v quarter turns. One thread.
class EvaKVRevolution : public EvaSurface
{
public:
    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

protected:
    enum class EShape
    {
        kCone,
        kCylinder,
        kSphere
    };
    // Checks the entity's class (wrongTypeLine) and its ranges (emptyLine).
    EvaKVRevolution(CEntityDatabase& database, const CEntityKey& key,
                    const CEntityKey& workPlaneKey, std::int32_t depth,
                    const CEntityKey& placementKey, EShape shape, const char* source,
                    int wrongTypeLine, int emptyLine);

private:
    KVAxisRotator::SRotated Evaluate(double u, double v);

    EShape m_shape;
    KVAxisRotator m_rotator;
    Cxyz<double> m_origin{}, m_axis{}, m_radius{}, m_apexGenerator{};
    double m_largestU = 1;
};

class EvaKVCone : public EvaKVRevolution
{
public:
    EvaKVCone(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
              std::int32_t depth, const CEntityKey& placementKey);
};

class EvaKVCylinder : public EvaKVRevolution
{
public:
    EvaKVCylinder(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                  std::int32_t depth, const CEntityKey& placementKey);
};

// Radius d(u) |C - B|, d(u) = sqrt(2u - u^2): poles at u = 0 and 2. Its U
// breakpoints are the whole numbers.
class EvaKVSphere : public EvaKVRevolution
{
public:
    EvaKVSphere(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                std::int32_t depth, const CEntityKey& placementKey);
};

// A + u (B - A) + v (C - B); three equal points are refused.
class EvaKVPlane : public EvaSurface
{
public:
    EvaKVPlane(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
               std::int32_t depth, const CEntityKey& placementKey);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

private:
    Cxyz<double> m_origin{}, m_u{}, m_v{};
};

class EvaKVNurbSurface : public EvaRationalBSplineSurface
{
public:
    EvaKVNurbSurface(CEntityDatabase& database, const CEntityKey& key,
                     const CEntityKey& workPlaneKey, std::int32_t depth,
                     const CEntityKey& placementKey);
};

// The surface with its "pctrim" boundary: a p-curve is the outer loop, a
// boundary's first member the outer loop and the others the inner ones.
class EvaKVTrimmedSurface : public EvaTrimmedSurface
{
public:
    EvaKVTrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                        const CEntityKey& workPlaneKey, std::int32_t depth);
};
