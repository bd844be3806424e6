#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Core/EntityKey.h"
#include "Dialogs/KLVListCtrl.h"
#include "Dialogs/PlanParameterCtrl.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CPlanBaseDlg;
class EvaPlan;

// The controls of a page template, as data: what a page binds and shows.
enum class EPageControl
{
    Group,  // a group box; one carrying a parameter id binds as a check box
    Label,
    Edit,
    CheckBox,
    RadioButton,
    DropDownList,  // bound by the index of the chosen item
    Button         // not bound; the page drives it
};

struct SPageControl
{
    EPageControl kind;
    const char* label;    // as the template holds it, "&" before the access key
    std::int32_t id;      // a parameter id binds the control; 0 for none
    bool groupStart;      // a radio button that starts its group
    bool hidden = false;  // bound like the others, but never shown
    // A drop-down list's items, from the template's initialisation data.
    std::span<const char* const> items = {};
};

struct SPageTemplate
{
    std::uint32_t id;
    const char* caption;
    std::span<const SPageControl> controls;
};

// The template of the id, or null for a page without one of its own.
const SPageTemplate* FindPageTemplate(std::uint32_t templateId);
// Every page template, table by table: what the reference of the plans reads
// the labels of the controls from.
std::vector<std::span<const SPageTemplate>> AllPageTemplates();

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

// What a page's data exchange answered: ok, or the parameter that stopped
// it and why.
struct SPageExchange
{
    bool ok = true;
    std::int32_t parameterId = 0;
    CString message;
};

// A page of a plan dialog over the dialog's evaluator (not owned), and over
// the controls of its template: every control whose id is a parameter id the
// plan declares is bound to a parameter control of its kind, and a radio
// button starting a group with a parameter id binds itself and the buttons
// after it, up to the next group start, to the values 0, 1, 2 ... A group box
// with a parameter id binds as a check box; one without goes to the bottom of
// the z-order, under the controls it frames. The dialog prepares the page
// before showing it; what the user then does to a control is handed to the
// dialog when the page stores its controls.
// The library has no windows: the controls are data.
class CPlanBasePage
{
public:
    // captionId 0 keeps the template's caption.
    CPlanBasePage(EvaPlan& evaluator, std::uint32_t templateId, std::uint32_t captionId);
    // A page over a template that is none of the program's own.
    CPlanBasePage(EvaPlan& evaluator, const SPageTemplate& page, std::uint32_t captionId);
    virtual ~CPlanBasePage();
    CPlanBasePage(const CPlanBasePage&) = delete;
    CPlanBasePage& operator=(const CPlanBasePage&) = delete;

    // The page is shown by the dialog: its controls show the dialog's state.
    virtual void PrepareValues(CPlanBaseDlg& dialog);
    // Every control holding a change hands it to the dialog, in binding order.
    virtual void CommitValues(CPlanBaseDlg& dialog);
    // Saving the page: the controls store their changes, then the first
    // control whose text did not compile or whose validator does not answer
    // true stops the exchange, with a log line; the page stays as it is.
    SPageExchange SaveExchange(CPlanBaseDlg& dialog);
    // Apply and the wizard buttons act only when the page's data is saved:
    // Back and Next answer 0 to go on and -1 to stay on the page.
    virtual bool OnApply(CPlanBaseDlg& dialog);
    int OnWizardBack(CPlanBaseDlg& dialog);
    int OnWizardNext(CPlanBaseDlg& dialog);
    bool OnWizardFinish(CPlanBaseDlg& dialog);
    // What the last exchange answered.
    const SPageExchange& LastExchange() const { return m_lastExchange; }

    // Every control shows the parameter's state; unforced, a control holding
    // a change is left alone.
    virtual void UpdateControls(bool force);
    // Every control drops its typed text, then the page shows again.
    virtual void RefreshControls();
    // The dialog resets the parameters of every bound control.
    virtual void ResetToDefaults();
    // The dialog that prepared or stored the page; null before.
    CPlanBaseDlg* GetPlanDialog() const { return m_dialog; }

