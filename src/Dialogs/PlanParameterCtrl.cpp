/*
 * Ties one plan parameter to the state a control shows and carries the user's entry back. Refresh
 * reads the evaluator's value text into the control and clears the change mark; typing, picking or
 * clicking sets the mark; Store turns a marked entry into macro text for SetText, which hands it
 * to the page's plan dialog. SetText and Revert end in a forced Refresh, so the control then shows
 * what the evaluator gives, not what was entered. The mark steers both directions: an unforced
 * Refresh passes over a marked control, and Store passes over an unmarked one.
 */
#include "Dialogs/PlanParameterCtrl.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "Core/Exceptions.h"
#include "Core/NumberText.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"
#include "Macro/MacroFileLookup.h"
#include "Macro/MacroType.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"

namespace {
CString Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return CString(text);
}

// A text that is no number reads as its leading number, or 0.
std::int32_t LeadingInteger(const CString& text)
{
    std::int32_t value = 0;
    if (ParseInteger(text, value))
        return value;
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

bool IsNameCharacter(char c)
{
    // isalnum is undefined for a negative char, hence the cast.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

constexpr std::string_view kSparkGapNames[] = {"sg", "SparkGap"};

// The length of a spark-gap call, a whole name in any case followed by "()",
// starting at position i; 0 for none.
std::size_t SparkGapCallAt(std::string_view text, std::size_t i)
{
    // A name character just before i means the match would sit inside a longer name: the "sg" at 1
    // in "msg()" is no call.
    if (i > 0 && IsNameCharacter(text[i - 1]))
        return 0;
    for (const std::string_view name : kSparkGapNames) {
        const std::size_t length = name.size() + 2;
        // Both callers pass an i within the text, so the subtraction cannot wrap. "SG()" matches
        // with length 4; "sg ()" does not, as the brackets must follow the name at once.
        if (text.size() - i >= length && EqualIgnoringCase(text.substr(i, name.size()), name) &&
            text.substr(i + name.size(), 2) == "()")
            return length;
    }
    return 0;
}
}  // namespace

bool WrapSparkGapForInch(CString& text)
{
    // A view into text, so text must not change before the loop is done; the result grows in
    // converted.
    const std::string_view typed = text;
    // The empty test is needed: an empty text has size 0, which would equal the 0 that means no
    // call.
    if (!typed.empty() && SparkGapCallAt(typed, 0) == typed.size())
        return true;
    CString converted;
    bool replaced = false;
    for (std::size_t i = 0; i < typed.size();) {
        if (const std::size_t length = SparkGapCallAt(typed, i)) {
            converted += "toinch(";
            converted += typed.substr(i, length);
            converted += ")";
            replaced = true;
            i += length;
            continue;
        }
        converted += typed[i];
        ++i;
    }
    if (!replaced)
        return false;
    // For example, "2+sg()" becomes "inch(2+toinch(sg()))".
    text = "inch(" + converted + ")";
    return true;
}

CPlanParameterCtrl::CPlanParameterCtrl(std::int32_t parameterId, EvaPlan& evaluator,
                                       std::size_t host)
    : m_evaluator(evaluator), m_parameterId(parameterId), m_host(host)
{
    // An undeclared parameter keeps unit kind 0; the definition is looked up only for a declared
    // one.
    if (evaluator.IsParameterDeclared(parameterId))
        m_unitKind = evaluator.FindDefinition(parameterId).unitKind;
}

CPlanParameterCtrl::~CPlanParameterCtrl()
{
    m_page = nullptr;
}

CPlanBaseDlg* CPlanParameterCtrl::GetPlanDialog() const
{
    return m_page ? m_page->GetPlanDialog() : nullptr;
}

std::uint32_t CPlanParameterCtrl::BaseType() const
{
    return m_evaluator.IsParameterDeclared(m_parameterId)
               ? m_evaluator.FindDefinition(m_parameterId).baseType
               : MACRO_TYPE_UNKNOWN;
}

bool CPlanParameterCtrl::IsSingleValue() const
{
    // An undeclared parameter counts as a single value, so its text gets no list brackets.
    return !m_evaluator.IsParameterDeclared(m_parameterId) ||
           (m_evaluator.FindDefinition(m_parameterId).typeFlags & MACRO_FLAG_SINGLET) != 0;
}

bool CPlanParameterCtrl::ReadValue()
{
    CString text;
    bool evaluates = false;
    try {
        evaluates = m_evaluator.GetParameterValueText(m_parameterId, text);
    } catch (const CException&) {
        // An expression that fails, whatever the reason, does not evaluate.
    }
    if (evaluates != m_evaluates) {
        m_evaluates = evaluates;
        // A parameter that evaluates again also loses an earlier mark of a refused text. While it
        // evaluates without a break, m_valid stays as SetText or Revert left it.
        if (evaluates)
            m_valid = true;
        Repaint();
    }
    // m_valueText keeps the text read last, so an edit goes on showing it when its parameter stops
    // evaluating.
    if (!evaluates)
        return false;
    if (IsSingleValue()) {
        m_valueText = text;
        return true;
    }
    // "[r: 1, 2]" shows as "1, 2".
    const CString literal = Trimmed(text);
    // Three characters go from the front and one from the back: "[r: 1, 2]" has 9, so substr(3, 5)
    // gives " 1, 2" before trimming. A text under four characters cannot hold them and gives an
    // empty value.
    m_valueText = literal.size() < 4
                      ? CString()
                      : Trimmed(std::string_view(literal).substr(3, literal.size() - 4));
    return true;
}

void CPlanParameterCtrl::UpdateEnabled()
{
    bool enabled = true;
    if (m_evaluator.IsParameterDeclared(m_parameterId)) {
        try {
            bool value = true;
            // The value counts only when the call answers true; otherwise the control stays
            // enabled.
            if (m_evaluator.EvaluateBoolFunction(
                    m_evaluator.FindDefinition(m_parameterId).GetEnabledName(), value))
                enabled = value;
        } catch (const CException&) {
            // A failing enabling function leaves the control enabled.
        }
    }
    m_enabled = enabled;
}

void CPlanParameterCtrl::SetText(const CString& text)
{
    CString copy = text;
    // With length unit 1 a distance typed as "2" goes out as "inch(2)". When the spark-gap call
    // answers true, copy is already final and gets no second wrapping.
    if (m_unitKind == kUnitDistance && LengthUnitIndex.load() == 1 && !WrapSparkGapForInch(copy))
        copy = "inch(" + text + ")";
    CPlanBaseDlg* dialog = GetPlanDialog();
    // Without a dialog the text goes nowhere and the control counts as invalid.
    const bool valid = dialog ? dialog->SetParameterValue(m_parameterId, copy) : false;
    if (valid != m_valid) {
        m_valid = valid;
        Repaint();
    }
    Refresh(true);
    if (dialog)
        dialog->RefreshActivePage();
}

void CPlanParameterCtrl::Revert()
{
    CPlanBaseDlg* dialog = GetPlanDialog();
    // The pending text is discarded before the initial one is set.
    if (dialog)
        dialog->DiscardParameterValue(m_parameterId);
    m_changed = false;
    // The initial text goes straight to the dialog and not through SetText, which could wrap it in
    // "inch(...)" and would refresh the active page as well.
    const bool valid =
        dialog ? dialog->SetParameterValue(m_parameterId, dialog->FindInitialText(m_parameterId))
               : false;
    if (valid != m_valid) {
        m_valid = valid;
        Repaint();
    }
    Refresh(true);
}

bool CPlanParameterCtrl::Validate()
{
    if (!m_evaluator.IsParameterDeclared(m_parameterId))
        return false;
    try {
        return m_evaluator.CheckParameter(m_parameterId);
    } catch (const CException&) {
        // A validator that throws counts as a refusal, whereas a failing enabling function leaves
        // the control enabled.
        return false;
    }
}

CString CPlanParameterCtrl::GetParameterName() const
{
    return CParameterFactory::Instance()->GetName(m_parameterId);
}

void CPlanParameterEditCtrl::Type(const CString& text)
{
    m_text = text;
    MarkChanged();
}

void CPlanParameterEditCtrl::Refresh(bool force)
{
    if (!IsChanged() || force) {
        ReadValue();
        m_text = GetValueText();
        ClearChanged();
    }
    UpdateEnabled();
}

void CPlanParameterEditCtrl::Store()
{
    if (!IsChanged())
        return;
    // A list goes out as a literal: "1, 2" with type letter r becomes "[r:1, 2 ]".
    if (BaseType() == MACRO_TYPE_STRING)
        SetText(QuoteMacroString(m_text));
    else if (!IsSingleValue())
        SetText("[" + GetTypeLetter(BaseType()) + ":" + m_text + " ]");
    else
        SetText(m_text);
}

CPlanParameterComboBoxCtrl::CPlanParameterComboBoxCtrl(std::int32_t parameterId, EvaPlan& evaluator,
                                                       std::size_t host,
                                                       std::span<const char* const> items)
    : CPlanParameterCtrl(parameterId, evaluator, host), m_items(items)
{
}

void CPlanParameterComboBoxCtrl::SelectShown(int index)
{
    // An index outside the items becomes -1, as 3 does with three items; the window text then
    // stays as it was.
    m_selection = index >= 0 && static_cast<std::size_t>(index) < m_items.size() ? index : -1;
    if (m_selection >= 0)
        m_text = m_items[static_cast<std::size_t>(m_selection)];
}

bool CPlanParameterComboBoxCtrl::Select(int index)
{
    // A refused index leaves the selection and the change mark alone.
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
        return false;
    SelectShown(index);
    MarkChanged();
    return true;
}

void CPlanParameterComboBoxCtrl::Type(const CString& text)
{
    m_text = text;
    m_selection = -1;
    // A text that matches no item stays as typed, with selection -1; of equal items the last one
    // is selected.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (text == m_items[i])
            m_selection = static_cast<int>(i);
    MarkChanged();
}

void CPlanParameterComboBoxCtrl::Refresh(bool force)
{
    if (!IsChanged() || force) {
        ReadValue();
        const CString& value = GetValueText();
        if (m_items.empty()) {
            // A template that carries no items shows the value as text.
            m_text = value;
            m_selection = -1;
        } else if (BaseType() == MACRO_TYPE_STRING) {
            int found = -1;
            // The item has only to begin with the value. The first such item wins, so an empty
            // value picks item 0.
            for (std::size_t i = 0; i < m_items.size() && found < 0; ++i)
                if (std::string_view(m_items[i]).starts_with(value))
                    found = static_cast<int>(i);
            SelectShown(found);
        } else if (BaseType() == MACRO_TYPE_INT) {
            std::int32_t index = -1;
            SelectShown(ParseInteger(value, index) ? index : -1);
        } else {
            // For the remaining types, any text other than the word for true shows item 0.
            SelectShown(value == PlanWords().alwaysTrue ? 1 : 0);
        }
        ClearChanged();
    }
    UpdateEnabled();
}

void CPlanParameterComboBoxCtrl::Store()
{
    if (!IsChanged())
        return;
    // The string case comes first, so a string is quoted even when the list has no items.
    if (BaseType() == MACRO_TYPE_STRING)
        SetText(QuoteMacroString(m_text));
    else if (m_items.empty())
        SetText(m_text);
    else if (BaseType() == MACRO_TYPE_INT)
        SetText(FormatInt(m_selection));
    else
        SetText(m_selection == 1 ? PlanWords().alwaysTrue : PlanWords().alwaysFalse);
}

void CPlanParameterButtonCtrl::Click(bool checked)
{
    m_check = checked ? ECheckState::Checked : ECheckState::Unchecked;
    MarkChanged();
}

void CPlanParameterButtonCtrl::Refresh(bool force)
{
    if (!IsChanged() || force) {
        const bool evaluates = ReadValue();
        // A failed read must be tested first, since the value text may still hold an older "true".
        m_check = !evaluates                                 ? ECheckState::Indeterminate
                  : GetValueText() == PlanWords().alwaysTrue ? ECheckState::Checked
                                                             : ECheckState::Unchecked;
        Repaint();
        ClearChanged();
    }
    UpdateEnabled();
}

void CPlanParameterButtonCtrl::Store()
{
    if (!IsChanged())
        return;
    // The mark comes from Click, which leaves Checked or Unchecked, so an indeterminate box is not
    // written out as false.
    SetText(m_check == ECheckState::Checked ? PlanWords().alwaysTrue : PlanWords().alwaysFalse);
}

CPlanParameterRadioCtrl::CPlanParameterRadioCtrl(std::int32_t parameterId, EvaPlan& evaluator,
                                                 std::size_t host, std::int32_t value)
    : CPlanParameterCtrl(parameterId, evaluator, host), m_value(value)
{
}

void CPlanParameterRadioCtrl::Click()
{
    m_checked = true;
    MarkChanged();
}

void CPlanParameterRadioCtrl::Refresh(bool force)
{
    if (!IsChanged() || force) {
        ReadValue();
        // Each button compares the value with its own: "2" checks the button of value 2. A text
        // without a leading number reads as 0 and checks the button of value 0.
        m_checked = LeadingInteger(GetValueText()) == m_value;
        Repaint();
        ClearChanged();
    }
    UpdateEnabled();
}

void CPlanParameterRadioCtrl::Store()
{
    // Uncheck clears the mark too, so a button that lost the choice to another stores nothing.
    if (!IsChanged())
        return;
    SetText(FormatInt(m_value));
}
