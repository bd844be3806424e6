/*
 * Checks the records that toolpath plans send to a recording host, decoding them field by field at
 * fixed byte offsets. Test frags are gathered into a passes collection, bound as a plan's Toolpath
 * output and translated, either as plain moves or as moves that carry feed rates. A header opens
 * the toolpath and a 700 closes it, with points, arcs, levels and rapid breaks between. Later
 * tests switch summaries on, which adds tool data and lets plans that write files be translated.
 * That switch stays on for the translator's later calls, so the behaviour without it is checked
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/MathConstants.h"
#include "plans/Framework/EntityHolders.h"
#include "Host/HostRecording.h"
#include "Host/KLVHBPlanTranslator.h"
#include "plans/DataExchange/CuttingParametersPlan.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "Macro/MacroType.h"
#include "Support/ScratchFolder.h"
#include "Support/TestToolpaths.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
constexpr std::int32_t kParamToolpath = 6960;
constexpr std::int32_t kParamToolpathFeedrates = 6732;
// Feed factor nibble 4 of a vertex code: a factor of 7/15.
constexpr std::uint64_t kSevenFifteenths = std::uint64_t{4} << 20;

struct SToolpathTranslation
{
    // The translator keeps to the database and host declared before it; moving it above them would
    // hand it the addresses of members not yet built.
    SToolpathTranslation() : translator(&database, &host) { translator.SwitchScrambleOn(); }

    // A plan of the kind whose Toolpath output is a passes collection of
    // the frags, turned by C about Z.
    CEntityKey Plan(std::int32_t type, const std::vector<CEntityKey>& frags, double c = 0)
    {
        CEntityKey plan = kNoEntity;
        EXPECT_TRUE(database.CreateEntity(type, plan));
        // The angle c is in radians: HalfPi gives the quarter turn that the arc test expects.
        const CEntityKey collection = CreatePassesCollection(database, frags, 0, 0, c);
        CEntityHolderW<CPlanBase> writable;
        writable.Attach(&database, plan);
        writable->BindOutput(kParamToolpath, collection, false, "");
        return plan;
    }

    std::vector<std::uint32_t> Codes() const
    {
        std::vector<std::uint32_t> codes;
        for (const SHostRecord& record : host.records)
            codes.push_back(record.code);
        return codes;
    }
    // The (x, y, z) at the offset of every record of the code, in order.
    std::vector<Cxyz<double>> Points(std::uint32_t code, std::size_t offset) const
    {
        std::vector<Cxyz<double>> points;
        for (const SHostRecord& record : host.records)
            if (record.code == code)
                points.push_back({HostRecord::Read<double>(record.data.data(), offset),
                                  HostRecord::Read<double>(record.data.data(), offset + 8),
                                  HostRecord::Read<double>(record.data.data(), offset + 16)});
        return points;
    }
    // A missing code fails the test but still answers the front record, because a reference must
    // be returned; at least one record must therefore exist. The reference points into
    // host.records and ends when that is cleared.
    const SHostRecord& First(std::uint32_t code) const
    {
        for (const SHostRecord& record : host.records)
            if (record.code == code)
                return record;
        ADD_FAILURE() << "no record " << code;
        return host.records.front();
    }

    CHostSandbox sandbox;
    CRecordingHost host;
    CEntityDatabase database;
    CKLVHBPlanTranslator translator;
};

// Two lines at height 2 in a horizontal plane.
STestPass FlatLines(float x)
{
    // The second list holds vertex codes, here plain indices into the points, and the final 2.0 is
    // the height of the plane.
    return {{{x, 0, 2}, {x + 1, 0, 2}, {x + 1, 1, 2}}, {0, 1, 2}, {}, 2.0};
}
}  // namespace

TEST(CKLVHBToolpathTranslation, LevelsRapidBreaksAndRestartedPoints)
{
    SToolpathTranslation t;
    const CEntityKey first = CreateTestFrag(t.database, FlatLines(0), kTypeTessToolpathMill);
    const CEntityKey rapid = CreateTestFrag(t.database, FlatLines(1), kTypeTessToolpathRapidBreak);
    // A vertical line from height 0 to 3, given without a plane height.
    const CEntityKey third =
        CreateTestFrag(t.database, {{{5, 0, 0}, {5, 0, 3}}, {0, 1}, {}, {}}, kTypeTessToolpathMill);
    ASSERT_TRUE(t.translator.Translate(t.Plan(kTypeWaterlineLinkingPlan, {first, rapid, third})));
    // One level for both flat frags; the climbing line is no level. After
    // the rapid break the third frag starts with its own start point.
    EXPECT_EQ(t.Codes(),
              (std::vector<std::uint32_t>{300, 600, 400, 400, 400, 400, 400, 1200, 400, 400, 700}));
    // The rapid frag begins at (1, 0, 2), away from the first frag's end at (1, 1, 2), yet that
    // start is not sent: its records hold just the ends of its two lines. The third frag's start
    // is sent because a rapid break came before it.
    EXPECT_EQ(t.Points(HostRecord::kPoint, 0),
              (std::vector<Cxyz<double>>{
                  {0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {2, 0, 2}, {2, 1, 2}, {5, 0, 0}, {5, 0, 3}}));
    std::vector<std::uint32_t> kinds;
    for (const SHostRecord& record : t.host.records)
        if (record.code == HostRecord::kPoint)
            kinds.push_back(HostRecord::Read<std::uint32_t>(record.data.data(), 24));
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{2, 2, 2, 0, 0, 2, 2}));
    const SHostRecord& header = t.First(HostRecord::kToolpathHeader);
    // The header counts lines, arcs and frags in that order: 2 + 2 + 1 lines make 5, with no arcs,
    // in 3 frags.
    EXPECT_EQ(HostRecord::Read<std::uint32_t>(header.data.data(), 0), 5u);
    EXPECT_EQ(HostRecord::Read<std::uint32_t>(header.data.data(), 4), 0u);
    EXPECT_EQ(HostRecord::Read<std::uint32_t>(header.data.data(), 8), 3u);
}

TEST(CKLVHBToolpathTranslation, ArcsCarryTheirSenseHelixFlagAndTheCollectionsFrame)
{
    SToolpathTranslation t;
    // A clockwise half circle, then a climbing anticlockwise one back.
    const STestPass arcs{{{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {1, 0, 1}},
                         {0, kClockwiseArc | 1, 2, kAnticlockwiseArc | 1, 3},
                         {},
                         {}};
    const CEntityKey frag = CreateTestFrag(t.database, arcs, kTypeTessToolpath);
    ASSERT_TRUE(t.translator.Translate(t.Plan(kTypeWaterlineLinkingPlan, {frag}, HalfPi)));
    // No point record comes before the arcs, since an arc record carries its own start.
    EXPECT_EQ(t.Codes(), (std::vector<std::uint32_t>{300, 500, 500, 700}));
    const SHostRecord& header = t.First(HostRecord::kToolpathHeader);
    EXPECT_EQ(HostRecord::Read<std::uint32_t>(header.data.data(), 0), 0u);
    EXPECT_EQ(HostRecord::Read<std::uint32_t>(header.data.data(), 4), 2u);
    EXPECT_EQ(HostRecord::Read<std::uint32_t>(header.data.data(), 8), 1u);
    const std::vector<Cxyz<double>> normals = t.Points(HostRecord::kArc, 32);
    const std::vector<Cxyz<double>> starts = t.Points(HostRecord::kArc, 56);
    ASSERT_EQ(normals.size(), 2u);
    // The normal points down for a clockwise arc and up for an anticlockwise one. A turn about Z
    // leaves it as it is, so an exact comparison works.
    EXPECT_EQ(normals[0].z, -1);
    EXPECT_EQ(normals[1].z, 1);
    // A quarter turn about Z takes (1, 0, 0) to (0, 1, 0).
    EXPECT_NEAR(starts[0].x, 0, 1e-12);
    // The tolerance is needed because HalfPi is a rounded value, so the turned coordinates need
    // not come out as exactly 0 and 1.
    EXPECT_NEAR(starts[0].y, 1, 1e-12);
    std::vector<std::uint32_t> kinds;
    std::vector<std::uint16_t> helices;
    for (const SHostRecord& record : t.host.records)
        if (record.code == HostRecord::kArc) {
            kinds.push_back(HostRecord::Read<std::uint32_t>(record.data.data(), 104));
            // The helix flag is two bytes wide at byte 108; the two bytes after it fill the record
            // up to 112. The flag is set for the second arc, which climbs from 0 to 1.
            helices.push_back(HostRecord::Read<std::uint16_t>(record.data.data(), 108));
            // The padding is never library memory.
            EXPECT_EQ(HostRecord::Read<std::uint16_t>(record.data.data(), 110), 0);
        }
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{2, 2}));  // no move class: cutting
    EXPECT_EQ(helices, (std::vector<std::uint16_t>{0, 1}));
}

TEST(CKLVHBToolpathTranslation, CuttingParametersSendFeedRatesByMoveClass)
{
    // The plan made below is of a test kind, so the kinds are registered before it is created.
    RegisterTestPlanKinds();
    SToolpathTranslation t;
    const STestPass cut{{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {-1, 0, 0}},
                        {0, 1 | kSevenFifteenths, kClockwiseArc | 2, 3},
                        {},
                        {}};
    // The arc is a half circle about point 2, from (1, 0, 0) to (-1, 0, 0), where the unclassified
    // frag starts. That frag therefore adds one point record, its end, and not its start again.
    const CEntityKey milled = CreateTestFrag(t.database, cut, kTypeTessToolpathMill);
    const CEntityKey unclassified =
        CreateTestFrag(t.database, {{{-1, 0, 0}, {-1, 5, 0}}, {0, 1}, {}, {}}, kTypeTessToolpath);
    const CEntityKey plan = t.Plan(kTypeBareTestPlan, {milled, unclassified});
    {
        CEntityHolderW<CPlanBase> writable;
        writable.Attach(&t.database, plan);
        // The list is indexed by move kind. Cutting is kind 2 and takes 300, the third entry.
        writable->DeclareParameter(kParamToolpathFeedrates, {0, MACRO_TYPE_REAL}, kUnitPlain,
                                   "[r: 1000, 50, 300]", "true", "true", "", 0);
    }
    ASSERT_TRUE(t.translator.TranslateCuttingParameters(plan));
    EXPECT_EQ(t.Codes(), (std::vector<std::uint32_t>{300, 1300, 1300, 1400, 1300, 700}));
    std::vector<double> feeds;
    for (const SHostRecord& record : t.host.records)
        if (record.code == HostRecord::kFeedPoint || record.code == HostRecord::kFeedArc)
            feeds.push_back(HostRecord::Read<double>(record.data.data(), 0));
    // The line's end vertex slows it to 7/15 of the cutting rate; the frag
    // without a move class takes the cutting rate the host is told of.
    ASSERT_EQ(feeds.size(), 4u);
    // The rate is 300 * 7 / 15 = 140, and the start point carries the same rate as the line it
    // opens. The factor does not carry over to the arc, which is back at 300.
    EXPECT_DOUBLE_EQ(feeds[0], 140);
    EXPECT_DOUBLE_EQ(feeds[1], 140);
    EXPECT_DOUBLE_EQ(feeds[2], 300);
    EXPECT_DOUBLE_EQ(feeds[3], 300);
    // A clockwise half circle has radii whose cross product is zero: its
    // normal comes from its recorded sense.
    EXPECT_EQ(t.Points(HostRecord::kFeedArc, 40), (std::vector<Cxyz<double>>{{0, 0, -1}}));
    // A feed point starts with its rate, so the coordinates begin at byte 8 and the move kind at
    // byte 32.
    EXPECT_EQ(t.Points(HostRecord::kFeedPoint, 8),
              (std::vector<Cxyz<double>>{{0, 0, 0}, {1, 0, 0}, {-1, 5, 0}}));
}

// The list has one entry, index 0, and the ramp asks for index 3. The answer is a rate of zero,
// while the points and their move kind are still sent.
TEST(CKLVHBToolpathTranslation, FeedRatesOutsideTheListAreZero)
{
    RegisterTestPlanKinds();
    SToolpathTranslation t;
    const CEntityKey ramp =
        CreateTestFrag(t.database, {{{0, 0, 0}, {1, 0, -1}}, {0, 1}, {}, {}}, 5077);  // ramp up: 3
    const CEntityKey plan = t.Plan(kTypeBareTestPlan, {ramp});
    {
        CEntityHolderW<CPlanBase> writable;
        writable.Attach(&t.database, plan);
        writable->DeclareParameter(kParamToolpathFeedrates, {0, MACRO_TYPE_REAL}, kUnitPlain,
                                   "[r: 1000]", "true", "true", "", 0);
    }
    ASSERT_TRUE(t.translator.TranslateCuttingParameters(plan));
    EXPECT_EQ(t.Codes(), (std::vector<std::uint32_t>{300, 1300, 1300, 700}));
    for (const SHostRecord& record : t.host.records)
        if (record.code == HostRecord::kFeedPoint) {
            EXPECT_EQ(HostRecord::Read<double>(record.data.data(), 0), 0);
            EXPECT_EQ(HostRecord::Read<std::uint32_t>(record.data.data(), 32), 3u);
        }
}

// A host that asks for summaries hears each toolpath's tool and feed rates
// after its header, and where a post-processor plan wrote its tape file;
// one that does not ask hears neither, and a post-processor plan stays
// untranslatable for it.
TEST(CKLVHBToolpathTranslation, SummariesBringTheToolAndTheTapeFile)
{
    RegisterTestPlanKinds();
    SToolpathTranslation t;
    const CEntityKey cut = CreateTestFrag(t.database, FlatLines(0), kTypeTessToolpathMill);
    const CEntityKey plan = t.Plan(kTypeBareTestPlan, {cut});
    {
        CEntityHolderW<CPlanBase> writable;
        writable.Attach(&t.database, plan);
        writable->DeclareParameter(kParamToolpathFeedrates, {0, MACRO_TYPE_REAL}, kUnitPlain,
                                   "[r: 5000, 300, 1200, 400]", "true", "true", "", 0);
        // These three values become the start of the tool record: the integer 7 at byte 0, then 10
        // at byte 4 and 1.5 at byte 12. The four feed rates follow from byte 20, 8 bytes apart.
        writable->DeclareIntegerParameter(6726, 7, "true", "true", "", 0);
        writable->DeclareRealParameter(7275, 10, "true", "true", "");
        writable->DeclareRealParameter(6845, 1.5, "true", "true", "");
    }
    CEntityKey post = kNoEntity;
    ASSERT_TRUE(t.database.CreateEntity(5140, post));
    {
        CEntityHolderW<CPlanBase> writable;
        writable.Attach(&t.database, post);
        // The inner quotes belong to the text, which is an expression for a string. The path is
        // relative and has a detour through out, so the check at the end shows that it is made
        // absolute and the detour removed, though the test creates no such folder.
        writable->FindParameter(6807)->defaultText = "\"out/../part.ngc\"";
    }
    EXPECT_FALSE(t.translator.CanTranslate(post));
    ASSERT_TRUE(t.translator.TranslateCuttingParameters(plan));
    const std::vector<std::uint32_t> unasked = t.Codes();
    EXPECT_EQ(std::count(unasked.begin(), unasked.end(), HostRecord::kToolpathTool), 0);

    t.host.records.clear();
    t.translator.SwitchSummariesOn();
    ASSERT_TRUE(t.translator.TranslateCuttingParameters(plan));
    // The tool record comes straight after the header. Using at() makes a list that is too short
    // throw instead of being read past its end.
    ASSERT_EQ(t.Codes().at(1), HostRecord::kToolpathTool);
    // Points into the recorded data, so the checks on it must be finished before the records are
    // cleared for the tape file.
    const std::uint8_t* tool = t.First(HostRecord::kToolpathTool).data.data();
    EXPECT_EQ(HostRecord::Read<std::uint32_t>(tool, 0), 7u);
    EXPECT_EQ(HostRecord::Read<double>(tool, 4), 10);
    EXPECT_EQ(HostRecord::Read<double>(tool, 12), 1.5);
    const double rates[] = {5000, 300, 1200, 400};
    for (std::size_t kind = 0; kind < 4; ++kind)
        EXPECT_EQ(HostRecord::Read<double>(tool, 20 + 8 * kind), rates[kind]) << kind;

    t.host.records.clear();
    ASSERT_TRUE(t.translator.CanTranslate(post));
    ASSERT_TRUE(t.translator.Translate(post));
    ASSERT_EQ(t.Codes(), (std::vector<std::uint32_t>{HostRecord::kTapeFile}));
    const std::uint8_t* tape = t.host.records.front().data.data();
    // The path is stored as a 32-bit length and then its characters, so the string is built from
    // the length and not from a terminator.
    const std::string path(reinterpret_cast<const char*>(tape) + 4,
                           HostRecord::Read<std::uint32_t>(tape, 0));
    EXPECT_EQ(path, (std::filesystem::current_path() / "part.ngc").string());
}

// A writer plan is told, once summaries are asked for, as the path of its
// file and the file's size; a file it did not write as no size.
TEST(CKLVHBToolpathTranslation, WriterPlansSendTheirFileAndItsSize)
{
    CScratchFolder folder;
    // The unnamed stream is closed at the end of this statement, so all 134 bytes are in the file
    // before a translator asks for its size.
    std::ofstream(folder / "part.stl") << std::string(134, 'x');
    for (const std::int32_t kind : {5185, 5227, 5228}) {
        SCOPED_TRACE(kind);
        for (const auto& [name, size] :
             {std::pair{"part.stl", std::uint64_t{134}}, {"none.wrl", HostRecord::kNoFile}}) {
            // A new fixture for each case, because CanTranslate must answer false before summaries
            // are switched on and the test has no way to switch them off again.
            SToolpathTranslation t;
            CEntityKey plan = kNoEntity;
            ASSERT_TRUE(t.database.CreateEntity(kind, plan));
            {
                CEntityHolderW<CPlanBase> writable;
                writable.Attach(&t.database, plan);
                writable->FindParameter(6807)->defaultText =
                    "\"" + folder.Path() + "/out/../" + name + "\"";
            }
            EXPECT_FALSE(t.translator.CanTranslate(plan));
            t.translator.SwitchSummariesOn();
            t.host.records.clear();
            ASSERT_TRUE(t.translator.Translate(plan));
            ASSERT_EQ(t.Codes(), (std::vector<std::uint32_t>{HostRecord::kWrittenFile}));
            const std::uint8_t* data = t.host.records.front().data.data();
            // The size takes bytes 0 to 7, the path's length bytes 8 to 11, and the path starts at
            // byte 12. A file that does not exist is still reported with its path, and kNoFile
            // stands in the size field.
            EXPECT_EQ(HostRecord::Read<std::uint64_t>(data, 0), size);
            const std::string path(reinterpret_cast<const char*>(data) + 12,
                                   HostRecord::Read<std::uint32_t>(data, 8));
            EXPECT_EQ(path, folder.Path() + "/" + name);
        }
    }
}

// A cutting parameters plan without feed-rate control over a linking plan
// whose tool turns at 10000 with 0.05 mm a tooth and two teeth: its Toolpath
// is the source's own, cutting moves go at 1000 and rapid ones at 10000.
TEST(CKLVHBToolpathTranslation, ACuttingParametersPlanSendsItsToolsFeedRates)
{
    RegisterTestPlanKinds();
    SToolpathTranslation t;
    const CEntityKey rapid = CreateTestFrag(t.database, FlatLines(1), kTypeTessToolpathRapidBreak);
    const CEntityKey cut = CreateTestFrag(t.database, FlatLines(0), kTypeTessToolpathMill);
    // The rapid frag is put first so that a rapid break has to come between it and the cutting
    // frag.
    const CEntityKey source = t.Plan(kTypeBareTestPlan, {rapid, cut});
    {
        CEntityHolderW<CPlanBase> writable;
        writable.Attach(&t.database, source);
        // The cutting rate comes from these three values: 10000 turns * 0.05 a tooth * 2 teeth =
        // 1000.
        writable->DeclareIntegerParameter(MachParam::ToolSpindleSpeed, 10000, "true", "true", "",
                                          0);
        writable->DeclareRealParameter(MachParam::ToolCuttingFeedrate, 0.05, "true", "true", "");
        writable->DeclareIntegerParameter(MachParam::ToolNumberOfTeeth, 2, "true", "true", "", 0);
        writable->DeclareRealParameter(MachParam::ToolRampDown, 300, "true", "true", "");
    }
    // Makes a new cutting parameters plan over the same source on each call. Its first input must
    // already exist, as front() is overwritten and not added.
    auto make = [&] {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(t.database.CreateEntity(kTypeCuttingParametersPlan, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&t.database, key);
        plan->Inputs().front().key = source;
        return key;
    };
    const CEntityKey plan = make();
    {
        // The evaluator works on a second plan from make(), with the same source and so the same
        // rates, while the plan under test is opened for writing to receive its outputs.
        EvaPlan evaluator(t.database, make(), EvaPlan::SInteractive{});
        EXPECT_EQ(evaluator.GetRealParameter(CuttingParam::FeedrateCutting), 1000);
        EXPECT_EQ(evaluator.GetRealParameter(CuttingParam::FeedrateRampUp), 1000);
        EXPECT_EQ(evaluator.GetRealParameter(CuttingParam::FeedrateRapid), 10000);
        CEntityHolderW<CPlanBase> writable;
        writable.Attach(&t.database, plan);
        EXPECT_TRUE(writable->CreateOutputs(evaluator));
    }
    {
        CEntityHolderR<CPlanBase> read(&t.database, plan);
        CEntityHolderR<CPlanBase> linked(&t.database, source);
        // Equal keys show that the toolpath entity is shared with the source and not copied.
        EXPECT_EQ(read->FindOutputKey(kParamToolpath), linked->FindOutputKey(kParamToolpath));
    }
    // Plain Translate is enough here: this kind of plan sends feed points without a call to
    // TranslateCuttingParameters.
    ASSERT_TRUE(t.translator.Translate(plan));
    const std::vector<std::uint32_t> codes = t.Codes();
    const auto breakAt = std::find(codes.begin(), codes.end(), HostRecord::kRapidBreak);
    // Must be fatal, since the next line steps back from breakAt and reads the record before the
    // break, which should be the rapid frag's last point.
    ASSERT_NE(breakAt, codes.end());
    EXPECT_TRUE(*std::prev(breakAt) == HostRecord::kFeedPoint);
    std::vector<std::pair<double, std::uint32_t>> feeds;
    for (const SHostRecord& record : t.host.records)
        if (record.code == HostRecord::kFeedPoint)
            feeds.emplace_back(HostRecord::Read<double>(record.data.data(), 0),
                               HostRecord::Read<std::uint32_t>(record.data.data(), 32));
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(feeds.empty());
    for (const auto& [feed, kind] : feeds)
        EXPECT_EQ(feed, kind == 0 ? 10000 : 1000) << kind;
    // The last point belongs to the cutting frag. This makes sure a cutting rate was really sent,
    // as the loop would also accept a list of rapid moves alone.
    EXPECT_EQ(feeds.back().first, 1000);
}