    // What the user does to a control; false when no control of the page is
    // bound to the parameter (or the index is no bound item or radio button).
    bool EditText(std::int32_t parameterId, const CString& text);
    bool SelectItem(std::int32_t parameterId, int index);
    bool SetCheck(std::int32_t parameterId, bool checked);
    bool ClickRadio(std::size_t control);
    bool Revert(std::int32_t parameterId);
    // What the first control of the parameter shows: an edit's or list's
    // text, "true" or "false" for a check box (empty when indeterminate), the
    // value of a radio group's checked button; empty when none is bound.
    CString ShownText(std::int32_t parameterId) const;
    // False when the first control of the parameter is disabled; a parameter
    // with no control counts as enabled.
    bool IsControlEnabled(std::int32_t parameterId) const;
    CPlanParameterCtrl* FindControl(std::int32_t parameterId) const;

    // A control that lives in a list rather than the template; the page owns
    // it with the others.
    void AddControl(std::shared_ptr<CPlanParameterCtrl> control);
    const std::vector<std::shared_ptr<CPlanParameterCtrl>>& BoundControls() const
    {
        return m_controls;
    }

    // Whether the user's settings ("EnableParameterToolTips") show the tips.
    bool ToolTipsEnabled() const { return m_toolTips; }
    // The tip of a bound control: its parameter's help text.
    CString ToolTipText(std::int32_t parameterId) const;

    EvaPlan& GetEvaluator() const { return m_evaluator; }
    std::uint32_t GetTemplateId() const { return m_templateId; }
    std::uint32_t GetCaptionId() const { return m_captionId; }
    // The page's own title when it has one, else the template's caption;
    // empty for a page without either.
    CString GetCaption() const;
    std::span<const SPageControl> Controls() const;
    const std::vector<SControlBinding>& Bindings() const { return m_bindings; }
    // The unbound group boxes, sent to the bottom of the z-order.
    const std::vector<std::size_t>& BottomOfZOrder() const { return m_bottom; }

protected:
    // Drops every control a derived page added to the template's.
    void RemoveAddedControls();
    void SetOwnTitle(const CString& title) { m_ownTitle = title; }

private:
    void BindTemplate();

    EvaPlan& m_evaluator;
    std::uint32_t m_templateId;
    std::uint32_t m_captionId;
    const SPageTemplate* m_template;
    std::vector<SControlBinding> m_bindings;
    std::vector<std::size_t> m_bottom;
    std::vector<std::shared_ptr<CPlanParameterCtrl>> m_controls;
    std::size_t m_templateControls = 0;
    CPlanBaseDlg* m_dialog = nullptr;
    bool m_toolTips = false;
    SPageExchange m_lastExchange;
    CString m_ownTitle;
};

// The cells of one row of the advanced list.
inline constexpr int kAdvancedColumnCount = 4;

// The control behind one row of the advanced list: it fills the row's type,
// evaluation and formula cells and stores nothing.
class CPlanAdvancedParameterCtrl : public CPlanParameterCtrl
{
public:
    CPlanAdvancedParameterCtrl(std::int32_t parameterId, EvaPlan& evaluator, CKLVListCtrl& list);
    void Refresh(bool force) override;
    void Store() override {}

private:
    CKLVListCtrl& m_list;
};

// The order of two rows of the advanced list by the list's sort column:
// names, base type numbers, value texts or the dialog's texts, the texts
// ignoring case; descending reverses the sign.
int CompareAdvancedParameterRows(const CPlanAdvancedParameterCtrl& a,
                                 const CPlanAdvancedParameterCtrl& b, const CKLVListCtrl& list);

// The page listing a plan's parameters in four columns (name, type,
// evaluation, formula): every parameter that is no input, output or entity,
// or in user-set mode those of the plan's user-advanced set.
class CPlanAdvancedParameterPage : public CPlanBasePage
{
public:
    static constexpr std::int32_t kListControl = 7318;

