/*
 * Feeds APT text to CAPTFile and checks what is read, written and logged. SAPTRead puts the text
 * in a scratch file and reads it on construction into toolpaths, frags and adjacency pairs; its
 * helpers describe that result as text or write it out again through a passes collection. Several
 * tests compare whole files, so the order of remarks and points and the line ends count. The
 * entities live in the database of the SAPTRead that read them, so their keys belong to that
 * instance.
 */
#include "PostProcessing/APTFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/ValueList.h"
#include "Database/EntityStore.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "plans/Framework/PlanTestSupport.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
// Lines joined with the file's line ends.
std::string Lines(const std::vector<std::string>& lines)
{
    // The last line gets its line end too, so blocks made here can be joined with + and still
    // consist of whole lines.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A refused text does not fail the construction: callers have to look at the read flag before they
// use the lists. The fields are initialised before the constructor body runs, so the folder and
// the database are ready for it.
struct SAPTRead
{
    SAPTRead(const std::string& text, bool constantZ)
    {
        const std::string path = folder / "passes.apt";
        WriteWholeFile(path, text);
        LiveWorkUnit unit;
        CAPTFile file(logged.database);
        read = file.ReadAPTFile(path, constantZ, unit, toolpaths, frags, adjacency);
    }

    // The points of the toolpaths read, pass by pass, and each pass's kind.
    std::string Geometry()
    {
        // A toolpath gives its type number, its points and then the kinds of its passes, as in
        // "[5068] 0,0,0 1,0,0 2,0,3 k25". All points come before the kinds, so the text tells how
        // many passes there are but not where each begins.
        std::string text;
        for (const CEntityKey key : toolpaths.Elements()) {
            CEntityHolderR<CTessToolpath> toolpath(&logged.database, key);
            text += "[" + std::to_string(toolpath->GetTypeNumber()) + "]";
            for (std::uint64_t i = 0; i < toolpath->points.PointCount(); ++i) {
                const Cxyz<float> p = toolpath->points.Point(i);
                text += " " + FormatAPTNumber(p.x) + "," + FormatAPTNumber(p.y) + "," +
                        FormatAPTNumber(p.z);
            }
            for (const GridC& pass : toolpath->passes)
                text += " k" + std::to_string(pass.passKind);
        }
        return text;
    }

    // The frags read as one passes collection, with the adjacency read as
    // its frag adjacency (toolpath numbers count from 0), written back the
    // given number of times by one writer, as for so many plans.
    std::string WrittenBack(const CString& toolRemark, int times = 1)
    {
        CEntityKey adjacencyKey = kNoEntity;
        {
            CEntityHolderW<CFragAdjacency> frag(&logged.database, kTypeFragAdjacency, adjacencyKey);
            for (const auto& [a, b] : adjacency)
                frag->followPairs.emplace_back(a - 1, b - 1);
        }
        logged.database.GetEntityStore().CommitEntity(adjacencyKey);
        const CEntityKey key = Collection(frags, adjacencyKey);
        std::ostringstream out;
        CAPTFile file(logged.database);
        // The writer is kept across the rounds because it carries the count of levels written: two
        // levels written twice are numbered 1 to 4, and the pair 2,1 comes out as 4,3 in the
        // second round.
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE(file.WritePasses(out, key, toolRemark));
        return out.str();
    }

    // A passes collection of the frags in the order given.
    CEntityKey Collection(const EntityList& members, CEntityKey adjacencyKey = kNoEntity)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CMachiningPassesCollection> collection(
                &logged.database, kTypeMachiningPassesCollection, key);
            collection->AddKeys(members);
            collection->fragAdjacencyKey = adjacencyKey;
        }
        logged.database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A frag over the read frag's pass from a to b, given in walking order
    // as vertices of the pass (index and point).
    CEntityKey Piece(std::size_t frag, std::uint64_t a, const Cxyz<double>& pa, std::uint64_t b,
                     const Cxyz<double>& pb, bool reversed)
    {
        // Index and point must describe the same vertex, since both are handed on as given. Both
        // ends are marked interior even where a vertex is the first or last of the pass, as 4 and
        // 0 are when the whole open pass is walked backwards.
        CEntityKey key = kNoEntity;
        return CreateToolpathFragRange(key, logged.database, frags.Elements().at(frag),
                                       {a, pa, FragPosition::kInterior},
                                       {b, pb, FragPosition::kInterior}, reversed, true);
    }

    // The collection of the frags written as one level, without a tool remark.
    std::string Written(const std::vector<CEntityKey>& keys, bool* good = nullptr)
    {
        // Without good, a failed write fails the test; with it, the caller gets the result and
        // judges it. The text is returned either way, so a refused level can be checked for having
        // written nothing.
        EntityList members(false);
        for (const CEntityKey key : keys)
            members.Add(key);
        std::ostringstream out;
        CAPTFile file(logged.database);
        const bool written = file.WritePasses(out, Collection(members), "");
        if (good)
            *good = written;
        else
            EXPECT_TRUE(written);
        return out.str();
    }

    CScratchFolder folder;
    SCapturedLogDatabase logged;
    EntityList toolpaths;
    EntityList frags;
    APTAdjacency adjacency;
    bool read = false;
};
}  // namespace

