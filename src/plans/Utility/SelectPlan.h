#pragma once
#include <cstdint>

#include "plans/Framework/EvaPlan.h"
#include "plans/Utility/MetaPlan.h"

inline constexpr std::int32_t kParamSelByLevel = 7411;
inline constexpr std::int32_t kParamSelectLevels = 6887;
inline constexpr std::int32_t kParamSelByColor = 7413;
inline constexpr std::int32_t kParamSelColorIndex = 7417;
inline constexpr std::int32_t kParamSelColorRed = 7414;
inline constexpr std::int32_t kParamSelColorGreen = 7415;
inline constexpr std::int32_t kParamSelColorBlue = 7416;
inline constexpr std::int32_t kParamSelColotTolerance = 7418;
inline constexpr std::int32_t kParamSelExpression = 7412;

// Keeps the members of one output of a source plan that lie on chosen levels
// or match a colour, through a macro function the plan carries as text
// (SelExpression).
class CSelectPlan : public CMirroredOutputPlan
{
public:
    CSelectPlan();
};

// The text is checked before it is compiled into the plan's environment: it
// may define only _ExpresssionEvaluator and call only the plan's parameter
// functions and the selection and list built-ins.
class EvaSelectPlan : public EvaPlan
{
public:
    EvaSelectPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

private:
    bool Select(const EntityList& members, EntityList& result);
};
