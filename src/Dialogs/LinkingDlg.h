#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "Dialogs/PlanBaseDlg.h"

// The dialog of every linking plan kind: a plan it creates also becomes the
// default "Common Parameters Linker Plan", when the user's settings ask for
// it or when it is created as a default plan. Threads as the plan dialog.
class CGeneralLinkerDlg : public CPlanBaseDlg
{
public:
    static constexpr std::size_t kLinkingPageCount = 11;
    static constexpr std::size_t kMainPageCount = 7;
    static constexpr std::size_t kAreaClearancePageCount = 9;
    static constexpr std::size_t kAreaClearanceMainPageCount = 6;

    CGeneralLinkerDlg(CEntityDatabase& database, CEntityKey planKey);

    void RefreshActivePage() override;
    // The direction preview of the pattern kinds that have a simple form,
    // in a square of the edge length centred on the origin; the other kinds
    // draw nothing. Every value is read before the first primitive, so a
    // value that cannot be had draws nothing at all.
    void Draw(CTessDisplayDrawBase& context, float size) override;
    void DrawRasterPreview(CTessDisplayDrawBase& context, float size);
    void DrawRadialPreview(CTessDisplayDrawBase& context, float size);
    void DrawSpiralPreview(CTessDisplayDrawBase& context, float size);
    void DrawConstantStepoverPreview(CTessDisplayDrawBase& context, float size);
    CEntityKey CreateDefaultPlan(CEntityKey& key) override;
    CEntityKey CreatePlanEntity(CEntityKey& key, CEntityDatabase& database, bool createOutputs,
                                bool mayBecomeDefault) override;

protected:
    // The first seven pages are shown, the last four advanced.
    void RegisterLinkingPages(std::span<CPlanBasePage* const> pages);
    // The first six pages are shown, the last three advanced.
    void RegisterAreaClearancePages(std::span<CPlanBasePage* const> pages);
    // The first mainCount pages are shown, the others advanced.
    void RegisterPages(std::span<CPlanBasePage* const> pages, std::size_t mainCount);
};

// The pages of a linking dialog over their templates, in order; destroyed
// in reverse order.
class CLinkingPages
{
public:
    CLinkingPages(EvaPlan& evaluator, std::initializer_list<std::uint32_t> templates);
    // The eleven pages of the standard set, in the order of their roles:
    // general, strategy, retracts, leads, down and up milling, cleanup,
    // shaft profile, then four advanced pages.
    CLinkingPages(EvaPlan& evaluator, std::uint32_t generalTemplate,
                  std::uint32_t strategyTemplate);
    // The nine pages of the kinds whose passes are made level by level:
    // general, ramping, strategy, retracts, leads, shaft profile, then
    // three advanced pages.
    static CLinkingPages AreaClearance(EvaPlan& evaluator, std::uint32_t generalTemplate,
                                       std::uint32_t leadsTemplate);
    ~CLinkingPages();
    CLinkingPages(CLinkingPages&&) = default;
    CLinkingPages(const CLinkingPages&) = delete;
    CLinkingPages& operator=(const CLinkingPages&) = delete;

    std::vector<CPlanBasePage*> Pages() const;

private:
    std::vector<std::unique_ptr<CPlanBasePage>> m_pages;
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

// The pages of the kinds whose passes are made level by level.
class CAreaClearanceLinkingDlg : public CGeneralLinkerDlg
{
public:
    CAreaClearanceLinkingDlg(CEntityDatabase& database, CEntityKey planKey);

    const CLinkingPages& LinkingPages() const { return m_pages; }

protected:
    CAreaClearanceLinkingDlg(CEntityDatabase& database, CEntityKey planKey,
                             std::uint32_t generalTemplate, std::uint32_t leadsTemplate);

private:
    CLinkingPages m_pages;
};

class CCoreRoughingLinkingDlg : public CAreaClearanceLinkingDlg
{
public:
    using CAreaClearanceLinkingDlg::CAreaClearanceLinkingDlg;
};

// Its leads page adds the horizontal lead-out.
class CHorizontalAreaLinkingDlg : public CAreaClearanceLinkingDlg
{
public:
    CHorizontalAreaLinkingDlg(CEntityDatabase& database, CEntityKey planKey);
};

// Its general page gives the profile passes and the raster passes each a
// direction.
class CZigZagRoughingLinkingDlg : public CAreaClearanceLinkingDlg
{
public:
    CZigZagRoughingLinkingDlg(CEntityDatabase& database, CEntityKey planKey);
};

// Five shown pages and four advanced, registered by the dialog itself.
class CWaterlineLinkingDlg : public CGeneralLinkerDlg
{
public:
    CWaterlineLinkingDlg(CEntityDatabase& database, CEntityKey planKey);

    const CLinkingPages& LinkingPages() const { return m_pages; }

private:
    CLinkingPages m_pages;
};

// Its general page offers one way, down or up milling.
class CPencilLinkingDlg : public CGeneralLinkerDlg
{
public:
    CPencilLinkingDlg(CEntityDatabase& database, CEntityKey planKey);

    const CLinkingPages& LinkingPages() const { return m_pages; }

private:
    CLinkingPages m_pages;
};

// One page, without advanced pages.
class CDrillingCycleLinkingDlg : public CGeneralLinkerDlg
{
public:
    CDrillingCycleLinkingDlg(CEntityDatabase& database, CEntityKey planKey);

    const CLinkingPages& LinkingPages() const { return m_pages; }

private:
    CLinkingPages m_pages;
};

// Two shown pages, no advanced page; shortest-route retracts are not offered.
class CMachineAlongCurveLinkingDlg : public CGeneralLinkerDlg
{
public:
    CMachineAlongCurveLinkingDlg(CEntityDatabase& database, CEntityKey planKey);

    const CLinkingPages& LinkingPages() const { return m_pages; }

private:
    CLinkingPages m_pages;
};

// Six shown pages and one advanced.
class CImportedPassesLinkingDlg : public CGeneralLinkerDlg
{
public:
    CImportedPassesLinkingDlg(CEntityDatabase& database, CEntityKey planKey);

    const CLinkingPages& LinkingPages() const { return m_pages; }

private:
    CLinkingPages m_pages;
};

// The standard set with a general page of its own for the shallow and the
// steep regions.
class CRestFinishingPassesLinkingDlg : public CGeneralLinkerDlg
{
public:
    CRestFinishingPassesLinkingDlg(CEntityDatabase& database, CEntityKey planKey);

    const CLinkingPages& LinkingPages() const { return m_pages; }

private:
    CLinkingPages m_pages;
};
