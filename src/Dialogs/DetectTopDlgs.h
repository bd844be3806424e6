#pragma once
#include <cstdint>
#include <memory>

#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

inline constexpr std::uint32_t kTemplateDetectTopEntitiesGeneral = 6794;
inline constexpr std::uint32_t kTemplateDetectTopSurfacesGeneral = 6793;
inline constexpr std::uint32_t kTemplateDetectTopCurvesGeneral = 6797;
inline constexpr std::uint32_t kTemplateDetectTopPointsGeneral = 6798;

// The dialog of a detect-top plan: one "General" page with the hidden and
// dependent geometry switches and the levels, on the kind's own template.
// Threads as CPlanBaseDlg.
class CDetectTopDlgBase : public CPlanBaseDlg
{
public:
    CPlanBasePage& GeneralPage() { return *m_general; }

protected:
    CDetectTopDlgBase(CEntityDatabase& database, CEntityKey planKey, std::uint32_t templateId);
    ~CDetectTopDlgBase() override;

private:
    std::unique_ptr<CPlanBasePage> m_general;
};

// Kind 5244.
class CDetectTopEntitiesDlg : public CDetectTopDlgBase
{
public:
    CDetectTopEntitiesDlg(CEntityDatabase& database, CEntityKey planKey);
};

// Kind 5155.
class CDetectTopSurfacesDlg : public CDetectTopDlgBase
{
public:
    CDetectTopSurfacesDlg(CEntityDatabase& database, CEntityKey planKey);
};

// Kind 5154.
class CDetectTopCurvesDlg : public CDetectTopDlgBase
{
public:
    CDetectTopCurvesDlg(CEntityDatabase& database, CEntityKey planKey);
};

// Kind 5243.
class CDetectTopPointsDlg : public CDetectTopDlgBase
{
public:
    CDetectTopPointsDlg(CEntityDatabase& database, CEntityKey planKey);
};
