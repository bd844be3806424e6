#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "Platform/CString.h"

class CPlanBaseDlg;
class EvaPlan;

// The controls of a page template, as data: what a page binds and shows.
enum class EPageControl
{
    Group,
    Label,
    Edit,
    CheckBox,
    RadioButton,
    DropDownList,  // bound by the text of the chosen entry
    Button         // not bound; the page drives it
};

struct SPageControl
{
    EPageControl kind;
    const char* label;    // as the template holds it, "&" before the access key
    std::int32_t id;      // a parameter id binds the control; 0 for none
    bool groupStart;      // a radio button that starts its group
    bool hidden = false;  // bound like the others, but never shown
};

struct SPageTemplate
{
    std::uint32_t id;
    const char* caption;
    std::span<const SPageControl> controls;
};

// The template of the id, or null for a page without one of its own.
const SPageTemplate* FindPageTemplate(std::uint32_t templateId);

// A control bound to a parameter; a radio button also carries the value it
// sets.
struct SControlBinding
{
    std::size_t control;  // index in the template
    std::int32_t parameterId;
    std::int32_t value;  // radio buttons only
};

// Dialog templates of the pages every plan dialog owns.
inline constexpr std::uint32_t kTemplateAdvancedParameters = 7261;
inline constexpr std::uint32_t kTemplatePlanInputs = 7277;

// A page of a plan dialog over the dialog's evaluator (not owned), and over
// the controls of its template: every control whose id is a parameter id is
// bound to that parameter, and a radio button starting a group with a
// parameter id binds itself and the buttons after it, up to the next group
// start, to the values 0, 1, 2 ... The page keeps what its controls show;
// the dialog has it take the dialog's texts before showing it and hand back
// what was changed before a plan is created.
// Placeholder: there is no window; the controls are data.
class CPlanBasePage
{
public:
    // captionId 0 keeps the template's caption.
    CPlanBasePage(EvaPlan& evaluator, std::uint32_t templateId, std::uint32_t captionId);
    virtual ~CPlanBasePage();
    CPlanBasePage(const CPlanBasePage&) = delete;
    CPlanBasePage& operator=(const CPlanBasePage&) = delete;

    // The bound controls take the dialog's texts.
    virtual void PrepareValues(CPlanBaseDlg& dialog);
    // The texts changed on the page go to the dialog, and so to its evaluator.
    virtual void CommitValues(CPlanBaseDlg& dialog);

    // What the user does to a control; false when no control of the page is
    // bound to the parameter (or the index is no bound radio button).
    bool EditText(std::int32_t parameterId, const CString& text);
    bool SetCheck(std::int32_t parameterId, bool checked);
    bool ClickRadio(std::size_t control);
    // What the controls of the parameter show; empty when none is bound.
    const CString& ShownText(std::int32_t parameterId) const;

    EvaPlan& GetEvaluator() const { return m_evaluator; }
    std::uint32_t GetTemplateId() const { return m_templateId; }
    std::uint32_t GetCaptionId() const { return m_captionId; }
    // The template's caption; empty for a page without a template.
    CString GetCaption() const;
    std::span<const SPageControl> Controls() const;
    const std::vector<SControlBinding>& Bindings() const { return m_bindings; }

private:
    void SetShown(std::int32_t parameterId, const CString& text);

    EvaPlan& m_evaluator;
    std::uint32_t m_templateId;
    std::uint32_t m_captionId;
    const SPageTemplate* m_template;
    std::vector<SControlBinding> m_bindings;
    std::map<std::int32_t, CString> m_shown;
    std::map<std::int32_t, CString> m_changed;
};

// The page listing a plan's parameters: all of them, or in user-set mode the
// plan's user-advanced set.
// Placeholder: the list and its rows are missing.
class CPlanAdvancedParameterPage : public CPlanBasePage
{
public:
    CPlanAdvancedParameterPage(EvaPlan& evaluator, bool userSetMode, std::uint32_t captionId);
    bool IsUserSetMode() const { return m_userSetMode; }

private:
    bool m_userSetMode;
};

// The page showing a plan's inputs, the last tab of a plan dialog whose plan
// has any.
// Placeholder: the list, combo box and rows are missing.
class CPlanInputsPage : public CPlanBasePage
{
public:
    explicit CPlanInputsPage(EvaPlan& evaluator);
    // Whether a parameter the plan declares is also the id of one of its
    // input records; a record of an undeclared id shows no row.
    bool HasInputs() const;
};
