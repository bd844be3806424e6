#include "Dialogs/DocumentFilters.h"

#include <array>
#include <cassert>

#include "Core/MessageTable.h"
#include "Core/ReleaseList.h"

namespace {
CDocumentFilterSet Set(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> records)
{
    CDocumentFilterSet set;
    for (const auto& [id, kind] : records)
        set.entries.push_back({id, {}, kind});
    return set;
}

// The tables of the file dialogs, in their fixed order.
struct STables
{
    STables();
    std::array<CDocumentFilterSet, kDocumentFilterTables> sets;
};

CLoadedGlobal<STables> g_tables;
}  // namespace

STables::STables()
    : sets{
        Set({{143, 1}}),
        Set({{143, 1}, {130, 2}, {132, 3}, {293, 16}, {138, 4}, {218, 11}, {302, 13}, {301, 12},
             {304, 14}, {136, 10}}),
        Set({{133, 9}}),
        Set({{136, 10}}),
        Set({{140, 6}, {141, 5}}),
        Set({{145, 8}, {142, 7}}),
        Set({{259, 15}}),
        Set({{218, 11}}),
        Set({{138, 4}}),
        Set({{297, 17}}),
        Set({{300, 18}}),
        Set({{308, 19}}),
        Set({{306, 20}}),
        Set({{1090, 21}}),
        Set({{196, 22}}),
        Set({{303, 23}}),
        Set({{1226, 24}}),
        Set({{1266, 25}}),
        Set({{1229, 26}}),
        Set({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}),
      }
{
}

void BuildDocumentFilterTables()
{
    g_tables.Build();
}

const CDocumentFilterSet& GetDocumentFilterSet(int dialogKind)
{
    assert(dialogKind >= 1 && dialogKind <= kDocumentFilterTables);
    return g_tables.Get().sets[static_cast<std::size_t>(dialogKind - 1)];
}

void LoadFilterText(SDocumentFilter& filter)
{
    if (!filter.text.empty() || filter.stringId == 0)
        return;
    const char* text = CMessageTable::Main().Find(filter.stringId);
    filter.text = text ? text : "";
}
