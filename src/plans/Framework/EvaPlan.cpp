#include "plans/Framework/EvaPlan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <regex>
#include <set>
#include <string_view>
#include <typeinfo>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/FloatingPointScope.h"
#include "Core/LogFile.h"
#include "Core/MathConstants.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Macro/BuiltinMessages.h"
#include "Macro/CallingFrame.h"
#include "plans/Framework/EmptyInputs.h"
#include "Macro/MacroEnvironment.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "Macro/MacroFunction.h"
#include "Macro/RuntimeContext.h"
#include "plans/Framework/FrameworkMessages.h"
#include "plans/Framework/ParameterBuiltins.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/ParameterChoices.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/ParameterProgramCache.h"
#include "plans/Framework/PlanBase.h"

namespace {
// Kinds whose evaluators commit their outputs themselves.
constexpr std::int32_t kSelfCommittingKinds[] = {kTypeEditableBoundariesPlan,
                                                 kTypeInspectionVectorsPlan, kTypeDrillingDataPlan,
                                                 kTypeCompositeHoleShapePlan};

constexpr std::int32_t kParamSourcePlan = 6841;
constexpr std::int32_t kParamMachiningPassesIn = 7088;
constexpr std::int32_t kParamGeometry = 6806;
constexpr std::int32_t kParamToolpathIn = 6966;

// Digits of a real value's text: lengths in millimetres need fewer than in inches.
constexpr int kValueDecimalsMillimetres = 4;
constexpr int kValueDecimalsInches = 6;

std::int32_t SourcePlanParameter(std::int32_t kind)
{
    switch (kind) {
    case kTypeShaftProfilePlan:
    case kTypeMetaPlan:
    case kTypeConvertToPrimaryOutputPlan:
    case kTypeEditedPassesPlan:
    case kTypeSelectPlan:
        return kParamSourcePlan;
    case kTypeToolpathEditingPlan:
    case kTypeTrimPassesToSurfacePlan:
    case kTypeAxiallyOffsetPassesPlan:
    case kTypeTrimPassesToHolderPlan:
        return kParamMachiningPassesIn;
    case kTypeTransformSurfaceTessellationPlan:
    case kTypeTransformToolpathPlan:
    case kTypeTransform2DBoundariesPlan:
    case kTypeTransform3DBoundariesPlan:
    case kTypeTransformCurveTessellationPlan:
        return kParamGeometry;
    case kTypeToolpathSisterToolingPlan:
    case kTypeToolpathCheckerPlan:
        return kParamToolpathIn;
    default:
        return 0;
    }
}

// The held entity as a plan; another class raises what a typed read
// reference raises (the evaluator base then gives the reference back).
CPlanBase* HeldPlan(CEntityBase* entity)
{
    auto* plan = dynamic_cast<CPlanBase*>(entity);
    if (!plan) {
        using Source = STypedReferenceSource<kAcquireRead>;
        ThrowSourceLocationException(Source::kFile, Source::kWrongClassLine,
                                     kMsgRecordNotOfTheExpectedType);
    }
    return plan;
}

double DegreesToRadians()
{
    static const double factor = TwoPi / 360.0;
    return factor;
}

// Copies the numbers of one list into a list of another numeric kind; false
// for kinds that do not convert.
bool ConvertNumbers(const MList& from, MList& to)
{
    auto copy = [&to](const auto& values) {
        if (auto* reals = AsRealList(&to)) {
            for (const auto value : values)
                reals->Add(static_cast<double>(value));
            return true;
        }
        if (auto* ints = AsIntList(&to)) {
            for (const auto value : values)
                ints->Add(static_cast<int>(value));
            return true;
        }
        if (auto* bools = AsBoolList(&to)) {
            for (const auto value : values)
                bools->Add(value != 0);
            return true;
        }
        return false;
    };
    if (const auto* ints = AsIntList(&from))
        return copy(ints->Elements());
    if (const auto* reals = AsRealList(&from))
        return copy(reals->Elements());
    if (const auto* bools = AsBoolList(&from)) {
        std::vector<int> values(bools->Elements().begin(), bools->Elements().end());
        return copy(values);
    }
    return false;
}

std::unique_ptr<MList> MakeNumberList(std::uint32_t code)
{
    switch (code) {
    case MACRO_TYPE_INT:
        return std::make_unique<IntList>();
    case MACRO_TYPE_REAL:
        return std::make_unique<RealList>();
    case MACRO_TYPE_BOOL:
        return std::make_unique<BoolList>();
    default:
        return nullptr;
    }
}

// Calls a parameter function, converting its value between int, real and
// bool when the caller's list is of another of them.
bool CallParameterFunction(CMacroRuntimeContext& context, const CString& name, MList& result)
{
    CMacroFunction* function = context.Environment().FindFunctionByName(name);
    if (!function)
        return false;
    const std::uint32_t code = function->Symbol().type.code;
    if (IsListOfCode(&result, code))
        return context.CallFunctionObject(function, &result, {});
    std::unique_ptr<MList> value = MakeNumberList(code);
    if (!value || !MakeNumberList(result.Kind()))
        return context.CallFunctionObject(function, &result, {});
    if (!context.CallFunctionObject(function, value.get(), {}))
        return false;
    result.Clear();
    return ConvertNumbers(*value, result);
}

template <class TList> CString ListText(const TList& list)
{
    return list.ToText();
}

// Parameters declared under the distance kind that hold no length: the
// drilling cycle's dwell, in milliseconds, whose declared kind saved plans
// carry. Their values are shown as stored, in every project unit.
constexpr std::int32_t kUnscaledDistanceIds[] = {7557};

std::int32_t ShownUnitKind(std::int32_t id, std::int32_t unitKind)
{
    return std::ranges::find(kUnscaledDistanceIds, id) != std::end(kUnscaledDistanceIds)
               ? kUnitPlain
               : unitKind;
}

constexpr double kLeastScientificValue = 1e15;

CString RealValueText(double value, std::int32_t unitKind)
{
    const int decimals =
        LengthUnitIndex.load() == 0 ? kValueDecimalsMillimetres : kValueDecimalsInches;
    const double shown = unitKind == kUnitDistance ? value / CurrentUnitFactor() : value;
    // Past a double's digits a fixed form runs to hundreds of figures that
    // say nothing; the power of ten is what the user reads.
    if (std::fabs(shown) >= kLeastScientificValue)
        return FormatRealScientific(shown, decimals, false, DecimalPoint, true, false);
    return FormatReal(shown, decimals, false, DecimalPoint, true, false);
}

}  // namespace

