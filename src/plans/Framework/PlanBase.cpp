/*
 * Keeps a plan's parameters as macro texts in a map by id, with its inputs and outputs as records
 * beside it. The Declare methods fill the map. CompileParameterProgram turns it into entity
 * globals and functions in a macro environment, and StartParameterProgram then makes a run context
 * and puts the record keys into those globals, so compiling has to come first. Through an
 * evaluator the plan gets its input keys and its label. Saving and loading are handed to the plan
 * archive functions, and the tables and formatters supply display names and validation texts.
 */
#include "plans/Framework/PlanBase.h"

#include <algorithm>
#include <iterator>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/ValueList.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/EntityHolders.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/RuntimeContext.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/FrameworkMessages.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/ParameterChoices.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"

namespace {
constexpr int kRealDefaultDecimals = 15;

// Why a parameter's text does not compile, from the first message of
// compiling its functions: the function's name and line in front are left
// off, as the user wrote only the text.
CString CompileReason(const CString& first, const CString& type)
{
    // Stands when the message has neither of the two markers, for instance when there is no
    // message.
    CString reason = "it is not one expression of type " + type;
    for (const char* level : {"): error: ", "): warning: "})
        if (const std::size_t at = first.find(level); at != CString::npos) {
            // Keeps what follows the marker: "F(1): error: syntax error : ;." becomes "syntax
            // error : ;.". An error marker is looked for before a warning one.
            reason = first.substr(at + std::char_traits<char>::length(level));
            break;
        }
    // The full stop has to go before the comparison below, which expects the message without it.
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    // The parser met the end of the function the text was put in.
    if (reason == "syntax error : ;")
        reason = "syntax error at the end of the text";
    // A text value written bare reads as names and operators.
    if (type == "string")
        reason += "; a string value is quoted once more, as in \"\\\"part.igs\\\"\"";
    return reason;
}

const CMacroType kSingleInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
const CMacroType kSingleReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
const CMacroType kSingleEntity{MACRO_FLAG_SINGLET, MACRO_TYPE_ENTITY};
const CMacroType kSingleString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

// MakeDistanceValidation indexes this array, so its order is tied to the constants from
// kMinDistanceEx to kMaxDistance.
const char* const kDistanceValidatorNames[] = {"DDV_MinDistanceEx", "DDV_MaxDistanceEx",
                                               "DDV_MinDistance", "DDV_MaxDistance"};

struct SDisplayName
{
    std::int32_t id;
    const char* text;
};

// Searched from the top with the first match taken, so the order is free but a second row for an
// id would never be reached. A name here goes before the string table's text for the same id.
const SDisplayName kOutputNames[] = {
    {6786, "Untrimmed Area"},
    {6793, "Trimmed Area"},
    {6797, "Trim P-Curves"},
    {6806, "Geometry"},
    {6810, "Tessellations"},
    {6831, "Surfaces"},
    {6832, "Machining Passes"},
    {6960, "Toolpath"},
    {6980, "Boundaries"},
    {7034, "Weave"},
    {7037, "Weave Boundary"},
    {7135, "Trimmed Passes Level 1"},
    {7136, "Trimmed Passes Level 2"},
    {7137, "Untrimmed Passes Level 1"},
    {7138, "Untrimmed Passes Level 2"},
    {7296, "Inaccessible Passes"},
    {7313, "Smoothed Unoffset Shape"},
    {7335, "Broken Surfaces"},
    {7346, "Trimmed Out Passes"},
    {7368, "Passes To View"},
    {7405, "Cluster View"},
    {7425, "Defrag Sections"},
    {7426, "Unextended Sections"},
    {7472, "Inspection Vectors"},
    {7502, "Inspection Results"},
    {7522, "Datum Points"},
    {7525, "Core Roughing Trimming Boundaries"},
    {7527, "Core Roughing Extension Boundaries"},
    {7531, "Drilling Data"},
    {7588, "Omitted Drilling Data"},
    {7633, "Hole Data Collections"},
    {7658, "Composite Hole Shape"},
    {7668, "Unoffset Surfaces"},
    {7752, "Curves"},
    {7772, "Points"},
    {7801, "Trimming Boundaries"},
    {8093, "Pencil Passes Upper Contact"},
    {8094, "Pencil Passes Lower Contact"},
    {8095, "Along Fillet"},
    {8096, "Across Fillet"},
    {8097, "Along Fillet Shallow"},
    {8098, "Across Fillet Steep"},
    {8099, "Projected Passes Along"},
    {8100, "Projected Passes Across"},
    {8101, "Projected Passes Along Shallow"},
    {8102, "Projected Passes Across Steep"},
    {8156, "Surfaces 1 retessellation"},
    {8157, "Surfaces 2 retessellation"},
    {8158, "Surfaces 3 retessellation"},
    {8159, "Surfaces 4 retessellation"},
    {8160, "Surfaces 5 retessellation"},
    {8161, "Broken surfaces"},
    {8163, "Collision Points"},
    {8191, "Invalid Arcs"},
    {8193, "Discontinuities"},
    {8200, "Corerough internal boundary"},
};

// The texts do not identify an input: 6775 and 7852 share one, and so do 6810 and 7860.
const SDisplayName kInputNames[] = {
    {6775, "Collection Of Plans In"},
    {6800, "Archiver Blocking Plans"},
    {6803, "Drive Boundaries"},
    {6806, "Geometry"},
    {6810, "Tessellations"},
    {6829, "Entities"},
    {6831, "Surfaces"},
    {6832, "Machining Passes"},
    {6841, "Source Plan"},
    {6966, "Toolpath In"},
    {6977, "Constraint Boundaries"},
    {6989, "Compact Memory Retain"},
    {6992, "Compact Memory Delete From"},
    {7010, "Boundaries In"},
    {7088, "Machining Passes In"},
    {7246, "Delta Plan"},
    {7288, "Protected Surfaces"},
    {7331, "Blocking Plans"},
    {7344, "Post Processor Toolpaths In"},
    {7354, "Link Clamp Surfaces"},
    {7363, "Trim Boundaries"},
    {7485, "Inspection Vector Data"},
    {7500, "Inspection Results File"},
    {7547, "Drilling Plans In"},
    {7662, "Drilling Hole Shape"},
    {7752, "Curves"},
    {7772, "Points"},
    {7821, "Detect Holes Plan"},
    {7852, "Collection Of Plans In"},
    {7860, "Tessellations"},
    {8084, "Morph Surfaces 1"},
    {8085, "Morph Surfaces 2"},
    {8117, "Morph Curves 1"},
    {8118, "Morph Curves 2"},
    {8125, "Tilt Curve"},
    {8141, "Morph Surfaces 3"},
    {8142, "Morph Curves 3"},
    {8197, "Veldra transform"},
    {8203, "Stock Model In"},
};

// The string-table text of an id, empty when the table has none.
CString TableTextOrEmpty(std::uint32_t id)
{
    // The table answers null for an id it lacks, which must not reach the string's constructor.
    const char* text = CMessageTable::Main().Find(id);
    return text ? CString(text) : CString();
}

// Looks in the given table, then in the string table. Ids of zero or below skip the second step,
// since as unsigned numbers the negative ones would turn into large ids.
template <std::size_t N> CString DisplayName(const SDisplayName (&table)[N], std::int32_t id)
{
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [id](const SDisplayName& row) { return row.id == id; });
    if (found != std::end(table))
        return found->text;
    return id > 0 ? TableTextOrEmpty(static_cast<std::uint32_t>(id)) : CString();
}

