#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Display/EvaTessBase.h"

// The display evaluator base of collections: one display evaluator per
// member whose evaluator is a tessellation display evaluator, made in member
// order with the collection's display modes, and the key of the plan whose
// output the collection is. Members without such an evaluator are not drawn.
// Short-lived, one thread.
// Placeholder: preparing the members for drawing (pick names, colours,
// element keys) needs the drawing back end, so rendering only lets each
// member draw, and members draw nothing yet.
class EvaTessBaseCollection : public EvaTessBase
{
public:
    // An entity that is not a collection raises 5726.
    EvaTessBaseCollection(CEntityDatabase& database, const CEntityKey& key,
                          std::int32_t primaryMode, std::int32_t secondaryMode, std::int32_t depth);
    ~EvaTessBaseCollection() override;

    void Draw(CTessDisplayDrawBase& context, float scale) override;
    // mode 0 is picking; answers 0. Every member draws in every pass.
    virtual std::int32_t RenderMembers(CTessDisplayDrawBase& context, float scale,
                                       std::int32_t mode, bool incremental, std::int32_t pass);
    // Each member's points, members in order.
    void VisitPoints(CPointVisitor& visitor) override;

    bool IsEmpty() const { return m_members.empty(); }
    CEntityKey GetPlanKey() const { return m_planKey; }
    void SetPlanKey(CEntityKey planKey) { m_planKey = planKey; }

protected:
    const std::vector<std::unique_ptr<EvaTessBase>>& GetMemberEvaluators() const
    {
        return m_members;
    }

private:
    std::vector<std::unique_ptr<EvaTessBase>> m_members;
    CEntityKey m_planKey = kNoEntity;
};
