/*
 * Declares one dialog class for the stock model plan kinds, and three thin subclasses that differ
 * only in the template number they pass to its constructor. The numbers are the keys of the page
 * table, so a new kind needs a number, a table entry and a subclass.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

inline constexpr std::uint32_t kTemplateStockModelGeneral = 7204;
inline constexpr std::uint32_t kTemplate2DStockModelGeneral = 7265;
inline constexpr std::uint32_t kTemplateConvertToStockModelGeneral = 8207;

std::span<const SPageTemplate> StockModelPageTemplates();

// The dialog of a stock model plan kind: the one "General" page of its
// template, bound to the plan's parameters. Threads as the plan dialog.
class CStockModelPlanDlg : public CPlanBaseDlg
{
public:
    CStockModelPlanDlg(CEntityDatabase& database, CEntityKey planKey, std::uint32_t templateId);
    ~CStockModelPlanDlg() override;

    CPlanBasePage& GeneralPage() { return *m_general; }

private:
    // Destroyed before the base class's destructor runs, so the page the sheet was given is
    // already gone by then.
    std::unique_ptr<CPlanBasePage> m_general;
};

class CStockModelDlg : public CStockModelPlanDlg
{
public:
    CStockModelDlg(CEntityDatabase& database, CEntityKey planKey)
        : CStockModelPlanDlg(database, planKey, kTemplateStockModelGeneral)
    {
    }
};

class C2DStockModelDlg : public CStockModelPlanDlg
{
public:
    C2DStockModelDlg(CEntityDatabase& database, CEntityKey planKey)
        : CStockModelPlanDlg(database, planKey, kTemplate2DStockModelGeneral)
    {
    }
};

class CConvertToStockModelDlg : public CStockModelPlanDlg
{
public:
    CConvertToStockModelDlg(CEntityDatabase& database, CEntityKey planKey)
        : CStockModelPlanDlg(database, planKey, kTemplateConvertToStockModelGeneral)
    {
    }
};
