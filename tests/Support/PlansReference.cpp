#include "Support/PlansReference.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "Core/Exceptions.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"

namespace {
// The plan kinds' numbers; CreatePlan makes those of the plan categories.
constexpr std::int32_t kFirstPlanKind = 5124;
constexpr std::int32_t kLastPlanKind = 5253;
// A parameter that at least this share of the kinds declare is one of the
// shared groups (tool, tolerances, linking, ...), listed once.
constexpr double kSharedShare = 0.2;
// A default longer than this is a formula over other parameters, told as
// such: the plan's dialog or its macro source shows it whole.
constexpr std::size_t kLongestDefault = 60;  // characters

struct SParameter
{
    std::string name, type, unit, value, help;
};

struct SKind
{
    std::int32_t number = 0;
    std::string name;
    std::vector<std::pair<std::string, bool>> inputs;  // name, the plan waits for it
    std::vector<std::string> outputs;
    std::map<std::string, SParameter> parameters;  // by name
};

const char* UnitText(std::int32_t unitKind)
{
    switch (unitKind) {
    case kUnitDistance:
        return "mm";
    case kUnitAngle:
        return "degrees";
    case kUnitFileText:
        return "file";
    default:
        return "";
    }
}

// A table cell: one line, its bars escaped, code quoted.
std::string Cell(const std::string& text, bool code)
{
    std::string cell;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\t')
            cell += ' ';
        else if (c == '|')
            cell += "\\|";
        else
            cell += c;
    }
    if (!code || cell.empty())
        return cell;
    // A backtick inside takes a double fence.
    return cell.find('`') == std::string::npos ? "`" + cell + "`" : "`` " + cell + " ``";
}

std::vector<SKind> ReadKinds()
{
    CEntityDatabase database;
    std::vector<SKind> kinds;
    for (std::int32_t number = kFirstPlanKind; number <= kLastPlanKind; ++number) {
        if (!IsPlanCategory(GetEntityCategory(number)))
            continue;
        const CEntityKey key = database.GetDefaultPlan(number);
        if (key == kNoEntity)
            continue;
        // A plan makes its outputs when a dialog builds it from the template:
        // built the same way here, in a database of our own, it names them
        // and their kinds.
        CEntityKey built = kNoEntity;
        try {
            EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
            if (database.CreateEntity(static_cast<std::uint32_t>(number), built)) {
                CTypedDtbObjectPtrW<CPlanBase> plan;
                if (plan.Attach(&database, built)) {
                    plan->CopyParametersFrom(*CEntityHolderR<CPlanBase>(&database, key));
                    plan->CreateOutputs(evaluator);
                }
            }
        } catch (const CException&) {
            // A kind whose outputs follow its inputs (a meta plan) makes none
            // without them; its section says so.
            built = kNoEntity;
        }
        CEntityHolderR<CPlanBase> plan(&database, key);
        SKind kind{number, GetEntityTypeName(number), {}, {}, {}};
        std::set<std::uint32_t> records;
        for (const CPlanIORecord& input : plan->Inputs()) {
            const CParameterDefinition* definition =
                plan->FindParameter(static_cast<std::int32_t>(input.parameterId));
            kind.inputs.emplace_back(definition ? definition->GetName() : "",
                                     input.kind == kInputDependent);
            records.insert(input.parameterId);
        }
        CEntityHolderR<CPlanBase> madeOutputs(&database, built != kNoEntity ? built : key);
        for (const CPlanIORecord& output : madeOutputs->Outputs()) {
            const CParameterDefinition* definition =
                madeOutputs->FindParameter(static_cast<std::int32_t>(output.parameterId));
            const std::string type =
                GetEntityTypeName(database.GetEntityStore().GetEntityType(output.key));
            kind.outputs.push_back("`" + (definition ? definition->GetName() : std::string()) +
                                   "`" + (type.empty() ? "" : " (" + type + ")"));
            records.insert(output.parameterId);
        }
        for (const auto& [id, definition] : plan->Definitions()) {
            if (records.count(static_cast<std::uint32_t>(id)) || definition.GetName().empty())
                continue;
            kind.parameters[definition.GetName()] = {definition.GetName(), definition.TypeText(),
                                                     UnitText(definition.unitKind),
                                                     definition.defaultText, definition.helpText};
        }
        kinds.push_back(std::move(kind));
    }
    return kinds;
}