// Records hold their ids unsigned while the rest of the plan uses signed ones, hence the cast.
bool HasRecordOf(const std::vector<CPlanIORecord>& records, std::int32_t id)
{
    return std::any_of(records.begin(), records.end(), [id](const CPlanIORecord& record) {
        return record.parameterId == static_cast<std::uint32_t>(id);
    });
}

void LogProgramError(CEntityDatabase* database, const CString& text)
{
    CLogFilePtr(kLogError, database).AppendString(text);
}

// "T ekN;" for each record; false at the first that does not compile.
bool CompileEntityGlobals(const CPlanBase& plan, const std::vector<CPlanIORecord>& records,
                          CMacroEnvironment& environment)
{
    for (const CPlanIORecord& record : records) {
        const std::int32_t id = static_cast<std::int32_t>(record.parameterId);
        const CParameterDefinition* definition = plan.FindParameter(id);
        // A record can stand without a definition, because DeclareParameter adds none for an id
        // without a registered name. Its global is then declared as a single entity.
        const CString typeText =
            definition ? definition->TypeText() : GetTypeSourceText(kSingleEntity);
        const CString name = MakeEntityVariableName(id);
        if (!environment.CompileString(typeText + " " + name + ";", name))
            return false;
    }
    return true;
}

// Puts each record's key into its global; false at the first missing global.
bool BindEntityGlobals(const std::vector<CPlanIORecord>& records, CMacroEnvironment& environment,
                       CMacroRuntimeContext& context)
{
    for (const CPlanIORecord& record : records) {
        const CMacroSymbol* symbol = environment.Symbols().Find(
            MakeEntityVariableName(static_cast<std::int32_t>(record.parameterId)));
        // Globals can be missing when CompileEntityGlobals stopped at an earlier record. Binding
        // stops here too, and the remaining globals get no key.
        if (!symbol || symbol->kind != MACRO_SYMBOL_GLOBAL)
            return false;
        EntityList* keys = AsEntityList(context.GetGlobalList(symbol->id));
        if (!keys)
            ThrowMacroRuntimeException(nullptr, 0);
        // Emptied first, so that the global holds this record's key and none from before.
        keys->Clear();
        keys->Add(record.key);
    }
    return true;
}
}  // namespace

