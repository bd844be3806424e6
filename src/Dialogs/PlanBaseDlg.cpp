/*
 * Turns the parameter texts gathered for one plan kind into a new plan entity in the database. The
 * constructor seeds the initial and typed text maps from the kind's default plan; setters then
 * change the maps and compile the same text into the dialog's evaluator, so both must move
 * together. Lookups try the typed map, then the initial map, then the plan's own declaration.
 * CreatePlanEntity first lets the pages hand back their values, then copies the source plan, lays
 * the texts over it, binds inputs and commits. The pages are held as plain pointers in two lists,
 * with the shown pages visited before the second ones.
 */
#include "Dialogs/PlanBaseDlg.h"

#include <algorithm>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/DialogsMessages.h"
#include "plans/Framework/EntityHolders.h"
#include "Database/EntityStore.h"
#include "Core/RegistrySettings.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroFileLookup.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanWords.h"

namespace {
constexpr const char* kOptionsGeneralKey = "9\\Options\\General";
constexpr const char* kAutoSaveAsDefaults = "AutoSaveAsDefaults";

// Lives at namespace scope because DeclaredDefault hands out a reference to it that must outlive
// the call.
const CString kNoText;

// The maps are keyed by the unsigned form of the id, and ApplyTextsToPlan casts back. An id of -1
// would be stored under 4294967295 and so sort after the positive ids.
std::uint32_t Key(std::int32_t id)
{
    return static_cast<std::uint32_t>(id);
}

// Null means that the map has no entry. An entry holding an empty text is still found, so it hides
// whatever the caller would fall back to.
const CString* FindText(const std::map<std::uint32_t, CString>& texts, std::int32_t id)
{
    const auto found = texts.find(Key(id));
    return found == texts.end() ? nullptr : &found->second;
}

const CString& DeclaredDefault(const CPlanBase& plan, std::int32_t id)
{
    const CParameterDefinition* definition = plan.FindParameter(id);
    return definition ? definition->defaultText : kNoText;
}

// The plan kind of the entity under the key; the read reference of the
// evaluator has already refused a key without a plan.
std::int32_t PlanKindOf(const EvaPlan& evaluator)
{
    return evaluator.GetPlan().GetTypeNumber();
}

const CString& BoolText(bool value)
{
    return value ? PlanWords().alwaysTrue : PlanWords().alwaysFalse;
}
}  // namespace

// The members are initialised in the order the class declares them, and this relies on it: the
// default evaluator, the plan kind and the pages all read *m_evaluator, so m_evaluator must stay
// declared ahead of them.
CPlanBaseDlg::CPlanBaseDlg(CEntityDatabase& database, CEntityKey planKey)
    : m_evaluator(EvaPlan::EvaPlanInteractive(database, planKey)),
      m_defaultEvaluator(
          EvaPlan::EvaPlanInteractive(database, database.GetDefaultPlan(PlanKindOf(*m_evaluator)))),
      m_planKind(PlanKindOf(*m_evaluator)), m_allParametersPage(*m_evaluator, false, 0),
      m_userAdvancedPage(*m_evaluator, true, kMsgUserAdvancedCaption), m_inputsPage(*m_evaluator)
{
    for (const auto& [id, definition] : GetPlan().Definitions()) {
        // A definition with flag 0 gets no entry in either map, so its text comes from the plan's
        // own declaration until a setter stores one.
        if (definition.flag == 0)
            continue;
        // The starting text comes from the kind's default plan, not from the plan under planKey,
        // and is empty when the default plan does not declare the id.
        const CString& text = DefaultPlanText(id);
        m_initialTexts[Key(id)] = text;
        m_typedTexts[Key(id)] = text;
        m_evaluator->SetParameterExpression(id, text);
    }
    // Runs after the seeding loop so that it replaces any text seeded for this id. With a plan
    // count of 4 the text becomes "5".
    InitParameterValue(kParamPlanInstance,
                       FormatInt(static_cast<std::int32_t>(database.GetPlanCount(m_planKind) + 1)));
    m_secondPages.push_back(&m_allParametersPage);
    if (m_inputsPage.HasInputs())
        m_shownPages.push_back(&m_inputsPage);
}

CPlanBaseDlg::~CPlanBaseDlg() = default;

int CPlanBaseDlg::DoModal()
{
    PreparePages();
    CommitPages();
    return 1;
}

