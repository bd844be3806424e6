#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Core/ValueList.h"
#include "Core/EntityKey.h"
#include "Dialogs/PlanPages.h"
#include "Dialogs/ResizablePropertySheet.h"
#include "Platform/CString.h"
#include "plans/DataExchange/FileKinds.h"

class CEntityDatabase;
class CPlanBase;
class CTessDisplayDrawBase;
class EvaPlan;

// Parameters the plan dialogs set by id.
inline constexpr std::int32_t kParamFiveAxisColl1Strategy = 7876;
inline constexpr std::int32_t kParamFiveAxisColl1KeepToolVertical = 7897;
inline constexpr std::int32_t kParamFiveAxisColl2Strategy = 8000;
inline constexpr std::int32_t kParamFiveAxisColl2KeepToolVertical = 8017;
inline constexpr std::int32_t kParamFiveAxis3to5DlgColl1GougeAvoidance = 8189;
inline constexpr std::int32_t kParamFiveAxis3to5DlgColl2GougeAvoidance = 8190;

// The dialog of a plan kind, and the builder through which every plan is
// made: built over a plan of the kind (most often the kind's default plan),
// it keeps the texts of the parameters it is given, compiles each at once
// into its own evaluator so that conditions and values follow, and writes
// them into a new plan entity when it creates one. Built, used and destroyed
// on one thread; database work goes through the database's own locks.
// Placeholder: the modal run and the window initialisation are missing; the
// plan-building road never needs them.
class CPlanBaseDlg : public CResizablePropertySheet
{
public:
    // Builds the kind's default plan first when the database has none. A key
    // without a plan entity raises the read reference's 5718.
    CPlanBaseDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CPlanBaseDlg() override;

    // Shows the sheet and answers 1 (confirmed) or 2 (cancelled). Without a
    // window the sheet is confirmed as it stands, as an unattended user
    // would: the pages take the texts and hand back what they hold.
    virtual int DoModal();
    // Every page the dialog has shown follows the evaluator's state; a
    // control holding an unstored change is left alone.
    virtual void RefreshActivePage();
    // Every page saves its data before the dialog's state is taken; false,
    // with that page's exchange answer kept, at the first page that refuses.
    bool Apply();
    // Draws a preview of the plan; the base draws none.
    virtual void Draw(CTessDisplayDrawBase& context, float scale);
    virtual CEntityKey BuildPlan(CEntityKey& key, bool createOutputs, bool mayBecomeDefault);
    virtual bool SetInputEntity(std::int32_t id, CEntityKey key);
    // Creates a plan without outputs and makes it the kind's saved default
    // plan, whatever the settings say.
    virtual CEntityKey CreateDefaultPlan(CEntityKey& key);
    virtual void Reserved();
    virtual void OnWatchedParameterChanged(std::int32_t id);
    // Initial texts, then typed texts, then enabling overrides, each only for
    // the ids the plan declares.
    virtual void ApplyTextsToPlan(CPlanBase& plan);
    // Creates, fills, labels and commits a new plan of the dialog's kind;
    // raises 5707, key null, when the database cannot create one.
    virtual CEntityKey CreatePlanEntity(CEntityKey& key, CEntityDatabase& database,
                                        bool createOutputs, bool mayBecomeDefault);

    // The ids of the inputs set, in the order of the plan's input list.
    std::vector<std::int32_t> SetInputs(const StringList& names, const EntityList& entities);
    // Names that match no parameter are ignored.
    void SetParameterValues(const StringList& names, const StringList& values);

    // Every setter keeps its text even when it does not compile, and answers
    // whether it compiled (false for an id the plan does not declare).
    bool InitParameterValue(std::int32_t id, const CString& text);
    bool InitBoolParameter(std::int32_t id, bool value);
    bool InitRealParameter(std::int32_t id, double value);
    bool SetParameterValue(std::int32_t id, const CString& text);
    bool SetWatchedParameterValue(std::int32_t id, const CString& text);
    bool SetIntParameter(std::int32_t id, std::int32_t value);
    bool SetBoolParameter(std::int32_t id, bool value);
    bool SetParameterEnabled(std::int32_t id, bool enabled);
    bool DiscardParameterValue(std::int32_t id);
    bool ResetParameterValue(std::int32_t id);
    void ResetParametersToDefaults(const std::vector<std::int32_t>& ids);