// Read takes the fields in this same order. The flag fills a whole 32-bit word, and reading takes
// any value but 0 as true.
void CPlanIORecord::Write(EntityArchive& archive, const CPlanIORecord& record)
{
    archive.WriteValue(static_cast<std::uint64_t>(record.parameterId));
    archive.WriteValue(record.kind);
    archive.WriteKey(record.key);
    archive.WriteUInt32(record.flag ? 1 : 0);
}

void CPlanIORecord::Read(EntityArchive& archive, CPlanIORecord& record)
{
    if (archive.UsesLongCounts())
        archive.ReadCount32(record.parameterId);
    else
        archive.ReadUInt32(record.parameterId);
    archive.ReadValue(record.kind);
    archive.ReadKey(record.key);
    std::uint32_t flag = 0;
    archive.ReadUInt32(flag);
    record.flag = flag != 0;
}

// Declares the four parameters the plan kinds have in common; a derived constructor runs after
// this one and adds its own. Their validation and enabling texts are the constant for true, so
// these four are neither restricted nor disabled.
CPlanBase::CPlanBase(std::int32_t planKind)
    : CEntityBase(planKind), m_description(PlanWords().undocumentedPlan)
{
    const CString& yes = PlanWords().alwaysTrue;
    DeclareParameter(kParamPlanInstance, kSingleInt, kUnitPlain, "0", yes, yes,
                     "The instance number of this plan to help construct the folder name.", 0);
    // Both texts stay empty for a kind the factory has no defaults for, and for a default whose id
    // is not in the string table.
    CString strategy;
    CString label;
    if (const PlanTypeDefaults* defaults =
            CDatabaseFactory::Instance().FindPlanTypeDefaults(planKind)) {
        strategy = TableTextOrEmpty(defaults->strategyId);
        label = TableTextOrEmpty(defaults->labelId);
    }
    DeclareParameter(kParamStrategy, kSingleString, kUnitPlain, strategy, yes, yes,
                     "The base name of the operation.", 0);
    DeclareParameter(kParamDefaultEntityLabel, kSingleString, kUnitPlain, label, yes, yes,
                     "The name that will appear in the tree view for the plan when it is executed.",
                     1);
    // The default is a call of the strategy parameter, so the caption follows the strategy until
    // it is given a text of its own.
    DeclareParameter(kParamCaption, kSingleString, kUnitPlain, "Strategy()", yes, yes,
                     "The caption displayed at the top of the dialog when it is displayed.", 0);
}

