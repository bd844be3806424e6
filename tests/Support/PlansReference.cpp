#include "Support/PlansReference.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Dialogs/PlanPages.h"
#include "Host/KLVHBPlanTranslator.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "plans/Framework/EmptyInputs.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterChoices.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"
#include "Support/PlanLabelDescriptions.h"
#include "Support/PlanParameterNotes.h"

namespace {
// The plan kinds' numbers; CreatePlan makes those of the plan categories.
constexpr std::int32_t kFirstPlanKind = kTypeRasterPassesPlan;
constexpr std::int32_t kLastPlanKind = kTypeConvertToStockModelPlan;
// A parameter that at least this share of the kinds declare is one of the
// shared groups (tool, tolerances, linking, ...), listed once.
constexpr double kSharedShare = 0.2;
constexpr const char* kNoDescription = "*no description yet*";

// A description with its runs of spaces made one, so that two texts that
// differ only in how they were spaced read as one.
std::string SpacedOnce(const std::string& text)
{
    std::string spaced;
    for (char c : text)
        if (c != ' ' || spaced.empty() || spaced.back() != ' ')
            spaced += c;
    return spaced;
}

struct SParameter
{
    std::string name, type, unit, value, evaluated, help;
    std::int32_t id = 0;                 // what a macro's EvaluateR and its kin name it by
    std::string range;                   // what its check lets through, empty without one
    std::vector<std::string> dependsOn;  // the kind's names its formula calls, when it has no value
    std::map<int, std::string> choices;  // an enumerated value and its meaning
};

struct SKind
{
    std::int32_t number = 0;
    std::string name;
    struct SInput
    {
        std::string name;
        bool waits = false;     // the plan waits for the input's plan
        bool optional = false;  // the plan does without it
    };
    std::vector<SInput> inputs;
    std::vector<std::string> outputs;
    std::map<std::string, SParameter> parameters;  // by name
    std::string returned;                          // what the host prints when main returns it
};

bool Contains(const std::string& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return text.find(w) != std::string::npos; });
}

// The arguments of a call's text, split at its top-level commas, each
// trimmed; empty when the text is no single call of the name.
std::vector<std::string> CallArguments(const std::string& text, const std::string& name)
{
    const std::size_t open = text.find('(');
    if (open == std::string::npos || text.substr(0, open) != name || text.back() != ')')
        return {};
    std::vector<std::string> arguments;
    int depth = 0;
    std::string argument;
    for (std::size_t i = open + 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth < 0)
            return {};  // the call closes before the text ends
        if (c == ',' && depth == 0) {
            arguments.push_back(argument);
            argument.clear();
        } else {
            argument += c;
        }
    }
    arguments.push_back(argument);
    for (std::string& a : arguments) {
        a.erase(0, a.find_first_not_of(' '));
        a.erase(a.find_last_not_of(' ') + 1);
    }
    return arguments;
}

