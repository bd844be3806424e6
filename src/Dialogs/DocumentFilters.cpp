/*
 * Keeps the program-wide table of file types for the file dialogs and finds records by position or
 * by id. The lookups hand out references into the table, so a text stored through
 * SetCustomFileTypeText also shows in records handed out earlier. Entries start with a string id
 * and no text; LoadFilterText turns the id into text on demand.
 */
#include "Dialogs/DocumentFilters.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "Core/MessageTable.h"
#include "Core/ReleaseList.h"

namespace {
CDocumentFilterSet Set(std::uint32_t id,
                       std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> records)
{
    CDocumentFilterSet set;
    set.flags = id;
    // Inside the loop id is an entry's string id and hides the parameter, which is the set's own
    // id.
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

CDocumentFilterSet* FindRecord(std::uint32_t id)
{
    auto& sets = g_tables.Get().sets;
    const auto found = std::find_if(
        sets.begin(), sets.end(), [id](const CDocumentFilterSet& set) { return set.flags == id; });
    return found == sets.end() ? nullptr : &*found;
}
}  // namespace

STables::STables()
    : sets{
          Set(0, {{143, 1}}),
          Set(1, {{143, 1},
                  {130, 2},
                  {132, 3},
                  {293, 16},
                  {138, 4},
                  {218, 11},
                  {302, 13},
                  {301, 12},
                  {304, 14},
                  {136, 10}}),
          Set(2, {{133, 9}}),
          Set(3, {{136, 10}}),
          Set(4, {{140, 6}, {141, 5}}),
          Set(5, {{145, 8}, {142, 7}}),
          Set(7, {{259, 15}}),
          Set(9, {{218, 11}}),
          Set(10, {{138, 4}}),
          Set(8, {{297, 17}}),
          Set(11, {{300, 18}}),
          Set(12, {{308, 19}}),
          Set(13, {{306, 20}}),
          Set(14, {{1090, 21}}),
          Set(15, {{196, 22}}),
          Set(16, {{303, 23}}),
          Set(17, {{1226, 24}}),
          Set(18, {{1266, 25}}),
          Set(19, {{1229, 26}}),
          Set(kCustomFileType * 1, {{0, 0}}),
          Set(kCustomFileType * 2, {{0, 0}}),
          Set(kCustomFileType * 4, {{0, 0}}),
          Set(kCustomFileType * 8, {{0, 0}}),
          Set(kCustomFileType * 16, {{0, 0}}),
          Set(kCustomFileType * 32, {{0, 0}}),
          Set(kCustomFileType * 48, {{0, 0}}),
          Set(kCustomFileType * 64, {{0, 0}}),
      }
{
}

void BuildDocumentFilterTables()
{
    g_tables.Build();
}

// Positions follow the table's order, not the ids: position 7 holds id 7, but position 8 holds id
// 9 and position 10 holds id 8.
const CDocumentFilterSet& GetDocumentFilterSet(int position)
{
    assert(position >= 1 && position <= kDocumentFilterTables);
    return g_tables.Get().sets[static_cast<std::size_t>(position - 1)];
}

const CDocumentFilterSet& FindFileTypeRecord(std::uint32_t id)
{
    if (CDocumentFilterSet* record = FindRecord(id))
        return *record;
    // Being static, the empty record outlives the call, so the returned reference stays valid.
    static const CDocumentFilterSet kNoRecord;
    return kNoRecord;
}

bool SetCustomFileTypeText(std::uint32_t id, const CString& description)
{
    // Ids below kCustomFileType are turned away before the search, so the built-in types keep
    // their entries. Each custom set is built with one entry, which makes front() valid.
    CDocumentFilterSet* record = id >= kCustomFileType ? FindRecord(id) : nullptr;
    if (!record)
        return false;
    record->entries.front().text = description;
    record->entries.front().kind = 0;
    return true;
}

void LoadFilterText(SDocumentFilter& filter)
{
    // A text already present wins. An id the string table lacks leaves the text empty, so a later
    // call looks it up again.
    if (!filter.text.empty() || filter.stringId == 0)
        return;
    const char* text = CMessageTable::Main().Find(filter.stringId);
    filter.text = text ? text : "";
}