    // Texts owned by the dialog or a plan, valid until the next change; empty
    // for an id with no text that the plan does not declare.
    const CString& FindParameterText(std::int32_t id) const;
    const CString& FindInitialText(std::int32_t id) const;

    void PreparePages();
    void CommitPages();
    void RemovePage(CPlanBasePage* page);
    void AddOwnPages(CPlanBasePage& first, CPlanBasePage& second);
    void AddShownPage(CPlanBasePage& page) { m_shownPages.push_back(&page); }
    void AddSecondPage(CPlanBasePage& page) { m_secondPages.push_back(&page); }
    // The boundary plans' general page to the pages, their thinning page to
    // the advanced ones.
    void AddBoundaryPages(CPlanBasePage& general, CPlanBasePage& thinning)
    {
        AddShownPage(general);
        AddSecondPage(thinning);
    }

    EvaPlan& GetEvaluator() const { return *m_evaluator; }
    EvaPlan& GetDefaultEvaluator() const { return *m_defaultEvaluator; }
    CPlanBase& GetPlan() const;
    std::int32_t GetPlanKind() const { return m_planKind; }
    CEntityDatabase& GetDatabase() const;
    const std::vector<CPlanBasePage*>& ShownPages() const { return m_shownPages; }
    const std::vector<CPlanBasePage*>& SecondPages() const { return m_secondPages; }
    const std::map<std::uint32_t, CString>& InitialTexts() const { return m_initialTexts; }
    const std::map<std::uint32_t, CString>& TypedTexts() const { return m_typedTexts; }
    const std::map<std::uint32_t, CString>& EnablingOverrides() const
    {
        return m_enablingOverrides;
    }
    const std::set<std::uint32_t>& WatchedIds() const { return m_watched; }
    CPlanInputsPage& InputsPage() { return m_inputsPage; }

private:
    // The default expression of the id in the default plan; empty when the
    // default plan does not declare it.
    const CString& DefaultPlanText(std::int32_t id) const;
    bool SetTypedText(std::int32_t id, const CString& text);
    // For kind 5242: plans written before the keep-vertical switches became
    // a gouge-avoidance choice still get that choice.
    void ApplyKeepToolVertical(const StringList& names, const StringList& values,
                               std::int32_t keepVerticalId, std::int32_t strategyId,
                               std::int32_t gougeAvoidanceId);

    std::unique_ptr<EvaPlan> m_evaluator;
    std::unique_ptr<EvaPlan> m_defaultEvaluator;
    std::int32_t m_planKind = 0;
    void* m_host = nullptr;                     // never set here; derived dialogs pass it on
    std::vector<CPlanBasePage*> m_shownPages;   // not owned
    std::vector<CPlanBasePage*> m_secondPages;  // not owned
    std::map<std::uint32_t, CString> m_initialTexts;
    std::map<std::uint32_t, CString> m_typedTexts;  // hide the initial texts
    std::map<std::uint32_t, CString> m_enablingOverrides;
    std::set<std::uint32_t> m_watched;
    CPlanAdvancedParameterPage m_allParametersPage;
    CPlanAdvancedParameterPage m_userAdvancedPage;
    CPlanInputsPage m_inputsPage;
};

// Whether the user's settings ("AutoSaveAsDefaults") make every plan a
// dialog creates a default plan; a setting that cannot be read counts as no.
bool IsAutoSaveAsDefaults();

// "[s: " and the items, each quoted as a macro string, joined by ", ", then
// "]"; "[s: ]" for an empty list.
CString FormatStringListLiteral(const StringList& list);
