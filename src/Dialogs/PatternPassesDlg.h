#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Dialogs/MachiningBaseDlg.h"

// The dialog of a pattern passes plan kind: the machining dialog's standard
// pages, then the kind's own pages shown and its advanced pages, in order,
// each bound to the plan's parameters. The pages are destroyed in reverse
// order. Threads as the plan dialog.
class CPatternPassesDlg : public CMachiningBaseDlg
{
public:
    CPatternPassesDlg(CEntityDatabase& database, CEntityKey planKey,
                      std::initializer_list<std::uint32_t> shown,
                      std::initializer_list<std::uint32_t> advanced);
    ~CPatternPassesDlg() override;

private:
    std::vector<std::unique_ptr<CPlanBasePage>> m_pages;
};

class CRasterPassesDlg : public CPatternPassesDlg
{
public:
    // A non-zero showPassesPage makes "Passes" the page the dialog opens on.
    CRasterPassesDlg(CEntityDatabase& database, CEntityKey planKey, std::int32_t showPassesPage);
    bool OpensOnPassesPage() const { return m_showPassesPage != 0; }

private:
    std::int32_t m_showPassesPage;
};

class CRadialPassesDlg : public CPatternPassesDlg
{
public:
    CRadialPassesDlg(CEntityDatabase& database, CEntityKey planKey);
};

class CSpiralPassesDlg : public CPatternPassesDlg
{
public:
    CSpiralPassesDlg(CEntityDatabase& database, CEntityKey planKey);
};

class CBoundaryPassesDlg : public CPatternPassesDlg
{
public:
    CBoundaryPassesDlg(CEntityDatabase& database, CEntityKey planKey);
};

class CMorphedPassesDlg : public CPatternPassesDlg
{
public:
    CMorphedPassesDlg(CEntityDatabase& database, CEntityKey planKey);
};

class CUVFineFinishingPassesDlg : public CPatternPassesDlg
{
public:
    CUVFineFinishingPassesDlg(CEntityDatabase& database, CEntityKey planKey);
};
