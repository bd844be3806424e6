#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Dialogs/MachiningBaseDlg.h"

class CPlanBasePage;

// The dialogs of the area detection plans: the standard machining pages,
// then a boundaries page shown first and the thinning and smoothing or
// offsetting pages on the second list. Built as plan builders only; threads
// as CPlanBaseDlg.
class CAreaDetectionDlg : public CMachiningBaseDlg
{
public:
    CAreaDetectionDlg(CEntityDatabase& database, CEntityKey planKey, std::uint32_t firstPage,
                      std::uint32_t lastPage);
    // The first page shown, the others on the second list.
    CAreaDetectionDlg(CEntityDatabase& database, CEntityKey planKey,
                      std::initializer_list<std::uint32_t> pages);
    ~CAreaDetectionDlg() override;

    void AddAreaDetectionPages(std::initializer_list<std::uint32_t> pages);

private:
    std::vector<std::unique_ptr<CPlanBasePage>> m_pages;
};

class CDetectRestAreasDlg : public CAreaDetectionDlg
{
public:
    CDetectRestAreasDlg(CEntityDatabase& database, CEntityKey planKey);
};

// The reference cutter on the boundaries page, then thinning and smoothing.
class CDetectTheoreticalRestAreasDlg : public CAreaDetectionDlg
{
public:
    CDetectTheoreticalRestAreasDlg(CEntityDatabase& database, CEntityKey planKey);
};

class CDetectShallowAreasDlg : public CAreaDetectionDlg
{
public:
    CDetectShallowAreasDlg(CEntityDatabase& database, CEntityKey planKey);
};

class CDetectContactAreasDlg : public CAreaDetectionDlg
{
public:
    CDetectContactAreasDlg(CEntityDatabase& database, CEntityKey planKey);
};

// The fillet surfaces plan's builder: the standard machining pages, its
// general page shown first, the step-forward and thinning pages on the
// second list.
class CFilletSurfacesDlg : public CAreaDetectionDlg
{
public:
    CFilletSurfacesDlg(CEntityDatabase& database, CEntityKey planKey);
};