CPlanBase::~CPlanBase()
{
    m_advancedParameters.clear();
    m_description.clear();
    m_outputs.clear();
    m_inputs.clear();
    m_definitions.clear();
}

// Stores one definition under the id. The validation text is a template whose "%1" becomes a call
// of this parameter; the default and enabling texts are stored as given, so they have to be
// complete macro expressions already.
bool CPlanBase::DeclareParameter(std::int32_t id, const CMacroType& type, std::int32_t unitKind,
                                 const CString& defaultText, const CString& validationTemplate,
                                 const CString& enabledText, const CString& helpText,
                                 std::int32_t flag)
{
    // An id without a registered name cannot be called from a macro, so no definition is made. The
    // result is true all the same, and callers that need the definition have to look for it with
    // FindParameter.
    if (CParameterFactory::Instance()->GetName(id).empty())
        return true;
    CParameterDefinition definition;
    definition.id = id;
    definition.typeFlags = type.flags;
    definition.baseType = type.code;
    definition.defaultText = defaultText;
    definition.validationText = FormatValidationTemplate(validationTemplate, id);
    definition.enabledText = enabledText;
    definition.helpText = helpText;
    definition.flag = flag;
    definition.unitKind = unitKind;
    // The first declaration of an id stands: emplace leaves an existing definition alone, and
    // declaring the id again changes nothing although the result is true. CopyParametersFrom, in
    // contrast, replaces definitions.
    m_definitions.emplace(id, std::move(definition));
    return true;
}

bool CPlanBase::DeclareIntegerParameter(std::int32_t id, std::int32_t value,
                                        const CString& validationTemplate,
                                        const CString& enabledText, const CString& helpText,
                                        std::int32_t flag)
{
    return DeclareParameter(id, kSingleInt, kUnitPlain, FormatInt(value), validationTemplate,
                            enabledText, helpText, flag);
}

bool CPlanBase::DeclareRealParameter(std::int32_t id, double value,
                                     const CString& validationTemplate, const CString& enabledText,
                                     const CString& helpText)
{
    return DeclareParameter(id, kSingleReal, kUnitPlain, FormatParameterReal(value),
                            validationTemplate, enabledText, helpText, 0);
}

// Differs from a plain real parameter in the unit kind alone. The default text is the number in
// millimetres, written without a unit.
bool CPlanBase::DeclareDistanceParameter(std::int32_t id, double millimetres,
                                         const CString& validationTemplate,
                                         const CString& enabledText, const CString& helpText)
{
    return DeclareParameter(id, kSingleReal, kUnitDistance, FormatParameterReal(millimetres),
                            validationTemplate, enabledText, helpText, 0);
}

bool CPlanBase::DeclareAngleParameter(std::int32_t id, double degrees,
                                      const CString& validationTemplate, const CString& enabledText,
                                      const CString& helpText)
{
    return DeclareParameter(id, kSingleReal, kUnitAngle, FormatParameterReal(degrees),
                            validationTemplate, enabledText, helpText, 0);
}

bool CPlanBase::DeclareStringParameter(std::int32_t id, const CString& text,
                                       const CString& helpText)
{
    const CString& yes = PlanWords().alwaysTrue;
    return DeclareParameter(id, kSingleString, kUnitPlain, "\"" + text + "\"", yes, yes, helpText,
                            0);
}

