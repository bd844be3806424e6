#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "Platform/CString.h"

// One item of a sheet's page tree: a page's index, or -1 for a group item
// that stands for a path component no page carries.
struct SPageTreeItem
{
    CString text;
    std::int32_t data = -1;
    std::vector<SPageTreeItem> children;
};

// The base of every property sheet of the program. A sheet with the page
// tree shows its pages as a tree built from their caption paths in place of
// the tabs ("Tool::Cutter::Advanced" is the page "Advanced" under "Cutter"
// under "Tool"), and remembers its placement under a settings value.
// The library has no windows: the tree and the placement names are data.
class CResizablePropertySheet
{
public:
    // The page tree and no placement memory.
    CResizablePropertySheet() = default;
    // The placement is kept under the caption's id.
    CResizablePropertySheet(bool pageTree, std::uint32_t captionId);
    virtual ~CResizablePropertySheet() = default;
    CResizablePropertySheet(const CResizablePropertySheet&) = delete;
    CResizablePropertySheet& operator=(const CResizablePropertySheet&) = delete;

    bool UsesPageTree() const { return m_pageTree; }
    const CString& PlacementSection() const { return m_placementSection; }
    const CString& PlacementEntry() const { return m_placementEntry; }

    // The tree of the pages' captions, page i carrying data i.
    void BuildPageTree(std::span<const CString> captions);
    const std::vector<SPageTreeItem>& PageTree() const { return m_tree; }

protected:
    // Derived sheets may keep their placement elsewhere.
    void SetPlacement(const CString& section, const CString& entry);

private:
    bool m_pageTree = true;
    CString m_placementSection;
    CString m_placementEntry;
    std::vector<SPageTreeItem> m_tree;
};

// Splits the first component off a page caption path and leaves the rest in
// text. The separator is "::"; one escaped by an odd number of backslashes
// before it stays in the component; in every component "\::" becomes "::" and
// then "\\" becomes "\". A caption that begins with the separator is not
// split: it is one component.
CString SplitPagePath(CString& text);

// Inserts a caption path under items: a component matching an item's text
// exactly reuses the item, any other is appended as a group item (-1).
// Answers the deepest item, valid until the next insertion.
SPageTreeItem& InsertTreePath(CString text, std::vector<SPageTreeItem>& items);

// How much wider a sheet grows for its page tree, and how wide the tree is.
int PageTreeExtraWidth(int sheetWidth);
int PageTreeWidth(int sheetWidth);

// The OK and Cancel buttons of a dialog and what its caption bar allows.
struct SDialogButton
{
    std::int32_t id;
    CString caption;
    bool visible = true;
};

struct SDialogButtons
{
    SDialogButton ok{1, "OK"};
    SDialogButton cancel{2, "Cancel"};
    std::int32_t defaultId = 1;
    bool closeEnabled = true;
};

// Turns a dialog into one that only shows: the Cancel button, captioned like
// OK, becomes the default OK (id 1), the former OK carries id 2 and is hidden
// when asked, and the caption's Close is disabled.
void MakeViewOnlyDialog(SDialogButtons& dialog, bool hideOK);