    CPlanAdvancedParameterPage(EvaPlan& evaluator, bool userSetMode, std::uint32_t captionId);
    bool IsUserSetMode() const { return m_userSetMode; }

    // Builds the rows anew, then shows them.
    void PrepareValues(CPlanBaseDlg& dialog) override;
    // False for an entity parameter or a row the list refuses.
    bool AddParameterRow(std::int32_t id);
    // Sorts the rows by a column (a click on its header).
    void SortRows(int column, bool ascending);
    const CKLVListCtrl& List() const { return m_list; }

private:
    CKLVListCtrl m_list;
    bool m_userSetMode;
};

// The control behind one row of the inputs list: it shows the input's
// evaluation in column 1; an input cannot be changed on the page.
class CPlanInputCtrl : public CPlanParameterCtrl
{
public:
    CPlanInputCtrl(std::int32_t parameterId, EvaPlan& evaluator, CKLVListCtrl& list);
    void Refresh(bool force) override;
    void Store() override {}

private:
    CKLVListCtrl& m_list;
};

// The page showing a plan's inputs, the last tab of a plan dialog whose plan
// has any: one row per input with its name and evaluation.
class CPlanInputsPage : public CPlanBasePage
{
public:
    static constexpr std::int32_t kListControl = 7279;
    static constexpr std::int32_t kComboControl = 7657;

    explicit CPlanInputsPage(EvaPlan& evaluator);
    // Whether a parameter the plan declares is also the id of one of its
    // input records; a record of an undeclared id shows no row.
    bool HasInputs() const;
    // The rows, in ascending parameter id, of the inputs that have an entity
    // of a plan group; then they show their evaluations.
    void PrepareValues(CPlanBaseDlg& dialog) override;
    const CKLVListCtrl& List() const { return m_list; }
    // The combo box is built and never shown.
    bool IsComboVisible() const { return false; }

private:
    CKLVListCtrl m_list;
};

// The members of the plan collection that one input of a plan names, listed
// by their labels: the post-processor and combine-toolpaths dialogs order
// their toolpaths with it.
class CPlanInputOrderCtrl : public CKLVListCtrl
{
public:
    CPlanInputOrderCtrl(EvaPlan& evaluator, std::int32_t inputId);
    virtual ~CPlanInputOrderCtrl() = default;

    // One column with an empty header.
    virtual void InsertColumns();
    // A row per member, appended, with its "DefaultEntityLabel".
    virtual void FillRows();
    // The input plan's "CollectionOfPlansOut" members. Raises 5718 for a null
    // input or one without that output, 5726 for an output that is no
    // collection; the keys stay as they were until the collection is open.
    virtual void LoadInputEntities();

    std::int32_t GetInputId() const { return m_inputId; }
    const std::vector<CEntityKey>& MemberKeys() const { return m_keys; }
    void SetOwner(CPlanBaseDlg* dialog) { m_owner = dialog; }
    CPlanBaseDlg* GetOwner() const { return m_owner; }

private:
    EvaPlan& m_evaluator;
    std::int32_t m_inputId;
    std::vector<CEntityKey> m_keys;
    CPlanBaseDlg* m_owner = nullptr;
};

// The entity key an input of the evaluator's plan names: the cached key, or
// the evaluated one, cached; null when it does not evaluate.
CEntityKey InputEntityKey(EvaPlan& evaluator, std::int32_t inputId);
// The key of a plan's "CollectionOfPlansOut" output; null when it has none.
// Raises as the typed read references do: 5718 for a key without an entity,
// 5726 for an entity that is no plan.
CEntityKey CollectionOfPlansKey(CEntityDatabase& database, CEntityKey plan);
// The members of a collection, in order; 5718 for a key without an entity,
// 5726 for one that is no collection.
std::vector<CEntityKey> CollectionMembers(CEntityDatabase& database, CEntityKey collection);
