#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Database/DatabaseFactory.h"
#include "Support/ExampleJobRun.h"
#include "Support/PlanLabelDescriptions.h"
#include "Support/PlanParameterNotes.h"
#include "Support/PlansReference.h"
#include "Support/ReferencePage.h"

namespace {
const std::filesystem::path kSource = KAVREL_SOURCE_DIR;

std::string CommittedPage()
{
    return ::CommittedPage(kSource, "docs/PLANS.md");
}

// The cells of a table row, bars escaped inside a cell left alone.
std::vector<std::string> Cells(const std::string& row)
{
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|' && row[i - 1] != '\\') {
            const auto first = cell.find_first_not_of(' ');
            const auto last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

// The line of the kind's section that tells what main's return of it prints.
std::string ReturnedLine(const std::string& page, int kind)
{
    const std::size_t section = page.find("\n## " + std::to_string(kind) + " ");
    if (section == std::string::npos)
        return "";
    const std::size_t line = page.find("\nReturned from `main`: ", section);
    return line == std::string::npos ? ""
                                     : page.substr(line + 1, page.find('\n', line + 1) - line - 1);
}
// A job over the insert's mesh (ekSurfaces) and its outline (ekOutline)
// whose main returns the plan given, after the lines given.
std::string InsertJob(const std::string& plan, const std::string& before = "")
{
    return std::string(R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.stl"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: ], [s: ]);
    entity ekOutline = BoundaryPlan(Outline(), "Outline");
)") + before +
           "    return [e: " + plan + "];\n}\n";
}
}  // namespace

// docs/PLANS.md is what the plan kinds declare today: a kind, input or
// default that changes makes it stale until scripts/plans-reference writes
// it again.
TEST(PlansReference, TheCommittedPageIsCurrent)
{
    const std::string committed = CommittedPage();
    ASSERT_FALSE(committed.empty());
    const std::string current = PlansReferenceText();
    EXPECT_NE(current.find("## 5124 Raster Passes Plan"), std::string::npos);
    EXPECT_NE(current.find("`ConstraintBoundaries`"), std::string::npos);
    EXPECT_TRUE(committed == current) << "docs/PLANS.md is stale: run scripts/plans-reference";
}

// A kind's section is found by its name: one the type table leaves untitled
// is headed by the name its messages give it.
TEST(PlansReference, EveryKindsHeadingNamesIt)
{
    std::istringstream lines(PlansReferenceText());
    const std::regex heading(R"(## ([0-9]+)(.*))");
    int kinds = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, heading))
            continue;
        ++kinds;
        const int number = std::stoi(match[1]);
        EXPECT_NE(EntityKindTitle(number), "") << line;
        EXPECT_EQ(match[2].str(), " " + EntityKindTitle(number)) << line;
    }
    EXPECT_GT(kinds, 100);
}

