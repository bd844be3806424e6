/*
 * Builds the Markdown page of the macro language's built-in functions and checks that the sources
 * behind it agree. Both public functions start from the engine's declaration table and join it by
 * name to the binding rows of the handler families, which decide the section, and to the
 * descriptions. The text function puts a placeholder or a closing section where something is
 * missing, while the faults function reports such gaps and the names that no declaration knows.
 * The lookups are rebuilt in each call, and the group list is constant once built.
 */
#include "Support/BuiltinsReference.h"

#include <map>
#include <set>
#include <span>
#include <sstream>

#include "Builtins/BuiltinFamilies.h"
#include "Macro/SystemFunctionTable.h"

namespace {
// Stands in for a missing description, so the page can still be written; BuiltinsReferenceFaults
// reports the same gap.
constexpr const char* kNoDescription = "*no description yet*";

using FamilyRows = std::span<const SSystemFunctionBinding> (*)();

// A section of the page: the families of handlers whose built-ins it lists.
struct SGroup
{
    const char* title;
    // May be empty, which prints no paragraph, but not null: the page writer reads its first
    // character.
    const char* opening;
    // Functions, not rows: GroupOfName calls each one when it needs the bindings.
    std::vector<FamilyRows> families;
};

const std::vector<SGroup>& Groups()
{
    // Built on the first call and kept, with the initialisation guarded by the language when
    // threads race for it. The order here is the order of the sections, and a group's index is
    // what GroupOfName stores.
    static const std::vector<SGroup> groups = {
        {"Maths",
         "Angles are in degrees. A result that is not a number stays one: no maths built-in "
         "fails.",
         {MathsBuiltinBindings}},
        {"Lists",
         "These take lists of any element type (and `min` and `max` ints or reals), whatever "
         "their declarations name; the call's type follows the arguments.",
         {ListBuiltinBindings}},
        {"Strings",
         "Lengths and positions count UTF-16 code units from 0. The real formatting built-ins "
         "take the same six arguments.",
         {StringBuiltinBindings}},
        {"Files and paths",
         "Paths are text with either separator; only `DeleteFile` touches the disk.",
         {FilePathBuiltinBindings}},
        {"Logging, checks and code built at run time",
         "",
         {LogBuiltinBindings, LoggingBuiltinBindings, CodeExecutionBuiltinBindings}},
        {"Points",
         "A point is a point list holding one point; a vector is a point too.",
         {PointBuiltinBindings}},
        {"Rotations and tool axes",
         "A rotation is three angles A, B, C in degrees, the frame Rz(C) Ry(B) Rx(A), whose Z "
         "axis is the tool axis. A work plane is a real list of five reals a step.",
         {ToolAxisBuiltinBindings, RotationDisplayBuiltinBindings}},
        {"Entities, collections and extents",
         "Entities are keys into the run's database; a key that holds no entity of the kind "
         "read fails with message 5718 (or 5726).",
         {EntityBuiltinBindings, CollectionBuiltinBindings, ExtentBuiltinBindings}},
        {"Plans and parameters",
         "A parameter is named by its id, as [PLANS.md](PLANS.md) and the plans' own "
         "declarations give them.",
         {CreatePlanBuiltinBindings, PlanQueryBuiltinBindings, ParameterEvaluationBuiltinBindings,
          MachiningEstimateBuiltinBindings}},
        {"Project and program settings",
         "The project settings are those of the run's Project Settings plan (5201).",
         {ProjectSettingsBuiltinBindings, PostSettingsBuiltinBindings}},
        {"Dialogs and dates",
         "The boxes are the stand-alone edition's windows: the host program has nobody to "
         "answer them and takes the default.",
         {DialogBuiltinBindings}},
        {"Tools, probes and cutting data",
         "A holder or body definition is a real list of (diameter, height) pairs from the "
         "bottom up.",
         {ToolBuiltinBindings, ProbeToolBuiltinBindings, CuttingDataBuiltinBindings}},
        {"Posting and tape files",
         "For post programs: [POST-PROCESSORS.md](POST-PROCESSORS.md) gives the events a "
         "macro post answers.",
         {TapeFileBuiltinBindings, PostRotationBuiltinBindings, SplineFeedBuiltinBindings}},
        {"Drilling", "", {DrillingBuiltinBindings}},
        {"Five-axis options",
         "The defaults and mappings of the five-axis plans' choices: they read nothing but "
         "their arguments, and every value has an answer.",
         {FiveAxisOptionBuiltinBindings}},
        {"Parameter checks",
         "The checks a plan parameter's validation names. A value refused is no run-time "
         "error: the check reports its message through the macro's `DDV_Fail` function "
         "(a plan shows it, or writes it as an error line) and gives false.",
         {ParameterValidatorBindings}},
    };
    return groups;
}

// The declared built-ins in table order: name and declaration.
std::vector<std::pair<std::string, std::string>> Declared()
{
    std::vector<std::pair<std::string, std::string>> declared;
    // Keeps one entry for each declaration, without sorting or dropping any, because
    // BuiltinsReferenceFaults uses an entry's index to find the handler at the same row of
    // SystemFunctionTable.
    for (const char* declaration : SystemFunctionDeclarations)
        declared.emplace_back(SystemFunctionName(declaration), declaration);
    return declared;
}

// The group each built-in's family belongs to, by name.
std::map<std::string, std::size_t> GroupOfName()
{
    std::map<std::string, std::size_t> group;
    // emplace leaves an existing entry alone, so a name bound by two families stays with the
    // earlier group.
    for (std::size_t g = 0; g < Groups().size(); ++g)
        for (FamilyRows rows : Groups()[g].families)
            for (const SSystemFunctionBinding& row : rows())
                group.emplace(row.name, g);
    return group;
}

// The page's opening: how a macro calls a built-in and what its types mean.
constexpr const char* kOpening =
    "# Built-in functions\n\n"
    "Every function the macro language has built in, as the engine declares it, grouped by\n"
    "what it does. A job macro ([JOBS.md](JOBS.md)), a plan parameter's expression\n"
    "([PLANS.md](PLANS.md)) and a macro post ([POST-PROCESSORS.md](POST-PROCESSORS.md)) call\n"
    "them as any function of their own: `real d = Distance(MakePoint(0, 0, 0), MakePoint(3, 4, "
    "0));`.\n"
    "The examples in `examples/` (`first.mco`, `outlines.mco`, the jobs and the posts) show\n"
    "them at work, and [KAVREL.md](KAVREL.md) how to run a macro.\n\n"
    "Every value is a list. `int` (32 bits), `real`, `bool`, `string` (UTF-8 text), `point`\n"
    "(x, y, z in mm, also a vector) and `entity` (a key into the run's database, the null key\n"
    "for none) are lists of one element; `intList`, `realList`, `boolList`, `stringList`,\n"
    "`pointList` and `entityList` hold any number, none included: `[i: 0, 1, 2]`, `[r: 0.5]`,\n"
    "`[s: \"a\", \"b\"]`, `[e: ekPlan]`. `+=` adds an element to a list variable; `union` joins\n"
    "two lists. An argument declared as one\n"
    "value must hold exactly one: an empty or longer list there stops the macro with the\n"
    "run-time error 4042 (\"A runtime error occured while executing FILE, line N.\"). A\n"
    "parameter declared with `&` is passed by reference: the built-in reads the caller's own\n"
    "list, and where the description says it sets it, the caller's variable changes (give\n"
    "a variable there). Distances are in mm and angles in degrees unless a description says\n"
    "otherwise. The messages named by number are listed in [MESSAGES.md](MESSAGES.md); an\n"
    "error is told with the line of the call, and a warning goes to the log, which the host\n"
    "program shows on standard error. `LogFile(2, text)` prints a line that way, which is how\n"
    "a macro run through the host program shows a value.\n\n"
    "`scripts/builtins-reference` writes this page from the engine's declaration table; a\n"
    "test fails when it is out of date, or when a built-in has no description.\n";
}  // namespace

