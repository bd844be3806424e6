#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Dialogs/MachiningBaseDlg.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

// Templates of the edit plans' own pages.
inline constexpr std::uint32_t kTemplateTrimPassesGeneral = 5907;
inline constexpr std::uint32_t kTemplateTrimPassesAdvanced = 5908;
inline constexpr std::uint32_t kTemplateToolpathEditingGeneral = 5909;

std::span<const SPageTemplate> TrimPassesPageTemplates();

// The builder of the plan that trims passes to surfaces: its general and
// shaft profile pages shown, its advanced page second.
class CTrimPassesToSurfaceDlg final : public CPlanBaseDlg
{
public:
    CTrimPassesToSurfaceDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CTrimPassesToSurfaceDlg() override;

private:
    std::vector<std::unique_ptr<CPlanBasePage>> m_pages;
};

// The builder of the plan that trims passes to another tool holder: the
// machining dialog's standard pages, then the pages of the surface plan.
class CTrimPassesToToolHolderDlg final : public CMachiningBaseDlg
{
public:
    CTrimPassesToToolHolderDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CTrimPassesToToolHolderDlg() override;

private:
    std::vector<std::unique_ptr<CPlanBasePage>> m_pages;
};

// The general page of the editing plan: boundaries and the side they keep,
// and the Z limits.
class CToolpathEditingGeneralPage final : public CPlanBasePage
{
public:
    explicit CToolpathEditingGeneralPage(EvaPlan& evaluator);

    // The page becoming active or refreshed: with the Z limits off, their
    // texts go back to those first shown; then every control shows again,
    // forced or not.
    void UpdateControls(bool force) override;
};

// The builder of the editing plan: the general page shown, the boundary
// trimming page second.
class CToolpathEditingDlg final : public CPlanBaseDlg
{
public:
    CToolpathEditingDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CToolpathEditingDlg() override;

    CToolpathEditingGeneralPage& GeneralPage() { return *m_general; }

private:
    std::unique_ptr<CToolpathEditingGeneralPage> m_general;
    std::unique_ptr<CPlanBasePage> m_trimming;
};
