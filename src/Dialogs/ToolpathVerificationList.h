#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "Core/EntityKey.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "Platform/CString.h"

class CEntityDatabase;

// One toolpath plan that a post-processor plan will post: the plan whose
// tool is shown, its label, that tool and the tool number it is called by.
struct CToolpathVerificationRecord
{
    CEntityKey toolpathKey = kNoEntity;
    CString label;
    CToolDefinition tool;
    std::int32_t toolNumber = 0;
};

// The toolpath list of a post-processor plan's input page: one row per
// member plan of the input, nine columns, a sort by column and the check that
// no tool number calls two different tools. A tape file that did would cut
// with the wrong tool, so conflicting rows are marked and the user warned.
// Placeholder: there is no list window; the rows are data as the control
// would show them.
class CToolpathVerificationList
{
public:
    static constexpr int kColumnCount = 9;

    struct SRow
    {
        std::array<CString, kColumnCount> texts;
        std::int64_t data = 0;  // the row index of the record
        bool conflicting = false;
    };

    // The member keys of the input plan's plan collection; none for a null
    // key or an input without one.
    void LoadInputEntities(CEntityDatabase& database, CEntityKey inputPlan);
    // The members, a record each, then the tool-number check. A member that
    // cannot be read keeps an empty tool rather than failing the dialog.
    void LoadInputs(CEntityDatabase& database, CEntityKey inputPlan);
    // An index that has a record keeps it.
    void InsertRecord(std::int64_t index, CToolpathVerificationRecord record);
    // Marks every record whose tool number another record uses with another
    // tool; answers whether any was marked. Warns the user once, through the
    // user-interface service.
    bool CheckToolNumbers(const CEntityDatabase* database);
    void InsertColumns();
    void FillRows();
    // Sorts the rows by the column; ascending puts the smallest number and
    // the text nearest A first.
    void SortItems(int column, bool ascending);

    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }
    const std::vector<CEntityKey>& Keys() const { return m_keys; }
    const std::map<std::int64_t, CToolpathVerificationRecord>& Records() const { return m_records; }
    const std::vector<CString>& Headers() const { return m_headers; }
    const std::vector<SRow>& Rows() const { return m_rows; }
    bool IsConflicting(std::int64_t index) const;

private:
    std::vector<CEntityKey> m_keys;
    std::map<std::int64_t, CToolpathVerificationRecord> m_records;
    std::vector<CString> m_headers;
    std::vector<SRow> m_rows;
    std::vector<std::int64_t> m_conflicting;
    int m_sortColumn = 0;
    bool m_ascending = true;
};

// The order of two rows by their item data: negative when a goes first.
// Numbers compare ascending as texts do; descending order negates.
int CompareVerificationRows(std::int64_t a, std::int64_t b, const CToolpathVerificationList& list);