TEST(CAPTFile, NumbersAreFixedPointWithoutTrailingZeros)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Tiny values of either sign become a plain 0 without a minus. The last literal has more
    // digits than a double can hold at that size, so it is exactly 1234567 before it is formatted.
    const Case cases[] = {
        {0.1, "0.1"},   {-2.0, "-2"}, {1.0e-16, "0"},     {-1.0e-16, "0"},
        {12.5, "12.5"}, {3.0, "3"},   {-0.125, "-0.125"}, {1234567.000000000001, "1234567"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAPTNumber(c.value), c.text) << c.value;
}

// CIRCLE gives centre, axis and radius, and the GOTO after it ends the arc: here it runs from
// 10,0,0 about 10,5,0 to 15,5,0, both ends lying 5 from the centre.
TEST(CAPTFile, WrittenPassesReadBackTheSame)
{
    // A closed exterior boundary wholly drawn, then a pass split by a gap.
    const std::string text = Lines({"%REMARK/ Ball 10 5 mm",
                                    "%REMARK/ Toolpath Level 1",
                                    "%REMARK/ EXTERIOR BOUNDARY",
                                    "%REMARK/ DRAW",
                                    "FROM/ 0,0,0",
                                    "GOTO/ 10,0,0",
                                    "CIRCLE/ 10,5,0,0,0,1,5",
                                    "GOTO/ 15,5,0",
                                    "GOTO/ 0,10,0",
                                    "GOTO/ 0,0,0",
                                    "END",
                                    "%REMARK/ Toolpath Level 2",
                                    "%REMARK/ DRAW",
                                    "FROM/ 0,20,0",
                                    "GOTO/ 5,20,0.5",
                                    "%REMARK/ NODRAW",
                                    "GOTO/ 10,20,0.5",
                                    "%REMARK/ DRAW",
                                    "GOTO/ 15,20,0",
                                    "END",
                                    "%REMARK/ Toolpath Adjacency",
                                    "ADJACENT/ 1,2"});
    SAPTRead first(text, false);
    ASSERT_TRUE(first.read) << ::testing::PrintToString(first.logged.window.Texts());
    // The NODRAW stretch in level 2 interrupts the drawing but does not start another toolpath.
    EXPECT_EQ(first.toolpaths.Size(), 2u);
    EXPECT_EQ(first.adjacency, (APTAdjacency{{1, 2}}));
    // A remark holding a slash cannot be read back, so the slash in the tool name is written as a
    // space, which gives the "Ball 10 5 mm" of the first line.
    const std::string written = first.WrittenBack("Ball 10/5 mm");
    EXPECT_EQ(written, text);

    SAPTRead second(written, false);
    ASSERT_TRUE(second.read);
    EXPECT_EQ(second.Geometry(), first.Geometry());
    EXPECT_EQ(second.adjacency, first.adjacency);
}