EvaPlan::EvaPlan(CEntityDatabase& database, CEntityKey planKey) : EvaPlan(database, planKey, false)
{
}

EvaPlan::EvaPlan(CEntityDatabase& database, CEntityKey planKey, SInteractive)
    : EvaPlan(database, planKey, true)
{
}

std::unique_ptr<EvaPlan> EvaPlan::EvaPlanInteractive(CEntityDatabase& database, CEntityKey planKey)
{
    return std::make_unique<EvaPlan>(database, planKey, SInteractive{});
}

EvaPlan::EvaPlan(CEntityDatabase& database, CEntityKey planKey, bool)
    : EvaBase(database, planKey), m_database(&database), m_planKey(planKey),
      m_plan(HeldPlan(GetEntity()))
{
    std::map<std::int64_t, CString> variables;
    for (const auto& [number, entry] : database.GetProjectSettings().userVariables)
        variables.emplace(number, entry.first);
    m_program = AcquireParameterProgram(database, *m_plan, std::move(variables));
    m_runContext = m_plan->StartParameterProgram(*m_program->environment, m_database);
    RecordSourcePlan();
}

EvaPlan::~EvaPlan()
{
    m_valueCache.clear();
    m_sourcePlans.clear();
    m_runContext.reset();
    ReleaseParameterProgram(*m_database, std::move(m_program));
}

CMacroEnvironment& EvaPlan::Environment() const
{
    HoldProgram();
    return *m_program->environment;
}

CMacroRuntimeContext& EvaPlan::RunContext() const
{
    HoldProgram();
    return *m_runContext;
}

void EvaPlan::LendParameterProgram()
{
    if (!m_program || m_inputsRebound || !m_program->reusable ||
        m_program->environment->Revision() != m_program->revision)
        return;
    m_lentVariables = m_program->environment->UserVariables();
    m_runContext.reset();
    ReleaseParameterProgram(*m_database, std::move(m_program));
}

void EvaPlan::HoldProgram() const
{
    if (m_program)
        return;
    m_program = AcquireParameterProgram(*m_database, *m_plan, m_lentVariables);
    m_runContext = m_plan->StartParameterProgram(*m_program->environment, m_database);
}

bool EvaPlan::Evaluate(LiveWorkUnit*)
{
    return false;
}

void EvaPlan::TellOnceChecked(std::int32_t level, CString text)
{
    m_toldOnceChecked.emplace_back(level, std::move(text));
}

bool EvaPlan::EvaluateAndCommit(LiveWorkUnit* workUnit)
{
    for (const auto& [level, text] : std::exchange(m_toldOnceChecked, {}))
        CLogFilePtr(level, m_database).AppendString(text);
    bool evaluated = true;
    if (const CString nothing = InputsHoldNothing(); !nothing.empty()) {
        CLogFilePtr(kLogWarning, m_database).AppendString(nothing);
    } else {
        evaluated = Evaluate(workUnit);
        if (evaluated) {
            TellRunFindings();
            ExplainEmptyOutputs();
        }
    }
    const std::int32_t kind = m_plan->GetTypeNumber();
    if (std::find(std::begin(kSelfCommittingKinds), std::end(kSelfCommittingKinds), kind) ==
        std::end(kSelfCommittingKinds)) {
        for (const CPlanIORecord& output : m_plan->Outputs())
            m_database->GetEntityStore().CommitEntity(output.key);
    }
    return evaluated;
}

// A value given outright whose check reads only values given outright (a
// diameter above the least one, a taper angle within 0 and 90) fails its
// check before the parameters computed from it do, so that the first line
// the user reads names the value to change: a diameter of 0, not the shaft
// profile's radius of half of it. Before any of those, each value given
// outright is held to the part of its check that bounds it by itself alone:
// a negative corner radius is told as that, not as the stock whose floor
// it sets. A check that reads values computed from others (a corner radius
// within the tool's radius, which the stocks grow) runs in its turn, where
// the check of what those values make says which of them to change.
bool EvaPlan::ValidateParameters()
{
    const auto& definitions = m_plan->Definitions();
    SValidationOrder order;
    for (const auto& [id, definition] : definitions)
        order.computedFrom[id] = ParametersCalledIn(definition.defaultText, id, definitions);
    for (const auto& [id, definition] : definitions) {
        if (!order.computedFrom.at(id).empty())
            continue;
        const CString own = definition.OwnRangeText();
        if (own.empty())
            continue;
        const bool whole = own == definition.validationText;
        if (whole)
            order.checked.insert(id);
        if (!ValidateParameter(id,
                               whole ? definition.GetValidateName() : definition.GetOwnRangeName()))
            return false;
    }
    for (const auto& [id, definition] : definitions) {
        if (!order.computedFrom.at(id).empty())
            continue;
        const std::vector<std::int32_t> reads =
            ParametersCalledIn(definition.validationText, id, definitions);
        if (std::ranges::all_of(
                reads, [&](std::int32_t read) { return order.computedFrom.at(read).empty(); }))
            order.checkReads[id] = reads;
    }
    for (const auto& [id, reads] : order.checkReads) {
        if (!ValidateGivenValue(id, order))
            return false;
    }
    for (const auto& [id, definition] : definitions) {
        if (order.checked.insert(id).second && !ValidateParameter(id))
            return false;
    }
    // A number given outright whose text computes none (0/0) passes where
    // no check reads it, and the plan read it as whatever its arithmetic
    // made of it: a roughing so given made an empty toolpath and reported
    // success.
    for (const auto& [id, definition] : definitions) {
        const CString type = definition.TypeText();
        if (!order.computedFrom.at(id).empty() || definition.defaultText.empty() ||
            (type != "real" && type != "int"))
            continue;
        if (ValueTextOrUnknown(id) != MessageText(kMsgUnknownValue))
            continue;
        const CString name = definition.GetName();
        CLogFilePtr(kLogError, m_database)
            .AppendString(MessageText(kMsgValueNotFinite, name.c_str(),
                                      definition.defaultText.c_str(), name.c_str()));
        return false;
    }
    return true;
}

