#include "Dialogs/ToolpathVerificationList.h"

#include <algorithm>
#include <cctype>

#include "plans/Framework/UserInterfaceService.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/PlanPages.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanToolDefinitions.h"

namespace {
constexpr std::int32_t kParamToolpathIn = 6966;
constexpr std::int32_t kParamDefaultEntityLabel = 7131;
constexpr std::int32_t kParamToolpathToolNumber = 6726;
constexpr int kMessageBoxIconWarning = 0x30;

int CompareNoCase(const CString& a, const CString& b)
{
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = lower(static_cast<unsigned char>(a[i]));
        const int y = lower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

double NumericValue(const CToolDefinition& tool, int column)
{
    const CCutterDefinition& cutter = tool.Cutter;
    switch (column) {
    case 1:
        return 0;  // the tool number is the record's, compared by the caller
    case 2:
        return cutter.ToolCutterDiameter;
    case 3:
        return cutter.ToolCornerRadius;
    case 4:
        return cutter.ToolTaperAngle;
    case 5:
        return cutter.ToolFluteLength;
    case 6:
        return tool.GetLastBodyDiameter();
    default:
        return cutter.GetBodyLength();
    }
}

CToolpathVerificationRecord ReadRecord(CEntityDatabase& database, CEntityKey member)
{
    CToolpathVerificationRecord record;
    EvaPlan evaluator(database, member, EvaPlan::SInteractive{});
    CEntityKey toolpath = kNoEntity;
    if (!evaluator.FindCachedEntityKey(kParamToolpathIn, toolpath) &&
        evaluator.EvaluateEntityKey(kParamToolpathIn, toolpath))
        evaluator.CacheEntityKey(kParamToolpathIn, toolpath);
    record.toolpathKey = toolpath;
    record.tool =
        toolpath == kNoEntity ? EmptyToolDefinition() : ReadToolDefinition(database, toolpath);
    if (!evaluator.TryGetStringParameter(kParamDefaultEntityLabel, record.label))
        record.label.clear();
    int number = 0;
    if (evaluator.FindCachedIntParameter(kParamToolpathToolNumber, number) ||
        evaluator.EvaluateIntParameter(kParamToolpathToolNumber, number)) {
        evaluator.CacheIntParameter(kParamToolpathToolNumber, number);
        record.toolNumber = number;
    }
    return record;
}
}  // namespace

void CToolpathVerificationList::LoadInputEntities(CEntityDatabase& database, CEntityKey inputPlan)
{
    m_keys.clear();
    if (inputPlan == kNoEntity)
        return;
    const CEntityKey collection = CollectionOfPlansKey(database, inputPlan);
    if (collection == kNoEntity)
        return;
    m_keys = CollectionMembers(database, collection);
}

void CToolpathVerificationList::LoadInputs(CEntityDatabase& database, CEntityKey inputPlan)
{
    try {
        LoadInputEntities(database, inputPlan);
    } catch (const CException& e) {
        CLogFilePtr(kLogWarning, &database).AppendString(ExceptionText(e));
        m_keys.clear();
    }
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const auto index = static_cast<std::int64_t>(i);
        if (m_records.contains(index))
            continue;
        try {
            InsertRecord(index, ReadRecord(database, m_keys[i]));
        } catch (const CException& e) {
            // A member that is no plan any more shows as a row without a tool.
            CLogFilePtr(kLogWarning, &database).AppendString(ExceptionText(e));
            InsertRecord(index, CToolpathVerificationRecord());
        }
    }
    CheckToolNumbers(&database);
}

void CToolpathVerificationList::InsertRecord(std::int64_t index, CToolpathVerificationRecord record)
{
    m_records.emplace(index, std::move(record));
}

bool CToolpathVerificationList::CheckToolNumbers(const CEntityDatabase* database)
{
    m_conflicting.clear();
    for (const auto& [i, a] : m_records)
        for (const auto& [j, b] : m_records)
            if (i != j && a.toolNumber == b.toolNumber && !a.tool.IsSameGeometry(b.tool, false)) {
                m_conflicting.push_back(i);
                break;
            }
    for (SRow& row : m_rows)
        row.conflicting = IsConflicting(row.data);
    if (m_conflicting.empty())
        return false;
    UserInterfaceService().MessageBox(database, MessageText(kMsgConflictingToolNumbers),
                                      kMessageBoxOkOnly | kMessageBoxIconWarning);
    return true;
}

bool CToolpathVerificationList::IsConflicting(std::int64_t index) const
{
    return std::find(m_conflicting.begin(), m_conflicting.end(), index) != m_conflicting.end();
}

void CToolpathVerificationList::InsertColumns()
{
    m_headers.clear();
    for (int column = 0; column < kColumnCount; ++column)
        m_headers.push_back(MessageText(kMsgVerificationHeaderFirst + column));
}

void CToolpathVerificationList::FillRows()
{
    m_rows.clear();
    for (const auto& [index, record] : m_records) {
        const CToolDefinition& tool = record.tool;
        SRow row;
        row.texts = {record.label,
                     FormatInt(record.toolNumber),
                     tool.GetDiameterText(),
                     tool.GetCornerRadiusText(),
                     tool.GetTaperAngleText(),
                     tool.GetFluteLengthText(),
                     tool.GetLastBodyDiameterText(),
                     tool.GetBodyLengthText(),
                     tool.GetHolderOutlineText()};
        row.data = index;
        row.conflicting = IsConflicting(index);
        m_rows.push_back(std::move(row));
    }
}

void CToolpathVerificationList::SortItems(int column, bool ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](const SRow& a, const SRow& b) {
        return CompareVerificationRows(a.data, b.data, *this) < 0;
    });
}

int CompareVerificationRows(std::int64_t a, std::int64_t b, const CToolpathVerificationList& list)
{
    if (a == -1)
        return -1;
    if (b == -1)
        return 1;
    const auto& records = list.Records();
    const auto first = records.find(a);
    const auto second = records.find(b);
    if (first == records.end() || second == records.end())
        return 0;
    const CToolpathVerificationRecord& x = first->second;
    const CToolpathVerificationRecord& y = second->second;
    int answer = 0;
    const int column = list.GetSortColumn();
    if (column == 0) {
        answer = CompareNoCase(x.label, y.label);
    } else if (column == 8) {
        answer = CompareNoCase(x.tool.GetHolderOutlineText(), y.tool.GetHolderOutlineText());
    } else if (column >= 1 && column <= 7) {
        // Smaller numbers first, as texts sort from A: a list sorted by tool
        // number reads 1, 2, 3 like the names beside it.
        const double u = column == 1 ? x.toolNumber : NumericValue(x.tool, column);
        const double v = column == 1 ? y.toolNumber : NumericValue(y.tool, column);
        answer = u < v ? -1 : (u > v ? 1 : 0);
    }
    return list.IsAscending() ? answer : -answer;
}
