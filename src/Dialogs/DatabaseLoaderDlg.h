#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "Dialogs/KLVFileDialog.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanFileDlg.h"

class CPlanBasePage;

// The check box the loader's file dialog adds below its list, from its own
// template.
inline constexpr std::uint32_t kTemplateLoaderFileOptions = 6608;
inline constexpr std::int32_t kControlUseMarlstoneReader = 1174;
// The closer's one page.
inline constexpr std::uint32_t kTemplateDatabaseCloserGeneral = 7257;

std::span<const SPageTemplate> DataExchangePageTemplates();

// The open dialog of the loader: the program's file dialog with the check box
// "Use Marlstone Reader", bound to its value.
class CDatabaseLoaderFileDlg : public CKLVFileDialog
{
public:
    CDatabaseLoaderFileDlg(const CString& initialFileName, bool useMarlstoneReader);
    bool UseMarlstoneReader() const { return IsChecked(); }
};

// The loader plan's dialog (kind 5153): a file dialog bound to "FileName"
// over the input kinds the loader reads, whose check box sets
// "UseMarlstoneReader" when the user confirms. Threads as CPlanBaseDlg.
class CDatabaseLoaderDlg : public CPlanFileDlg
{
public:
    CDatabaseLoaderDlg(CEntityDatabase& database, CEntityKey planKey);
    int DoModal() override;
};

// The closer plan's dialog (kind 5205): one "General" page whose check box
// sets "CloseApplication".
class CDatabaseCloserDlg : public CPlanBaseDlg
{
public:
    CDatabaseCloserDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CDatabaseCloserDlg() override;

    CPlanBasePage& GeneralPage() { return *m_general; }

private:
    std::unique_ptr<CPlanBasePage> m_general;
};