// A bound as the page shows it: a number without the zeros that end its
// decimals ("360.0" is 360, as a check typed either way reads it), a
// formula as code.
std::string Bound(std::string text)
{
    if (text.empty() || text.find_first_not_of("0123456789.-") != std::string::npos)
        return "`" + text + "`";
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

// The words of one check of the parameter (its call): "0 to 90", "at
// least 0.001", "above 0"; empty when it is no check of a bound of it.
std::string BoundWords(const std::string& check, const std::string& call)
{
    struct SCheck
    {
        const char* words;  // the bounds, %1 the first and %2 the second
        std::initializer_list<const char*> names;
    };
    const SCheck checks[] = {
        {"at least %1", {"DDV_MinInt", "DDV_MinReal", "DDV_MinDistance"}},
        {"above %1", {"DDV_MinIntEx", "DDV_MinRealEx", "DDV_MinDistanceEx"}},
        {"at most %1", {"DDV_MaxInt", "DDV_MaxReal", "DDV_MaxDistance"}},
        {"below %1", {"DDV_MaxIntEx", "DDV_MaxRealEx", "DDV_MaxDistanceEx"}},
        {"%1 to %2", {"DDV_MinMaxInt", "DDV_MinMaxReal", "DDV_MinMaxDistance"}},
    };
    for (const SCheck& c : checks)
        for (const char* name : c.names) {
            const std::vector<std::string> arguments = CallArguments(check, name);
            std::string said = c.words;
            const std::size_t bounds = said.find("%2") == std::string::npos ? 1 : 2;
            if (arguments.size() != bounds + 1 || arguments[0] != call)
                continue;
            said.replace(said.find("%1"), 2, Bound(arguments[1]));
            if (bounds == 2)
                said.replace(said.find("%2"), 2, Bound(arguments[2]));
            return said;
        }
    return {};
}

// What a parameter's check lets through, as its description ends: in
// words where each of its checks is a bound of the parameter ("Takes above
// 0 and below 90."), else the check as the code writes it. Empty for a
// parameter without a check.
std::string RangeText(std::string validation, const std::string& call)
{
    validation.erase(0, validation.find_first_not_of(' '));
    validation.erase(validation.find_last_not_of(' ') + 1);
    if (validation.empty() || validation == "true")
        return {};
    std::string words;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = validation.find("&&", from);
        std::string part =
            validation.substr(from, at == std::string::npos ? std::string::npos : at - from);
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        const std::string said = BoundWords(part, call);
        if (said.empty())
            return "Checked by `" + validation + "`.";
        words += (words.empty() ? "" : " and ") + said;
        if (at == std::string::npos)
            break;
        from = at + 2;
    }
    return "Takes " + words + ".";
}

// The unit a user types the value in. The declarations know lengths and
// angles; feeds, speeds and ratios are told by their names, the choices by
// their table.
std::string UnitText(const CParameterDefinition& definition, const std::string& type,
                     bool enumerated)
{
    const std::string name = definition.GetName();
    const std::string element = type.substr(0, type.find("List"));
    if (element == "bool")
        return "flag";
    if (element == "string")
        return definition.unitKind == kUnitFileText ? "file" : "text";
    if (element == "entity")
        return "entity";
    if (element == "point")
        return "mm";
    if (enumerated)
        return "choice";
    if (Contains(name, {"SpindleSpeed"}))
        return "rpm";
    if (element == "int")
        return Contains(name, {"ID", "Number", "Instance", "Coolant", "Type", "State", "Mode"})
                   ? "number"
                   : "count";
    // The cutter's feed is per tooth; the feeds made from it are per minute.
    if (name == "ToolCuttingFeedrate")
        return "mm/tooth";
    // A surface ramp's tangent "factor" is a length: the passes' stepover.
    if (name == "SurfaceRampTangentFactor")
        return "mm";
    if (Contains(name, {"Feedrate", "RampDown", "RampUp", "PlungeRate"}) &&
        !Contains(name, {"Percentage", "Factor", "Threshold", "Enabled"}))
        return "mm/min";
    if (Contains(name, {"Percent"}) || Contains(std::string(definition.validationText), {"100.0)"}))
        return "%";
    if (Contains(name, {"Proportion", "Reciprocal", "Relative", "Ratio", "Factor", "Scale"}))
        return "ratio";
    switch (definition.unitKind) {
    case kUnitDistance:
        return "mm";
    case kUnitAngle:
        return "degrees";
    default:
        return "ratio";
    }
}

// A label as the dialog shows it: no access key marks, no trailing colon.
std::string Shown(const char* label)
{
    std::string text;
    for (const char* c = label; c && *c; ++c)
        if (*c != '&')
            text += *c;
    while (!text.empty() && (text.back() == ':' || text.back() == ' '))
        text.pop_back();
    return text;
}

// What the dialogs say of each parameter: the label of its control. The
// meanings of a choice's values are the engine's own table.
struct SDialogTexts
{
    std::map<std::int32_t, std::string> labels;
};