// The default text is the name of the entity's own global, ek6806 for id 6806. Evaluating the
// parameter therefore gives the key that BindEntityGlobals put there, and the text compiles
// because CompileEntityGlobals declared that name first.
void CPlanBase::DeclareEntityParameter(std::int32_t id, const CString& helpText)
{
    const CString& yes = PlanWords().alwaysTrue;
    DeclareParameter(id, kSingleEntity, kUnitPlain, MakeEntityVariableName(id), yes, yes, helpText,
                     0);
}

// The record is added whether or not the declaration made a definition, and an id declared twice
// gets two records but one definition.
bool CPlanBase::DeclareInput(std::int32_t id, std::int32_t kind, CEntityKey key, bool flag,
                             const CString& helpText)
{
    DeclareEntityParameter(id, helpText);
    m_inputs.push_back({static_cast<std::uint32_t>(id), kind, key, flag});
    return true;
}

// Records an entity that exists already as an output; CreateOutput makes the entity first and then
// comes here.
bool CPlanBase::BindOutput(std::int32_t id, CEntityKey key, bool flag, const CString& helpText)
{
    DeclareEntityParameter(id, helpText);
    m_outputs.push_back({static_cast<std::uint32_t>(id), kOutputKind, key, flag});
    return true;
}

bool CPlanBase::CreateOutput(std::int32_t id, std::int32_t typeNumber, bool flag,
                             const CString& helpText)
{
    CEntityDatabase* database = GetDatabase();
    CEntityKey key = kNoEntity;
    // Without a database, or when the entity cannot be created, the plan is left as it was, with
    // neither a record nor a definition for the output.
    if (!database || !database->CreateEntity(static_cast<std::uint32_t>(typeNumber), key))
        return false;
    {
        // The inner block ends the holder's life before the output is recorded, so the attributes
        // are not held longer than naming takes.
        CEntityAttributesHolderW attributes;
        attributes.Acquire(database, key, true);
        attributes->SetName(GetOutputDisplayName(id));
    }
    return BindOutput(id, key, flag, helpText);
}

// Has to follow the parameter's declaration, since an unknown id is refused. Inputs, outputs and
// entity parameters are refused as well.
bool CPlanBase::AddAdvancedParameter(std::int32_t id)
{
    const CParameterDefinition* definition = FindParameter(id);
    if (!definition || IsInputOrOutput(id) || definition->baseType == MACRO_TYPE_ENTITY)
        return false;
    m_advancedParameters.insert(id);
    return true;
}

CParameterDefinition* CPlanBase::FindParameter(std::int32_t id)
{
    const auto found = m_definitions.find(id);
    return found == m_definitions.end() ? nullptr : &found->second;
}

const CParameterDefinition* CPlanBase::FindParameter(std::int32_t id) const
{
    const auto found = m_definitions.find(id);
    return found == m_definitions.end() ? nullptr : &found->second;
}

// Goes through the definitions in id order and returns the first with the name. Names are not
// unique: 7363 and 7801 share one, so a plan that has both answers 7363.
std::optional<std::int32_t> CPlanBase::FindParameterIdByName(const CString& name) const
{
    const CParameterFactory& factory = *CParameterFactory::Instance();
    for (const auto& [id, definition] : m_definitions)
        if (factory.GetName(id) == name)
            return id;
    return std::nullopt;
}

bool CPlanBase::IsInputOrOutput(std::int32_t id) const
{
    return HasRecordOf(m_inputs, id) || HasRecordOf(m_outputs, id);
}

// Takes the first record of the id, and gives kNoEntity when there is none.
CEntityKey CPlanBase::FindOutputKey(std::int32_t id) const
{
    for (const CPlanIORecord& record : m_outputs)
        if (record.parameterId == static_cast<std::uint32_t>(id))
            return record.key;
    return kNoEntity;
}

