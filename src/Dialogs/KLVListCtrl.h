#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Machining/Tools/ToolCatalogueSinks.h"
#include "Platform/CString.h"

// A report list as data: columns with headers, rows of cells with an item
// value and an image, and the sort column and direction that compare
// functions read. The library has no windows; the dialogs fill and read it.
class CKLVListCtrl
{
public:
    struct SRow
    {
        std::vector<CString> cells;
        std::intptr_t data = 0;
        std::int32_t image = -1;
    };

    CKLVListCtrl() = default;
    virtual ~CKLVListCtrl() = default;
    CKLVListCtrl(const CKLVListCtrl&) = delete;
    CKLVListCtrl& operator=(const CKLVListCtrl&) = delete;

    void InsertColumn(const CString& header);
    const std::vector<CString>& Headers() const { return m_headers; }
    // The row's position, or -1 when the list refuses it (a position past the
    // last row).
    int InsertRow(int position, const CString& text);
    int AppendRow(const CString& text) { return InsertRow(static_cast<int>(m_rows.size()), text); }
    // False for a row or column the list does not have.
    bool SetCell(int row, int column, const CString& text);
    bool SetItemData(int row, std::intptr_t data);
    bool SetImage(int row, std::int32_t image);
    // The first row carrying the value; -1 for none.
    int FindRow(std::intptr_t data) const;
    void DeleteAllRows() { m_rows.clear(); }
    const std::vector<SRow>& Rows() const { return m_rows; }
    // The cell's text; empty outside the list.
    CString Cell(int row, int column) const;

    // Orders the rows by their values; the sort column and direction are
    // set first, so that the comparison may read them.
    void SortRows(int column, bool ascending,
                  const std::function<int(std::intptr_t, std::intptr_t)>& compare);
    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }

private:
    std::vector<CString> m_headers;
    std::vector<SRow> m_rows;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

// The tool id of a list cell's tip.
std::int32_t ListCellToolId(int row, int column);
// The tip a list offers for a cell: none (-1) unless the list is in report
// view and the cell's visible width is short of its text's width plus 6
// pixels; then the cell's tool id.
std::int32_t ListCellToolTip(bool reportView, int row, int column, int visibleWidth, int textWidth);

// A report list filled through the catalogue and material sinks. Widths are
// estimated at eight pixels a character, as a binding would measure them.
class CKLVListSink final : public IListSink
{
public:
    explicit CKLVListSink(CKLVListCtrl& list) : m_list(list) {}

    int GetItemCount() const override { return static_cast<int>(m_list.Rows().size()); }
    int GetSelectionMark() const override { return m_mark; }
    void SetSelectionMark(int row) override { m_mark = row; }
    void DeleteAllItems() override { m_list.DeleteAllRows(); }
    int InsertItem(int row, const CString& text, int image) override;
    void SetItemText(int row, int column, const CString& text) override;
    void SetItemData(int row, std::int64_t data) override;
    int ContentsWidth(int column) const override;
    int HeaderWidth(int column) const override;
    int ClientWidth() const override { return 400; }
    void SetColumnWidth(int column, int width) override { m_widths[column] = width; }
    int ColumnWidth(int column) const;

private:
    CKLVListCtrl& m_list;
    std::map<int, int> m_widths;
    int m_mark = -1;
};
