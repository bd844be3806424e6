#include "Machining/BoxSet/CellRecordVisits.h"

#include "Machining/BoxSet/EvaBoxSet.h"

double BoxSetTopHeight(const EvaBoxSet& set)
{
    const FloatBox& members = set.GetAreaBox();
    const double top = set.grid.box.zmax;
    return members.count != 0 && members.zmax > top ? members.zmax : top;
}

SCellRingGrid CellRingGridOf(const EvaBoxSet& set, double top)
{
    return {&set.grid, set.cellTops.data(), set.skipRuns.empty() ? nullptr : set.skipRuns.data(),
            set.topMargin, top};
}

bool TakeRecordStamp(const TessEdge& record, std::int32_t stamp)
{
    EvaTessArea* area = record.owner;
    if (!area)
        return true;
    TArray<std::uint32_t>& flags = area->GetEdgeFlags();
    const std::size_t i = area->EdgeIndex(&record);
    if (i >= flags.size())
        return true;
    std::uint32_t& word = flags[i];
    const auto mark = static_cast<std::uint32_t>(stamp) & EvaBoxSet::kStampMask;
    if ((word & EvaBoxSet::kStampMask) == mark)
        return false;
    word = (word & ~EvaBoxSet::kStampMask) | mark;
    return true;
}

bool RecordFacet(const TessEdge& record, const Cxyz<float>*& a, const Cxyz<float>*& b,
                 const Cxyz<float>*& c)
{
    if (!record.upNext || !record.lower || !record.upper)
        return false;
    a = record.lower;
    b = record.upper;
    c = OtherEnd(*record.upNext, record.upper);
    return c != nullptr;
}