// Counts outputs in the order they were recorded; an index past the end gives kNoEntity.
CEntityKey CPlanBase::GetOutputKey(std::size_t index) const
{
    return index < m_outputs.size() ? m_outputs[index].key : kNoEntity;
}

void CPlanBase::AddToOutputCollection(std::int32_t id, CEntityKey key)
{
    EntityList keys;
    keys.Add(key);
    AddKeysToOutputCollection(id, keys);
}

// The output has to be an entity collection that exists already, as this adds keys to it and
// creates nothing.
void CPlanBase::AddKeysToOutputCollection(std::int32_t id, const MSet<CEntityKey>& keys)
{
    CEntityHolderW<CEntityCollection> collection;
    collection.Attach(GetDatabase(), FindOutputKey(id));
    collection->AddKeys(keys);
}

// Takes over the other plan's definitions whole, replacing those here and adding ones this plan
// lacks. The other plan's inputs and outputs are left out, because their definitions go with
// records that are not copied.
void CPlanBase::CopyParametersFrom(const CPlanBase& other)
{
    for (const auto& [id, definition] : other.m_definitions)
        if (!other.IsInputOrOutput(id))
            m_definitions.insert_or_assign(id, definition);
}

void CPlanBase::BindInputsFromEvaluator(EvaPlan& evaluator)
{
    for (CPlanIORecord& record : m_inputs) {
        const std::int32_t id = static_cast<std::int32_t>(record.parameterId);
        CEntityKey key = kNoEntity;
        // A key the evaluator has cached is used without evaluating. Otherwise the parameter is
        // evaluated, and a result is cached so that the next request for it gets the same key.
        if (!evaluator.FindCachedEntityKey(id, key) && evaluator.EvaluateEntityKey(id, key))
            evaluator.CacheEntityKey(id, key);
        // Written in either case, so a key from an earlier binding does not survive.
        record.key = key;
    }
}

// Does nothing for a plan without the output, so it can be called more than once.
void CPlanBase::RemoveRetiredOutput()
{
    const auto retired =
        std::find_if(m_outputs.begin(), m_outputs.end(), [](const CPlanIORecord& r) {
            return r.parameterId == static_cast<std::uint32_t>(kParamRetiredOutput);
        });
    if (retired == m_outputs.end())
        return;
    m_outputs.erase(retired);
    // The definition has to go with the record: its default text names the entity global, which
    // CompileEntityGlobals declares from the records, and without that global its functions would
    // not compile.
    m_definitions.erase(kParamRetiredOutput);
}

std::unique_ptr<CMacroRuntimeContext>
CPlanBase::BuildParameterProgram(CMacroEnvironment& environment, CEntityDatabase* database) const
{
    // The result is not looked at: a plan with a parameter that does not compile still gets a
    // context, in which the other parameters can be evaluated.
    CompileParameterProgram(environment, database);
    return StartParameterProgram(environment, database);
}