SDialogTexts ReadDialogTexts()
{
    SDialogTexts texts;
    for (const auto& table : AllPageTemplates())
        for (const SPageTemplate& page : table) {
            const std::span<const SPageControl> controls = page.controls;
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const SPageControl& control = controls[i];
                // An edit's label is the text before it, or the check box or
                // radio button it follows ("Force retract every:" [edit]).
                const bool labelled = i > 0 && (controls[i - 1].kind == EPageControl::Label ||
                                                controls[i - 1].kind == EPageControl::CheckBox ||
                                                controls[i - 1].kind == EPageControl::RadioButton);
                switch (control.kind) {
                case EPageControl::Edit:
                    if (labelled && control.id)
                        texts.labels.try_emplace(control.id, Shown(controls[i - 1].label));
                    break;
                case EPageControl::DropDownList:
                    if (labelled && control.id)
                        texts.labels.try_emplace(control.id, Shown(controls[i - 1].label));
                    break;
                case EPageControl::CheckBox:
                case EPageControl::Group:
                    if (control.id)
                        texts.labels.try_emplace(control.id, Shown(control.label));
                    break;
                default:
                    break;
                }
            }
        }
    return texts;
}

// The default as the template plan evaluates it, for the scalar types; empty
// where it cannot be read without inputs.
std::string Evaluated(EvaPlan& evaluator, std::int32_t id, const std::string& type)
{
    try {
        if (type == "real") {
            double value = 0;
            if (!evaluator.TryGetRealParameter(id, value))
                return "";
            std::ostringstream text;
            text.precision(6);
            text << value;
            return text.str();
        }
        if (type == "int") {
            int value = 0;
            return evaluator.TryGetIntParameter(id, value) ? std::to_string(value) : "";
        }
        if (type == "bool") {
            bool value = false;
            return evaluator.TryGetBoolParameter(id, value) ? (value ? "true" : "false") : "";
        }
        if (type == "string") {
            CString value;
            return evaluator.TryGetStringParameter(id, value) ? "\"" + std::string(value) + "\""
                                                              : "";
        }
    } catch (const std::exception&) {
        // A formula over the plan's inputs has no value without them.
    }
    return "";
}

const char* HostResultText(EHostResult result)
{
    switch (result) {
    case EHostResult::kBoundaries:
        return "its boundaries, as points and arcs";
    case EHostResult::kToolpaths:
        return "its toolpath: the moves with their kinds and feed rates, then the summary";
    case EHostResult::kStockModel:
        return "its stock model, as triangles";
    case EHostResult::kModelSummary:
        return "the summary of its model";
    case EHostResult::kWrittenFile:
        return "\"file: PATH, N bytes\" of the file it wrote";
    case EHostResult::kNcFile:
        return "the path of the NC file it wrote";
    case EHostResult::kCuttingParameters:
        return "its cutting parameters";
    default:
        return "";
    }
}

