/*
 * Keeps a report list as plain vectors and lets the sink fill it, with no window behind it. Row
 * and column arguments are checked before they index anything, and a refused call leaves the list
 * as it was. The sink forwards its writes to the list it refers to, so that list must outlive it,
 * and keeps column widths for itself. Sorting reorders whole rows, so a row number is good only
 * until the next sort, insertion or clearing; FindRow gets back to a row by its value.
 */
#include "Dialogs/KLVListCtrl.h"

#include <algorithm>

namespace {
// A cell's text shows whole when this much room is left beside it.
constexpr int kCellTextMargin = 6;
constexpr int kToolIdRowFactor = 1024;
}  // namespace

void CKLVListCtrl::InsertColumn(const CString& header)
{
    m_headers.push_back(header);
}

int CKLVListCtrl::InsertRow(int position, const CString& text)
{
    // A position equal to the row count is accepted and appends.
    if (position < 0 || static_cast<std::size_t>(position) > m_rows.size())
        return -1;
    SRow row;
    // At least one cell is made even with no headers, so that cells[0] exists for the text.
    row.cells.resize(std::max<std::size_t>(m_headers.size(), 1));
    row.cells[0] = text;
    m_rows.insert(m_rows.begin() + position, std::move(row));
    return position;
}

bool CKLVListCtrl::SetCell(int row, int column, const CString& text)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size() || column < 0)
        return false;
    std::vector<CString>& cells = m_rows[static_cast<std::size_t>(row)].cells;
    if (static_cast<std::size_t>(column) >= std::max<std::size_t>(m_headers.size(), 1))
        return false;
    // A column inserted after this row was made has no cell here yet, so the row grows on first
    // use.
    if (cells.size() <= static_cast<std::size_t>(column))
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = text;
    return true;
}

bool CKLVListCtrl::SetItemData(int row, std::intptr_t data)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return false;
    m_rows[static_cast<std::size_t>(row)].data = data;
    return true;
}

bool CKLVListCtrl::SetImage(int row, std::int32_t image)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return false;
    m_rows[static_cast<std::size_t>(row)].image = image;
    return true;
}

int CKLVListCtrl::FindRow(std::intptr_t data) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].data == data)
            return static_cast<int>(i);
    return -1;
}

CString CKLVListCtrl::Cell(int row, int column) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size() || column < 0)
        return {};
    const std::vector<CString>& cells = m_rows[static_cast<std::size_t>(row)].cells;
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : CString();
}

void CKLVListCtrl::SortRows(int column, bool ascending,
                            const std::function<int(std::intptr_t, std::intptr_t)>& compare)
{
    m_sortColumn = column;
    m_ascending = ascending;
    // The list does not apply the direction itself: compare has to read it and turn its result
    // round. Rows that compare equal keep their present order.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const SRow& a, const SRow& b) { return compare(a.data, b.data) < 0; });
}

std::int32_t ListCellToolId(int row, int column)
{
    // Row 2, column 3 gives 2 * 1024 + 3 + 1 = 2052; the added 1 makes the first cell's id 1
    // instead of 0.
    return row * kToolIdRowFactor + column % kToolIdRowFactor + 1;
}

std::int32_t ListCellToolTip(bool reportView, int row, int column, int visibleWidth, int textWidth)
{
    // For a text 50 wide, a visible width of 56 gives no tip and 55 gives one.
    if (!reportView || visibleWidth >= textWidth + kCellTextMargin)
        return -1;
    return ListCellToolId(row, column);
}

int CKLVListSink::InsertItem(int row, const CString& text, int image)
{
    // Clamping turns a row past the end into an append, so InsertRow does not refuse it and the
    // returned position is a real row.
    const int at = m_list.InsertRow(std::clamp(row, 0, GetItemCount()), text);
    m_list.SetImage(at, image);
    return at;
}

void CKLVListSink::SetItemText(int row, int column, const CString& text)
{
    m_list.SetCell(row, column, text);
}

void CKLVListSink::SetItemData(int row, std::int64_t data)
{
    m_list.SetItemData(row, static_cast<std::intptr_t>(data));
}

int CKLVListSink::ContentsWidth(int column) const
{
    std::size_t widest = 0;
    for (std::size_t row = 0; row < m_list.Rows().size(); ++row)
        widest = std::max(widest, m_list.Cell(static_cast<int>(row), column).size());
    return static_cast<int>(widest) * 8;
}

int CKLVListSink::HeaderWidth(int column) const
{
    const auto& headers = m_list.Headers();
    // A five-character header measures 5 * 8 + 12 = 52.
    return column >= 0 && static_cast<std::size_t>(column) < headers.size()
               ? static_cast<int>(headers[static_cast<std::size_t>(column)].size()) * 8 + 12
               : 0;
}

int CKLVListSink::ColumnWidth(int column) const
{
    const auto found = m_widths.find(column);
    // -1 marks a column whose width was never set.
    return found == m_widths.end() ? -1 : found->second;
}
