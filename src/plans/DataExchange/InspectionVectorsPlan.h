#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

namespace InspectionVectorsParam {
inline constexpr std::int32_t Surfaces = 6831;
inline constexpr std::int32_t InspectionVectors = 7472;
inline constexpr std::int32_t ProbeName = 7474;
inline constexpr std::int32_t ProbeHolder = 7475;
inline constexpr std::int32_t ProbeDiameter = 7476;
inline constexpr std::int32_t ProbeLength = 7477;
inline constexpr std::int32_t ProbeDistance = 7478;
inline constexpr std::int32_t Folder = 7479;
inline constexpr std::int32_t FileType = 7481;
inline constexpr std::int32_t FileExtension = 7482;
inline constexpr std::int32_t SnapToHorizontal = 7483;
inline constexpr std::int32_t CircleZShift = 7521;
}  // namespace InspectionVectorsParam

// The probe of an inspection and the collection of its inspection vectors,
// which come from outside the plan (a loaded database) and are kept as they
// are. Locked like any entity.
class CInspectionVectorsPlan : public CSimplePlan
{
public:
    CInspectionVectorsPlan();

    // The vector collection (type 5092); true.
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Evaluates an inspection vectors plan. One thread at a time.
class EvaInspectionVectorsPlan : public EvaPlan
{
public:
    // A plan of another kind raises 5726.
    EvaInspectionVectorsPlan(CEntityDatabase& database, CEntityKey planKey);
    // The form the probing-program plan and its dialog read the probe with.
    EvaInspectionVectorsPlan(CEntityDatabase& database, CEntityKey planKey, SInteractive);

    // Checks that the output is a vector collection and leaves it as it is;
    // a missing one raises 5718, one of another class 5726.
    bool Evaluate(LiveWorkUnit* workUnit) override;

    // Half a ball diameter plus the factor times the diameter: where the
    // probing move of every vector starts, from the surface point.
    void ComputeApproachLength();
    double GetApproachLength() const { return m_approachLength; }

private:
    double m_approachLength = 0;
};