// What each kind is for: the plans describe themselves only by the
// placeholder.
const std::map<std::int32_t, const char*> kPurposes = {
    {5124, "Parallel finishing passes across the model at the raster angle, one stepover apart."},
    {5130, "Boundaries around the areas of the model flatter than a contact angle."},
    {5131, "The boundary of the model's outline as seen from above."},
    {5132, "Passes a constant stepover apart on the model, offset from 2D boundaries."},
    {5133, "Passes a constant stepover apart on the model, offset from other passes."},
    {5134, "The profile of the shaft a tool needs to reach the model without touching it."},
    {5135, "Pencil passes along the model's concave corners and fillets."},
    {5136, "Boundaries around the areas a larger reference tool left uncut."},
    {5138, "Passes along boundaries, projected onto the model."},
    {5140, "Posts the toolpaths of its folder into an NC program with a macro post "
           "(examples/gcode-post.mco)."},
    {5141, "The stock the toolpaths of its inputs leave of a block, from PosZLo to PosZHi inside "
           "its ConstraintBoundaries: what a rest roughing takes as its ProtectedSurfaces."},
    {5142, "Passes trimmed to boundaries."},
    {5143, "Radial passes out from a centre point."},
    {5144, "A spiral pass around a centre point."},
    {5148, "Links waterline passes into a toolpath."},
    {5149, "Links area clearance passes into a toolpath."},
    {5151, "Passes trimmed to surfaces."},
    {5152, "Links constant stepover passes into a toolpath."},
    {5153, "Loads a model file (IGES, VDA-FS, a mesh, an archive, ...) into the database."},
    {5154, "The top-level curves of loaded geometry."},
    {5155, "The top-level surfaces of loaded geometry."},
    {5156, "Triangulates surfaces to the tolerance: the model the strategies machine."},
    {5157, "A boundary around the box of its input."},
    {5158, "A plan whose outputs follow its inputs: another plan's work over them."},
    {5159, "Boundaries given as geometry: the input other plans take their boundaries from."},
    {5160, "Boundaries edited by hand from another boundary plan."},
    {5161, "Saves the database to an archive file."},
    {5162, "Curves of text in a font."},
    {5163, "Links raster passes into a toolpath."},
    {5164, "Links spiral passes into a toolpath."},
    {5165, "Links radial passes into a toolpath."},
    {5166, "Links boundary passes into a toolpath."},
    {5167, "Links morphed passes into a toolpath."},
    {5168, "Turns passes or curves into a boundary."},
    {5169, "The convex hull of its input boundaries."},
    {5170, "Boundaries around the areas a cutter cannot reach, found from the model alone."},
    {5171, "Passes morphed between two guide curves."},
    {5172, "Boundaries around where the cutter touches the model."},
    {5173, "Roughing passes that clear the stock level by level."},
    {5174, "Waterline finishing passes around the model, level by level, for steep walls."},
    {5175, "A folder of plans: the input of plans that take several plans."},
    {5177, "Fillet surfaces between the model's faces."},
    {5178, "Finishing passes over the model's flat areas, each at its own height, offset in from "
           "its edge."},
    {5179, "Its input's passes with copies stacked above them along the tool axis."},
    {5180, "A planar patch surface."},
    {5181, "Boundaries offset by a distance."},
    {5182, "The union of boundaries."},
    {5183, "The intersection of boundaries."},
    {5184, "The subtraction of boundaries from boundaries."},
    {5185, "Writes its input as a VRML file."},
    {5186, "Links pencil passes into a toolpath."},
    {5188, "Boundaries with their corners rounded by the roll radius."},
    {5189, "Passes a constant stepover apart on the model, offset from 3D boundaries."},
    {5190, "Triangulates curves to the tolerance."},
    {5191, "The parameter space of surfaces."},
    {5192, "Surfaces with their trims removed."},
    {5193, "Surfaces with their trims edited."},
    {5194, "The feeds and speeds of the toolpaths of its input."},
    {5196, "Links horizontal area passes into a toolpath."},
    {5197, "A triangulated model moved by a transformation."},
    {5198, "A toolpath moved by a transformation."},
    {5199, "2D boundaries moved by a transformation."},
    {5200, "3D boundaries moved by a transformation."},
    {5201, "The project's settings: the folders of NC programs and of the tool database."},
    {5202, "Writes a picture of its input to a bitmap file."},
    {5203, "Writes the tool sheet of the toolpaths."},
    {5204, "Turns the parameter-space curves of surfaces into top-level curves."},
    {5205, "Closes the database."},
    {5206, "A triangulated model moved by a transformation."},
    {5207, "One sister tool's piece of a linked toolpath: the toolpath cut into pieces of about "
           "equal cutting length, one per tool, each with its own approach and retract."},
    {5208, "Makes its input's first output its own."},
    {5209, "Passes trimmed where the tool holder would touch the model. Set "
           "`SurfaceTrimKeepExterior` to `true` to keep in `MachiningPasses` the stretches "
           "the holder clears, the ones to link: at its default, `false`, the plan trims as "
           "the surface trim does, `MachiningPasses` keeps the stretches where the tool with "
           "its body and holder, grown by `OverThickness`, meets the model, the holder's "
           "collisions among them, and "
           "`TrimmedOutPasses` the rest."},
    {5210, "Passes edited by hand."},
    {5211, "The 2D stock left inside boundaries by passes."},
    {5212, "Selects among the outputs of its input plan."},
    {5214, "Loads toolpaths from a file."},
    {5215, "Links passes with linking parameters shared by several linkers."},
    {5216, "Roughing passes that clear each level from the outside in, for cores."},
    {5217, "Links core roughing passes into a toolpath."},
    {5218, "Inspection vectors on the model."},
    {5219, "Writes the inspection vectors as an NC file for a probe."},
    {5220, "The results of an inspection, read back."},
    {5221, "The holes of a hole detection, as drilling data."},
    {5222, "Drilling cycles over the holes of its drilling data."},
    {5223, "Links drilling cycles into a toolpath."},
    {5224, "A UV fine finishing toolpath made by a macro."},
    {5225, "The step settings of waterline passes joined by parallel pencil passes."},
    {5226, "Holes detected in the model."},
    {5227, "Writes its input as a RAW triangle file."},
    {5228, "Writes its input as an STL file."},
    {5229, "Holes joined into composite holes."},
    {5230, "The top folder of drilling data."},
    {5231, "Passes that run the tool along curves, at their own heights moved by "
           "MachineAlongCurveDepth, on them or beside them (MachineAlongCurveSide)."},
    {5232, "Links along-curve passes into a toolpath."},
    {5233, "Five-axis passes morphed between curves (not available: the plan makes no toolpath)."},
    {5234, "Toolpaths joined into one."},
    {5235, "UV fine finishing passes on surfaces."},
    {5236, "Passes read from a file."},
    {5237, "Links imported passes into a toolpath."},
    {5238, "Writes the toolpaths as an APT file."},
    {5239, "Posts the toolpaths with the external post-processor in KPOST/ beside the program."},
    {5240, "Roughing passes that clear each level by parallel lines, staggered between levels."},
    {5241, "Links zigzag roughing passes into a toolpath."},
    {5242, "Converts toolpaths to five-axis toolpaths (not available: the plan makes no "
           "toolpath)."},
    {5243, "The top-level points of loaded geometry."},
    {5244, "The top-level entities of loaded geometry."},
    {5245, "Five-axis swarf passes, cutting with the side of the tool (not available: the plan "
           "makes no toolpath)."},
    {5246, "Curves joined into composite curves."},
    {5247, "Checks a toolpath for gouges and gaps."},
    {5248, "Rest finishing passes where a larger tool left material."},
    {5251, "Five-axis parallel cuts (not available: the plan makes no toolpath)."},
    {5252, "Links rest finishing passes into a toolpath."},
    {5253, "Turns a model into a stock model."},
};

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
    // The project's folders, prefix and engineer default to the program's
    // folder and the user who runs it, which differ from one checkout, build
    // and machine to the next: the page names them instead.
    CProjectSettings project = database.GetProjectSettings();
    project.SetProjectDirectory("<project folder>/");
    project.SetTapeDirectory("<project folder>/");
    project.SetToolsheetDirectory("<project folder>/");
    project.prefix = "<prefix>";
    project.engineer = "<engineer>";
    database.SetProjectSettings(project);
    const SDialogTexts dialogs = ReadDialogTexts();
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
        EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
        try {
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
        SKind kind{number, EntityKindTitle(number), {}, {}, {}, {}};
        std::set<std::uint32_t> records;
        for (const CPlanIORecord& input : plan->Inputs()) {
            const CParameterDefinition* definition =
                plan->FindParameter(static_cast<std::int32_t>(input.parameterId));
            const CString name = definition ? definition->GetName() : CString();
            kind.inputs.push_back(
                {name, input.kind == kInputDependent, IsOptionalInput(*plan, name)});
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
            SParameter parameter;
            parameter.name = definition.GetName();
            parameter.id = id;
            parameter.type = definition.TypeText();
            if (const SParameterChoices* choices = FindParameterChoices(id))
                for (std::size_t value = 0; value < choices->meanings.size(); ++value)
                    parameter.choices.emplace(static_cast<int>(value), choices->meanings[value]);
            parameter.unit = UnitText(definition, parameter.type, !parameter.choices.empty());
            parameter.value = definition.defaultText;
            parameter.evaluated = Evaluated(evaluator, id, parameter.type);
            // The placeholder that stored plans carry says nothing to a reader;
            // a remark after it (the unit) stays.
            std::string help = definition.helpText;
            const std::string placeholder = PlanWords().undocumentedParameter;
            if (help.rfind(placeholder, 0) == 0) {
                help.erase(0, placeholder.size());
                help.erase(0, help.find_first_not_of(' '));
            }
            // A help text that sends the reader to the help of another
            // system's font call says nothing this program does.
            const bool foreign = Contains(help, {"MSDN Help"});
            if (foreign)
                help.clear();
            if (help.empty() || help.front() == '(') {
                std::string said;
                // A bare label ("Safe Z") keeps the dialog's words and is
                // followed by what the parameter does.
                if (const auto found = dialogs.labels.find(id); found != dialogs.labels.end()) {
                    said = found->second;
                    if (const auto told = PlanLabelDescriptions().find(parameter.name);
                        told != PlanLabelDescriptions().end())
                        said = PlanLabelsOfOtherControls().count(parameter.name)
                                   ? told->second
                                   : said + ": " + told->second;
                } else if (const auto note = PlanParameterNotes().find(parameter.name);
                           note != PlanParameterNotes().end())
                    said = note->second;
                help = said.empty() ? help : (help.empty() ? said : said + " " + help);
            } else if (const auto note = PlanParameterNotes().find(parameter.name);
                       note != PlanParameterNotes().end()) {
                // A help text that names the parameter without what it does to
                // the cut ("The Z thickness. See the HARBECK documentation.")
                // is kept and followed by what it does.
                if (help.back() != '.')
                    help += '.';
                help += " " + note->second;
            }
            parameter.help = help;
            parameter.range = RangeText(definition.validationText, parameter.name + "()");
            if (Contains(help, {"(millimetres"}))
                parameter.unit = "mm";
            // A help text that lists the values itself ("0 - eSpotCycle").
            if (parameter.type == "int" && Contains(help, {"0 - "}) && Contains(help, {"1 - "}))
                parameter.unit = "choice";
            kind.parameters[parameter.name] = std::move(parameter);
        }
        // A kind that declares no output at all (one that only holds settings
        // for the plans that read it) leaves the host nothing to print; one
        // whose outputs follow its inputs makes them when it runs.
        const EHostResult result = HostResultOf(number, true, true);
        // The UV fine finishing macro plan is kept for the jobs that name it,
        // but its run makes no toolpath and fails, whatever it is given.
        if (number == kTypeUVFineFinishingMacroPlan)
            kind.returned = "no: error 101 and exit status 1, as its run fails and makes no "
                            "toolpath";
        else if (result == EHostResult::kRefused)
            kind.returned = "no: error 103, exit status 1";
        else if (built != kNoEntity && kind.outputs.empty() &&
                 (result == EHostResult::kBoundaries || result == EHostResult::kToolpaths))
            kind.returned = "no: error 105 and exit status 1, as it makes no output";
        else
            kind.returned = std::string("yes: ") + HostResultText(result);
        // A formula that has no value in the template reads the inputs, or
        // other parameters that do: it names them.
        std::set<std::string> names;
        for (const auto& input : kind.inputs)
            names.insert(input.name);
        for (const auto& [name, parameter] : kind.parameters)
            names.insert(name);
        for (auto& [name, parameter] : kind.parameters)
            if (parameter.evaluated.empty())
                for (const std::string& called : names)
                    if (parameter.value.find(called + "()") != std::string::npos ||
                        parameter.value.find(called + " ()") != std::string::npos)
                        parameter.dependsOn.push_back(called);
        kinds.push_back(std::move(kind));
    }
    return kinds;
}