// Works in three passes: entity globals, then the declarations of the parameters, then their
// functions. Returns true when every part compiled.
bool CPlanBase::CompileParameterProgram(CMacroEnvironment& environment,
                                        CEntityDatabase* database) const
{
    // The globals come first because the default texts of entity parameters name them. A failure
    // among the inputs skips the outputs' globals, but the passes below still run.
    bool compiled = CompileEntityGlobals(*this, m_inputs, environment) &&
                    CompileEntityGlobals(*this, m_outputs, environment);
    // Every parameter is declared before the first function is compiled, since a text may call a
    // parameter with a higher id, or two may call each other. A declaration that fails ends the
    // compilation at once, with no function compiled.
    for (const auto& [id, definition] : m_definitions)
        if (!definition.CompileDeclaration(environment))
            return false;
    // A text that does not compile costs only its own parameter's functions:
    // the others are still compiled, so the plan fails on that parameter alone.
    for (const auto& [id, definition] : m_definitions) {
        // Made anew for each definition, so that the reason logged is the first message of this
        // parameter and not one left from another.
        CFirstMacroMessage message(environment);
        if (!definition.CompileFunctions(environment)) {
            compiled = false;
            LogProgramError(
                database,
                MessageText(kMsgParameterNotCompiled, definition.GetName().c_str(), id,
                            definition.defaultText.c_str(),
                            CompileReason(message.First(), definition.TypeText()).c_str()));
            // A choice given by its name ("inch" for a unit) is told by the
            // numbers it takes, where the compiler's words name a built-in
            // or a type.
            if (const SParameterChoices* choices = FindParameterChoices(id);
                choices && definition.TypeText() == "int")
                LogProgramError(database,
                                MessageText(kMsgChoiceTextNotANumber, definition.GetName().c_str(),
                                            definition.defaultText.c_str(),
                                            ChoicesText(*choices).c_str()));
        }
    }
    return compiled;
}

// Expects the environment to have been compiled from a plan with these same records. The keys come
// from this plan, so one compiled program can serve plans that differ in their inputs and outputs'
// keys.
std::unique_ptr<CMacroRuntimeContext>
CPlanBase::StartParameterProgram(CMacroEnvironment& environment, CEntityDatabase* database) const
{
    // The length unit is read once, here; a later change of the unit does not reach the index this
    // context was given.
    auto context =
        std::make_unique<CMacroRuntimeContext>(environment, database, LengthUnitIndex.load());
    // Outputs are bound if the inputs all were. The context is returned in either case, and a
    // global left unbound shows up when something evaluates it.
    if (BindEntityGlobals(m_inputs, environment, *context))
        BindEntityGlobals(m_outputs, environment, *context);
    return context;
}

void CPlanBase::Save(EntityArchive& archive)
{
    WritePlanToArchive(archive, *this);
}

void CPlanBase::Load(EntityArchive& archive)
{
    ReadPlanFromArchive(archive, *this);
}

// Evaluates the label parameter and stores the result as the name of the plan's own entity. When
// the evaluation throws, the exception goes on to the caller and the name is not set.
void CPlanBase::ApplyLabel(EvaPlan& evaluator)
{
    CEntityAttributesHolderW attributes;
    attributes.Acquire(GetDatabase(), GetKey(), true);
    CString label;
    try {
        label = evaluator.GetStringParameter(kParamDefaultEntityLabel);
    } catch (CExceptionSourceLocation& error) {
        // The label reads the parameters a plan is known by, so a record
        // one of them misses fails it first: name that one, not the label.
        evaluator.ExplainMissingRecord(kParamDefaultEntityLabel, error);
        throw;
    }
    // The kind's own label joins names with single spaces: a name that is
    // empty, as an edit's source strategy without a source, leaves two.
    const PlanTypeDefaults* defaults =
        CDatabaseFactory::Instance().FindPlanTypeDefaults(GetTypeNumber());
    // Compared as text, so the clean-up below applies while the label is still the kind's own. A
    // label someone wrote keeps its double spaces.
    const CParameterDefinition* text = FindParameter(kParamDefaultEntityLabel);
    // Searching goes on from the same place after a deletion, so longer runs shrink too: three
    // spaces between two words become two, then one.
    if (defaults && text && text->defaultText == TableTextOrEmpty(defaults->labelId))
        for (std::size_t at = label.find("  "); at != CString::npos; at = label.find("  ", at))
            label.erase(at, 1);
    attributes->SetName(label);
}

// Asks the database for the type stored under the plan's key, and falls back on the number the
// object was constructed with when it is in no database.
std::int32_t CPlanBase::GetPlanType()
{
    CEntityDatabase* database = GetDatabase();
    return database ? database->GetEntityStore().GetEntityType(GetKey()) : GetTypeNumber();
}