bool EvaPlan::ValidateGivenValue(std::int32_t id, SValidationOrder& order)
{
    if (!order.checked.insert(id).second)
        return true;
    // The values its check reads that are checked so first, unless one of
    // them reads this one in turn: a flute length bounded by the corner
    // radius waits for no check of its own.
    std::vector<std::int32_t> before;
    for (const std::int32_t read : order.checkReads.at(id)) {
        const auto found = order.checkReads.find(read);
        if (found != order.checkReads.end() &&
            std::ranges::find(found->second, id) == found->second.end())
            before.push_back(read);
    }
    for (const std::int32_t read : before) {
        if (!ValidateGivenValue(read, order))
            return false;
    }
    return ValidateParameter(id);
}

bool EvaPlan::ValidateParameter(std::int32_t id)
{
    return ValidateParameter(id, m_plan->Definitions().at(id).GetValidateName());
}

bool EvaPlan::ValidateParameter(std::int32_t id, const CString& check)
{
    const CParameterDefinition& definition = m_plan->Definitions().at(id);
    // A run-time error in a check (a definition that calls itself, a
    // built-in refusing its arguments) fails the check like a false.
    bool emptyRange = false;
    // A check that reads an input left empty cannot be evaluated whatever
    // the value (a per-level trim asks for the kind of passes that are not
    // there), so it fails as a check fails, and the user learns which input
    // to give, not the value "<null>" it reads.
    std::vector<CString> emptyInputs;
    if (!IsFiniteIfANumber(id))
        return false;
    try {
        if (RunCheck(id, check, &emptyRange))
            return IsOneOfItsChoices(id);
    } catch (const CMacroRuntimeException&) {
    } catch (CExceptionSourceLocation& error) {
        if (error.MessageId() == kMsgRecordNotOfExpectedType)
            emptyInputs = EmptyInputsTheCheckReads(definition);
        // A record the parameter's computation reads is not there: the
        // plan fails with it, and the user learns which parameter was
        // being computed, from what, and that a value of its own needs
        // no computing.
        if (emptyInputs.empty()) {
            ExplainMissingRecord(id, error);
            throw;
        }
    }
    CString value;
    if (emptyInputs.empty()) {
        value = ValueTextOrUnknown(id);
    } else {
        // A value computed from the empty input has none.
        try {
            if (!GetParameterValueText(id, value))
                value = MessageText(kMsgUnknownValue);
        } catch (const CException&) {
            value = MessageText(kMsgUnknownValue);
        }
    }
    CLogFilePtr(kLogError, m_database)
        .AppendString(MessageText(kMsgParameterValidationFailed, definition.GetName().c_str(), id,
                                  definition.defaultText.c_str(), definition.validationText.c_str(),
                                  value.c_str()));
    if (!emptyInputs.empty())
        CLogFilePtr(kLogError, m_database).AppendString(RecordMissingText(emptyInputs));
    else
        ReportInputsOfFailedParameter(id, definition, emptyRange);
    return false;
}

bool EvaPlan::IsFiniteIfANumber(std::int32_t id)
{
    const CParameterDefinition& definition = FindDefinition(id);
    // A number computed from others is the plan's own; one given is the
    // user's, whose text may compute none (the log of a negative number) or
    // one too large to hold, which every bound of the checks lets through
    // or names as "nan".
    if (definition.TypeText() != "real" ||
        !ParametersCalledIn(definition.defaultText, id, m_plan->Definitions()).empty())
        return true;
    double value = 0;
    try {
        // Masked, the trap of a run raises no fault of the arithmetic far
        // from the text that caused it: the value is told here as none.
        const CFloatingPointEnvironmentScope masked;
        if (!TryGetRealParameter(id, value) || std::isfinite(value))
            return true;
    } catch (const CException&) {
        return true;
    }
    const CString name = definition.GetName();
    CLogFilePtr(kLogError, m_database)
        .AppendString(MessageText(kMsgValueNotFinite, name.c_str(), definition.defaultText.c_str(),
                                  name.c_str()));
    return false;
}

bool EvaPlan::IsOneOfItsChoices(std::int32_t id)
{
    const CParameterDefinition& definition = FindDefinition(id);
    const SParameterChoices* choices = FindParameterChoices(id);
    int value = 0;
    if (!choices || definition.TypeText() != "int" || !TryGetIntParameter(id, value) ||
        (value >= 0 && static_cast<std::size_t>(value) < choices->meanings.size()))
        return true;
    const CString name = definition.GetName();
    CLogFilePtr(kLogError, m_database)
        .AppendString(MessageText(kMsgValueNotAChoice, name.c_str(), value, name.c_str(),
                                  ChoicesText(*choices).c_str()));
    return false;
}

bool EvaPlan::CheckParameter(std::int32_t id, bool* emptyRange)
{
    return RunCheck(id, FindDefinition(id).GetValidateName(), emptyRange);
}

bool EvaPlan::RunCheck(std::int32_t id, const CString& check, bool* emptyRange)
{
    const CParameterDefinition& definition = FindDefinition(id);
    const CValidatedUnitScope unit(definition.unitKind);
    const CCheckedParameterScope checked(definition.GetName(),
                                         [this, id] { return ValueTextOrUnknown(id); });
    m_failedBounds.clear();
    bool valid = false;
    const bool passed = EvaluateBoolFunction(check, valid) && valid;
    if (emptyRange)
        *emptyRange = checked.MetEmptyRange();
    m_failedBounds = checked.FailedBounds();
    return passed;
}

CString EvaPlan::ValueTextOrUnknown(std::int32_t id)
{
    CString value;
    try {
        if (GetParameterValueText(id, value))
            return value;
    } catch (const CMacroRuntimeException&) {
    }
    return MessageText(kMsgUnknownValue);
}