std::string DefaultCell(const SParameter& p)
{
    if (p.evaluated.empty() && !p.dependsOn.empty()) {
        std::string text = Cell(p.value, true) + ", from";
        for (std::size_t i = 0; i < p.dependsOn.size(); ++i)
            text += (i ? ", `" : " `") + p.dependsOn[i] + "`";
        return text;
    }
    if (p.evaluated.empty() || p.evaluated == p.value)
        return Cell(p.value, true);
    return Cell(p.value, true) + " = " + Cell(p.evaluated, true);
}

std::string DescriptionCell(const SParameter& p)
{
    std::string text = p.help;
    if ((text.empty() || text.front() == '(') && p.choices.empty())
        text = text.empty() ? std::string(kNoDescription) : kNoDescription + (" " + text);
    if (!text.empty() && !p.choices.empty() && text.back() != '.' && text.back() != ':')
        text += '.';
    for (const auto& [value, meaning] : p.choices)
        text += (value == p.choices.begin()->first ? (text.empty() ? "" : " ") : "; ") +
                std::to_string(value) + ": " + meaning;
    // A choice lists its values already.
    if (!p.range.empty() && p.choices.empty())
        text += std::string(text.empty() || text.back() == '.' ? "" : ".") + " " + p.range;
    return Cell(text, false);
}

