/*
 * Writes small CL data files from records given as text or points, imports them and checks the
 * toolpath collections, feeds, arcs and reports that come out. SImport does the whole round in its
 * constructor, so a test builds one and then looks at its result. Its helpers go from a collection
 * to its frags and on to the toolpaths and their grids. Most tests run a table of cases, each with
 * a scratch folder and log database of its own.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Core/ValueList.h"
#include "Geometry/GridC.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "PostProcessing/CLDFile.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"

namespace {
// CL data records as text ("type subtype words"), or a motion record of
// points; the file is written, imported and its collections read back.
struct SRecord
{
    // Empty text marks a motion record, which is written from the points instead; a record has one
    // or the other.
    std::string text;
    std::vector<Cxyz<double>> points;
};

SRecord Text(std::string text)
{
    return {std::move(text), {}};
}

SRecord Motion(std::vector<Cxyz<double>> points)
{
    return {"", std::move(points)};
}

// After the subtype come a word 0, the shaft radius and the corner radius. The import gives the
// diameter, so tests expect 10 for the radius 5.
const SRecord kTool = Text("-2000 20 0 5.0 1.0");  // R 5, r 1
const SRecord kRapid = Text("2000 5");
const SRecord kEnd = Text("14000 0");

// The value is text so that a case can spell it with its decimal point; "500.0" makes the record
// "2000 1009 500.0".
SRecord Feed(const char* value)
{
    return Text(std::string("2000 1009 ") + value);
}

// The two zeros are the integers a motion record carries before its coordinates; the point follows
// as three reals.
SRecord Start(const char* point)
{
    return Text(std::string("5000 3 0 0 ") + point);
}

// A circle about the centre and axis; its moves are the next record's.
SRecord Circle(const char* centreAndAxis)
{
    // Five zeros fill the words before the centre. The record holds no end point: without a motion
    // record after it the circle can't be read.
    return Text(std::string("3000 2 0 0 0 0 0 ") + centreAndAxis);
}

// Everything happens on construction: write the records, close the file, import it, copy the
// reports. Later calls only read the outcome, and add to held.
struct SImport
{
    explicit SImport(const std::vector<SRecord>& records)
    {
        const std::string path = folder / "part.cld";
        {
            CCLDFile writer;
            // EXPECT and not ASSERT, since the fatal form returns from the function and can't be
            // used in a constructor.
            EXPECT_TRUE(writer.Open(path, {folder.Path()}));
            for (const SRecord& record : records) {
                if (record.text.empty())
                    writer.WriteMotionRecord(5000, 5, 0, 0, record.points, {});
                else
                    writer.WriteTextRecord(record.text);
            }
            writer.Close();
        }
        // In force until the constructor ends; the helpers below therefore name the database in
        // each holder they open.
        CScopedThreadDatabase thread(&logged.database);
        CCLDFile reader(path);
        result = reader.ReadCLDFile(logged.database, collections);
        for (const SCLDReport& report : reader.Reports())
            reports.push_back(report.text);
    }

    // Each call opens one more holder and keeps it, so the returned reference is good as long as
    // the SImport lives, also across later calls. An index past the end throws from at().
    CTessToolpathCollection& Collection(std::size_t index)
    {
        const CEntityKey key = collections.Elements().at(index);
        held.emplace_back(&logged.database, key);
        return *held.back();
    }

    // The toolpaths of the collection's frags, in member order, each once.
    template <class TVisit> void ForEachToolpath(std::size_t index, TVisit visit)
    {
        // Only the key before is compared, which is enough as long as frags of one toolpath stand
        // side by side in the member list.
        CEntityKey last = kNoEntity;
        for (const CEntityKey frag : Collection(index).GetMembers().Elements()) {
            CEntityHolderR<CToolpathFrag> f(&logged.database, frag);
            if (f->toolpathKey == last)
                continue;
            last = f->toolpathKey;
            // The holder is a temporary that lives until visit returns; a visitor must copy what
            // it needs and not keep the reference.
            visit(*CEntityHolderR<CTessToolpath>(&logged.database, last));
        }
    }

    std::vector<std::int32_t> ToolpathKinds(std::size_t index)
    {
        std::vector<std::int32_t> kinds;
        ForEachToolpath(index, [&](const CTessToolpath& toolpath) {
            kinds.push_back(toolpath.GetTypeNumber());
        });
        return kinds;
    }

    // Codes of every position of every toolpath of the collection.
    std::vector<CGridVal> Codes(std::size_t index, std::size_t& pointCount)
    {
        std::vector<CGridVal> codes;
        ForEachToolpath(index, [&](const CTessToolpath& toolpath) {
            // Adds to the caller's count without clearing it, so the caller has to start it at 0.
            pointCount += toolpath.points.PointCount();
            for (const GridC& pass : toolpath.passes) {
                FGridC view(pass);
                for (std::uint64_t i = 0; i < view.count; ++i)
                    codes.push_back(GetGridPoint(view, i));
            }
        });
        return codes;
    }

    // For each run of frags of one move class: whether the class is the
    // rapid one, and the feed the collection gives that class.
    std::vector<std::pair<bool, double>> FragFeeds(std::size_t index)
    {
        const CTessToolpathCollection& c = Collection(index);
        const std::vector<double> feeds = c.feedRates.Elements();
        std::vector<std::pair<bool, double>> runs;
        for (const CEntityKey frag : c.GetMembers().Elements()) {
            // Just the number is copied out of the temporary holder, which is gone after this
            // statement.
            const std::int32_t moveClass =
                CEntityHolderR<CToolpathFrag>(&logged.database, frag)->moveClass;
            // Class 0 is the rapid one, and the class is also the index into the feeds. A class
            // without a feed gives -1, which no case expects, so it shows as a mismatch. The sign
            // is tested before the cast, which would turn a negative class into a huge index.
            const std::pair<bool, double> run{
                moveClass == 0,
                moveClass >= 0 && std::size_t(moveClass) < feeds.size() ? feeds[moveClass] : -1};
            // Neighbours with the same pair are joined: frags at 300, 300 and 700 give two runs. A
            // feed that returns after another makes a new run.
            if (runs.empty() || runs.back() != run)
                runs.push_back(run);
        }
        return runs;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // holders in held let go before the database and the folder go.
    CSettingsSandbox settings;
    CScratchFolder folder;
    SCapturedLogDatabase logged;
    EntityList collections;
    SCLDImportResult result;
    std::vector<std::string> reports;
    std::deque<CEntityHolderR<CTessToolpathCollection>> held;  // references stay put
};

// The same order as the first entries of feedRates: rapid, ramp down, cutting, ramp up. Entry 0 is
// the one that belongs to move class 0.
std::vector<double> FeedsOf(const CTessToolpathCollection& c)
{
    return {c.rapidFeedRate, c.rampDownFeedRate, c.cuttingFeedRate, c.rampUpFeedRate};
}
}  // namespace

TEST(CCLDFileImport, OneToolGivesOneCollectionWithRapidThenFeedMoves)
{
    // No feed record follows the rapid one, yet the moves after the rapid are at 500 again: a
    // rapid record doesn't cancel the feed set before it.
    SImport import({kTool, Feed("500.0"), kRapid, Start("0.0 0.0 10.0"),
                    Motion({{0, 0, 1}, {10, 0, 1}}), Motion({{20, 0, 1}, {20, 10, 1}}), kEnd});
    EXPECT_EQ(import.result.outcome, ECLDImport::kSuccess);
    EXPECT_TRUE(import.reports.empty());
    ASSERT_EQ(import.collections.Size(), 1u);
    const CTessToolpathCollection& c = import.Collection(0);
    // No record holds 100000; the import itself supplies this feed when there is a rapid record.
    EXPECT_EQ(FeedsOf(c), (std::vector<double>{100000, 500, 500, 500}));
    EXPECT_EQ(c.feedRates.Elements(), (std::vector<double>{100000, 500, 500, 500}));
    EXPECT_EQ(c.toolGeometry.ToolCutterDiameter, 10);
    EXPECT_EQ(c.toolGeometry.ToolCornerRadius, 1);
    EXPECT_EQ(c.toolMode, CTessBoundaryCollection::kModeToolRecorded);
    // Rapid and feed moves end up in two toolpaths of different types, in the order of the file.
    EXPECT_EQ(import.ToolpathKinds(0), (std::vector<std::int32_t>{5072, 5088}));
}

// Moves a feed record gives are cut at that feed, never put in the rapid
// class, though a file without a rapid record has its fastest feed where the
// rapid feed would be; moves after a rapid record alone are rapids.
TEST(CCLDFileImport, MovesAtAFeedAreCutAtItAndOnlyRapidRecordsGiveRapids)
{
    using Runs = std::vector<std::pair<bool, double>>;
    const struct
    {
        const char* name;
        std::vector<SRecord> records;
        // Runs as FragFeeds gives them. With feeds of 300 and 700 the rapid entry is 700 too, so
        // the false in {false, 700} is what tells that these moves got a class of their own and
        // weren't put in class 0.
        Runs runs;
        // A move before the first feed record takes the feed that comes later, 500. With no feed
        // record at all the feeds are 1.
        std::vector<double> feeds;  // rapid, ramp down, cutting, ramp up
    } cases[] = {
        {"one feed, no rapid record",
         {kTool, Feed("500.0"), Motion({{0, 0, 1}, {10, 0, 1}, {10, 10, 1}}), kEnd},
         {{false, 500}},
         {500, 500, 500, 500}},
        {"two feeds, no rapid record",
         {kTool, Feed("300.0"), Motion({{0, 0, 1}, {10, 0, 1}}), Feed("700.0"),
          Motion({{20, 0, 1}, {20, 10, 1}}), kEnd},
         {{false, 300}, {false, 700}},
         {700, 300, 300, 300}},
        {"a move before the first feed record",
         {kTool, Motion({{0, 0, 1}, {10, 0, 1}}), Feed("500.0"), Motion({{20, 0, 1}, {20, 10, 1}}),
          kEnd},
         {{false, 500}},
         {500, 500, 500, 500}},
        {"no feed record",
         {kTool, Motion({{0, 0, 1}, {10, 0, 1}, {10, 10, 1}}), kEnd},
         {{false, 1}},
         {1, 1, 1, 1}},
        {"a rapid record, then one feed",
         {kTool, Feed("500.0"), kRapid, Start("0.0 0.0 10.0"), Motion({{0, 0, 1}, {10, 0, 1}}),
          Motion({{20, 0, 1}, {20, 10, 1}}), kEnd},
         {{true, 100000}, {false, 500}},
         {100000, 500, 500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SImport import(c.records);
        EXPECT_EQ(import.result.outcome, ECLDImport::kSuccess);
        ASSERT_EQ(import.collections.Size(), 1u);
        EXPECT_EQ(import.FragFeeds(0), c.runs);
        EXPECT_EQ(FeedsOf(import.Collection(0)), c.feeds);
    }
}

TEST(CCLDFileImport, UnitsRecordsScaleLaterLengths)
{
    // The tool record comes after the units record and has radius 5, so an unscaled diameter is
    // 10. Code 173 multiplies by 25.4 to 254 and code 172 by 10 to 100, while 171 with a factor of
    // 2.0 gives 20.
    struct Case
    {
        const char* units;
        double diameter;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"9000 9 173 1.0", 254, {}},
        {"9000 9 171 25.4", 254, {"CLD record 1: Ignoring scaling factor of 25.4"}},
        {"9000 9 172 1.0", 100, {}},
        {"9000 9 171 2.0", 20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        SImport import({Text(c.units), kTool, Motion({{0, 0, 0}, {1, 0, 0}}), kEnd});
        EXPECT_EQ(import.reports, c.reports);
        ASSERT_EQ(import.collections.Size(), 1u);
        // Lengths are stored as 32-bit reals, in which 25.4 isn't exact, so the scaled diameter is
        // compared with a tolerance.
        EXPECT_NEAR(import.Collection(0).toolGeometry.ToolCutterDiameter, c.diameter, 1e-4);
    }
}

TEST(CCLDFileImport, SpindleRecordGivesSpeedAndDirection)
{
    // The last word picks the direction: 59 gives 1, counter-clockwise, and 60 gives 0. A record
    // that ends after the speed is accepted and also gives 0.
    struct Case
    {
        const char* spindle;
        double speed;
        std::int32_t direction;
    };
    const Case cases[] = {
        {"2000 1031 1200.0 0 59", 1200, 1},
        {"2000 1031 1200.0 0 60", 1200, 0},
        {"2000 1031 800.0", 800, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spindle);
        SImport import({kTool, Text(c.spindle), Motion({{0, 0, 0}, {1, 0, 0}}), kEnd});
        ASSERT_EQ(import.collections.Size(), 1u);
        EXPECT_EQ(import.Collection(0).spindleSpeed, c.speed);
        EXPECT_EQ(import.Collection(0).spindleCounterClockwise, c.direction);
    }
}

TEST(CCLDFileImport, CirclesBecomeArcsOrStraightMoves)
{
    struct Case
    {
        const char* name;
        const char* circle;
        std::vector<Cxyz<double>> points;
        // Kind expected of the arc centres: 5 for counter-clockwise, 4 for clockwise.
        int arcKind;  // 0: straight moves only
    };
    // The middle point read is the one at count / 2: here the second of three.
    const Cxyz<double> q{7.0710678, 7.0710678, 0};
    // Both points lie on the circle of radius 10 about the origin, at 45 degrees to either side of
    // the start (10, 0, 0), as 10 / sqrt(2) = 7.0710678.
    const Cxyz<double> qBelow{7.0710678, -7.0710678, 0};
    // With three points the middle one is at 3 / 2 = 1, so (0, 10, 0) or (0, -10, 0) decides the
    // sense, and the first two cases give an axis that points the other way. In the last two the
    // end point is 9.999 or 9.9999 from the centre instead of 10, one on each side of the
    // tolerance.
    const Case cases[] = {
        // The axis given is -Z; the middle point decides the sense.
        {"middle to the left turns counter-clockwise",
         "0.0 0.0 0.0 0.0 0.0 -1.0",
         {q, {0, 10, 0}, {-10, 0, 0}},
         5},
        {"middle to the right turns clockwise",
         "0.0 0.0 0.0 0.0 0.0 1.0",
         {qBelow, {0, -10, 0}, {-10, 0, 0}},
         4},
        {"radius shrinking by 1e-3 is straight",
         "0.0 0.0 0.0 0.0 0.0 1.0",
         {q, {0, 10, 0}, {-9.999, 0, 0}},
         0},
        {"radius shrinking by 1e-4 is an arc",
         "0.0 0.0 0.0 0.0 0.0 1.0",
         {q, {0, 10, 0}, {-9.9999, 0, 0}},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SImport import({kTool, Start("10.0 0.0 0.0"), Circle(c.circle), Motion(c.points), kEnd});
        EXPECT_EQ(import.reports, std::vector<std::string>());
        ASSERT_EQ(import.collections.Size(), 1u);
        std::size_t points = 0;
        std::vector<int> arcKinds;
        // Arc centres sit among the positions of a pass and are told apart by their code. A circle
        // may have more than one, so all kinds are collected and must agree.
        for (const CGridVal& code : import.Codes(0, points))
            if (code.IsPlanarArcCentre())
                arcKinds.push_back(code.Kind());
        if (c.arcKind == 0) {
            EXPECT_TRUE(arcKinds.empty());
            // The start point and the three points of the motion record, with no centre added.
            EXPECT_EQ(points, 4u);
        } else {
            // Without this an import that made no arc at all would pass, as the loop below would
            // have nothing to check.
            ASSERT_FALSE(arcKinds.empty());
            for (const int kind : arcKinds)
                EXPECT_EQ(kind, c.arcKind);
        }
    }
}

TEST(CCLDFileImport, EachToolLoadGetsItsOwnCollectionAndFeeds)
{
    // A multi-axis record off and a motion record of one point between the
    // loads must not move the second load's feeds onto the first.
    SImport import({kTool, Text("2000 1055 1.0"), Feed("300.0"), Start("0.0 0.0 0.0"),
                    Motion({{1, 0, 0}, {2, 0, 0}}), Text("9000 2 0"), Text("2000 1055 2.0"),
                    Feed("700.0"), Motion({{3, 0, 0}}), Motion({{4, 0, 0}}), kEnd});
    EXPECT_EQ(import.result.outcome, ECLDImport::kSuccess);
    // One tool definition serves both: the split comes from the second tool load, and the tool
    // numbers 1 and 2 from the load records.
    ASSERT_EQ(import.collections.Size(), 2u);
    EXPECT_EQ(import.Collection(0).toolNumber, 1);
    // Each collection has one feed and the file no rapid record, so the four entries are equal; a
    // 700 here would mean that feeds were handed out to the wrong load.
    EXPECT_EQ(FeedsOf(import.Collection(0)), (std::vector<double>{300, 300, 300, 300}));
    EXPECT_EQ(import.Collection(1).toolNumber, 2);
    EXPECT_EQ(FeedsOf(import.Collection(1)), (std::vector<double>{700, 700, 700, 700}));
}

TEST(CCLDFileImport, FaultyRecordsAnswerPartialSuccessAndKeepWhatWasBuilt)
{
    // In all but the last case a good tool and move come first, and their collection must survive
    // the fault. After the refused tool definition the later moves give no second collection.
    struct Case
    {
        const char* name;
        std::vector<SRecord> records;
        std::size_t collections;
        std::vector<std::string> reports;
    };
    // In the "not a number" case the last word has no decimal point and goes into the file as an
    // integer. 2143289344 is 0x7FC00000, which read as a 32-bit real is a NaN, so the third
    // coordinate is refused.
    const Case cases[] = {
        {"corner radius above the radius",
         {kTool, Motion({{0, 0, 0}, {1, 0, 0}}), Text("-2000 20 0 1.0 2.0"),
          Motion({{5, 0, 0}, {6, 0, 0}}), kEnd},
         1,
         {"CLD record 3: Invalid tool definition. (shaft radius 1.000000, corner radius "
          "2.000000)"}},
        {"circle before the end record",
         {kTool, Motion({{0, 0, 0}, {1, 0, 0}}), Circle("0.0 0.0 0.0 0.0 0.0 1.0"), kEnd},
         1,
         {"CLD record 3: Failed to read record data."}},
        {"circle as the very last record",
         {kTool, Motion({{0, 0, 0}, {1, 0, 0}}), Circle("0.0 0.0 0.0 0.0 0.0 1.0")},
         1,
         {"CLD record 3: Unexpected end of CLD file.",
          "CLD record 3: Failed to read record data."}},
        {"point cut short",
         {kTool, Motion({{0, 0, 0}, {1, 0, 0}}), Text("5000 5 0 0 1.0 2.0"), kEnd},
         1,
         {"CLD record 3: Failed to read record data."}},
        {"not a number",
         {kTool, Motion({{0, 0, 0}, {1, 0, 0}}), Text("5000 5 0 0 1.0 2.0 2143289344"), kEnd},
         1,
         {"CLD record 3: Failed to read record data."}},
        {"tool definition cut short",
         {Text("-2000 20 0 5.0"), kEnd},
         0,
         {"CLD record 1: Failed to read record data."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SImport import(c.records);
        EXPECT_EQ(import.result.outcome, ECLDImport::kPartialSuccess);
        // Counts reports and not distinct records: the circle at the very end gives two reports,
        // both for record 3, and counts as 2.
        EXPECT_EQ(import.result.faultyRecords, c.reports.size());
        EXPECT_EQ(import.reports, c.reports);
        EXPECT_EQ(import.collections.Size(), c.collections);
    }
}

// Moves are made into toolpaths only with a tool: the first move that
// comes before any tool definition is told once, naming the file and the
// record, and what is built after a tool definition is kept.
TEST(CCLDFileImport, MovesBeforeAnyToolAreToldWithTheRecordToAdd)
{
    // Record numbers start at 1 and count records of every sort, so moves after a rapid record are
    // told as record 2. A start point counts as a move, and a tool load doesn't stand in for a
    // tool definition.
    const struct
    {
        const char* name;
        std::vector<SRecord> records;
        std::size_t collections;
        const char* told;  // null for nothing told
    } cases[] = {
        {"moves and no tool",
         {kRapid, Motion({{0, 0, 0}, {1, 0, 0}}), Motion({{2, 0, 0}}), kEnd},
         0,
         "\", record 2: a move comes before any tool definition"},
        {"a start point before the tool",
         {Start("0.0 0.0 10.0"), kTool, Motion({{0, 0, 0}, {1, 0, 0}}), kEnd},
         1,
         "\", record 1: a move comes before any tool definition"},
        {"a tool load is no tool definition",
         {Text("2000 1055 1.0"), Motion({{0, 0, 0}, {1, 0, 0}}), kEnd},
         0,
         "\", record 2: a move comes before any tool definition"},
        {"the tool first", {kTool, Motion({{0, 0, 0}, {1, 0, 0}}), kEnd}, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SImport import(c.records);
        EXPECT_EQ(import.collections.Size(), c.collections);
        if (!c.told) {
            EXPECT_TRUE(import.reports.empty());
            continue;
        }
        // Exactly one report, even in the first case, where two motion records come without a
        // tool.
        ASSERT_EQ(import.reports.size(), 1u);
        const std::string& told = import.reports[0];
        // rfind with position 0 tries just the start of the string, so this asks whether the
        // report begins with the file's name.
        EXPECT_EQ(told.rfind("CL data file \"" + (import.folder / "part.cld"), 0), 0u) << told;
        // The expected text opens with the quote that closes the file name, which ties the record
        // number to the place right after it.
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find("Add a tool definition record (type 2000, subtype 20"),
                  std::string::npos)
            << told;
        // Partial success also where no collection was built; failure is kept for a file whose
        // format isn't known, as the next test shows.
        EXPECT_EQ(import.result.outcome, ECLDImport::kPartialSuccess);
    }
}

TEST(CCLDFileImport, FileOfNoKnownFormatFails)
{
    CScratchFolder folder;
    const std::string path = folder / "text.cld";
    // Plain text whose first bytes fit none of the three record headers, so the import ends before
    // any record is read.
    WriteWholeFile(path, "not CL data at all\n");
    SCapturedLogDatabase logged;
    EntityList collections;
    CCLDFile reader(path);
    EXPECT_EQ(reader.ReadCLDFile(logged.database, collections).outcome, ECLDImport::kFailure);
    EXPECT_TRUE(collections.IsEmpty());
}