void CPlanBaseDlg::RefreshActivePage()
{
    // Without windows every page the dialog has shown is live.
    for (const auto* pages : {&m_shownPages, &m_secondPages})
        for (CPlanBasePage* page : *pages)
            if (page->GetPlanDialog() == this)
                page->UpdateControls(false);
}

// Stops at the first refusal, so pages asked earlier have already applied their data when this
// answers false.
bool CPlanBaseDlg::Apply()
{
    for (const auto* pages : {&m_shownPages, &m_secondPages})
        for (CPlanBasePage* page : *pages)
            if (!page->OnApply(*this))
                return false;
    return true;
}

void CPlanBaseDlg::Draw(CTessDisplayDrawBase&, float) {}

CEntityKey CPlanBaseDlg::BuildPlan(CEntityKey& key, bool createOutputs, bool mayBecomeDefault)
{
    CreatePlanEntity(key, GetDatabase(), createOutputs, mayBecomeDefault);
    return key;
}

// Answers true whenever the evaluator call returns; the answer says nothing about whether the
// entity suits the input.
bool CPlanBaseDlg::SetInputEntity(std::int32_t id, CEntityKey key)
{
    m_evaluator->SetInputEntities(id, key);
    return true;
}

CEntityKey CPlanBaseDlg::CreateDefaultPlan(CEntityKey& key)
{
    CEntityDatabase& database = GetDatabase();
    // Passing false for mayBecomeDefault keeps CreatePlanEntity from consulting the setting; the
    // plan is saved as default below instead, exactly once.
    CreatePlanEntity(key, database, false, false);
    if (key != kNoEntity)
        database.SetSavedDefaultPlan(database.GetEntityStore().GetEntityType(key), key);
    return key;
}

void CPlanBaseDlg::Reserved() {}

void CPlanBaseDlg::OnWatchedParameterChanged(std::int32_t) {}

void CPlanBaseDlg::ApplyTextsToPlan(CPlanBase& plan)
{
    // The enabling flag chooses the field that is written: enabledText for overrides, defaultText
    // for the two value maps.
    auto apply = [&plan](const std::map<std::uint32_t, CString>& texts, bool enabling) {
        for (const auto& [id, text] : texts) {
            CParameterDefinition* definition = plan.FindParameter(static_cast<std::int32_t>(id));
            if (!definition)
                continue;
            (enabling ? definition->enabledText : definition->defaultText) = text;
        }
    };
    // Initial texts go first so that typed ones win: with "10" initial and "12" typed, the plan
    // ends up with "12".
    apply(m_initialTexts, false);
    apply(m_typedTexts, false);
    apply(m_enablingOverrides, true);
}

CEntityKey CPlanBaseDlg::CreatePlanEntity(CEntityKey& key, CEntityDatabase& database,
                                          bool createOutputs, bool mayBecomeDefault)
{
    // Must come before the texts are read below, since the pages may still hold values that the
    // maps lack.
    CommitPages();
    key = kNoEntity;
    // A failed creation may have drawn a key: the caller must see none.
    if (!database.CreateEntity(static_cast<std::uint32_t>(m_planKind), key)) {
        // The key is the caller's own variable, so it has to be cleared before the throw; the
        // return value never reaches the caller on this path.
        key = kNoEntity;
        ThrowSourceLocationException("Templates\\EntityHolderW", 87, kMsgFailedToCreateEntity);
    }
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        // The source plan's parameters form the base and the dialog's texts go over them, so the
        // copy has to precede ApplyTextsToPlan. Inputs are bound before outputs are created, and
        // the label comes last, when the texts and inputs are in place.
        plan->CopyParametersFrom(GetPlan());
        ApplyTextsToPlan(*plan);
        plan->BindInputsFromEvaluator(*m_evaluator);
        if (createOutputs)
            plan->CreateOutputs(*m_evaluator);
        plan->ApplyLabel(*m_evaluator);
    }
    // The inner block has ended by now, so the write holder is already destroyed when the entity
    // is committed.
    database.GetEntityStore().CommitEntity(key);
    if (mayBecomeDefault && IsAutoSaveAsDefaults())
        database.SetSavedDefaultPlan(database.GetEntityStore().GetEntityType(key), key);
    return key;
}

bool IsAutoSaveAsDefaults()
{
    return CRegistrySettings::Instance().ReadInt(kOptionsGeneralKey, kAutoSaveAsDefaults, 0) != 0;
}