void WriteParameters(std::ostringstream& out, const std::vector<const SParameter*>& parameters)
{
    out << "| parameter | type | unit | default |\n|---|---|---|---|\n";
    for (const SParameter* p : parameters)
        out << "| " << Cell(p->name, true) << " | " << Cell(p->type, false) << " | " << p->unit
            << " | "
            << (p->value.size() > kLongestDefault ? std::string("*computed*")
                                                  : Cell(p->value, true))
            << " |\n";
}
}  // namespace

std::string PlansReferenceText()
{
    const std::vector<SKind> kinds = ReadKinds();
    // How many kinds declare each parameter, and its most common form.
    std::map<std::string, int> declaring;
    std::map<std::string, std::map<std::string, int>> forms;
    std::map<std::string, const SParameter*> sample;
    for (const SKind& kind : kinds)
        for (const auto& [name, parameter] : kind.parameters) {
            ++declaring[name];
            ++forms[name][parameter.value];
            sample.try_emplace(name, &parameter);
        }
    const int sharedCount = static_cast<int>(kSharedShare * static_cast<double>(kinds.size()));
    std::set<std::string> shared;
    for (const auto& [name, count] : declaring)
        if (count >= sharedCount)
            shared.insert(name);

    std::ostringstream out;
    out << "# Plan kinds\n\n"
           "Every plan kind a macro can make with\n"
           "`CreatePlan(KIND, inputNames, inputs, parameterNames, parameterTexts, false)`,\n"
           "as the template plan of each kind declares it. A plan waits for the plans of\n"
           "its inputs marked *waits*. A parameter's text is a macro expression (a string\n"
           "value is quoted once more, `Quoted(\"name\")` in the examples); its default\n"
           "is the expression shown, *computed* where it is a longer formula over other\n"
           "parameters. Lengths are in millimetres, angles in degrees. [JOBS.md](JOBS.md)\n"
           "shows how a job uses them.\n\n"
           "`scripts/plans-reference` writes this page from the plans themselves; a test\n"
           "fails when it is out of date.\n\n"
           "## Shared parameters\n\n"
           "Parameters that many kinds declare (the tool, tolerances, stock, linking,\n"
           "feeds); each kind's section names those it takes. The default shown is the one\n"
           "most kinds give.\n\n";
    std::vector<SParameter> sharedRows;
    for (const std::string& name : shared) {
        // The most common default, the first in name order on a tie.
        const auto& values = forms[name];
        const auto best = std::max_element(values.begin(), values.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
        SParameter row = *sample[name];
        row.value = best->first;
        sharedRows.push_back(row);
    }
    std::vector<const SParameter*> sharedTable;
    for (const SParameter& row : sharedRows)
        sharedTable.push_back(&row);
    WriteParameters(out, sharedTable);

    for (const SKind& kind : kinds) {
        out << "\n## " << kind.number << " " << kind.name << "\n\n";
        out << "Inputs: ";
        if (kind.inputs.empty())
            out << "none";
        for (std::size_t i = 0; i < kind.inputs.size(); ++i)
            out << (i ? ", " : "") << "`" << kind.inputs[i].first << "`"
                << (kind.inputs[i].second ? " (waits)" : "");
        out << ".\nOutputs: ";
        if (kind.outputs.empty())
            out << "no entity (it writes files, or its outputs follow its inputs)";
        for (std::size_t i = 0; i < kind.outputs.size(); ++i)
            out << (i ? ", " : "") << kind.outputs[i];
        out << ".\n";
        std::vector<std::string> sharedTaken;
        std::vector<const SParameter*> own;
        for (const auto& [name, parameter] : kind.parameters)
            if (shared.count(name))
                sharedTaken.push_back(name);
            else
                own.push_back(&parameter);
        if (!sharedTaken.empty()) {
            out << "Shared parameters:";
            for (std::size_t i = 0; i < sharedTaken.size(); ++i)
                out << (i ? ", `" : " `") << sharedTaken[i] << "`";
            out << ".\n";
        }
        if (!own.empty()) {
            out << "\n";
            WriteParameters(out, own);
        }
    }
    return out.str();
}
