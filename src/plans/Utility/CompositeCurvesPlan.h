#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

inline constexpr std::int32_t kParamCompositeTessellations = 6810;
inline constexpr std::int32_t kParamCompositeCurves = 7752;

// A plan that joins the tessellated curves of a curve tessellation plan end
// to end into chains, each recorded as a composite curve of the source
// curves. Locked like any entity.
class CCompositeCurvesPlan : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CCompositeCurvesPlan();

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712
    bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaCompositeCurvesPlan : public EvaPlan
{
public:
    // Ends nearer than this join.
    static constexpr double kChainTolerance = 0.001;

    EvaCompositeCurvesPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // Appends the key, or the segments of a composite curve, flattened, in
    // their order or reversed. A composite that contains itself raises "Bad
    // input data." rather than recursing without end.
    void AppendCurveKeys(CEntityKey key, bool reversed, std::vector<CEntityKey>& keys);
    // A new composite curve of the keys, taking the first one's source entity.
    CEntityKey CreateCompositeCurve(const std::vector<CEntityKey>& keys);

private:
    struct CurveEndRecord
    {
        bool used = false;
        Cxyz<double> start;
        Cxyz<double> end;
        CEntityKey source = kNoEntity;
    };
    void AppendCurveKeys(CEntityKey key, bool reversed, std::vector<CEntityKey>& keys,
                         std::vector<CEntityKey>& open);
    // A new composite of the chain's keys added to the output; nothing for an
    // empty chain, which has no first curve to take the source from.
    void AddChain(const std::vector<CEntityKey>& keys);

    std::vector<CurveEndRecord> m_ends;
};