TEST(CAPTFile, LevelsOfSeveralPlansAreNumberedAcrossTheFile)
{
    SAPTRead first(Lines({"FROM/ 0,0,0", "GOTO/ 1,0,0", "END", "FROM/ 0,1,0", "GOTO/ 1,1,0", "END",
                          "ADJACENT/ 2,1"}),
                   false);
    ASSERT_TRUE(first.read);
    const std::string written = first.WrittenBack("tool", 2);
    EXPECT_NE(written.find("%REMARK/ Toolpath Level 4\r\n"), std::string::npos);
    EXPECT_NE(written.find("ADJACENT/ 2,1\r\n"), std::string::npos);
    EXPECT_NE(written.find("ADJACENT/ 4,3\r\n"), std::string::npos);
    SAPTRead second(written, false);
    ASSERT_TRUE(second.read);
    EXPECT_EQ(second.adjacency, (APTAdjacency{{2, 1}, {4, 3}}));
}

TEST(CAPTFile, KeywordsInAnyCaseAndHeightsWithoutTheConstantZFlag)
{
    // Spaces around the numbers are accepted, and the last point may leave height 0 because the
    // constant Z flag is off.
    SAPTRead read(Lines({"from/ 0,0,0", "goto/ 1,0,0", "Goto/ 2, 0 , 3", "end"}), false);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.Geometry(), "[5068] 0,0,0 1,0,0 2,0,3 k25");
}

