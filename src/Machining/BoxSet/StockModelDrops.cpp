#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/StockModel/StockDropCell.h"

// Apart from the drop's other walks: the stock cell's test, inline in this
// walk, would change how the compiler lays out theirs.
void CToolDropPos::DropOnStockModels(EvaBoxSet& set)
{
    // A lead or link beside the stock's grid, which its outline bounds,
    // still meets the cells in reach by their rings: the whole areas would
    // walk every model member whole for it.
    if (set.stockModels.empty()) {
        m_stockRingsWalked = true;
        return;
    }
    const SProfileSpan span = ProfileSpanOf(*Cutter);
    // Cells the visit would leave untouched, the cutter's reach far wider
    // than the cells of a fine stock, are passed over by the cells' tops.
    struct SBelowThreshold
    {
        const CToolDropPos& drop;
        const SProfileSpan& span;
        bool SideEnds(const EvaStockModel& stock, std::int32_t c, std::int32_t dc, std::int32_t r,
                      std::int32_t dr, bool rowSide) const
        {
            return stock.DropSideBelow(drop, c, dc, r, dr, rowSide, span);
        }
        std::int32_t Cells(const EvaStockModel& stock, std::int32_t c, std::int32_t dc,
                           std::int32_t r, std::int32_t dr, bool alongColumns, std::int32_t dir,
                           std::int32_t count) const
        {
            return stock.DropCellsBelow(drop, c, dc, r, dr, alongColumns, dir, count, span);
        }
    } pass{*this, span};
    m_stockRingsWalked = box_set_walk::WalkStockModelRings(
        set.stockModels, X, Y,
        [&](EvaStockModel& stock, std::int32_t c, std::int32_t dc, std::int32_t r,
            std::int32_t dr) { return stock.VisitDropCell(*this, c, dc, r, dr, span); },
        pass, Cutter->profile.empty() ? 0.0 : Cutter->profile.back().radius);
    if (!m_stockRingsWalked)
        searchFlags = kRingStockGridMissed;
}