// A reader looks a parameter up to learn what it does, in which unit to type
// it and what it is when left alone: every row says all three, a formula
// with its value or the names it is computed from, a choice with what each
// value means.
TEST(PlansReference, EveryParameterSaysWhatItIsItsUnitAndItsDefault)
{
    std::istringstream lines(PlansReferenceText());
    int rows = 0;
    const std::regex formula(R"([A-Za-z_]\w*\s*\()");
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `", 0) != 0)
            continue;
        ++rows;
        const std::vector<std::string> cells = Cells(line);
        ASSERT_EQ(cells.size(), 6u) << line;
        const std::string& unit = cells[3];
        const std::string& value = cells[4];
        const std::string& description = cells[5];
        EXPECT_FALSE(unit.empty()) << "no unit: " << line;
        EXPECT_FALSE(description.empty()) << "no description: " << line;
        // A parameter that its plan and dialogs leave undescribed takes a line
        // in tests/Support/PlanParameterNotes.cpp.
        EXPECT_EQ(description.find("no description yet"), std::string::npos)
            << "describe it in PlanParameterNotes: " << line;
        EXPECT_EQ(description.find("Kavrel undocumented parameter"), std::string::npos) << line;
        EXPECT_EQ(value.find("*computed*"), std::string::npos) << line;
        const std::string expression = value.substr(0, value.find("` = `"));
        if (std::regex_search(expression, formula) && cells[2].find("List") == std::string::npos &&
            cells[2] != "entity") {
            EXPECT_TRUE(value.find("` = `") != std::string::npos ||
                        value.find("`, from `") != std::string::npos)
                << "a formula without its value or what it reads: " << line;
        }
        if (unit == "choice") {
            EXPECT_TRUE(description.find("0: ") != std::string::npos ||
                        description.find("0 - ") != std::string::npos)
                << line;
        }
    }
    EXPECT_GT(rows, 1000);

    // Each kind's section opens with what the kind is for.
    const std::string text = PlansReferenceText();
    const std::regex section(R"(\n## (\d+) [^\n]*\n\n([^\n]*)\n)");
    int kinds = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), section);
         it != std::sregex_iterator(); ++it, ++kinds)
        EXPECT_TRUE((*it)[2].length() > 10 && (*it)[2].str().rfind("Inputs:", 0) != 0 &&
                    (*it)[2].str().find("no purpose") == std::string::npos)
            << (*it)[1] << ": " << (*it)[2];
    EXPECT_GT(kinds, 100);

    // The values whose meaning users asked for, as the dialogs offer them.
    const std::string page = PlansReferenceText();
    for (const char* expected :
         {"| `LinkRetractStyle` | 6939 | int | choice | `false ? 2 : 1` = `1` | 0: Shortest route; "
          "1: Minimal vertical retract; 2: Full vertical retract |",
          "| `ToolCuttingFeedrate` | 7145 | real | mm/tooth |",
          "| `PosSmoothMinProportionSmoothed` | 7408 | real | ratio |",
          "| `ToolRampDown` | 7805 | real | mm/min |", "| `ToolSpindleSpeed` | 7141 | int | rpm |"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected;

    // A shared parameter that a kind gives another default than the shared
    // table's is listed under the kind with its own: the roughing's stepdown
    // and the raster's stepover are not the shared 0.
    for (const auto& [kind, row] :
         {std::pair{"5173", "| `Stepdown` | 6874 | real | mm | `ToolStepDown()` = `1.16667` |"},
          {"5124", "| `MachStepover` | 6873 | real | mm | `CuspHeightEnabled() ? "}}) {
        const std::size_t section = page.find(std::string("\n## ") + kind + " ");
        ASSERT_NE(section, std::string::npos) << kind;
        const std::size_t next = page.find("\n## ", section + 1);
        EXPECT_NE(page.substr(section, next - section).find(row), std::string::npos)
            << kind << ": " << row;
    }
}

// A description written beside the plans is keyed by a parameter's name: one
// misspelt, or of a parameter no plan declares any more, would never be
// shown. Each names a parameter of some kind's table and stands on the page,
// after the label where the dialog gives one ("Safe Z: The height ...").
TEST(PlansReference, EveryWrittenDescriptionNamesADeclaredParameterAndIsShown)
{
    const std::string page = PlansReferenceText();
    std::set<std::string> declared;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("| `", 0) == 0)
            declared.insert(line.substr(3, line.find('`', 3) - 3));
    ASSERT_GT(declared.size(), 500u);
    for (const auto* table : {&PlanLabelDescriptions(), &PlanParameterNotes()})
        for (const auto& [name, text] : *table) {
            EXPECT_TRUE(declared.count(name)) << "no plan declares " << name;
            EXPECT_NE(page.find(text), std::string::npos) << "not shown: " << name;
        }
    for (const std::string& name : PlanLabelsOfOtherControls())
        EXPECT_TRUE(PlanLabelDescriptions().count(name)) << name;
    EXPECT_NE(page.find("| Safe Z: The height (mm) "), std::string::npos);
    EXPECT_NE(page.find("| Enable: When true, a surface ramp link may move"), std::string::npos);
}

// What the page says kavrel prints for a plan that main returns is what
// kavrel does: printed and status 0, or the error it names and status 1.
TEST(PlansReference, WhatMainMayReturnIsWhatTheHostDoes)
{
    struct SCase
    {
        int kind;
        const char* plan;  // the returned plan, over the job's model and outline
    };
    const SCase cases[] = {
        {5159, "ekOutline"},
        {5156, "ekSurfaces"},
        {5199, R"(Plan(5199, [s: "Geometry"], [e: ekOutline], [s: ], [s: ]))"},
        {5211, R"(Plan(5211, [s: "ConstraintBoundaries"], [e: ekOutline], [s: ], [s: ]))"},
        {5224, R"(Plan(5224, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekOutline],
                       [s: ], [s: ]))"},
        {5225, R"(Plan(5225, [s: "Surfaces", "ConstraintBoundaries", "MachiningPassesIn"],
                       [e: ekSurfaces, ekOutline, Plan(5173, [s: "Surfaces", "ConstraintBoundaries"],
                                                       [e: ekSurfaces, ekOutline], [s: ], [s: ])],
                       [s: ], [s: ]))"},
    };
    const std::string page = CommittedPage();
    for (const SCase& c : cases) {
        const std::string claim = ReturnedLine(page, c.kind);
        ASSERT_FALSE(claim.empty()) << c.kind;
        const SExampleJobRun run(kSource, InsertJob(c.plan), "--summary --progress=none");
        std::smatch error;
        if (std::regex_search(claim, error, std::regex(R"(no: error (\d+))"))) {
            EXPECT_EQ(run.exitStatus, 1) << claim << "\n" << run.Context();
            EXPECT_NE(run.err.find("kavrel: error " + error[1].str() + " "), std::string::npos)
                << claim << "\n"
                << run.Context();
        } else {
            EXPECT_EQ(claim.rfind("Returned from `main`: yes: ", 0), 0u) << claim;
            EXPECT_EQ(run.exitStatus, 0) << claim << "\n" << run.Context();
            EXPECT_EQ(run.err.find("kavrel: error"), std::string::npos) << run.Context();
            EXPECT_NE(run.out.find("results: 1"), std::string::npos) << claim << "\n"
                                                                     << run.Context();
        }
    }
}