TEST(CAPTFile, BadLinesFailTheReadAndLeaveNothingBehind)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool constantZ;
        std::vector<std::string> lines;
    };
    const std::string level = Lines({"FROM/ 0,0,0", "GOTO/ 1,0,0", "END"});
    const Case cases[] = {
        {"FROM twice",
         Lines({"FROM/ 0,0,0", "FROM/ 1,0,0"}),
         false,
         {"Line 2 of the APT file is not a statement that can be read."}},
        {"END right after FROM",
         Lines({"FROM/ 0,0,0", "END"}),
         false,
         {"Line 2 of the APT file is not a statement that can be read."}},
        {"CIRCLE then END",
         Lines({"FROM/ 0,0,0", "CIRCLE/ 0,0,0,0,0,1,1", "END"}),
         false,
         {"Line 3 of the APT file is not a statement that can be read."}},
        {"GOTO off the level",
         level + Lines({"FROM/ 0,0,0", "GOTO/ 1,0,0.5"}),
         true,
         {"Pass does not lie on a constant Z plane",
          "POINT/ 1.000000, 0.000000, 0.500000 at line 5"}},
        {"CIRCLE off the level",
         Lines({"FROM/ 1,0,0", "CIRCLE/ 0,0,1,0,0,1,1", "GOTO/ -1,0,0"}),
         true,
         {"Pass does not lie on a constant Z plane",
          "CIRCLE/ -1.000000, 0.000000, 0.000000, 0.000000, 0.000000, 1.000000, 1.000000 at "
          "line 3"}},
        {"ADJACENT past the levels",
         level + level + Lines({"ADJACENT/ 1,3"}),
         false,
         {"Toolpath has not yet been defined", "ADJACENT/ 1 , 3 at line 7"}},
        {"unknown keyword",
         level + Lines({"FOO/ 1"}),
         false,
         {"Token FOO not supported in APT file"}},
        {"not a number",
         level + Lines({"FROM/ nan,0,0"}),
         false,
         {"Line 4 of the APT file is not a statement that can be read."}},
        {"remark holding a slash",
         level + Lines({"%REMARK/ a/b"}),
         false,
         {"Line 4 of the APT file is not a statement that can be read."}},
        {"a very long line",
         level + std::string(1 << 20, 'x') + "\r\n",
         false,
         {"Line 4 of the APT file is not a statement that can be read."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SAPTRead read(c.text, c.constantZ);
        EXPECT_FALSE(read.read);
        EXPECT_TRUE(read.toolpaths.IsEmpty());
        EXPECT_TRUE(read.frags.IsEmpty());
        std::vector<std::string> lines;
        // Takes what follows the first ": " and drops the last character. If "warning: abc" is
        // logged with a one-character line end, the size is 13 and the mark is at 7, so 3
        // characters are taken from position 9, which leaves "abc".
        for (const std::string& line : read.logged.window.Texts())
            lines.push_back(line.substr(line.find(": ") + 2, line.size() - line.find(": ") - 3));
        EXPECT_EQ(lines, c.lines);
        // The level read before the bad line is gone from the database too.
        CEntityStore& store = read.logged.database.GetEntityStore();
        EXPECT_TRUE(store.GetKeysOfType(kTypeTessToolpathImported).IsEmpty());
        EXPECT_TRUE(store.GetKeysOfType(kTypeTessToolpathZImported).IsEmpty());
        EXPECT_TRUE(store.GetKeysOfType(kTypeToolpathFrag).IsEmpty());
    }
}

TEST(CAPTFile, RunsOfFragsAreSortedAlongTheirPassAndKeepTheirDirection)
{
    struct Case
    {
        const char* name;
        std::string pass;
        // Pieces of the read frag: start and end vertex (walking order), reversed.
        std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>> pieces;
        std::vector<std::string> level;
    };
    // Both passes have five points, numbered 0 to 4. In the square the last repeats the first, so
    // vertices 4 and 0 are one place and a piece may run across it.
    const std::string open =
        Lines({"FROM/ 0,0,0", "GOTO/ 1,0,0", "GOTO/ 2,0,0", "GOTO/ 3,0,0", "GOTO/ 4,0,0", "END"});
    const std::string square = Lines({"%REMARK/ EXTERIOR BOUNDARY", "FROM/ 0,0,0", "GOTO/ 1,0,0",
                                      "GOTO/ 1,1,0", "GOTO/ 0,1,0", "GOTO/ 0,0,0", "END"});
    // A pass is written whole, and the pieces decide which stretches are drawn. On the open pass
    // the reversed pieces 2 to 1 and 4 to 3 give a walk from vertex 4: drawn to 3, not drawn to 2,
    // drawn to 1, not drawn to 0. A closed pass starts at a piece and returns there: with pieces 1
    // to 2 and 3 to 4 it starts and ends at vertex 1. The piece 3 to 1 crosses the seam, whose
    // point is written once.
    const Case cases[] = {
        {"an open pass walked backwards whole",
         open,
         {{4, 0, true}},
         {"DRAW", "FROM/ 4,0,0", "GOTO/ 3,0,0", "GOTO/ 2,0,0", "GOTO/ 1,0,0", "GOTO/ 0,0,0"}},
        {"reversed pieces given in grid order are written from the pass's end",
         open,
         {{2, 1, true}, {4, 3, true}},
         {"DRAW", "FROM/ 4,0,0", "GOTO/ 3,0,0", "NODRAW", "GOTO/ 2,0,0", "DRAW", "GOTO/ 1,0,0",
          "NODRAW", "GOTO/ 0,0,0"}},
        {"forward pieces out of order, the pass's ends not drawn",
         open,
         {{3, 4, false}, {1, 2, false}},
         {"NODRAW", "FROM/ 0,0,0", "GOTO/ 1,0,0", "DRAW", "GOTO/ 2,0,0", "NODRAW", "GOTO/ 3,0,0",
          "DRAW", "GOTO/ 4,0,0"}},
        {"a closed pass from its first piece round to it again, one boundary remark",
         square,
         {{3, 4, false}, {1, 2, false}},
         {"EXTERIOR BOUNDARY", "DRAW", "FROM/ 1,0,0", "GOTO/ 1,1,0", "NODRAW", "GOTO/ 0,1,0",
          "DRAW", "GOTO/ 0,0,0", "NODRAW", "GOTO/ 1,0,0"}},
        {"a piece over the seam of a closed pass",
         square,
         {{3, 1, false}},
         {"EXTERIOR BOUNDARY", "DRAW", "FROM/ 0,1,0", "GOTO/ 0,0,0", "GOTO/ 1,0,0", "NODRAW",
          "GOTO/ 1,1,0", "GOTO/ 0,1,0"}},
        {"a closed pass walked backwards",
         square,
         {{2, 1, true}},
         {"EXTERIOR BOUNDARY", "DRAW", "FROM/ 1,1,0", "GOTO/ 1,0,0", "NODRAW", "GOTO/ 0,0,0",
          "GOTO/ 0,1,0", "GOTO/ 1,1,0"}},
    };
    const Cxyz<double> openPoints[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    const Cxyz<double> squarePoints[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SAPTRead read(c.pass, false);
        ASSERT_TRUE(read.read);
        // The tables repeat the coordinates of the two pass texts, so a new pass text needs a
        // table of its own and a choice here.
        const Cxyz<double>* points = c.pass == open ? openPoints : squarePoints;
        std::vector<CEntityKey> pieces;
        for (const auto& [a, b, reversed] : c.pieces)
            pieces.push_back(read.Piece(0, a, points[a], b, points[b], reversed));
        std::vector<std::string> expected{"%REMARK/ Toolpath Level 1"};
        for (const std::string& line : c.level)
            expected.push_back(line.find('/') == std::string::npos ? "%REMARK/ " + line : line);
        expected.push_back("END");
        const std::string written = read.Written(pieces);
        EXPECT_EQ(written, Lines(expected));

        // Read back, the drawn stretches run the way the pieces did.
        SAPTRead back(written, false);
        ASSERT_TRUE(back.read);
        std::vector<std::string> drawn;
        for (const CEntityKey key : back.frags.Elements()) {
            CEntityHolderR<CToolpathFrag> frag(&back.logged.database, key);
            CEntityHolderR<CTessToolpath> toolpath(&back.logged.database, frag->toolpathKey);
            // A reversed frag is walked from its end vertex, so the two are swapped to get the
            // points in walking order.
            const Cxyz<double> from = frag->reversed ? frag->end.point : frag->start.point;
            const Cxyz<double> to = frag->reversed ? frag->start.point : frag->end.point;
            drawn.push_back(FormatAPTNumber(from.x) + "," + FormatAPTNumber(from.y) + ">" +
                            FormatAPTNumber(to.x) + "," + FormatAPTNumber(to.y));
        }
        std::vector<std::string> given;
        for (const auto& [a, b, reversed] : c.pieces)
            given.push_back(FormatAPTNumber(points[a].x) + "," + FormatAPTNumber(points[a].y) +
                            ">" + FormatAPTNumber(points[b].x) + "," +
                            FormatAPTNumber(points[b].y));
        // A case may give the piece 3 to 4 before 1 to 2 while the file has them sorted along the
        // pass, so order is left out of the comparison. Equal lists also show that undrawn
        // stretches give no frags and that no piece was split or joined.
        std::sort(drawn.begin(), drawn.end());
        std::sort(given.begin(), given.end());
        EXPECT_EQ(drawn, given);
    }
}

TEST(CAPTFile, UncoveredPassesFollowAndMixedDirectionsOnOnePassAreRefused)
{
    // A level of two passes, a piece on the second only.
    SAPTRead read(
        Lines({"FROM/ 0,0,0", "GOTO/ 1,0,0", "FROM/ 0,1,0", "GOTO/ 1,1,0", "GOTO/ 2,1,0", "END"}),
        false);
    ASSERT_TRUE(read.read);
    ASSERT_EQ(read.frags.Size(), 2u);
    const CEntityKey piece = read.Piece(1, 2, {2, 1, 0}, 1, {1, 1, 0}, true);
    // The pass with the piece comes first although it was read second. It is walked from 2,1,0
    // because the piece is reversed, and its rest, from 1,1,0 to 0,1,0, is not drawn. The pass
    // without a piece follows undrawn, in the direction it was read.
    EXPECT_EQ(read.Written({piece}),
              Lines({"%REMARK/ Toolpath Level 1", "%REMARK/ DRAW", "FROM/ 2,1,0", "GOTO/ 1,1,0",
                     "%REMARK/ NODRAW", "GOTO/ 0,1,0", "%REMARK/ NODRAW", "FROM/ 0,0,0",
                     "GOTO/ 1,0,0", "END"}));

    // This piece runs from vertex 0 to 1 and the earlier one from 2 to 1. They do not overlap, but
    // they walk the pass in opposite directions, so no single walk can keep both. The level is
    // refused before any text reaches the stream.
    const CEntityKey forward = read.Piece(1, 0, {0, 1, 0}, 1, {1, 1, 0}, false);
    bool good = true;
    EXPECT_EQ(read.Written({forward, piece}, &good), "");
    EXPECT_FALSE(good);
    const std::vector<std::string> lines = read.logged.window.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Toolpath level 1 has frags running both ways along one pass: it "
                            "cannot be written as APT."),
              std::string::npos);
}

