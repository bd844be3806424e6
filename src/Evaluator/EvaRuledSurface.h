#pragma once
#include <cstdint>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"

// The surface swept by straight rulings between two rail curves: u runs along
// the rails (each lerped over its own range), v across from the first rail
// (v = 0) to the second (v = 1). The concrete evaluators set both rails,
// first rail first, before the surface is evaluated.
class EvaRuledSurface : public EvaSurface
{
public:
    EvaRuledSurface(CEntityDatabase& database, const CEntityKey& key,
                    const CEntityKey& workPlaneKey, std::int32_t depth,
                    const CEntityKey& placementKey);
    ~EvaRuledSurface() override;

    // Key 0 raises 5717; a rail without a curve evaluator 5715.
    void SetFirstRail(CEntityKey key);
    void SetSecondRail(CEntityKey key);
    // The rail replaced by another evaluator of the same curve (an arc-length
    // reparameterisation), keeping its key.
    void ReplaceFirstRail(const CEvaluatorHolder& rail);
    void ReplaceSecondRail(const CEvaluatorHolder& rail);

    // Until both rails are set these raise 5717.
    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

    EvaCurve* GetFirstRail() const { return m_firstRail.Get(); }
    EvaCurve* GetSecondRail() const { return m_secondRail.Get(); }
    CEntityKey GetFirstRailKey() const { return m_firstRailKey; }
    CEntityKey GetSecondRailKey() const { return m_secondRailKey; }
    const EvaluatorHolder<EvaCurve>& GetFirstRailHolder() const { return m_firstRail; }
    const EvaluatorHolder<EvaCurve>& GetSecondRailHolder() const { return m_secondRail; }
    bool UsesFirstRailBreakpoints() const { return m_railChoice; }

    bool sameDirection = true;  // false: the second rail is traversed backwards
    bool arcLength = false;     // rulings at equal fractions of arc length
    // Copied by some readers from their entities; not read here.
    SInterval parameterIntervals[3] = {{0, 1}, {0, 1}, {0, 1}};

private:
    void SetRail(CEntityKey key, CEntityKey& railKey, EvaluatorHolder<EvaCurve>& rail, int line);
    void UpdateRailChoice();
    void RequireRails() const;
    // The rail parameters at u.
    double FirstParameter(double u) const;
    double SecondParameter(double u) const;

    CEntityKey m_firstRailKey = kNoEntity;
    CEntityKey m_secondRailKey = kNoEntity;
    bool m_railChoice = true;  // the first rail has at least as many breakpoints
    EvaluatorHolder<EvaCurve> m_firstRail;
    EvaluatorHolder<EvaCurve> m_secondRail;
};

// A sphere by longitude u and latitude v in degrees; derivatives are rates
// per radian.
class EvaSphere : public EvaSurface
{
public:
    EvaSphere(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
              std::int32_t depth, const CEntityKey& placementKey);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

    Cxyz<double> centre;  // set by the concrete sphere evaluators
    double radius = 0;
};
