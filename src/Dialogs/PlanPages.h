#pragma once
#include <cstdint>

class CPlanBaseDlg;
class EvaPlan;

// Dialog templates of the pages every plan dialog owns.
inline constexpr std::uint32_t kTemplateAdvancedParameters = 7261;
inline constexpr std::uint32_t kTemplatePlanInputs = 7277;

// A page of a plan dialog over the dialog's evaluator (not owned). The
// dialog tells its pages before it creates a plan and after it has.
// Placeholder: the page window, its bound controls and data exchange are
// missing; on the plan-building road no page code runs beyond this.
class CPlanBasePage
{
public:
    // captionId 0 keeps the template's caption.
    CPlanBasePage(EvaPlan& evaluator, std::uint32_t templateId, std::uint32_t captionId);
    virtual ~CPlanBasePage();
    CPlanBasePage(const CPlanBasePage&) = delete;
    CPlanBasePage& operator=(const CPlanBasePage&) = delete;

    // Both are empty in every page of the program.
    virtual void PrepareValues(CPlanBaseDlg& dialog);
    virtual void CommitValues(CPlanBaseDlg& dialog);

    EvaPlan& GetEvaluator() const { return m_evaluator; }
    std::uint32_t GetTemplateId() const { return m_templateId; }
    std::uint32_t GetCaptionId() const { return m_captionId; }

private:
    EvaPlan& m_evaluator;
    std::uint32_t m_templateId;
    std::uint32_t m_captionId;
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