void WriteParameters(std::ostringstream& out, const std::vector<const SParameter*>& parameters)
{
    out << "| parameter | id | type | unit | default | description |\n|---|---|---|---|---|---|\n";
    for (const SParameter* p : parameters)
        out << "| " << Cell(p->name, true) << " | " << p->id << " | " << Cell(p->type, false)
            << " | " << p->unit << " | " << DefaultCell(*p) << " | " << DescriptionCell(*p)
            << " |\n";
}
}  // namespace

std::string PlansReferenceText()
{
    const std::vector<SKind> kinds = ReadKinds();
    // How many kinds declare each parameter, and its most common form.
    std::map<std::string, int> declaring;
    std::map<std::string, std::map<std::string, int>> forms;
    std::map<std::string, std::map<std::string, const SParameter*>> sample;  // by default
    for (const SKind& kind : kinds)
        for (const auto& [name, parameter] : kind.parameters) {
            ++declaring[name];
            // A kind that checks or describes a parameter otherwise tells its
            // own row.
            const std::string form =
                parameter.value + "\n" + parameter.range + "\n" + SpacedOnce(parameter.help);
            ++forms[name][form];
            sample[name].try_emplace(form, &parameter);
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
           "as the template plan of each kind declares it. An input is *optional* where\n"
           "the plan's own parameters test for its absence, else *required*. The mark is\n"
           "read from the parameters, not from a run: some kinds do without an input\n"
           "marked required (the loader's `VeldraTransform`, a tessellation's `Surfaces`,\n"
           "a linking plan's `TrimBoundaries`) and a linking plan needs its\n"
           "`MachiningPasses`, marked optional; the example jobs show what each kind is\n"
           "given. A plan that fails for want of an input names an empty one (\"input\n"
           "Surfaces is empty\"). A plan waits for the plans of the inputs marked\n"
           "*waits*. A parameter's text is a macro expression (a string\n"
           "value is quoted once more, `Quoted(\"name\")` in the examples); its default\n"
           "is the expression shown, followed by `= VALUE` where the expression is a\n"
           "formula: the value it has in a plan that nothing else changes. Units: mm,\n"
           "mm/min, rpm, degrees, ratio (a plain number, 0.5 is a half), % (50 is a\n"
           "half), count, number (an id or a code), flag (`true` or `false`), choice\n"
           "(one of the values the description lists), text, file, entity. The\n"
           "description is the plan's own help text, else the label of the dialog\n"
           "control that sets it, followed after a colon by what the parameter does\n"
           "where the label alone does not say (\"Safe Z: The height ...\"), and\n"
           "last by the values its check takes (\"Takes 0 to 90.\", the bounds\n"
           "included; \"above\" and \"below\" leave them out), or by the check as the\n"
           "code writes it: a value outside fails the plan before it runs.\n"
           "*Returned from `main`* tells what `kavrel` prints when the macro's `main`\n"
           "returns a plan of the kind. [JOBS.md](JOBS.md) shows how a job uses them.\n"
           "The *id* is the number a macro or a post reads the parameter by,\n"
           "`EvaluateR(ekPlan, 6952)` for `LinkClearSurfaceBy` and the other built-ins\n"
           "of [BUILTINS.md](BUILTINS.md#plans-and-parameters); one name has one id in\n"
           "every kind. Where a description sends the reader to \"the HARBECK\n"
           "documentation\", HARBECK is this program under its other title, and its\n"
           "documentation is this page and [JOBS.md](JOBS.md).\n\n"
           "`scripts/plans-reference` writes this page from the plans themselves; a test\n"
           "fails when it is out of date.\n\n"
           "## Protected surfaces\n\n"
           "A machining plan given `ProtectedSurfaces` (its `EnableTrimToSurfaces` then\n"
           "defaults to `true`) keeps only the stretches of its passes where the tool,\n"
           "grown by `OverThickness`, touches those surfaces, each stretch lengthened by\n"
           "`TrimToSurfExtension`; the rest is dropped. It does not keep the tool off\n"
           "them: the passes are made over `Surfaces` alone, and only the linking plan\n"
           "keeps its moves clear of the protected surfaces: a lead or a link that\n"
           "stays down goes no deeper into them than its slack, and where a lead arc or\n"
           "such a link would, the plain lead or a retract is taken. A stock model as\n"
           "protected surfaces makes rest machining: the passes keep where material is\n"
           "left. To\n"
           "machine only some faces of a model, give the plan the whole model as\n"
           "`Surfaces`, so that the tool keeps clear of all of it, and those faces as\n"
           "`ProtectedSurfaces`: a Surface Tessellation Plan (5156) of a Detect Top\n"
           "Surfaces Plan (5155) whose `IncludeGeometryLevels` names the faces' levels.\n"
           "`OverThickness` defaults to `-0.3`: the tool is shrunk by 0.3 mm to look\n"
           "for contact, and one that follows the faces then never touches them. Set it\n"
           "a little above the stock the plan leaves (`0.05` with none). Of a stock\n"
           "model the plan so keeps where more than 0.3 mm of material stands into its\n"
           "tool; where the plan leaves more stock than the thinnest that the stock\n"
           "model's toolpaths leave, the default is the difference plus 0.05 mm (0.55\n"
           "for a plan leaving 1 mm after a roughing that left 0.5).\n"
           "With `TrimToSurfaceSimultanious` (the default) the passes are\n"
           "trimmed as they are written; with it `false`, once they are all made.\n\n"
           "## Shared parameters\n\n"
           "Parameters that many kinds declare (the tool, tolerances, stock, linking,\n"
           "feeds); each kind's section names those it takes with the default shown here,\n"
           "the one most kinds give, and lists in its own table those it gives another.\n\n";
    std::vector<SParameter> sharedRows;
    std::map<std::string, const SParameter*> sharedDefault;
    for (const std::string& name : shared) {
        // The most common default, the first in name order on a tie.
        const auto& values = forms[name];
        const auto best = std::max_element(values.begin(), values.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
        const SParameter row = *sample[name][best->first];
        sharedRows.push_back(row);
        sharedDefault[name] = sample[name][best->first];
    }
    std::vector<const SParameter*> sharedTable;
    for (const SParameter& row : sharedRows)
        sharedTable.push_back(&row);
    WriteParameters(out, sharedTable);

    for (const SKind& kind : kinds) {
        out << "\n## " << kind.number << " " << kind.name << "\n\n";
        const auto purpose = kPurposes.find(kind.number);
        out << (purpose != kPurposes.end() ? purpose->second : "*no purpose yet*") << "\n\n";
        out << "Inputs: ";
        if (kind.inputs.empty())
            out << "none";
        for (std::size_t i = 0; i < kind.inputs.size(); ++i)
            out << (i ? ", " : "") << "`" << kind.inputs[i].name << "` ("
                << (kind.inputs[i].optional ? "optional" : "required")
                << (kind.inputs[i].waits ? ", waits" : "") << ")";
        out << ".\nOutputs: ";
        if (kind.outputs.empty())
            out << "no entity (it writes files, or its outputs follow its inputs)";
        for (std::size_t i = 0; i < kind.outputs.size(); ++i)
            out << (i ? ", " : "") << kind.outputs[i];
        out << ".\nReturned from `main`: " << kind.returned << ".\n";
        std::vector<std::string> sharedTaken;
        std::vector<const SParameter*> own;
        std::deque<SParameter> describedRows;
        for (const auto& [name, parameter] : kind.parameters) {
            if (!shared.count(name)) {
                own.push_back(&parameter);
                continue;
            }
            // A shared parameter whose default or meaning here is not the
            // one the shared table shows is listed with its own: a reader
            // looks it up under the kind.
            const SParameter& common = *sharedDefault.at(name);
            if (parameter.value == common.value && parameter.range == common.range &&
                (parameter.help.empty() || SpacedOnce(parameter.help) == SpacedOnce(common.help))) {
                sharedTaken.push_back(name);
            } else if (parameter.help.empty()) {
                // What it is the shared row says, where this kind says nothing.
                SParameter& described = describedRows.emplace_back(parameter);
                described.help = common.help;
                own.push_back(&described);
            } else {
                own.push_back(&parameter);
            }
        }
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