namespace {
// A value as a list's item, "NAME = VALUE, ...": an unknown one without the
// stop that ends it as a sentence.
CString Listed(CString value)
{
    if (value == MessageText(kMsgUnknownValue) && value.ends_with('.'))
        value.pop_back();
    return value;
}
}  // namespace

CString EvaPlan::InputsText(std::int32_t id, std::set<std::int32_t>& named)
{
    return InputsText(m_plan->Definitions().at(id).defaultText, id, named);
}

CString EvaPlan::InputsText(const CString& text, std::int32_t id, std::set<std::int32_t>& named)
{
    const auto& definitions = m_plan->Definitions();
    CString inputs;
    for (const std::int32_t input : ParametersCalledIn(text, id, definitions)) {
        if (!named.insert(input).second)
            continue;
        if (!inputs.empty())
            inputs += ", ";
        inputs += definitions.at(input).GetName() + " = " + Listed(ValueTextOrUnknown(input));
        // An input that is itself derived names what it comes from in turn,
        // down to what the user gave or the plan's sources answer.
        const CString deeper = InputsText(input, named);
        if (!deeper.empty())
            inputs += " (from " + deeper + ")";
    }
    return inputs;
}

void EvaPlan::ExplainMissingRecord(std::int32_t id, CExceptionSourceLocation& error)
{
    if (error.MessageId() != kMsgRecordNotOfExpectedType)
        return;
    if (error.ReadParameter() != 0) {
        ReportInputsOfFailedParameter(id, FindDefinition(id), false);
        return;
    }
    std::set<std::int32_t> tried{id};
    const std::int32_t culprit = ParameterMissingARecord(id, tried);
    error.SetReadParameter(culprit);
    ReportInputsOfFailedParameter(culprit, FindDefinition(culprit), false);
}

std::vector<CString> EvaPlan::EmptyInputsTheCheckReads(const CParameterDefinition& definition)
{
    const auto& definitions = m_plan->Definitions();
    std::vector<std::int32_t> read =
        ParametersCalledIn(definition.validationText, definition.id, definitions);
    for (std::size_t k = 0; k < read.size(); ++k)
        for (const std::int32_t id :
             ParametersCalledIn(definitions.at(read[k]).defaultText, read[k], definitions))
            if (id != definition.id && std::ranges::find(read, id) == read.end())
                read.push_back(id);
    std::vector<CString> empty;
    for (const CPlanIORecord& input : m_plan->Inputs()) {
        const auto id = static_cast<std::int32_t>(input.parameterId);
        if (std::ranges::find(read, id) != read.end() && InputHoldsNothing(*m_database, input.key))
            empty.push_back(CParameterFactory::Instance()->GetName(id));
    }
    return empty;
}

std::int32_t EvaPlan::ParameterMissingARecord(std::int32_t id, std::set<std::int32_t>& tried)
{
    for (const std::int32_t called :
         ParametersCalledIn(FindDefinition(id).defaultText, id, m_plan->Definitions())) {
        if (!tried.insert(called).second || !IsParameterDeclared(called))
            continue;
        try {
            CString value;
            GetParameterValueText(called, value);
        } catch (const CMacroRuntimeException&) {
        } catch (const CExceptionSourceLocation& error) {
            if (error.MessageId() == kMsgRecordNotOfExpectedType)
                return ParameterMissingARecord(called, tried);
        }
    }
    return id;
}

