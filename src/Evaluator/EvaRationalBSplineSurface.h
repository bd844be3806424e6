#pragma once
#include <cstdint>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/KnotVector.h"

// The rational (or polynomial) B-spline surface of every reader, in the form
// of IGES entity 128: per direction an upper index, a degree, a span count and
// knots as for the curve, a grid of (K1 + 1)(K2 + 1) weights and control
// points with the V index running fastest, and a parameter rectangle. Set up
// in the order of the setters (or with SetDefault alone), then evaluated
// without allocating.
class EvaRationalBSplineSurface : public EvaSurface
{
public:
    EvaRationalBSplineSurface(CEntityDatabase& database, const CEntityKey& key,
                              const CEntityKey& workPlaneKey, std::int32_t depth,
                              const CEntityKey& placementKey);
    ~EvaRationalBSplineSurface() override;

    // Sizes that do not agree (K < M, M < 0, N other than K - M + 1) raise 5717.
    void SetSizes(std::int32_t k1, std::int32_t m1, std::int32_t n1, std::int32_t k2,
                  std::int32_t m2, std::int32_t n2);
    // Flat arrays in the stored order, at least (K1 + 1)(K2 + 1) values.
    void SetControlPoints(const TArray<double>& x, const TArray<double>& y,
                          const TArray<double>& z);
    // Indexed [i][j], at least K1 + 1 rows of K2 + 1 values.
    void SetControlPointGrid(const TArray<TArray<double>>& x, const TArray<TArray<double>>& y,
                             const TArray<TArray<double>>& z);
    void SetControlPointList(const TArray<Cxyz<double>>& points);
    // U first; an unrepairable U sequence stops before V is read.
    void SetKnots(const KnotVector& uKnots, const KnotVector& vKnots);
    void SetUniformKnots();
    void SetWeights(bool polynomial, const TArray<double>& weights);
    // Always rational.
    void SetWeightGrid(const TArray<TArray<double>>& weights);
    void SetUnitWeights();
    void SetParameterRange(double u0, double u1, double v0, double v1);
    void SetKnotRange();
    // The whole set-up of a constant surface at the origin over [0, 1]^2.
    void SetDefault();

    // Each replaces the list with the range start, the distinct inner knots
    // strictly inside the range and the range end.
    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;
    bool ControlPointBeyond(double limit) override;

    bool IsPolynomial() const { return m_polynomial; }
    const TArray<double>& GetWeights() const { return m_weights; }
    const KnotVector& GetUKnots() const { return m_uKnots; }
    const KnotVector& GetVKnots() const { return m_vKnots; }
    // The flat index of control point (i, j).
    std::size_t PointIndex(std::int32_t i, std::int32_t j) const;

private:
    std::size_t PointCount() const;
    void RequireSetUp() const;
    void Evaluate(double u, double v, bool derivatives);
    // A (sum of basis-weighted points) and W (their weights) over the span pair,
    // with the U or V basis replaced by its derivative when asked.
    void Sums(const TArray<double>& uBasis, const TArray<double>& vBasis, Cxyz<double>& a,
              double& w) const;

    std::int32_t m_k1 = 0, m_m1 = 0, m_n1 = 0;
    std::int32_t m_k2 = 0, m_m2 = 0, m_n2 = 0;
    KnotVector m_uKnots;
    KnotVector m_vKnots;
    bool m_polynomial = false;
    TArray<double> m_weights;
    TArray<Cxyz<double>> m_points;
    double m_u0 = kUnsetRangeStart, m_u1 = kUnsetRangeEnd;
    double m_v0 = kUnsetRangeStart, m_v1 = kUnsetRangeEnd;
    std::int32_t m_loU = 0, m_hiU = 0, m_loV = 0, m_hiV = 0;
    CBasisRows m_uBasis, m_vBasis;
    CBasisRows m_uDerivatives, m_vDerivatives;
};