// Takes the dependent inputs alone and does not leave out records without an entity.
// GetDependencyKeys does the reverse: inputs of every kind, but none that is kNoEntity.
void CPlanBase::CollectInputKeys(MSet<CEntityKey>& keys)
{
    for (const CPlanIORecord& record : m_inputs)
        if (record.kind == kInputDependent)
            keys.Add(record.key);
}

// The default for a kind that has no outputs to create at this point: it reports success and
// leaves the evaluator unused.
bool CPlanBase::CreateOutputs(EvaPlan&)
{
    return true;
}

void CPlanBase::AddOwnKey(MSet<CEntityKey>& keys)
{
    keys.Add(GetKey());
}

bool CPlanBase::GetDependencyKeys(EntityList& keys) const
{
    for (const CPlanIORecord& input : m_inputs)
        if (input.key != kNoEntity)
            keys.Add(input.key);
    return true;
}

// Reads the instance number from its text without evaluating it: "3" gives 3. A text that
// ParseInteger refuses gives 0, as does a plan without the parameter, so the result here is never
// empty.
std::optional<std::int32_t> CPlanBase::GetInstanceOrder() const
{
    const CParameterDefinition* instance = FindParameter(kParamPlanInstance);
    std::int32_t order = 0;
    if (instance && ParseInteger(instance->defaultText, order))
        return order;
    return 0;
}

// Builds a template and not a finished text, such as "DDV_MaxDistance(%1, 10)". The "%1" is filled
// in when the template is passed to a Declare method.
CString MakeDistanceValidation(int index, const CString& bound)
{
    // An index outside the constants is moved to the nearest one, which keeps the array access in
    // range.
    const int which = std::clamp(index, kMinDistanceEx, kMaxDistance);
    return CString(kDistanceValidatorNames[which]) + "(%1, " + bound + ")";
}

// The bound is a call of the other parameter, so the check follows that parameter's current value
// and not the one it had at declaration.
CString MakeDistanceValidationParameter(int index, std::int32_t otherId)
{
    return MakeDistanceValidation(index, MakeParameterCall(otherId));
}

CString MakeDistanceValidationValue(int index, double millimetres)
{
    return MakeDistanceValidation(index, FormatParameterReal(millimetres));
}

// Replaces "%1" with a call of the parameter and "%%" with a single per cent sign, in one pass
// from left to right. In "%%1" the first two characters are used up together, which leaves the
// plain text "%1" and no call.
CString FormatValidationTemplate(const CString& validationTemplate, std::int32_t id)
{
    if (validationTemplate.find('%') == CString::npos)
        return validationTemplate;
    const CString call = MakeParameterCall(id);
    CString text;
    // Room for one call; a template with several still works, as the string grows.
    text.reserve(validationTemplate.size() + call.size());
    for (std::size_t i = 0; i < validationTemplate.size(); ++i) {
        const char ch = validationTemplate[i];
        // The null stands in after the last character, so a per cent sign at the very end matches
        // neither case and is copied.
        const char next = i + 1 < validationTemplate.size() ? validationTemplate[i + 1] : '\0';
        if (ch == '%' && next == '1') {
            text += call;
            // Steps over the second character of the pair, which the loop would otherwise copy.
            ++i;
        } else if (ch == '%' && next == '%') {
            text += '%';
            ++i;
        } else {
            // A per cent sign before any other character also ends up here and stays in the text.
            text += ch;
        }
    }
    return text;
}

CString FormatParameterReal(double value)
{
    return FormatReal(value, kRealDefaultDecimals, false, DecimalPoint, true, false);
}

// CreateOutput stores this as the entity's name. It is empty for an id found neither in the output
// names nor in the string table.
CString GetOutputDisplayName(std::int32_t id)
{
    return DisplayName(kOutputNames, id);
}

CString GetInputDisplayName(std::int32_t id)
{
    return DisplayName(kInputNames, id);
}