void EvaPlan::ReportInputsOfFailedParameter(std::int32_t id, const CParameterDefinition& definition,
                                            bool emptyRange)
{
    // A text given outright that computes nothing (a 0/0, a word for a
    // number) fails every check that reads it, and the check failed first
    // is most often another's, whose value is as the user gave it: each
    // such text that the failed one reads, in its check or its value,
    // directly or through others of no value, is the one to change.
    const auto reportValuelessTextsRead = [&]() {
        const auto& definitions = m_plan->Definitions();
        const CString unknown = MessageText(kMsgUnknownValue);
        std::vector<std::int32_t> pending =
            ParametersCalledIn(definition.validationText, definition.id, definitions);
        for (const std::int32_t called :
             ParametersCalledIn(definition.defaultText, definition.id, definitions))
            pending.push_back(called);
        std::set<std::int32_t> seen{definition.id};
        bool told = false;
        while (!pending.empty()) {
            const std::int32_t read = pending.back();
            pending.pop_back();
            if (!seen.insert(read).second || ValueTextOrUnknown(read) != unknown)
                continue;
            const CParameterDefinition& other = definitions.at(read);
            const std::vector<std::int32_t> deeper =
                ParametersCalledIn(other.defaultText, read, definitions);
            // An input has no text to change: an empty one is told as such.
            const CString type = other.TypeText();
            if (type != "real" && type != "int" && type != "bool")
                continue;
            if (!deeper.empty()) {
                pending.insert(pending.end(), deeper.begin(), deeper.end());
                continue;
            }
            const CString name = other.GetName();
            CLogFilePtr(kLogError, m_database)
                .AppendString(MessageText(kMsgReadValueNotComputed, name.c_str(),
                                          definition.GetName().c_str(), other.defaultText.c_str(),
                                          name.c_str(), other.TypeText().c_str()));
            told = true;
        }
        return told;
    };
    if (reportValuelessTextsRead())
        return;
    std::set<std::int32_t> named{id};
    // No value of its own passes a range whose ends are crossed: what to
    // change is what the ends are computed from, not the value.
    if (emptyRange) {
        const CString ends = InputsText(definition.validationText, id, named);
        if (!ends.empty()) {
            CLogFilePtr(kLogError, m_database)
                .AppendString(MessageText(kMsgRangeEndsComputedFrom, definition.GetName().c_str(),
                                          ends.c_str()));
            return;
        }
    }
    const CString inputs = InputsText(id, named);
    if (!inputs.empty()) {
        CLogFilePtr(kLogError, m_database)
            .AppendString(MessageText(kMsgParameterComputedFrom, definition.GetName().c_str(),
                                      inputs.c_str(), definition.GetName().c_str()));
        return;
    }
    if (ExplainBallNoseNeeded(definition) || ExplainOnlyValueAdmitted(definition))
        return;
    // A text that gives no value (a word for a number) fails whatever the
    // check reads, even a check of true: what to change is that text, and
    // the compiler's line above says only what it could not read.
    if (ValueTextOrUnknown(id) == MessageText(kMsgUnknownValue)) {
        // A word given for a choice was told by the choice's numbers where
        // the text failed to compile: saying it again in terms of types
        // would give the same advice twice over.
        const CMacroFunction* value = Environment().FindFunctionByName(definition.GetName());
        const bool toldByItsChoices = FindParameterChoices(id) && definition.TypeText() == "int" &&
                                      !(value && value->IsCompiled());
        if (!toldByItsChoices)
            ReportRefusedValue(definition);
        return;
    }
    // A check of the DDV_ built-ins says what it wants, but not that the
    // value is the user's own to change, nor that leaving it out gives the
    // plan's; one that is another parameter says nothing, and the user
    // learns what it computes and from which values, the failed
    // parameter's own among them.
    const auto& definitions = m_plan->Definitions();
    if (definition.validationText.find("DDV_") != CString::npos) {
        // Only a bound says which values pass; the other checks (a post
        // that is not installed, a file) say what to give in their words.
        if (definition.validationText.find("DDV_Min") == CString::npos &&
            definition.validationText.find("DDV_Max") == CString::npos)
            return;
        // A bound read from another parameter (a top at least the bottom)
        // gives its number but not where it comes from: the pair fails it,
        // and the user may have set either, so both are named below as any
        // check against another parameter is.
        if (!BoundFromAnotherParameter(definition)) {
            ReportRefusedValue(definition);
            return;
        }
    }
    CString reads;
    for (const std::int32_t input :
         ParametersCalledIn(definition.validationText, id, definitions)) {
        const CParameterDefinition& check = definitions.at(input);
        std::set<std::int32_t> none{input};
        const CString from = InputsText(input, none);
        reads += (reads.empty() ? "" : "; ") + check.GetName() + " = " +
                 Listed(ValueTextOrUnknown(input));
        if (!from.empty())
            reads += ", computed as " + check.defaultText + " from " + from;
    }
    // A check that reads the value alone (a lead radius that must be 0)
    // is the user's to meet with another value, as a bound is.
    if (reads.empty() &&
        definition.validationText.find(definition.GetName() + "()") != CString::npos)
        ReportRefusedValue(definition);
    if (reads.empty())
        return;
    // A check of the value against another (a depth's maximum at least its
    // minimum) is failed by the pair: the user may have set either, and
    // reads both.
    const std::vector<std::string_view> called = NamesCalledIn(
        std::string_view(definition.validationText.c_str(), definition.validationText.size()));
    if (std::ranges::find(called, std::string_view(definition.GetName().c_str())) != called.end())
        reads = definition.GetName() + " = " + Listed(ValueTextOrUnknown(id)) + "; " + reads;
    CLogFilePtr(kLogError, m_database)
        .AppendString(MessageText(kMsgCheckComputedFrom, definition.GetName().c_str(),
                                  definition.validationText.c_str(), reads.c_str()));
}

namespace {
// The prompt a bound of the DDV_ built-ins of this name asks with.
int PromptOfBound(std::string_view name)
{
    const bool exclusive = name.ends_with("Ex");
    if (name.starts_with("DDV_MinMax"))
        return kMsgNumberOutOfRange;
    if (name.starts_with("DDV_Min"))
        return exclusive ? kMsgEnterGreaterThan : kMsgEnterAtLeast;
    return exclusive ? kMsgEnterLessThan : kMsgEnterAtMost;
}

bool IsNumber(std::string_view text, double& number)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    const std::string owned(text);
    char* end = nullptr;
    number = std::strtod(owned.c_str(), &end);
    return end == owned.c_str() + owned.size();
}

// The arguments of the call whose opening parenthesis is at open, split at
// the commas outside any parentheses or brackets.
std::vector<std::string_view> CallArguments(std::string_view text, std::size_t open)
{
    std::vector<std::string_view> arguments;
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t k = open; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && --depth == 0) {
            arguments.push_back(text.substr(start, k - start));
            break;
        } else if (c == ',' && depth == 1) {
            arguments.push_back(text.substr(start, k - start));
            start = k + 1;
        }
    }
    return arguments;
}

// Whether a bound of numbers alone in the check (as the 0 of a corner
// radius at least 0 and at most the shaft's radius) is what refused the
// value: the same prompt with the same numbers.
bool RefusedByANumberBound(std::string_view check, const std::vector<SFailedBound>& failed)
{
    for (std::size_t at = check.find("DDV_M"); at != std::string_view::npos;
         at = check.find("DDV_M", at + 1)) {
        const std::size_t open = check.find('(', at);
        if (open == std::string_view::npos)
            break;
        const std::string_view name = check.substr(at, open - at);
        const std::vector<std::string_view> arguments = CallArguments(check, open);
        std::vector<double> bounds;
        double number = 0;
        for (std::size_t k = 1; k < arguments.size() && IsNumber(arguments[k], number); ++k)
            bounds.push_back(number);
        if (bounds.empty() || bounds.size() + 1 != arguments.size())
            continue;
        const int prompt = PromptOfBound(name);
        if (std::ranges::any_of(failed, [&](const SFailedBound& bound) {
                return bound.promptId == prompt && bound.bounds == bounds;
            }))
            return true;
    }
    return false;
}

constexpr std::string_view kNotToAdjust = "DO NOT ADJUST";
}  // namespace

bool EvaPlan::BoundFromAnotherParameter(const CParameterDefinition& definition)
{
    const std::string_view check(definition.validationText.c_str(),
                                 definition.validationText.size());
    if (RefusedByANumberBound(check, m_failedBounds))
        return false;
    // A constant the plan keeps for itself (the tolerance of the ball nose
    // tests) is no more the user's to change than a number is; one the plan
    // computes is, through what it is computed from.
    const auto& definitions = m_plan->Definitions();
    for (const std::int32_t read :
         ParametersCalledIn(definition.validationText, definition.id, definitions)) {
        const CParameterDefinition& other = definitions.at(read);
        std::set<std::int32_t> named{read};
        if (!std::string_view(other.helpText.c_str()).starts_with(kNotToAdjust) ||
            !InputsText(read, named).empty())
            return true;
    }
    return false;
}

