#pragma once
#include <cstdint>

#include "Dialogs/PlanPages.h"

// The general page of the machining passes dialogs: when the user switches
// cusp-height mode on, the plan's step values give way to the cusp-height
// target, and when it goes off again the steps the page last saw come back.
// For plan kinds without cusp-height steps it is a plain parameter page.
class CMachiningPassesGeneralPage : public CPlanBasePage
{
public:
    CMachiningPassesGeneralPage(EvaPlan& evaluator, std::uint32_t templateId);

    void UpdateControls(bool force) override;

    bool RememberedCuspHeightMode() const { return m_cuspHeight; }
    double RememberedTarget() const { return m_target; }
    double RememberedStepover() const { return m_stepover; }

private:
    void SwitchSteps(bool on);

    std::int32_t m_planKind;
    bool m_primed = false;
    bool m_cuspHeight = false;
    double m_target = 0;
    double m_stepover = 0;
    double m_stepdown = 0;
    double m_contactAngleLo = 0;
    double m_maxOffset = 0;
    double m_horizontal = 0;
    double m_vertical = 0;
};
