#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

// Templates of the boundary plan pages.
inline constexpr std::uint32_t kTemplateCombinedBoundariesGeneral = 7213;
inline constexpr std::uint32_t kTemplateOffsetBoundaryGeneral = 7206;
inline constexpr std::uint32_t kTemplateRollBoundaryGeneral = 7207;
inline constexpr std::uint32_t kTemplateEditableBoundariesGeneral = 6800;
inline constexpr std::uint32_t kTemplateBoundingBoxGeneral = 6728;
inline constexpr std::uint32_t kTemplateSilhouetteGeneral = 7027;

std::span<const SPageTemplate> BoundaryPageTemplates();

// The plan builder of the union, intersection and subtraction plans: a
// general page and the thinning page. Never shown.
class CCombinedBoundariesDlg : public CPlanBaseDlg
{
public:
    CCombinedBoundariesDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CCombinedBoundariesDlg() override;

protected:
    CCombinedBoundariesDlg(CEntityDatabase& database, CEntityKey planKey,
                           std::uint32_t generalTemplate);

private:
    std::unique_ptr<CPlanBasePage> m_general;
    std::unique_ptr<CPlanBasePage> m_thinning;
};

class CUnionBoundariesDlg : public CCombinedBoundariesDlg
{
public:
    using CCombinedBoundariesDlg::CCombinedBoundariesDlg;
};

class CIntersectBoundariesDlg : public CCombinedBoundariesDlg
{
public:
    using CCombinedBoundariesDlg::CCombinedBoundariesDlg;
};

class CSubtractBoundariesDlg : public CCombinedBoundariesDlg
{
public:
    using CCombinedBoundariesDlg::CCombinedBoundariesDlg;
};

// Distance, direction, resolution and minimum diameter, and thinning.
class COffsetBoundaryDlg : public CCombinedBoundariesDlg
{
public:
    COffsetBoundaryDlg(CEntityDatabase& database, CEntityKey planKey);
};

// Roll radius, resolution and minimum diameter, and thinning.
class CRollBoundaryDlg : public CCombinedBoundariesDlg
{
public:
    CRollBoundaryDlg(CEntityDatabase& database, CEntityKey planKey);
};

// The display rotations of the editable and convert-to-boundary plans.
class CEditableBoundariesDlg : public CPlanBaseDlg
{
public:
    CEditableBoundariesDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CEditableBoundariesDlg() override;

private:
    std::unique_ptr<CPlanBasePage> m_general;
};

// The limits, centres and lengths of the box, its offset and the display
// rotations, on one page. Never shown.
class CBoundingBoxDlg : public CPlanBaseDlg
{
public:
    CBoundingBoxDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CBoundingBoxDlg() override;

private:
    std::unique_ptr<CPlanBasePage> m_general;
};

// Minimum diameter, aperture and resolution, and thinning.
class CSilhouetteBoundaryDlg : public CPlanBaseDlg
{
public:
    CSilhouetteBoundaryDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CSilhouetteBoundaryDlg() override;

private:
    std::unique_ptr<CPlanBasePage> m_general;
    std::unique_ptr<CPlanBasePage> m_thinning;
};

// The composite hole shape plan's builder: its base, nothing more.
class CCompositeHoleShapeDlg : public CPlanBaseDlg
{
public:
    using CPlanBaseDlg::CPlanBaseDlg;

    int DoModal() override { return CPlanBaseDlg::DoModal(); }
};