void EvaPlan::ReportRefusedValue(const CParameterDefinition& definition)
{
    const CString name = definition.GetName();
    const CString value = ValueTextOrUnknown(definition.id);
    if (value == MessageText(kMsgUnknownValue)) {
        CLogFilePtr(kLogError, m_database)
            .AppendString(MessageText(kMsgValueNotComputed, name.c_str(),
                                      definition.defaultText.c_str(), name.c_str(),
                                      definition.TypeText().c_str()));
        return;
    }
    CLogFilePtr(kLogError, m_database)
        .AppendString(
            MessageText(kMsgValueRefusedByCheck, name.c_str(), value.c_str(), name.c_str()));
}

// A plan that cuts only with a ball nose checks its corner radius by the
// ball nose test alone, whose words name neither what it wants nor which
// sizes to give.
bool EvaPlan::ExplainBallNoseNeeded(const CParameterDefinition& definition)
{
    if (definition.GetName() != "ToolCornerRadius" ||
        definition.validationText != "ToolIsBallNosed()")
        return false;
    double diameter = 0;
    for (const auto& [id, other] : m_plan->Definitions()) {
        if (other.GetName() == "ToolCutterDiameterAdjusted")
            diameter = GetRealParameter(id);
    }
    const std::int32_t kind = m_plan->GetTypeNumber();
    CLogFilePtr(kLogError, m_database)
        .AppendString(MessageText(kMsgBallNoseNeeded, EntityKindText(kind).c_str(),
                                  ValueTextOrUnknown(definition.id).c_str(),
                                  FormatReal(diameter, 4, false, ".", true, false).c_str(),
                                  FormatReal(diameter / 2, 4, false, ".", true, false).c_str()));
    return true;
}

// A parameter of a few values (a flag, a choice) whose check reads it
// takes only those the check passes. Where the check reads nothing else,
// they are fixed in the kind; where it reads other values too, the user
// set this one, and it is the one to change: naming only what else the
// check reads sends the user to values that were never wrong. The values
// are found by trying each in turn.
bool EvaPlan::ExplainOnlyValueAdmitted(const CParameterDefinition& definition)
{
    const CString name = definition.GetName();
    const CString& check = definition.validationText;
    if (check.find(name + "()") == CString::npos || check.find("DDV_") != CString::npos)
        return false;
    const SParameterChoices* choices = FindParameterChoices(definition.id);
    std::vector<CString> values;
    std::vector<CString> shown;
    if (definition.TypeText() == "bool") {
        values = {"false", "true"};
        shown = values;
    } else if (choices && definition.TypeText() == "int") {
        for (std::size_t value = 0; value < choices->meanings.size(); ++value) {
            values.push_back(std::to_string(value));
            shown.push_back(ChoiceText(*choices, value));
        }
    } else {
        return false;
    }
    const CString current = ValueTextOrUnknown(definition.id);
    CString admitted;
    CString give;
    std::size_t passing = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!PassesWithValue(definition, values[i]))
            continue;
        ++passing;
        admitted += (admitted.empty() ? "" : " or ") + shown[i];
        give += (give.empty() ? "" : " or ") + values[i];
    }
    if (passing == 0 || passing == values.size())
        return false;
    const CString kind = EntityKindText(m_plan->GetTypeNumber());
    const CString reads = CheckReadsText(definition);
    if (reads.empty()) {
        CLogFilePtr(kLogError, m_database)
            .AppendString(MessageText(kMsgOnlyValueAdmitted, name.c_str(), admitted.c_str(),
                                      kind.c_str(), name.c_str(), give.c_str()));
        return true;
    }
    CString currentShown = current;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == current)
            currentShown = shown[i];
    }
    CLogFilePtr(kLogError, m_database)
        .AppendString(MessageText(kMsgValueAdmittedOnlyWith, name.c_str(), currentShown.c_str(),
                                  kind.c_str(), admitted.c_str(), check.c_str(), reads.c_str(),
                                  name.c_str(), give.c_str()));
    return true;
}

bool EvaPlan::PassesWithValue(const CParameterDefinition& definition, const CString& value)
{
    bool passed = false;
    if (SetParameterExpression(definition.id, value)) {
        try {
            passed = RunCheck(definition.id, definition.GetValidateName(), nullptr);
        } catch (const CMacroRuntimeException&) {
        } catch (const CExceptionSourceLocation&) {
        }
    }
    SetParameterExpression(definition.id, definition.defaultText);
    return passed;
}

// What a check reads besides the parameter itself: the other parameters
// with their values, and a value it reads from the plan an input names
// (EvaluateR(MachiningPasses(), 6873)) by that value's name, as the input's
// own value (a key) tells the user nothing.
CString EvaPlan::CheckReadsText(const CParameterDefinition& definition)
{
    const CString& check = definition.validationText;
    std::set<CString> throughInputs;
    CString reads;
    // Ids are of a few digits; a longer run of them names no parameter.
    static const std::regex kReadFromInput(
        R"(Evaluate[A-Za-z]*\(\s*([A-Za-z_]\w*)\(\)\s*,\s*(\d{1,9})\b)");
    for (auto match = std::sregex_iterator(check.begin(), check.end(), kReadFromInput);
         match != std::sregex_iterator(); ++match) {
        const CString input = (*match)[1];
        const CString read = CParameterFactory::Instance()->GetName(std::stoi((*match)[2]));
        const CString text = (read.empty() ? "parameter " + (*match)[2].str() : read) +
                             " of the plan " + input + " names";
        if (reads.find(text) == CString::npos)
            reads += (reads.empty() ? "" : "; ") + text;
        throughInputs.insert(input);
    }
    const auto& definitions = m_plan->Definitions();
    for (const std::int32_t input : ParametersCalledIn(check, definition.id, definitions)) {
        const CString name = definitions.at(input).GetName();
        if (throughInputs.contains(name))
            continue;
        // An input's value is the key of what it names, which reads as
        // nothing: its name says what to change.
        const CString value = Listed(ValueTextOrUnknown(input));
        reads += (reads.empty() ? "" : "; ") + name + (value.empty() ? "" : " = " + value);
    }
    return reads;
}