std::vector<std::int32_t> CPlanBaseDlg::SetInputs(const StringList& names,
                                                  const EntityList& entities)
{
    std::vector<std::int32_t> set;
    const CParameterFactory& factory = *CParameterFactory::Instance();
    for (const CPlanIORecord& input : GetPlan().Inputs()) {
        const auto id = static_cast<std::int32_t>(input.parameterId);
        // The two lists are matched by position. With names A, B, C and two entities, an input
        // named C has index 2, which is not below 2, so it is left unset and its id is not
        // returned.
        const std::int64_t index = names.IndexOf(factory.GetName(id));
        // A shorter list of entities than of names has nothing for the name.
        if (index < 0 || static_cast<std::uint64_t>(index) >= entities.Size())
            continue;
        SetInputEntity(id, entities.Elements()[static_cast<std::size_t>(index)]);
        set.push_back(id);
    }
    return set;
}

void CPlanBaseDlg::SetParameterValues(const StringList& names, const StringList& values)
{
    const CParameterFactory& factory = *CParameterFactory::Instance();
    std::vector<std::int32_t> ids;
    // The ids are collected first so that the plan's definitions are not being iterated while
    // SetParameterValue runs, which may call the OnWatchedParameterChanged hook of a derived
    // dialog.
    for (const auto& [id, definition] : GetPlan().Definitions())
        ids.push_back(id);
    for (const std::int32_t id : ids) {
        const std::int64_t index = names.IndexOf(factory.GetName(id));
        if (index < 0 || static_cast<std::uint64_t>(index) >= values.Size())
            continue;
        SetParameterValue(id, values.Elements()[static_cast<std::size_t>(index)]);
    }
    // The keep-vertical step follows the loop because it compares the strategy text, which the
    // loop may just have set.
    if (m_planKind != kTypeFiveAxisConversionPlan)
        return;
    ApplyKeepToolVertical(names, values, kParamFiveAxisColl1KeepToolVertical,
                          kParamFiveAxisColl1Strategy, kParamFiveAxis3to5DlgColl1GougeAvoidance);
    ApplyKeepToolVertical(names, values, kParamFiveAxisColl2KeepToolVertical,
                          kParamFiveAxisColl2Strategy, kParamFiveAxis3to5DlgColl2GougeAvoidance);
}

void CPlanBaseDlg::ApplyKeepToolVertical(const StringList& names, const StringList& values,
                                         std::int32_t keepVerticalId, std::int32_t strategyId,
                                         std::int32_t gougeAvoidanceId)
{
    const std::int64_t index =
        names.IndexOf(CParameterFactory::Instance()->GetName(keepVerticalId));
    if (index < 0 || static_cast<std::uint64_t>(index) >= values.Size())
        return;
    // Compares the text itself and evaluates nothing: another expression that would also come out
    // true does not count.
    if (values.Elements()[static_cast<std::size_t>(index)] != PlanWords().alwaysTrue)
        return;
    // A strategy text that differs from the default plan's leaves gouge avoidance as it is.
    if (FindParameterText(strategyId) != DefaultPlanText(strategyId))
        return;
    SetParameterValue(gougeAvoidanceId, "3");
}

// Writes both maps, so the new text is also what a later DiscardParameterValue falls back to.
bool CPlanBaseDlg::InitParameterValue(std::int32_t id, const CString& text)
{
    m_initialTexts[Key(id)] = text;
    m_typedTexts[Key(id)] = text;
    return m_evaluator->SetParameterExpression(id, text);
}

bool CPlanBaseDlg::InitBoolParameter(std::int32_t id, bool value)
{
    return InitParameterValue(id, BoolText(value));
}

bool CPlanBaseDlg::InitRealParameter(std::int32_t id, double value)
{
    return InitParameterValue(id, FormatParameterReal(value));
}

// Leaves the initial text alone and does not call the watched-parameter hook; SetParameterValue
// adds that call, while the int and bool setters do without it.
bool CPlanBaseDlg::SetTypedText(std::int32_t id, const CString& text)
{
    m_typedTexts[Key(id)] = text;
    return m_evaluator->SetParameterExpression(id, text);
}

bool CPlanBaseDlg::SetParameterValue(std::int32_t id, const CString& text)
{
    const bool compiled = SetTypedText(id, text);
    if (m_watched.count(Key(id)) != 0)
        OnWatchedParameterChanged(id);
    return compiled;
}

