#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "Core/Cxyz.h"
#include "Dialogs/MachiningBaseDlg.h"

class GridC;
class MsArray;

// The machine along curve plan's passes page: depth, side and distance,
// cutter compensation, thickness and direction.
class CMachineAlongCurveGeneralPage : public CPlanBasePage
{
public:
    explicit CMachineAlongCurveGeneralPage(EvaPlan& evaluator);
};

// The machine along curve plan's dialog (kind 5231): the machining dialog's
// tool pages, then "Passes"; its preview shows, on each curve, the direction
// the curve is machined in. Threads as CPlanBaseDlg; the preview runs on the
// thread of the drawing target.
class CMachineAlongCurveDlg : public CMachiningBaseDlg
{
public:
    CMachineAlongCurveDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CMachineAlongCurveDlg() override;

    bool OnInitDialog() override;
    // One arrow a curve of the "Curves" plan's tessellations, on its
    // longest line or arc, of a thirtieth of the size. A plan that names no
    // curves, or curves that cannot be read, draws nothing.
    void Draw(CTessDisplayDrawBase& context, float size) override;

    CMachineAlongCurveGeneralPage& GeneralPage() { return *m_general; }

private:
    std::unique_ptr<CMachineAlongCurveGeneralPage> m_general;
};

// The arrow of one curve's pass in the curve's frame: from 55 % to 60 % of
// its longest segment (a line by its 3-D length, an arc by its length along
// the arc and its rise), pointing the way it is machined; none for a pass of
// fewer than two positions or one naming a point the array lacks.
struct SDirectionArrow
{
    Cxyz<double> from;
    Cxyz<double> to;
};
std::optional<SDirectionArrow> CurveDirectionArrow(const MsArray& points, const GridC& pass,
                                                   bool reverse);

// The pencil passes plan's dialog (kind 5135): the machining dialog's tool
// pages, "Passes", "Shaft Profile" and "Rest Passes"; the bitangency,
// stepforward, thinning and boundary trimming pages among the advanced ones.
// Threads as CPlanBaseDlg.
class CPencilPassesDlg : public CMachiningBaseDlg
{
public:
    static constexpr std::size_t kPageCount = 7;

    CPencilPassesDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CPencilPassesDlg() override;

    // In construction order: the three shown, then the four advanced.
    CPlanBasePage& Page(std::size_t i) { return *m_pages[i]; }

private:
    std::array<std::unique_ptr<CPlanBasePage>, kPageCount> m_pages;
};