namespace {
// The row of a parameter as a kind's section lists it, or as the shared
// table does where the kind takes it from there; empty where neither does.
std::string ParameterRow(const std::string& page, int kind, const std::string& name)
{
    const std::string cell = "\n| `" + name + "` |";
    for (const std::string& heading :
         {"\n## " + std::to_string(kind) + " ", std::string("\n## Shared parameters\n")}) {
        const std::size_t section = page.find(heading);
        if (section == std::string::npos)
            continue;
        const std::size_t end = page.find("\n## ", section + 1);
        const std::size_t row = page.find(cell, section);
        if (row != std::string::npos && row < end)
            return page.substr(row + 1, page.find('\n', row + 1) - row - 1);
    }
    return "";
}
}  // namespace

// What the page says a parameter takes is what its plan lets through: a
// value just past the bound it names fails the plan's check, the bound
// itself (or just inside one that is left out) passes it.
TEST(PlansReference, ThePagesRangesAreWhatThePlansCheck)
{
    const struct
    {
        int kind;
        const char* parameter;
    } cases[] = {
        {5173, "Stepdown"},                       // above
        {5124, "PassesExtension"},                // at least
        {5124, "PosSmoothZNormLimit"},            // from, to
        {5225, "WppTransitionAngle"},             // from, to, in a plan that makes nothing
        {5124, "RestReferenceToolCornerRadius"},  // at least, of another tool
    };
    const std::string page = CommittedPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.parameter);
        const std::string row = ParameterRow(page, c.kind, c.parameter);
        std::smatch range;
        ASSERT_TRUE(std::regex_search(
            row, range, std::regex(R"(Takes (above|at least|(-?[\d.]+) to) (-?[\d.]+)\. \|$)")))
            << row;
        const double bound = std::stod(range[3]);
        const std::string words = range[1];
        // Outside, then inside.
        const double outside = words == "above"      ? bound
                               : words == "at least" ? bound - 0.5
                                                     : bound + 0.5;
        const double inside = words == "above" ? bound + 0.5 : bound;
        for (const auto& [value, refused] : {std::pair{outside, true}, std::pair{inside, false}}) {
            std::ostringstream text;
            text << value;
            // Over the insert and its outline: a plan with an empty input
            // fails for that before its parameters are checked.
            const SExampleJobRun run(
                kSource,
                InsertJob(
                    "Plan(" + std::to_string(c.kind) +
                        R"(, [s: "Surfaces", "ConstraintBoundaries", "MachiningPassesIn"],
                    [e: ekSurfaces, ekOutline, ekPasses], [s: ")" +
                        c.parameter + R"("], [s: ")" + text.str() + R"("]))",
                    R"(    entity ekPasses = Plan(5124, [s: "Surfaces", "ConstraintBoundaries"],
                           [e: ekSurfaces, ekOutline], [s: "MachStepover"], [s: "20"]);
)"),
                "--summary --progress=none");
            EXPECT_EQ(run.err.find(std::string(c.parameter) + " is " + text.str() +
                                   ", which its check refuses") != std::string::npos,
                      refused)
                << text.str() << "\n"
                << run.Context();
        }
    }
}

