#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "Dialogs/PlanBaseDlg.h"

// The dialog of every linking plan kind: a plan it creates also becomes the
// default "Common Parameters Linker Plan", when the user's settings ask for
// it or when it is created as a default plan. Threads as the plan dialog.
class CGeneralLinkerDlg : public CPlanBaseDlg
{
public:
    static constexpr std::int32_t kDefaultsKind = 5215;
    static constexpr std::size_t kLinkingPageCount = 11;
    static constexpr std::size_t kMainPageCount = 7;

    CGeneralLinkerDlg(CEntityDatabase& database, CEntityKey planKey);

    void RefreshActivePage() override;
    // The direction preview. Placeholder: it draws nothing yet.
    void Draw(CTessDisplayDrawBase& context, float scale) override;
    CEntityKey CreateDefaultPlan(CEntityKey& key) override;
    CEntityKey CreatePlanEntity(CEntityKey& key, CEntityDatabase& database, bool createOutputs,
                                bool mayBecomeDefault) override;

protected:
    // The first seven pages are shown, the last four advanced.
    void RegisterLinkingPages(const std::array<CPlanBasePage*, kLinkingPageCount>& pages);
};

// The eleven pages of a linking dialog, in the order of their roles:
// general, strategy, retracts, leads, down and up milling, cleanup, shaft
// profile, then four advanced pages. Destroyed in reverse order.
class CLinkingPages
{
public:
    CLinkingPages(EvaPlan& evaluator, std::uint32_t generalTemplate,
                  std::uint32_t strategyTemplate);
    ~CLinkingPages();
    CLinkingPages(const CLinkingPages&) = delete;
    CLinkingPages& operator=(const CLinkingPages&) = delete;

    std::array<CPlanBasePage*, CGeneralLinkerDlg::kLinkingPageCount> Pages() const;

private:
    std::array<std::unique_ptr<CPlanBasePage>, CGeneralLinkerDlg::kLinkingPageCount> m_pages;
};

// The standard set of linking pages: the raster, radial, spiral and morphed
// kinds' dialog.
class CGridLinkingDlg : public CGeneralLinkerDlg
{
public:
    CGridLinkingDlg(CEntityDatabase& database, CEntityKey planKey);

    const CLinkingPages& LinkingPages() const { return m_pages; }

private:
    CLinkingPages m_pages;
};

class CRasterLinkingDlg : public CGridLinkingDlg
{
public:
    using CGridLinkingDlg::CGridLinkingDlg;
};

class CRadialLinkingDlg : public CGridLinkingDlg
{
public:
    using CGridLinkingDlg::CGridLinkingDlg;
};

class CSpiralLinkingDlg : public CGridLinkingDlg
{
public:
    using CGridLinkingDlg::CGridLinkingDlg;
};

class CMorphedLinkingDlg : public CGridLinkingDlg
{
public:
    using CGridLinkingDlg::CGridLinkingDlg;
};

// Its general page has no "Order Passes" group.
class CBoundaryLinkingDlg : public CGeneralLinkerDlg
{
public:
    CBoundaryLinkingDlg(CEntityDatabase& database, CEntityKey planKey);

    const CLinkingPages& LinkingPages() const { return m_pages; }

private:
    CLinkingPages m_pages;
};

// Its general page orders pockets and its strategy page ramps at an angle.
class CConstantStepoverLinkingDlg : public CGeneralLinkerDlg
{
public:
    CConstantStepoverLinkingDlg(CEntityDatabase& database, CEntityKey planKey);

    const CLinkingPages& LinkingPages() const { return m_pages; }

private:
    CLinkingPages m_pages;
};
