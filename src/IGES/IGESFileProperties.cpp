/*
 * Turns what a load stored about an IGES file into the text its property sheet shows, one function
 * per page. Each page function builds its result anew from the public fields and changes none of
 * them, so a call made before those fields are filled gives empty or zero values. Labels, headings
 * and the caption come from the message table, while numbers pass through the two local helpers.
 */
#include "IGES/IGESFileProperties.h"

#include <algorithm>
#include <cstdio>

#include "Core/MessageTable.h"
#include "Database/DatabaseFactory.h"
#include "IGES/IGESMessages.h"

namespace {
CString Integer(std::int32_t value)
{
    return std::to_string(value);
}

CString Real(double value)
{
    // The largest double takes 309 digits before the point, so with sign, point and six decimals
    // it still fits. Small values lose their digits: 0.0000001 gives "0.000000".
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}
}  // namespace

CString IGESFileProperties::StartPageText() const
{
    CString text;
    for (const CString& line : startLines)
        text += line + "\n";
    return text;
}

std::vector<IGESFileProperties::SRow> IGESFileProperties::GlobalPageRows() const
{
    const SIGESGlobalRecord& g = global;
    // The order is that of the label messages, beginning with field 3; the two delimiters are left
    // out.
    const CString values[] = {g.senderProductId,
                              g.fileName,
                              g.systemId,
                              g.preprocessorVersion,
                              Integer(g.integerBits),
                              Integer(g.singleMagnitude),
                              Integer(g.singleSignificance),
                              Integer(g.doubleMagnitude),
                              Integer(g.doubleSignificance),
                              g.receiverProductId,
                              Real(g.modelSpaceScale),
                              Integer(g.unitFlag),
                              g.unitsName,
                              Integer(g.lineWeightGradations),
                              Real(g.maxLineWeightWidth),
                              g.generationDate,
                              Real(g.minimumResolution),
                              Real(g.maximumCoordinate),
                              g.authorName,
                              g.authorOrganization,
                              Integer(g.versionFlag),
                              Integer(g.draftingStandard),
                              g.modelDate};
    std::vector<SRow> rows;
    // Labels are paired by position alone, so the ids must be consecutive: integerBits, the fifth
    // value, takes the first id plus 4.
    int label = kMsgIGESGlobalLabelFirst;
    for (const CString& value : values)
        rows.emplace_back(MessageText(label++), value);
    return rows;
}

std::vector<IGESFileProperties::SRow> IGESFileProperties::DirectoryPageRows() const
{
    // Types that share a name keep ascending type order, since the map is walked by number and the
    // sort is stable.
    std::vector<SRow> rows;
    for (const auto& [type, count] : typeCounts)
        rows.emplace_back(type == 0 ? CString("Null") : GetEntityTypeName(type), Integer(count));
    // The page keeps its rows in the order of their names.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SRow& a, const SRow& b) { return a.first < b.first; });
    return rows;
}

std::vector<IGESFileProperties::SRow> IGESFileProperties::LevelPageRows() const
{
    // Not sorted as text, which would put level 10 before level 2.
    std::vector<SRow> rows;
    for (const auto& [level, count] : levelCounts)
        rows.emplace_back(Integer(level), Integer(count));
    return rows;
}

IGESFileProperties::SRow IGESFileProperties::FieldColumns()
{
    return {MessageText(kMsgIGESFieldColumn), MessageText(kMsgIGESValueColumn)};
}

IGESFileProperties::SRow IGESFileProperties::LevelColumns()
{
    return {MessageText(kMsgIGESLevelColumn), MessageText(kMsgIGESEntitiesColumn)};
}

CString IGESFileProperties::Caption()
{
    return MessageText(kMsgIGESPropertiesCaption);
}
