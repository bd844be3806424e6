#pragma once
#include <cstdint>
#include <vector>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Kavrel/KVAxisRotator.h"

class KVPolysurf;

// Position and both partial derivatives of a network at one parameter pair.
struct SKVNetworkPoint
{
    Cxyz<double> position, du, dv;
};

// A bicubic Hermite network: u runs over its rows 0..M, v over its columns
// 0..N, one unit a patch; tangent lengths follow the node spacing and are
// computed once. Parameters outside the grid stay on its first or last
// patch. One thread.
class EvaKVPolysurf : public EvaSurface
{
public:
    // revolved is kept and never read (1 for the revolved surface).
    EvaKVPolysurf(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                  std::int32_t depth, const CEntityKey& placementKey, std::int32_t revolved = 0);
    ~EvaKVPolysurf() override;

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

    // In the network's own coordinates, before its transformation.
    SKVNetworkPoint EvaluateNetwork(double u, double v) const;

protected:
    const KVPolysurf& Network() const { return m_network; }

private:
    std::size_t At(std::int32_t row, std::int32_t column) const;

    const KVPolysurf& m_network;
    std::int32_t m_revolved;
    std::int32_t m_rows, m_columns;  // M and N
    std::vector<Cxyz<double>> m_uUnit, m_vUnit;
    // Tangent lengths of each patch's corners: a along u, b along v.
    std::vector<double> m_a[4], m_b[4];
};

// The network's first column turned about the record's axis, v counting
// quarter turns.
class EvaKVRevsurf : public EvaKVPolysurf
{
public:
    EvaKVRevsurf(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                 std::int32_t depth, const CEntityKey& placementKey);
    ~EvaKVRevsurf() override;

    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

private:
    KVAxisRotator::SRotated Evaluate(double u, double v);

    KVAxisRotator m_rotator;
};

// The network's column curves joined by straight rulings; with a single
// column, that column's curve.
class EvaKVRulsurf : public EvaKVPolysurf
{
public:
    using EvaKVPolysurf::EvaKVPolysurf;

    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

    SKVNetworkPoint EvaluateRuled(double u, double v) const;
};

// A single chain of Hermite nodes evaluated as a curve over the first range.
class EvaKVTabcyl : public EvaCurve
{
public:
    EvaKVTabcyl(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                std::int32_t depth, const CEntityKey& placementKey);
    ~EvaKVTabcyl() override;

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    std::pair<Cxyz<double>, Cxyz<double>> EvaluateChain(double x) const;

private:
    std::vector<Cxyz<double>> m_points, m_units;
    std::vector<double> m_c, m_d;
};
