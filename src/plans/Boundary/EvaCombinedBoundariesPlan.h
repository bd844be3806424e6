#pragma once
#include <cstdint>
#include <memory>

#include "Core/ValueList.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "plans/Framework/EvaPlan.h"

class EvaToolBoxFrags;

// The one evaluator of the union, intersection, subtraction, offset and roll
// plans. The operation follows from "EnableOffset", "EnableRoll",
// "BoundariesIntersect", "OfffsetDirection" and "OffsetDistance" alone:
// offsets, unions, intersections and subtractions are computed on a weave
// over the input boundaries, the roll on the span offsetter. Lives for one
// run on the plan's worker thread.
class EvaCombinedBoundariesPlan : public EvaPlan
{
public:
    EvaCombinedBoundariesPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaCombinedBoundariesPlan() override;

    // False, with the error line "There are no boundaries" and nothing
    // written, when the input holds no boundary. A resolution that is not a
    // number above 0, or a boundary point that is not finite, fails with
    // "Bad input data."; a weave beyond the fibre budget with message 46.
    bool Evaluate(LiveWorkUnit* workUnit) override;

private:
    void Prepare();
    void OffsetBoundaries(CString& label);
    void CombineBoundaries(const EntityList& keys, LiveWorkUnit& unit, CString& label);
    void RollBoundaries(const EntityList& keys, LiveWorkUnit& unit);
    void OffsetBoundarySet(const EntityList& keys, double distance, EntityList& result);
    void OffsetOneBoundary(CEntityKey key, double distance, EntityList& result);
    void WriteWeaveLoops(const CString& label);
    EntityList InputMembers();
    [[noreturn]] void FailBadInput(const char* file = __builtin_FILE(),
                                   int line = __builtin_LINE());

    std::unique_ptr<EvaToolBoxFrags> m_input;  // the input collection's boundaries
    CWeave m_weave;
    CPipeThinSettings m_thin;
    float m_resolution = 0;
    float m_minDiameter = 0;
    float m_offsetDistance = 0;
    std::int32_t m_offsetDirection = 0;
    // Boundaries of the roll's first two passes, erased with their frags at
    // the end of the run: only the third pass reaches the output.
    EntityList m_temporaries{true};
};
