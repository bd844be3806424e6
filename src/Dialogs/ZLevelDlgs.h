#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Dialogs/MachiningBaseDlg.h"

// What the Z-level plan dialogs share: a machining plan sheet with the
// kind's pages after the standard ones, its pages owned here and destroyed
// in the reverse order of their making. Threads as CPlanBaseDlg.
class CZLevelPlanDlg : public CMachiningBaseDlg
{
public:
    ~CZLevelPlanDlg() override;

    // The kind's pages in list order: main first, then advanced.
    const std::vector<CPlanBasePage*>& MainPages() const { return m_main; }
    const std::vector<CPlanBasePage*>& AdvancedPages() const { return m_advanced; }

protected:
    CZLevelPlanDlg(CEntityDatabase& database, CEntityKey planKey);

    // Makes the kind's pages over the dialog's evaluator, general the
    // template of the first main page when it is a general page, then adds
    // the standard pages and the kind's.
    void AddPages(std::span<const std::uint32_t> main, std::span<const std::uint32_t> advanced,
                  bool generalFirst);
    // The sheet without "Edit Passes" when trimming to surfaces is off, and
    // with the step-in check on confirming: a step-in not above the minimum
    // offset asks, and No logs 7468 and cancels (2).
    int DoModalCheckingStepIn();

private:
    std::vector<std::unique_ptr<CPlanBasePage>> m_pages;
    std::vector<CPlanBasePage*> m_main;
    std::vector<CPlanBasePage*> m_advanced;
};

class CWaterlinePassesDlg : public CZLevelPlanDlg
{
public:
    CWaterlinePassesDlg(CEntityDatabase& database, CEntityKey planKey);
};

class CAreaClearancePassesDlg : public CZLevelPlanDlg
{
public:
    CAreaClearancePassesDlg(CEntityDatabase& database, CEntityKey planKey);
    int DoModal() override;
};

class CCoreRoughingPassesDlg : public CZLevelPlanDlg
{
public:
    CCoreRoughingPassesDlg(CEntityDatabase& database, CEntityKey planKey);
    int DoModal() override;
};

class CHorizontalAreaPassesDlg : public CZLevelPlanDlg
{
public:
    CHorizontalAreaPassesDlg(CEntityDatabase& database, CEntityKey planKey);
};

class CZigZagRoughingPassesDlg : public CZLevelPlanDlg
{
public:
    CZigZagRoughingPassesDlg(CEntityDatabase& database, CEntityKey planKey);
    int DoModal() override;
};