bool EvaPlan::EvaluateParameter(std::uint32_t id, MList& result)
{
    std::set<CEntityKey> asked{m_planKey};
    return EvaluateParameterAvoiding(id, result, asked);
}

bool EvaPlan::EvaluateParameterAvoiding(std::uint32_t id, MList& result,
                                        std::set<CEntityKey>& asked)
{
    const auto parameterId = static_cast<std::int32_t>(id);
    if (IsParameterDeclared(parameterId))
        return CallParameterFunction(RunContext(),
                                     CParameterFactory::Instance()->GetName(parameterId), result);
    for (SSourcePlan& source : m_sourcePlans) {
        if (!asked.insert(source.key).second)
            continue;
        if (!source.evaluator)
            source.evaluator = std::make_shared<EvaPlan>(*m_database, source.key, SInteractive{});
        if (source.evaluator->EvaluateParameterAvoiding(id, result, asked))
            return true;
    }
    return false;
}

bool EvaPlan::EvaluateBoolFunction(const CString& name, bool& value)
{
    BoolList result;
    if (!RunContext().CallFunction(name, &result, {}) || result.IsEmpty())
        return false;
    value = result.Elements().front();
    return true;
}

bool EvaPlan::SetParameterExpression(std::int32_t id, const CString& text)
{
    ClearParameterCache();
    const CParameterDefinition* definition = m_plan->FindParameter(id);
    return definition && definition->ReplaceExpression(Environment(), text);
}

bool EvaPlan::SetInputEntities(std::int32_t id, CEntityKey key)
{
    const CMacroSymbol* symbol = Environment().Symbols().Find(MakeEntityVariableName(id));
    if (!symbol || symbol->kind != MACRO_SYMBOL_GLOBAL)
        return false;
    EntityList* keys = AsEntityList(RunContext().GetGlobalList(symbol->id));
    if (!keys)
        return false;
    // The context holds what no plan text says: the program is not lent.
    m_inputsRebound = true;
    keys->Clear();
    keys->Add(key);
    ClearParameterCache();
    return true;
}

void EvaPlan::ClearParameterCache()
{
    m_valueCache.clear();
}

bool EvaPlan::IsParameterDeclared(std::int32_t id) const
{
    return m_plan->FindParameter(id) != nullptr;
}

const CParameterDefinition& EvaPlan::FindDefinition(std::int32_t id) const
{
    return *m_plan->FindParameter(id);
}

void EvaPlan::RecordSourcePlan()
{
    const std::int32_t parameter = SourcePlanParameter(m_plan->GetTypeNumber());
    if (parameter == 0)
        return;
    for (const CPlanIORecord& input : m_plan->Inputs()) {
        if (input.parameterId != static_cast<std::uint32_t>(parameter))
            continue;
        if (input.key != kNoEntity)
            AddSourcePlan(input.key);
        return;
    }
}

void EvaPlan::AddSourcePlan(CEntityKey key)
{
    m_sourcePlans.push_back({key, nullptr});
}

template <class TValue> bool EvaPlan::FindCached(std::int32_t id, TValue& value) const
{
    const auto found = m_valueCache.find(id);
    if (found == m_valueCache.end())
        return false;
    const TValue* held = std::any_cast<TValue>(&found->second);
    if (!held)
        throw std::bad_cast();
    value = *held;
    return true;
}

template <class TValue> bool EvaPlan::Cache(std::int32_t id, const TValue& value)
{
    m_valueCache.emplace(id, value);
    return true;
}

template <class TList, class TValue> bool EvaPlan::EvaluateScalar(std::int32_t id, TValue& value)
{
    TList list;
    if (!EvaluateParameter(static_cast<std::uint32_t>(id), list) || list.IsEmpty())
        return false;
    value = list.Elements().front();
    return true;
}

template <class TList, class TValue> bool EvaPlan::TryGetScalar(std::int32_t id, TValue& value)
{
    if (FindCached(id, value))
        return true;
    if (!EvaluateScalar<TList>(id, value))
        return false;
    return Cache(id, value);
}

template <class TList> bool EvaPlan::GetList(std::int32_t id, TList& list)
{
    if (FindCached(id, list))
        return true;
    if (!EvaluateParameter(static_cast<std::uint32_t>(id), list))
        return false;
    return Cache(id, list);
}

bool EvaPlan::FindCachedIntParameter(std::int32_t id, int& value) const
{
    return FindCached(id, value);
}
bool EvaPlan::EvaluateIntParameter(std::int32_t id, int& value)
{
    return EvaluateScalar<IntList>(id, value);
}
bool EvaPlan::CacheIntParameter(std::int32_t id, int value)
{
    return Cache(id, value);
}
bool EvaPlan::TryGetIntParameter(std::int32_t id, int& value)
{
    return TryGetScalar<IntList>(id, value);
}

int EvaPlan::GetIntParameter(std::int32_t id)
{
    int value = 0;
    TryGetIntParameter(id, value);
    return value;
}

bool EvaPlan::FindCachedRealParameter(std::int32_t id, double& value) const
{
    return FindCached(id, value);
}
bool EvaPlan::EvaluateRealParameter(std::int32_t id, double& value)
{
    return EvaluateScalar<RealList>(id, value);
}
bool EvaPlan::CacheRealParameter(std::int32_t id, double value)
{
    return Cache(id, value);
}
bool EvaPlan::TryGetRealParameter(std::int32_t id, double& value)
{
    return TryGetScalar<RealList>(id, value);
}

double EvaPlan::GetRealParameter(std::int32_t id)
{
    double value = 0.0;
    TryGetRealParameter(id, value);
    return value;
}

double EvaPlan::GetAngleParameter(std::int32_t id)
{
    return GetRealParameter(id) * DegreesToRadians();
}

