#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Platform/CString.h"

class CPlanBasePage;
class CPlanBaseDlg;
class EvaPlan;

// The state a check box shows.
enum class ECheckState
{
    Unchecked,
    Checked,
    Indeterminate  // the parameter does not evaluate
};

// One control of a plan page tied to one plan parameter. It shows the value
// the dialog's evaluator computes, is enabled by the parameter's enabling
// function, hands what the user entered to the page's plan dialog as the
// parameter's new text and remembers whether that text compiled and whether
// the parameter evaluates, which the page's data exchange turns into errors.
// The library has no windows: what the window would hold (its text,
// selection, check and enabled state) is the control's own state.
class CPlanParameterCtrl
{
public:
    // host: the index of the template control the parameter is bound to, or
    // of the list that holds the row.
    CPlanParameterCtrl(std::int32_t parameterId, EvaPlan& evaluator, std::size_t host);
    virtual ~CPlanParameterCtrl();
    CPlanParameterCtrl(const CPlanParameterCtrl&) = delete;
    CPlanParameterCtrl& operator=(const CPlanParameterCtrl&) = delete;

    // Shows the parameter's state; a control holding an unstored change is
    // left alone unless forced.
    virtual void Refresh(bool force) = 0;
    // Hands the control's content to the dialog; nothing without a change.
    virtual void Store() = 0;

    // Reads the value text; answers whether the parameter evaluates.
    bool ReadValue();
    // Disabled only when the enabling function answers false.
    void UpdateEnabled();
    // The text goes to the dialog, wrapped for inches where it is a distance.
    void SetText(const CString& text);
    // Drops the typed text for the dialog's initial one.
    void Revert();
    // True only when the validator answers true.
    bool Validate();
    CString GetParameterName() const;

    std::int32_t GetParameterId() const { return m_parameterId; }
    std::size_t GetHost() const { return m_host; }
    const CString& GetValueText() const { return m_valueText; }
    std::int32_t GetUnitKind() const { return m_unitKind; }
    bool IsChanged() const { return m_changed; }
    bool IsValid() const { return m_valid; }
    bool Evaluates() const { return m_evaluates; }
    bool IsEnabled() const { return m_enabled; }
    // How often the window would have been repainted, for the flags it shows.
    int RepaintCount() const { return m_repaints; }
    CPlanBasePage* GetPage() const { return m_page; }
    void SetPage(CPlanBasePage* page) { m_page = page; }
    EvaPlan& GetEvaluator() const { return m_evaluator; }
    // Null without a page, or a page not yet shown by a dialog.
    CPlanBaseDlg* GetPlanDialog() const;

protected:
    // What a user's typing, selecting or clicking leaves.
    void MarkChanged() { m_changed = true; }
    void ClearChanged() { m_changed = false; }
    void Repaint() { ++m_repaints; }
    std::uint32_t BaseType() const;
    bool IsSingleValue() const;

private:
    EvaPlan& m_evaluator;
    std::int32_t m_parameterId;
    CString m_valueText;
    bool m_changed = false;
    std::int32_t m_unitKind = 0;
    bool m_valid = true;
    bool m_evaluates = true;
    CPlanBasePage* m_page = nullptr;
    std::size_t m_host;
    bool m_enabled = true;
    int m_repaints = 0;
};

// An edit: the window text, stored as a macro string for a string parameter
// and as a list literal for a list.
class CPlanParameterEditCtrl : public CPlanParameterCtrl
{
public:
    using CPlanParameterCtrl::CPlanParameterCtrl;
    void Refresh(bool force) override;
    void Store() override;

    // What the user types.
    void Type(const CString& text);
    const CString& GetWindowText() const { return m_text; }

private:
    CString m_text;
};

// A drop-down list over its items: an int parameter is the item's index, a
// bool one true for item 1, a string one the item's text.
class CPlanParameterComboBoxCtrl : public CPlanParameterCtrl
{
public:
    CPlanParameterComboBoxCtrl(std::int32_t parameterId, EvaPlan& evaluator, std::size_t host,
                               std::span<const char* const> items);
    void Refresh(bool force) override;
    void Store() override;

    // What the user picks; false for an index outside the items.
    bool Select(int index);
    // What the user types; the item of that text is selected, if any.
    void Type(const CString& text);
    int GetSelection() const { return m_selection; }
    const CString& GetWindowText() const { return m_text; }
    std::span<const char* const> Items() const { return m_items; }
    // Items the page fills at run time in place of the template's; the page
    // keeps the texts alive. The shown choice follows on the next refresh.
    void SetItems(std::span<const char* const> items) { m_items = items; }

private:
    void SelectShown(int index);

    std::span<const char* const> m_items;
    int m_selection = -1;
    CString m_text;
};

// A check box.
class CPlanParameterButtonCtrl : public CPlanParameterCtrl
{
public:
    using CPlanParameterCtrl::CPlanParameterCtrl;
    void Refresh(bool force) override;
    void Store() override;

    void Click(bool checked);
    ECheckState GetCheck() const { return m_check; }

private:
    ECheckState m_check = ECheckState::Unchecked;
};

// One button of a radio group, standing for its position in the group.
class CPlanParameterRadioCtrl : public CPlanParameterCtrl
{
public:
    CPlanParameterRadioCtrl(std::int32_t parameterId, EvaPlan& evaluator, std::size_t host,
                            std::int32_t value);
    void Refresh(bool force) override;
    void Store() override;

    // Checks this button; the group's others are unchecked by the page.
    void Click();
    // Another button of the group was clicked: this one no longer stands for
    // the choice.
    void Uncheck()
    {
        m_checked = false;
        ClearChanged();
    }
    bool IsChecked() const { return m_checked; }
    std::int32_t GetValue() const { return m_value; }

private:
    std::int32_t m_value;
    bool m_checked = false;
};

// Whether a distance text typed in inches is final after its spark-gap calls
// were converted: a lone spark-gap call is final as it stands (it is in the
// system's unit already); otherwise every call of "sg" or "SparkGap", a
// whole name in any case, becomes "toinch(...)" and the text is wrapped in
// "inch(...)". False, the text unchanged, when there is no such call.
bool WrapSparkGapForInch(CString& text);
