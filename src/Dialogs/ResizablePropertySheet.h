#pragma once

// The base of every property sheet of the program.
// Placeholder: the window, its page tree, anchors and placement memory are
// missing; the plan builder needs the sheet only as the base of its dialogs.
class CResizablePropertySheet
{
public:
    CResizablePropertySheet() = default;
    virtual ~CResizablePropertySheet() = default;
    CResizablePropertySheet(const CResizablePropertySheet&) = delete;
    CResizablePropertySheet& operator=(const CResizablePropertySheet&) = delete;
};
