/*
 * Writes small APT texts to a scratch folder, runs the imported passes engine over them and checks
 * what reaches the plan: the passes, the links between levels and the log. Two text builders
 * supply the levels, one with its own END and one without, so that a test can put several loops
 * into one level. The fixture turns a text into a file and a plan, runs the engine and reads back
 * links and log lines. Failures fall into two groups, a file that cannot be read and levels that
 * are read but fail verification, and they are told apart by their log text. One test skips the
 * file and hands a prepared level to the verification directly.
 */
#include "plans/Utility/EvaImportedPassesPlan.h"

#include <gtest/gtest.h>

#include "Core/LiveWorkUnit.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Support/TestToolpaths.h"
#include "plans/Utility/MachiningUtilityFixture.h"
#include "plans/Utility/MachiningUtilityPlans.h"

using namespace MachParam;
using namespace UtilityParam;

namespace {
// One level of one straight pass from x0 to x1 at the height.
std::string OpenLevel(int x0, int x1, int z)
{
    // The text ends in END, so joining the results of several calls gives a file with that many
    // levels, numbered in the order they were joined.
    const std::string h = std::to_string(z);
    return "FROM/" + std::to_string(x0) + ",0," + h + "\r\nGOTO/" + std::to_string(x1) + ",0," + h +
           "\r\nEND\r\n";
}

// One closed square pass [a, b]^2 at the height, with its remark.
std::string Square(double a, double b, int z, const char* remark)
{
    // No END is written here, unlike in OpenLevel: the caller adds it after the last loop of a
    // level, so an exterior loop and its holes can share one level.
    const std::string h = "," + std::to_string(z);
    // std::to_string writes a double with six decimals, so 100.005 goes into the file as
    // 100.005000 and the cases close to the epsilon keep their exact distance.
    const std::string sa = std::to_string(a), sb = std::to_string(b);
    std::string text;
    // The remark has to come before the FROM of the loop it describes. A null remark leaves the
    // loop with no kind at all, which one of the failing cases needs.
    if (remark)
        text += std::string("%REMARK/") + remark + "\r\n";
    text += "FROM/" + sa + "," + sa + h + "\r\n";
    text += "GOTO/" + sb + "," + sa + h + "\r\nGOTO/" + sb + "," + sb + h + "\r\n";
    // The last GOTO returns to the starting corner (a, a), so the loop is closed by its own
    // points.
    text += "GOTO/" + sa + "," + sb + h + "\r\nGOTO/" + sa + "," + sa + h + "\r\n";
    return text;
}

struct SImportedPassesFixture : SMachiningUtilityDatabase
{
    // The plan over the file written with the text; the switches given.
    CEntityKey MakePlan(const std::string& text,
                        std::vector<std::pair<std::int32_t, CString>> texts = {},
                        const std::string& name = "passes.apt")
    {
        const std::string path = folder / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before any run opens it. Binary mode keeps the written line ends as they are.
        std::ofstream(path, std::ios::binary) << text;
        // The defaults go in front of the caller's texts. Smoothing and trimming are switched off
        // so that the passes read back are those of the file.
        texts.insert(texts.begin(), {{FileName, "\"" + path + "\""},
                                     {PosSmoothEnabled, "false"},
                                     {EnableTrimToBoundaries, "false"}});
        return MakeKindPlan(kTypeImportedPassesPlan, texts,
                            MakeBoundaries({Box(-500, 500, -500, 500)}), MakeFlatSurfaces(-100));
    }

    bool Run(CEntityKey plan)
    {
        EvaImportedPassesPlan engine(database, plan);
        return engine.Evaluate(nullptr);
    }

    // The links as (level, level it follows), counted from 1.
    std::set<std::pair<int, int>> Links(CEntityKey plan)
    {
        // An entry of follows with next 1 and previous 0 comes back as {1, 2}. Entries with a
        // negative side name no level and are dropped, and the set merges repeated links, so this
        // cannot show that a link was written twice.
        std::set<std::pair<int, int>> links;
        for (const auto& [next, previous] : Read(plan).follows)
            if (next >= 0 && previous >= 0)
                links.insert({previous + 1, next + 1});
        return links;
    }

