#pragma once
#include <cstdint>

#include "Dialogs/PlanPages.h"

// The general page of the machining passes dialogs that show limits and point
// spacing beside their passes group.
// Placeholder: the page's own control handling is missing; it binds its
// template's controls like any plan page.
class CMachiningPassesGeneralPage : public CPlanBasePage
{
public:
    CMachiningPassesGeneralPage(EvaPlan& evaluator, std::uint32_t templateId)
        : CPlanBasePage(evaluator, templateId, 0)
    {
    }
};