TEST(CAPTFile, PlansAreWrittenWithTheirToolRemarkAndAPlanWithoutOutputFails)
{
    RegisterTestPlanKinds();
    SAPTRead read(Lines({"FROM/ 0,0,0", "GOTO/ 1,0,0", "END"}), false);
    ASSERT_TRUE(read.read);
    CEntityDatabase& database = read.logged.database;
    const CEntityKey passes = read.Collection(read.frags);
    const auto plan = [&](bool withOutput) {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(database.CreateEntity(kTypeBareTestPlan, key));
        if (withOutput) {
            CEntityHolderW<CPlanBase> p;
            p.Attach(&database, key);
            p->BindOutput(kMachiningPasses, passes, false, "");
        }
        return key;
    };
    EntityList plans(false);
    // Both plans have the same passes collection as output, yet their levels are numbered 1 and 2,
    // because the count runs on from plan to plan.
    plans.Add(plan(true));
    plans.Add(plan(true));
    const std::string path = read.folder / "plans.apt";
    LiveWorkUnit unit;
    CAPTFile file(database);
    ASSERT_TRUE(file.WriteAPTFile(path, plans, unit));
    const std::string level = Lines({"%REMARK/ DRAW", "FROM/ 0,0,0", "GOTO/ 1,0,0", "END"});
    const std::string text = ReadWholeFile(path);
    // Each plan's block opens with a remark of its tool.
    const std::string tool = text.substr(0, text.find("%REMARK/ Toolpath Level 1"));
    EXPECT_EQ(tool.find("%REMARK/ "), 0u);
    EXPECT_EQ(tool.find("\r\n"), tool.size() - 2);
    EXPECT_EQ(text, tool + Lines({"%REMARK/ Toolpath Level 1"}) + level + tool +
                        Lines({"%REMARK/ Toolpath Level 2"}) + level);

    // What was written before the plan without output stays.
    plans.Add(plan(false));
    // A new writer numbers its levels from 1 again, so the two blocks match the earlier text.
    EXPECT_FALSE(CAPTFile(database).WriteAPTFile(path, plans, unit));
    EXPECT_EQ(ReadWholeFile(path), text);
    // An empty list of plans is a valid request, and it replaces the existing file with an empty
    // one.
    EXPECT_TRUE(CAPTFile(database).WriteAPTFile(path, EntityList(false), unit));
    EXPECT_EQ(ReadWholeFile(path), "");
    EXPECT_FALSE(CAPTFile(database).WriteAPTFile(read.folder / "none/x.apt", plans, unit));
}