    // Both the level and a part of the text must match on the same line, so a warning does not
    // count where an error is expected.
    bool Logged(std::int32_t level, const std::string& text)
    {
        for (const CCollectingLogWindow::SLine& line : log.window.Lines())
            if (line.level == level && line.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Every fixture has a folder of its own, so the cases can all use the same file name.
    CScratchFolder folder;
};

using Links = std::set<std::pair<int, int>>;

TEST(EvaImportedPassesPlan, LevelsAreLinkedByTheFileOrByTheSwitches)
{
    // Three separate levels are the fewest that show the difference between a chain and a ring:
    // the closing link {3, 1} is then not just the reverse of {1, 2}.
    const std::string three = OpenLevel(0, 10, 0) + OpenLevel(0, 10, -1) + OpenLevel(0, 10, -2);
    struct SCase
    {
        const char* name;
        std::string text;
        const char* connect;
        const char* closed;
        Links links;
    };
    // LinkClosedPasses only adds the link from last to first when the levels are connected at all.
    // ADJACENT lines replace both switches: with both on, the file's {1, 3} and {2, 3} stand
    // alone, without {1, 2} or {3, 1}. A single level is not linked to itself.
    const SCase cases[] = {
        {"consecutive", three, "true", "false", {{1, 2}, {2, 3}}},
        {"closed", three, "true", "true", {{1, 2}, {2, 3}, {3, 1}}},
        {"not connected", three, "false", "false", {}},
        {"not connected, closed", three, "false", "true", {}},
        {"pairs of the file",
         three + "ADJACENT/1,3\r\nADJACENT/2,3\r\n",
         "true",
         "true",
         {{1, 3}, {2, 3}}},
        {"one level", OpenLevel(0, 10, 0), "true", "true", {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SImportedPassesFixture f;
        const CEntityKey plan =
            f.MakePlan(c.text, {{LinkConnectPairs, c.connect}, {LinkClosedPasses, c.closed}});
        ASSERT_TRUE(f.Run(plan));
        const SPatternOutput out = f.Read(plan);
        // Some cases expect no links, and an import that brought nothing would satisfy them too.
        // This check rules that out.
        EXPECT_FALSE(out.passes.empty());
        EXPECT_EQ(f.Links(plan), c.links);
    }
}

TEST(EvaImportedPassesPlan, ConstantZLevelsNeverClose)
{
    // The second square lies inside the first and below it, so the order of the levels is sound
    // and the check below for a missing warning means something.
    const std::string two = Square(0, 100, 0, "EXTERIOR BOUNDARY") + "END\r\n" +
                            Square(10, 90, -5, "EXTERIOR BOUNDARY") + "END\r\n";
    SImportedPassesFixture f;
    const CEntityKey plan =
        f.MakePlan(two, {{PassesConstantZLevels, "true"}, {LinkClosedPasses, "true"}});
    ASSERT_TRUE(f.Run(plan));
    // Closing is asked for, and a ring of two levels would also hold {2, 1}. Its absence shows
    // that constant Z levels ignore the switch.
    EXPECT_EQ(f.Links(plan), (Links{{1, 2}}));
    EXPECT_FALSE(f.Logged(kLogWarning, "Failed to verify adjacency map"));
}

TEST(EvaImportedPassesPlan, AnotherExtensionIsWarnedOfAndFails)
{
    SImportedPassesFixture f;
    // The text itself is valid and imports under the usual name in other tests, so the failure
    // comes from the extension alone.
    const CEntityKey plan = f.MakePlan(OpenLevel(0, 10, 0), {}, "passes.txt");
    EXPECT_FALSE(f.Run(plan));
    EXPECT_TRUE(f.Logged(kLogWarning, "The file you are attempting to load has an unconventional "
                                      "extension, trying a general load"));
    EXPECT_TRUE(f.Read(plan).passes.empty());
}

TEST(EvaImportedPassesPlan, AFileTheReaderRefusesFailsWithNothingAdded)
{
    // Each text begins with at least one good line, and three of them hold a complete level. The
    // empty output checked below therefore means that a refused file is dropped whole, not kept up
    // to the bad line. In the ADJACENT case, level 2 has not been ended yet when the line names
    // it.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"unknown keyword", OpenLevel(0, 10, 0) + "SPINDL/ON\r\n"},
        {"truncated line", "FROM/0,0,0\r\nGOTO/10,0\r\nEND\r\n"},
        {"no slash", "FROM/0,0,0\r\nGOTO 10,0,0\r\nEND\r\n"},
        {"adjacent before its level ended",
         OpenLevel(0, 10, 0) + "ADJACENT/1,2\r\n" + OpenLevel(0, 10, -1)},
        {"not a number", "FROM/0,0,0\r\nGOTO/nan,0,0\r\nEND\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SImportedPassesFixture f;
        const CEntityKey plan = f.MakePlan(c.text);
        EXPECT_FALSE(f.Run(plan));
        const std::vector<CCollectingLogWindow::SLine> lines = f.log.window.Lines();
        // This must stop the case, since the code below indexes size() - 2, which would wrap
        // around with fewer than two lines.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back().level, kLogError);
        // The closing line names the file. Here / binds tighter than +, so the folder and the name
        // are joined before the surrounding text is added.
        EXPECT_NE(lines.back().text.find("Failed to import specified APT file \"" +
                                         f.folder / "passes.apt" + "\""),
                  std::string::npos)
            << lines.back().text;
        // The line before it must be an error as well: the reader's own reason comes first, then
        // the general message.
        EXPECT_EQ(lines[lines.size() - 2].level, kLogError) << lines[lines.size() - 2].text;
        EXPECT_TRUE(f.Read(plan).passes.empty());
    }
}

TEST(EvaImportedPassesPlan, ConstantZLevelsThatAreNotOneLoopAroundItsHolesFailAndEmptyTheOutput)
{
    // All four files can be read; it is the nesting that fails. A sound level has one exterior
    // loop and holes directly inside it: 200..220 lies outside 0..100, and 40..60 lies inside the
    // hole 10..90 instead of directly in the exterior loop.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"hole outside its exterior loop", Square(0, 100, 0, "EXTERIOR BOUNDARY") +
                                               Square(200, 220, 0, "INTERIOR BOUNDARY") +
                                               "END\r\n"},
        {"two exterior loops", Square(0, 100, 0, "EXTERIOR BOUNDARY") +
                                   Square(200, 300, 0, "EXTERIOR BOUNDARY") + "END\r\n"},
        {"no exterior loop", Square(0, 100, 0, nullptr) + "END\r\n"},
        {"hole holding another loop", Square(0, 100, 0, "EXTERIOR BOUNDARY") +
                                          Square(10, 90, 0, "INTERIOR BOUNDARY") +
                                          Square(40, 60, 0, "INTERIOR BOUNDARY") + "END\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SImportedPassesFixture f;
        const CEntityKey plan = f.MakePlan(c.text, {{PassesConstantZLevels, "true"}});
        EXPECT_FALSE(f.Run(plan));
        // This message, not the one about a failed import, shows that the reader accepted the
        // file. The passes were already known by then, so the output has to be emptied.
        EXPECT_TRUE(f.Logged(kLogError, "Failed to verify imported passes"));
        EXPECT_TRUE(f.OutputFrags(plan, MachiningPasses).empty());
    }

    // The same exterior loop with a hole inside it is sound.
    SImportedPassesFixture f;
    const CEntityKey plan = f.MakePlan(Square(0, 100, 0, "EXTERIOR BOUNDARY") +
                                           Square(40, 60, 0, "INTERIOR BOUNDARY") + "END\r\n",
                                       {{PassesConstantZLevels, "true"}});
    EXPECT_TRUE(f.Run(plan));
    // Both loops belong to one level but are written as two passes.
    EXPECT_EQ(f.Read(plan).passes.size(), 2u);
}

TEST(EvaImportedPassesPlan, OpenOrThreeDimensionalLevelsFailTheVerification)
{
    const std::vector<Cxyz<float>> square = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    const struct
    {
        const char* name;
        bool flat;
        bool closed;
        bool sound;
    } cases[] = {
        {"closed and flat", true, true, true},
        {"open", true, false, false},
        {"three-dimensional", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SImportedPassesFixture f;
        // The text is empty because the file is not read here: the plan only supplies the constant
        // Z switch to the engine.
        const CEntityKey plan = f.MakePlan("", {{PassesConstantZLevels, "true"}});
        // All three cases use the same points at z = 0. Whether the pass is flat or closed is
        // decided by what it records, flatHeight and closed, and not by its coordinates.
        STestPass pass{square, {0, 1, 2, 3}, {}, {}};
        if (c.flat)
            pass.flatHeight = 0;
        const CEntityKey level = CreateTestToolpath(f.database, pass);
        {
            // The level is edited in two steps because its passes and its number are reached
            // through different types. Each holder goes out of scope before the next one opens the
            // same entity.
            CEntityHolderW<CTessLinearBase> toolpath;
            toolpath.Attach(&f.database, level);
            toolpath->passes.front().passKind = 30;
            toolpath->passes.front().closed = c.closed;
        }
        {
            CEntityHolderW<CTessToolpath> toolpath;
            toolpath.Attach(&f.database, level);
            toolpath->toolpathNumber = 0;  // as the run numbers its levels
        }
        EntityList levels;
        levels.Add(level);
        EvaImportedPassesPlan engine(f.database, plan);
        // As the run hands the levels over: with the order written.
        engine.CommitFragAdjacency();
        LiveWorkUnit unit;
        EXPECT_EQ(engine.VerifyImportedPasses(levels, unit), c.sound);
    }
}

TEST(EvaImportedPassesPlan, WithoutConstantZLevelsOnlyOrdinaryPassesPass)
{
    SImportedPassesFixture f;
    // The constant Z switch is left out, so a loop marked as an exterior boundary is not accepted,
    // although the file is read without trouble.
    const CEntityKey plan = f.MakePlan(Square(0, 100, 0, "EXTERIOR BOUNDARY") + "END\r\n");
    EXPECT_FALSE(f.Run(plan));
    EXPECT_TRUE(f.Logged(kLogError, "Failed to verify imported passes"));
}

TEST(EvaImportedPassesPlan, AFollowingLevelOutsideOrAboveIsLoggedAndTheRunSucceeds)
{
    // With b = 100.005 the midpoint is 0.0071 outside, below 0.012. With 100.01 it is 0.0141
    // outside and is logged, as is 110 with 14.1. The last square is inside but at z = 5, above
    // the first level at 0.
    const struct
    {
        const char* name;
        std::string second;
        bool logged;
    } cases[] = {
        {"inside and below", Square(10, 90, -5, "EXTERIOR BOUNDARY"), false},
        // The pass midpoint of a square is its far corner (b, b), outside the
        // first level by (b - 100) * sqrt(2): within 0.012, then beyond it.
        {"just outside, within the epsilon", Square(10, 100.005, -5, "EXTERIOR BOUNDARY"), false},
        {"just beyond the epsilon", Square(10, 100.01, -5, "EXTERIOR BOUNDARY"), true},
        {"outside", Square(10, 110, -5, "EXTERIOR BOUNDARY"), true},
        {"above", Square(10, 90, 5, "EXTERIOR BOUNDARY"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SImportedPassesFixture f;
        const CEntityKey plan =
            f.MakePlan(Square(0, 100, 0, "EXTERIOR BOUNDARY") + "END\r\n" + c.second + "END\r\n",
                       {{PassesConstantZLevels, "true"}});
        // A bad order between levels is only a warning: the run succeeds and both passes stay in
        // the output, unlike a badly nested level, which fails the run.
        EXPECT_TRUE(f.Run(plan));
        EXPECT_EQ(f.Logged(kLogWarning, "Failed to verify adjacency map"), c.logged);
        EXPECT_EQ(f.Read(plan).passes.size(), 2u);
    }
}

// An empty file is no error, but the user is told why nothing came of it.
TEST(EvaImportedPassesPlan, AnEmptyFileSucceedsWithNothing)
{
    SImportedPassesFixture f;
    // Closing is switched on so that the linking also meets a list of no levels, where there is no
    // last or first to join.
    const CEntityKey plan = f.MakePlan("", {{LinkClosedPasses, "true"}});
    EXPECT_TRUE(f.Run(plan));
    EXPECT_TRUE(f.Read(plan).passes.empty());
    EXPECT_TRUE(f.Links(plan).empty());
    EXPECT_TRUE(f.Logged(kLogWarning, "The APT file \"" + f.folder / "passes.apt" +
                                          "\" holds no toolpath, so nothing was imported."));
}

// A folder named as the file opens as a stream with no line in it: it is
// refused by name, not read as an empty file.
TEST(EvaImportedPassesPlan, AFolderNamedAsTheFileIsRefusedByName)
{
    SImportedPassesFixture f;
    // The folder has to exist before MakePlan. The stream there then fails to open and writes
    // nothing, which raises no exception, and the folder stays in place. The other way round, a
    // file would already hold the name.
    std::filesystem::create_directory(f.folder / "passes.apt");
    const CEntityKey plan = f.MakePlan("");
    EXPECT_FALSE(f.Run(plan));
    EXPECT_TRUE(f.Logged(kLogError, "Failed to import specified APT file \"" +
                                        f.folder / "passes.apt" +
                                        "\": it is a folder or another thing that is not a file."));
    EXPECT_TRUE(f.Read(plan).passes.empty());
}
}  // namespace
