#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Evaluator/EvaCurve.h"
#include "IGES/IGESBase.h"

// IGES entity 112: N cubic segments between the breakpoints T[0] .. T[N],
// segment i being A + B s + C s^2 + D s^3 per coordinate with s = t - T[i],
// and the point and derivatives at the curve's end.
class IGESParametricSplineCurve : public IGESBase
{
public:
    // The twelve coefficient lists in the record's order: AX, BX, CX, DX,
    // AY, ... DZ.
    static constexpr std::size_t kCoefficientLists = 12;

    IGESParametricSplineCurve() : IGESBase(kTypeIGESParametricSplineCurve) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // N below 1 fails the entity with 5106, and one the record cannot hold
    // with 5064, before any list is sized.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t CTYPE = 0;  // 1 linear: the straightness test may skip sampling
    std::int32_t H = 0;
    std::int32_t NDIM = 0;  // stored only
    std::int32_t N = 0;
    std::vector<double> breakpoints;                                  // N + 1
    std::array<std::vector<double>, kCoefficientLists> coefficients;  // N each
    // TPX0 .. TPX3, TPY0 .. TPY3, TPZ0 .. TPZ3: point, first derivative,
    // second derivative / 2!, third / 3!.
    std::array<double, 12> terminal{};
};

// Evaluates the segments; at and beyond T[N] the terminal point and
// derivative stand, unless the file's system writes ends that do not match
// its last cubic. Searches its segment afresh on every call, so it keeps no
// state between calls.
class EvaIGESParametricSplineCurve : public EvaCurve
{
public:
    EvaIGESParametricSplineCurve(CEntityDatabase& database, const CEntityKey& key,
                                 const CEntityKey& workPlaneKey, std::int32_t depth,
                                 const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    bool IsStraight(Cxyz<double>& start, Cxyz<double>& direction) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    // The segment for t (N at and beyond T[N]) and the local parameter.
    struct SSegment
    {
        std::int32_t index;
        double s;
    };
    SSegment FindSegment(double t, std::int32_t side) const;

private:
    Cxyz<double> Cubic(std::int32_t i, double s) const;
    Cxyz<double> CubicDerivative(std::int32_t i, double s) const;

    const IGESParametricSplineCurve& m_spline;
    std::int32_t m_n = 0;    // segments all lists hold
    bool m_terminal = true;  // the terminal values stand for the end
};