std::string BuiltinsReferenceText()
{
    // Must outlive members, which holds pointers into this vector; nothing may be added to it once
    // they are taken.
    const auto declared = Declared();
    const auto groupOf = GroupOfName();
    // One list for each group and one more at the end for built-ins no listed family binds. With
    // 16 groups, lists 0 to 15 are the sections and list 16 is the rest.
    std::vector<std::vector<const std::pair<std::string, std::string>*>> members(Groups().size() +
                                                                                 1);
    // Going through the declarations in order gives each section the table's order, whatever order
    // the families bind their rows in.
    for (const auto& row : declared) {
        const auto found = groupOf.find(row.first);
        members[found == groupOf.end() ? Groups().size() : found->second].push_back(&row);
    }
    std::ostringstream out;
    out << kOpening;
    // Runs one past the last group on purpose, to reach the extra list.
    for (std::size_t g = 0; g <= Groups().size(); ++g) {
        // A heading is printed only when something stands under it.
        if (members[g].empty())
            continue;
        if (g == Groups().size()) {
            out << "\n## Not written yet\n\n"
                   "Declared, but a call stops the macro with message 4050.\n";
        } else {
            out << "\n## " << Groups()[g].title << "\n";
            // Tests the first character, which is the terminator for an empty opening such as
            // Drilling's.
            if (*Groups()[g].opening)
                out << "\n" << Groups()[g].opening << "\n";
        }
        out << "\n";
        for (const auto* row : members[g]) {
            const auto description = BuiltinDescriptions().find(row->first);
            // The two blanks after the line break keep the description inside its Markdown list
            // item.
            out << "- `" << row->second << "`\n  "
                << (description == BuiltinDescriptions().end() ? kNoDescription
                                                               : description->second)
                << "\n";
        }
    }
    return out.str();
}

std::vector<std::string> BuiltinsReferenceFaults()
{
    // The faults come in three runs: declared built-ins in table order, then stray descriptions
    // and stray family rows, both in name order because they come from maps. One built-in can
    // appear twice, once for each check it fails.
    std::vector<std::string> faults;
    std::set<std::string> names;
    const auto groupOf = GroupOfName();
    const auto declared = Declared();
    // Counts by index because the handler is looked up by row: SystemFunctionTable must have its
    // rows in the order of the declarations, or the check reads another function's handler.
    for (std::size_t row = 0; row < declared.size(); ++row) {
        const std::string& name = declared[row].first;
        names.insert(name);
        if (!BuiltinDescriptions().count(name))
            faults.push_back("the built-in " + name + " has no description");
        // A handler that a family the page does not list binds would put a
        // working built-in among those not written yet.
        if (!groupOf.count(name) && !IsPendingSystemFunction(SystemFunctionTable()[row].handler))
            faults.push_back("the built-in " + name + " is bound by a family the page omits");
    }
    // The page looks descriptions up by declared name, so one under a misspelt name would just not
    // be printed.
    for (const auto& [name, text] : BuiltinDescriptions())
        if (!names.count(name))
            faults.push_back("the description of " + name + " names no declared built-in");
    // In the same way a misspelt row would be lost from the page, and the built-in it was meant
    // for would be listed as not written yet unless another row binds it.
    for (const auto& [name, group] : groupOf)
        if (!names.count(name))
            faults.push_back("the family row " + name + " names no declared built-in");
    return faults;
}