bool EvaPlan::FindCachedBoolParameter(std::int32_t id, bool& value) const
{
    return FindCached(id, value);
}
bool EvaPlan::EvaluateBoolParameter(std::int32_t id, bool& value)
{
    return EvaluateScalar<BoolList>(id, value);
}
bool EvaPlan::CacheBoolParameter(std::int32_t id, bool value)
{
    return Cache(id, value);
}
bool EvaPlan::TryGetBoolParameter(std::int32_t id, bool& value)
{
    return TryGetScalar<BoolList>(id, value);
}

bool EvaPlan::GetBoolParameter(std::int32_t id)
{
    bool value = false;
    TryGetBoolParameter(id, value);
    return value;
}

bool EvaPlan::FindCachedStringParameter(std::int32_t id, CString& value) const
{
    return FindCached(id, value);
}
bool EvaPlan::EvaluateStringParameter(std::int32_t id, CString& value)
{
    return EvaluateScalar<StringList>(id, value);
}
bool EvaPlan::CacheStringParameter(std::int32_t id, const CString& value)
{
    return Cache(id, value);
}
bool EvaPlan::TryGetStringParameter(std::int32_t id, CString& value)
{
    return TryGetScalar<StringList>(id, value);
}

CString EvaPlan::GetStringParameter(std::int32_t id)
{
    CString value;
    TryGetStringParameter(id, value);
    return value;
}

bool EvaPlan::FindCachedEntityKey(std::int32_t id, CEntityKey& value) const
{
    return FindCached(id, value);
}
bool EvaPlan::EvaluateEntityKey(std::int32_t id, CEntityKey& value)
{
    return EvaluateScalar<EntityList>(id, value);
}
bool EvaPlan::CacheEntityKey(std::int32_t id, CEntityKey value)
{
    return Cache(id, value);
}
bool EvaPlan::TryGetEntityKeyParameter(std::int32_t id, CEntityKey& value)
{
    return TryGetScalar<EntityList>(id, value);
}

bool EvaPlan::FindCachedRealListParameter(std::int32_t id, RealList& list) const
{
    return FindCached(id, list);
}
bool EvaPlan::CacheRealListParameter(std::int32_t id, const RealList& list)
{
    return Cache(id, list);
}
bool EvaPlan::GetRealListParameter(std::int32_t id, RealList& list)
{
    return GetList(id, list);
}
bool EvaPlan::FindCachedIntListParameter(std::int32_t id, IntList& list) const
{
    return FindCached(id, list);
}
bool EvaPlan::CacheIntListParameter(std::int32_t id, const IntList& list)
{
    return Cache(id, list);
}
bool EvaPlan::GetIntListParameter(std::int32_t id, IntList& list)
{
    return GetList(id, list);
}
bool EvaPlan::FindCachedStringListParameter(std::int32_t id, StringList& list) const
{
    return FindCached(id, list);
}
bool EvaPlan::SetStringListParameter(std::int32_t id, const StringList& list)
{
    return Cache(id, list);
}
bool EvaPlan::GetStringListParameter(std::int32_t id, StringList& list)
{
    return GetList(id, list);
}
bool EvaPlan::FindCachedBoolListParameter(std::int32_t id, BoolList& list) const
{
    return FindCached(id, list);
}
bool EvaPlan::CacheBoolListParameter(std::int32_t id, const BoolList& list)
{
    return Cache(id, list);
}
bool EvaPlan::GetBoolListParameter(std::int32_t id, BoolList& list)
{
    return GetList(id, list);
}
bool EvaPlan::FindCachedPointListParameter(std::int32_t id, PointList& list) const
{
    return FindCached(id, list);
}
bool EvaPlan::CachePointListParameter(std::int32_t id, const PointList& list)
{
    return Cache(id, list);
}
bool EvaPlan::GetPointListParameter(std::int32_t id, PointList& list)
{
    return GetList(id, list);
}

bool EvaPlan::GetParameterValueText(std::int32_t id, CString& text)
{
    const CParameterDefinition* definition = m_plan->FindParameter(id);
    if (!definition)
        return false;
    const bool single = (definition->typeFlags & MACRO_FLAG_SINGLET) != 0;
    switch (definition->baseType) {
    case MACRO_TYPE_BOOL: {
        if (!single) {
            BoolList list;
            return GetBoolListParameter(id, list) && (text = ListText(list), true);
        }
        bool value = false;
        return TryGetBoolParameter(id, value) && (text = BoolToText(value), true);
    }
    case MACRO_TYPE_INT: {
        if (!single) {
            IntList list;
            return GetIntListParameter(id, list) && (text = ListText(list), true);
        }
        int value = 0;
        return TryGetIntParameter(id, value) && (text = FormatInt(value), true);
    }
    case MACRO_TYPE_REAL: {
        if (!single) {
            RealList list;
            if (!GetRealListParameter(id, list))
                return false;
            text = "[r: ";
            for (std::size_t i = 0; i < list.Elements().size(); ++i) {
                if (i > 0)
                    text += ", ";
                text += RealValueText(list.Elements()[i], ShownUnitKind(id, definition->unitKind));
            }
            text += "]";
            return true;
        }
        double value = 0.0;
        return TryGetRealParameter(id, value) &&
               (text = RealValueText(value, ShownUnitKind(id, definition->unitKind)), true);
    }
    case MACRO_TYPE_ENTITY: {
        CEntityKey key = kNoEntity;
        if (TryGetEntityKeyParameter(id, key) && key != kNoEntity) {
            CEntityAttributesHolderR attributes;
            attributes.OpenByKey(m_database, key, true);
            text = attributes->GetDisplayName();
        } else {
            text = MessageText(kMsgNullEntity);
        }
        return true;
    }
    case MACRO_TYPE_STRING: {
        if (!single) {
            StringList list;
            return GetStringListParameter(id, list) && (text = ListText(list), true);
        }
        CString value;
        return TryGetStringParameter(id, value) && (text = value, true);
    }
    case MACRO_TYPE_POINT: {
        PointList list;
        return GetPointListParameter(id, list) && (text = ListText(list), true);
    }
    default:
        return false;
    }
}
