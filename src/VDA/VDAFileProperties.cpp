/*
 * Holds what a file pass learned about the file and turns it into text rows for the property
 * pages. CVDAFile fills the public members while reading, and the row methods build fresh lists
 * from them on each call.
 */
#include "VDA/VDAFileProperties.h"

#include <algorithm>

#include "Core/MessageTable.h"
#include "Database/DatabaseFactory.h"
#include "VDA/VDAMessages.h"

namespace {
// The header page's label of each shown header text; 1, 3, 11, 17 and 20
// are not shown.
constexpr std::pair<int, int> kHeaderLabels[] = {
    {kMsgVDAVersionNumber, 2},
    {5313, 4},
    {5314, 5},
    {5315, 6},
    {5316, 7},
    {5317, 8},
    {5318, 9},
    {5319, 10},
    {5320, 12},
    {5321, 13},
    {5322, 14},
    {5323, 15},
    {5324, 16},
    {5325, 18},
    {kMsgVDAReceiverName, 19},
};
}  // namespace

void VDAFileProperties::Clear()
{
    headerTexts.fill(CString());
    furtherCards.clear();
    typeCounts.clear();
    refusedElements = 0;
}

std::vector<VDAFileProperties::SRow> VDAFileProperties::HeaderPageRows() const
{
    std::vector<SRow> rows;
    // Unfilled header texts still give a row, so 22 header cards yield 15 labelled rows and 2
    // further ones.
    for (const auto& [label, text] : kHeaderLabels)
        rows.emplace_back(MessageText(label), headerTexts[static_cast<std::size_t>(text)]);
    rows.insert(rows.end(), furtherCards.begin(), furtherCards.end());
    return rows;
}

std::vector<VDAFileProperties::SRow> VDAFileProperties::DirectoryPageRows() const
{
    std::vector<SRow> rows;
    // The map runs by type number; the stable sort below keeps that order among types whose names
    // are equal.
    for (const auto& [type, count] : typeCounts)
        rows.emplace_back(GetEntityTypeName(type), std::to_string(count));
    // The page keeps its rows in the order of their names.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SRow& a, const SRow& b) { return a.first < b.first; });
    return rows;
}

VDAFileProperties::SRow VDAFileProperties::FieldColumns()
{
    return {MessageText(kMsgVDAFieldColumn), MessageText(kMsgVDAValueColumn)};
}

CString VDAFileProperties::Caption()
{
    return MessageText(kMsgVDAPropertiesCaption);
}
