/*
 * Builds a tree of pages from "::"-separated captions and works out the layout and buttons of the
 * sheets. BuildPageTree feeds each caption to InsertTreePath, which peels off one component at a
 * time with SplitPagePath and descends until the text is used up. The tree is plain nested
 * vectors, so a reference to an item lasts only until its level grows again.
 */
#include "Dialogs/ResizablePropertySheet.h"

#include <string_view>
#include <utility>

namespace {
constexpr std::string_view kSeparator = "::";
constexpr const char* kPlacementSection = "9\\DialogData\\DialogPositionAndSize";
// The tree takes this share of the sheet's width, less a gap to the pages.
constexpr double kTreeShare = 0.3;
constexpr int kTreeGap = 10;

// Goes once from left to right and never rescans what it wrote, so four backslashes become two,
// not one. An empty from would match forever without advancing.
void ReplaceAll(CString& text, std::string_view from, std::string_view to)
{
    CString out;
    const std::string_view in = text;
    std::size_t i = 0;
    while (i < in.size()) {
        if (in.substr(i, from.size()) == from) {
            out += to;
            i += from.size();
        } else {
            out += in[i++];
        }
    }
    text = std::move(out);
}

// For example, "a", three backslashes and "::b" becomes "a\::b": the first pass drops the
// backslash next to the separator, the second halves the remaining pair.
CString Unescaped(CString component)
{
    ReplaceAll(component, "\\::", "::");
    ReplaceAll(component, "\\\\", "\\");
    return component;
}
}  // namespace

CResizablePropertySheet::CResizablePropertySheet(bool pageTree, std::uint32_t captionId)
    : m_pageTree(pageTree), m_placementSection(kPlacementSection),
      m_placementEntry(std::to_string(captionId))
{
}

void CResizablePropertySheet::SetPlacement(const CString& section, const CString& entry)
{
    m_placementSection = section;
    m_placementEntry = entry;
}

void CResizablePropertySheet::BuildPageTree(std::span<const CString> captions)
{
    // A group item made earlier for "Tool" turns into a page when the caption "Tool" itself
    // arrives, its -1 replaced by that index. Equal captions share one item, which keeps the later
    // index.
    m_tree.clear();
    for (std::size_t i = 0; i < captions.size(); ++i)
        InsertTreePath(captions[i], m_tree).data = static_cast<std::int32_t>(i);
}

CString SplitPagePath(CString& text)
{
    const std::string_view path = text;
    std::size_t from = 0;
    while (from < path.size()) {
        const std::size_t i = path.find(kSeparator, from);
        if (i == std::string_view::npos)
            break;
        if (i == 0)
            break;  // a caption that begins with the separator is one component
        std::size_t backslashes = 0;
        while (backslashes < i && path[i - 1 - backslashes] == '\\')
            ++backslashes;
        // An odd count means the last backslash escapes the separator, so the search moves on.
        // "A\::B::C" skips the separator at 2, splits at 5, and gives "A::B" with "C" left in
        // text.
        if (backslashes % 2 == 1) {
            from = i + 1;
            continue;
        }
        CString component = Unescaped(CString(path.substr(0, i)));
        text = CString(path.substr(i + kSeparator.size()));
        return component;
    }
    CString component = Unescaped(text);
    text.clear();
    return component;
}

SPageTreeItem& InsertTreePath(CString text, std::vector<SPageTreeItem>& items)
{
    const CString component = SplitPagePath(text);
    SPageTreeItem* found = nullptr;
    for (SPageTreeItem& item : items)
        if (item.text == component) {
            found = &item;
            break;
        }
    if (!found) {
        items.push_back({component, -1, {}});
        found = &items.back();
    }
    return text.empty() ? *found : InsertTreePath(std::move(text), found->children);
}

int PageTreeExtraWidth(int sheetWidth)
{
    // The fraction is cut off: a sheet 805 wide gives 241, and a tree of 231.
    return static_cast<int>(kTreeShare * sheetWidth);
}

int PageTreeWidth(int sheetWidth)
{
    return PageTreeExtraWidth(sheetWidth) - kTreeGap;
}

void MakeViewOnlyDialog(SDialogButtons& dialog, bool hideOK)
{
    if (hideOK)
        dialog.ok.visible = false;
    dialog.cancel.caption = dialog.ok.caption;
    // The captions were made equal first; now cancel carries id 1, which the default id below
    // refers to. A second call would swap the ids back.
    std::swap(dialog.ok.id, dialog.cancel.id);
    dialog.defaultId = 1;
    dialog.closeEnabled = false;
}