// A macro or a post reads a parameter by the id the page gives it: the id of
// each row, handed to EvaluateR or EvaluateI, reads back the text the plan
// was given under the row's name. One name has one id on the whole page.
TEST(PlansReference, TheIdsAreThoseAMacroReadsTheParametersBy)
{
    const std::string page = CommittedPage();
    std::map<std::string, std::string> idOf;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `", 0) != 0)
            continue;
        const std::vector<std::string> cells = Cells(line);
        ASSERT_GE(cells.size(), 2u) << line;
        EXPECT_TRUE(std::regex_match(cells[1], std::regex(R"(\d+)"))) << line;
        const auto [known, added] = idOf.emplace(cells[0], cells[1]);
        EXPECT_EQ(known->second, cells[1]) << "two ids for " << cells[0];
    }
    const struct
    {
        int kind;
        const char* parameter;
        const char* text;
        const char* evaluate;  // and how its value is written out
    } cases[] = {
        {5173, "Stepdown", "19.5", "RealToString(EvaluateR(%, ID), 2, false, \".\", true, false)"},
        {5173, "ToolCoolant", "3", "IntToString(EvaluateI(%, ID))"},
        {5149, "LinkClearSurfaceBy", "7.25",
         "RealToString(EvaluateR(%, ID), 2, false, \".\", true, false)"},
        {5149, "LinkRetractStyle", "2", "IntToString(EvaluateI(%, ID))"},
    };
    std::string before = R"(    entity ekRough = Plan(5173, [s: "Surfaces", "ConstraintBoundaries"],
                          [e: ekSurfaces, ekOutline], [s: "Stepdown", "ToolCoolant"],
                          [s: "19.5", "3"]);
    entity ekLinked = Plan(5149, [s: "MachiningPasses"], [e: ekRough],
                           [s: "LinkClearSurfaceBy", "LinkRetractStyle"], [s: "7.25", "2"]);
)";
    for (const auto& c : cases) {
        const std::string row = ParameterRow(page, c.kind, c.parameter);
        ASSERT_FALSE(row.empty()) << c.kind << " " << c.parameter;
        std::string evaluate = c.evaluate;
        evaluate.replace(evaluate.find('%'), 1, c.kind == 5173 ? "ekRough" : "ekLinked");
        evaluate.replace(evaluate.find("ID"), 2, Cells(row)[1]);
        before +=
            std::string("    LogFile(2, \"") + c.parameter + " reads \" + " + evaluate + ");\n";
    }
    const SExampleJobRun run(kSource, InsertJob("ekLinked", before), "--summary --progress=none");
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    for (const auto& c : cases)
        EXPECT_NE(run.err.find(std::string(c.parameter) + " reads " + c.text + "\n"),
                  std::string::npos)
            << run.Context();
}

// The protected surfaces section's default OverThickness of a stock model,
// as the plans compute it: -0.3 where the plan leaves the stock the
// roughing left, or less, and the difference plus 0.05 where it leaves more.
TEST(PlansReference, TheProtectedSurfacesOverThicknessOfAStockModelIsThePlans)
{
    const std::string page = CommittedPage();
    EXPECT_NE(page.find("the default is the difference plus 0.05 mm (0.55\nfor a plan leaving 1 "
                        "mm after a roughing that left 0.5)"),
              std::string::npos);
    const std::string id = Cells(ParameterRow(page, 5173, "OverThickness"))[1];
    std::string before = R"(    entity ekRough = Plan(5173, [s: "Surfaces", "ConstraintBoundaries"],
                          [e: ekSurfaces, ekOutline], [s: "Stepdown", "ToolThickness"],
                          [s: "19.5", "0.5"]);
    entity ekLinked = Plan(5149, [s: "MachiningPasses"], [e: ekRough], [s: ], [s: ]);
    entity ekStock = Plan(5141, [s: "ConstraintBoundaries", "MachiningPassesIn"],
                          [e: ekOutline, Folder([e: ekLinked])], [s: "PosZLo", "PosZHi"],
                          [s: "0", "40"]);
)";
    // Named by words: the host tells a warning once whose words, numbers
    // aside, came before.
    const struct
    {
        const char *stock, *words, *expected;
    } cases[] = {{"0.5", "the same", "-0.3"}, {"1", "more", "0.55"}, {"0", "less", "-0.3"}};
    for (const auto& c : cases)
        before += std::string("    LogFile(2, \"leaving ") + c.words +
                  " it grows the tool by \" + RealToString(EvaluateR(Plan(5173, [s: "
                  "\"Surfaces\", \"ConstraintBoundaries\", \"ProtectedSurfaces\"], [e: "
                  "ekSurfaces, ekOutline, ekStock], [s: \"ToolThickness\", \"Stepdown\"], [s: \"" +
                  c.stock + "\", \"19.5\"]), " + id + "), 3, false, \".\", true, false));\n";
    const SExampleJobRun run(kSource, InsertJob("ekLinked", before), "--summary --progress=none");
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    for (const auto& c : cases)
        EXPECT_NE(run.err.find(std::string("leaving ") + c.words + " it grows the tool by " +
                               c.expected + "\n"),
                  std::string::npos)
            << run.Context();
}