// Starts watching the id only when the text compiled, and does not call the hook for this write. A
// later SetParameterValue on the id does.
bool CPlanBaseDlg::SetWatchedParameterValue(std::int32_t id, const CString& text)
{
    const bool compiled = SetTypedText(id, text);
    if (compiled)
        m_watched.insert(Key(id));
    return compiled;
}

bool CPlanBaseDlg::SetIntParameter(std::int32_t id, std::int32_t value)
{
    return SetTypedText(id, FormatInt(value));
}

bool CPlanBaseDlg::SetBoolParameter(std::int32_t id, bool value)
{
    return SetTypedText(id, BoolText(value));
}

bool CPlanBaseDlg::SetParameterEnabled(std::int32_t id, bool enabled)
{
    const CString& text = BoolText(enabled);
    // Stored even for an id the plan does not declare; ApplyTextsToPlan later skips such an id.
    m_enablingOverrides[Key(id)] = text;
    m_evaluator->ClearParameterCache();
    const CParameterDefinition* definition = GetPlan().FindParameter(id);
    if (!definition)
        return false;
    CMacroEnvironment& environment = m_evaluator->Environment();
    // The old enabling function is removed before the new one is compiled under the same name.
    environment.RemoveFunction(definition->GetEnabledName());
    return environment.CompileString(definition->MakeEnabledFunctionFor(text),
                                     definition->GetEnabledName());
}

bool CPlanBaseDlg::DiscardParameterValue(std::int32_t id)
{
    // With the typed entry gone, the lookup below yields the initial text, or the plan's declared
    // default if there is none.
    m_typedTexts.erase(Key(id));
    // A copy: InitParameterValue replaces the very text it would refer to.
    const CString text = FindParameterText(id);
    return InitParameterValue(id, text);
}

// Unlike DiscardParameterValue, goes back to the default plan's text and overwrites the initial
// text too.
bool CPlanBaseDlg::ResetParameterValue(std::int32_t id)
{
    const CString text = DefaultPlanText(id);
    return InitParameterValue(id, text);
}

void CPlanBaseDlg::ResetParametersToDefaults(const std::vector<std::int32_t>& ids)
{
    for (const std::int32_t id : ids)
        ResetParameterValue(id);
}

const CString& CPlanBaseDlg::FindParameterText(std::int32_t id) const
{
    if (const CString* typed = FindText(m_typedTexts, id))
        return *typed;
    return FindInitialText(id);
}

const CString& CPlanBaseDlg::FindInitialText(std::int32_t id) const
{
    if (const CString* initial = FindText(m_initialTexts, id))
        return *initial;
    // The last resort is the dialog's own plan, whereas ResetParameterValue reads the default
    // plan; the two may differ.
    return DeclaredDefault(GetPlan(), id);
}

void CPlanBaseDlg::PreparePages()
{
    for (CPlanBasePage* page : m_shownPages)
        page->PrepareValues(*this);
    for (CPlanBasePage* page : m_secondPages)
        page->PrepareValues(*this);
}

void CPlanBaseDlg::CommitPages()
{
    for (CPlanBasePage* page : m_shownPages)
        page->CommitValues(*this);
    for (CPlanBasePage* page : m_secondPages)
        page->CommitValues(*this);
}

// Takes out every occurrence of the pointer in both lists and does nothing if there is none. The
// page itself is not destroyed.
void CPlanBaseDlg::RemovePage(CPlanBasePage* page)
{
    std::erase(m_shownPages, page);
    std::erase(m_secondPages, page);
}

void CPlanBaseDlg::AddOwnPages(CPlanBasePage& first, CPlanBasePage& second)
{
    m_shownPages.push_back(&first);
    m_shownPages.push_back(&second);
}

// This is the plan the dialog was built over, which serves as the source of copies, not the entity
// that CreatePlanEntity makes.
CPlanBase& CPlanBaseDlg::GetPlan() const
{
    return m_evaluator->GetPlan();
}

CEntityDatabase& CPlanBaseDlg::GetDatabase() const
{
    return *m_evaluator->GetDatabase();
}

const CString& CPlanBaseDlg::DefaultPlanText(std::int32_t id) const
{
    return DeclaredDefault(m_defaultEvaluator->GetPlan(), id);
}

CString FormatStringListLiteral(const StringList& list)
{
    CString text = "[s: ";
    const auto& items = list.Elements();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator goes before every item but the first, so two items give "[s: A, B]", with
        // A and B standing for the quoted texts.
        if (i > 0)
            text += ", ";
        text += QuoteMacroString(items[i]);
    }
    return text + "]";
}
