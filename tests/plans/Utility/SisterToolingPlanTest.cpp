#include "plans/Utility/SisterToolingPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/MathConstants.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/MachiningBaseFixture.h"

namespace {
constexpr std::int32_t kRapid = kTypeTessToolpathRapid;
constexpr std::int32_t kMill = kTypeTessToolpathMill;
constexpr std::int32_t kUp = kTypeTessToolpathRampUp;
constexpr std::int32_t kDown = kTypeTessToolpathRampDown;

using Pieces = std::vector<SisterToolPiece>;

SSisterFrag Cut(double length, std::int32_t kind = kMill, bool closed = false)
{
    return {kind == kRapid ? 0.0 : length, kind, closed};
}

// Four cuts of 10, each plunged into by a ramp down of 1 and left by a ramp
// up of 1, joined by rapids: 15 frags, 48 of cutting length.
std::vector<SSisterFrag> FourCuts()
{
    std::vector<SSisterFrag> frags;
    for (int k = 0; k < 4; ++k) {
        frags.push_back(Cut(1, kDown));
        frags.push_back(Cut(10));
        frags.push_back(Cut(1, kUp));
        if (k < 3)
            frags.push_back(Cut(20, kRapid));
    }
    return frags;
}

TEST(ComputeSisterToolPieces, CutsAtRetractsPlungesAndOpenFrags)
{
    struct Case
    {
        const char* name;
        std::vector<SSisterFrag> frags;
        SSisterSearch search;
        Pieces pieces;
    };
    const Case cases[] = {
        // Half the length ends exactly on the retract after cut 2; the
        // look-behind is shorter than a cut, so the retract after cut 1 is
        // never a candidate. Piece 2 starts at the next plunge.
        {"two tools", FourCuts(), {2, 1000, 5, false}, {{0, 0, 6, 6}, {8, 8, 14, 14}}},
        // With the look-behind of 1000 the retract after cut 1 stays the
        // candidate when the half is reached.
        {"two tools, long look-behind",
         FourCuts(),
         {2, 1000, 1000, false},
         {{0, 0, 2, 2}, {4, 4, 14, 14}}},
        {"one tool", FourCuts(), {1, 1000, 5, false}, {{0, 0, 14, 14}}},
        // Four tools: the plunge that starts a piece is not counted in its
        // length, so piece 2 reaches its share only on the plunge of cut 3
        // and runs on to the next retract; the third share is then one cut.
        {"four tools",
         FourCuts(),
         {4, 1000, 0.5, false},
         {{0, 0, 2, 2}, {4, 4, 10, 10}, {12, 12, 14, 14}}},
        // No retract: the search ahead takes the plunge once more than the
        // look-ahead of cutting length lies behind it.
        {"plunge after the look-ahead",
         {Cut(10), Cut(10), Cut(1, kDown), Cut(10), Cut(10)},
         {2, 5, 0.5, false},
         {{0, 0, 2, 2}, {2, 2, 4, 4}}},
        // Area clearance: closed loops with an open frag among them; the open
        // frag ends piece 1 and begins piece 2.
        {"open frag between closed frags",
         {Cut(10, kMill, true), Cut(10, kMill, true), Cut(10, kMill, true), Cut(10),
          Cut(10, kMill, true), Cut(10, kMill, true)},
         {2, 5, 0.5, true},
         {{0, 0, 3, 3}, {3, 3, 5, 5}}},
        // Without the rule the same toolpath has no place to cut: one piece.
        {"closed frags without the rule",
         {Cut(10, kMill, true), Cut(10, kMill, true), Cut(10, kMill, true), Cut(10),
          Cut(10, kMill, true), Cut(10, kMill, true)},
         {2, 5, 0.5, false},
         {{0, 0, 5, 5}}},
        {"no frags", {}, {2, 1000, 1000, false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputeSisterToolPieces(c.frags, c.search, nullptr), c.pieces);
    }
}

// A linking plan over a raster passes plan over the plane z = 0, its linked
// toolpath the four cuts built of real toolpath kinds; sister tooling plans
// over it.
struct SSisterJob : SMachiningBaseDatabase
{
    // With a wall, a block 15 high stands over x 32 .. 39.5 on the floor,
    // its face half a millimetre short of the plunge of cut 3.
    explicit SSisterJob(bool wall = false)
    {
        passes = MakeKindPlan(kTypeRasterPassesPlan, {}, kNoEntity,
                              wall ? MakeWallSurfaces() : MakeFlatSurfaces(0));
        if (!database.CreateEntity(static_cast<std::uint32_t>(kTypeWaterlineLinkingPlan), linking))
            throw std::runtime_error("no linking plan");
        BindInput(linking, MachParam::MachiningPasses, passes);
        for (const auto& [id, text] : {std::pair{SisterParam::LinkZClearance, "20"},
                                       {SisterParam::LinkClearSurfaceBy, "5"},
                                       {SisterParam::LinkSafeZ, "30"},
                                       {SisterParam::LinkRampHeightOffset, "0"}})
            SetText(linking, id, text);
    }

    CEntityKey MakeWallSurfaces()
    {
        return MakeSurfaces(MakeTriangulatedSurface(database,
                                                    {{-50, -50, 0},
                                                     {50, -50, 0},
                                                     {50, 50, 0},
                                                     {-50, 50, 0},
                                                     {32, -50, 15},
                                                     {39.5f, -50, 15},
                                                     {39.5f, 50, 15},
                                                     {32, 50, 15},
                                                     {39.5f, -50, 0},
                                                     {39.5f, 50, 0}},
                                                    {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0,
                                                      2, 3, 4, 5, 6, 4, 6, 7, 5, 8, 9, 5, 9, 6}}));
    }

    CEntityKey Frag(Cxyz<float> a, Cxyz<float> b, std::int32_t type)
    {
        return CreateKindFrag(database, a, b, type);
    }

    // Cut k runs along x from 20 k to 20 k + 10 at z = 0, plunged into from
    // z = 1 and left up to z = 1; rapids join the cuts at z = 1.
    void SetFourCuts()
    {
        frags.clear();
        for (int k = 0; k < 4; ++k) {
            const float x = 20.0f * static_cast<float>(k);
            frags.push_back(Frag({x, 0, 1}, {x, 0, 0}, kDown));
            frags.push_back(Frag({x, 0, 0}, {x + 10, 0, 0}, kMill));
            frags.push_back(Frag({x + 10, 0, 0}, {x + 10, 0, 1}, kUp));
            if (k < 3)
                frags.push_back(Frag({x + 10, 0, 1}, {x + 20, 0, 1}, kRapid));
        }
        const CEntityKey collection =
            CreatePassesCollection(database, frags, 0, 0, 0, kTypeTessToolpathCollection);
        Edit(linking, [&](CPlanBase& plan) {
            plan.Outputs().clear();
            plan.BindOutput(SisterParam::Toolpath, collection, true, "Toolpath.");
        });
    }

    CEntityKey MakeSister(int tools, int index)
    {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kTypeToolpathSisterToolingPlan), key))
            throw std::runtime_error("no sister tooling plan");
        BindInput(key, SisterParam::ToolpathIn, linking);
        SetText(key, SisterParam::NumberSisterTools, std::to_string(tools));
        SetText(key, SisterParam::IndexSisterTool, std::to_string(index));
        SetText(key, SisterParam::SearchLeadInDistance, "5");
        for (const std::int32_t id :
             {MachParam::EnableTrimToBoundaries, MachParam::EnableTrimToZRange,
              MachParam::EnableTrimToSurfaces})
            SetText(key, id, "false");
        Edit(key, [&](CPlanBase& plan) {
            EvaPlan scratch(database, linking, EvaPlan::SInteractive{});
            EXPECT_TRUE(plan.CreateOutputs(scratch));
        });
        return key;
    }

    bool Run(CEntityKey key)
    {
        bool result = false;
        EXPECT_EQ(FailureText([&] {
                      EvaToolpathSisterToolingPlan evaluator(database, key);
                      result = evaluator.Evaluate(nullptr);
                  }),
                  "<no exception>");
        return result;
    }

    std::vector<CEntityKey> Output(CEntityKey key)
    {
        CEntityHolderR<CPlanBase> plan(&database, key);
        CEntityHolderR<CTessToolpathCollection> output(&database,
                                                       plan->FindOutputKey(SisterParam::Toolpath));
        return output->GetMembers().Elements();
    }

    std::int32_t ToolpathType(CEntityKey frag)
    {
        CEntityHolderR<CToolpathFrag> record(&database, frag);
        return database.GetEntityStore().GetEntityType(record->toolpathKey);
    }

    // Brute force over the frags: what is not a rapid cuts.
    double CuttingLength(const std::vector<CEntityKey>& keys)
    {
        double total = 0;
        for (const CEntityKey key : keys) {
            if (ToolpathType(key) == kRapid)
                continue;
            CFragQueriesHolder frag(database, key, Quaternion{0, 0, 0, 1}, 0);
            total += frag->GetFragLength();
        }
        return total;
    }

    std::pair<Cxyz<double>, Cxyz<double>> Ends(CEntityKey key)
    {
        CEntityHolderR<CToolpathFrag> frag(&database, key);
        return {frag->start.point, frag->end.point};
    }

    CEntityKey passes = kNoEntity;
    CEntityKey linking = kNoEntity;
    std::vector<CEntityKey> frags;
};

TEST(CToolpathSisterToolingPlan, TwoToolsShareTheCuttingLengthWithNewRetractAndApproach)
{
    SSisterJob job;
    job.SetFourCuts();
    const CEntityKey first = job.MakeSister(2, 1);
    const CEntityKey second = job.MakeSister(2, 2);
    EXPECT_TRUE(job.Run(first));
    EXPECT_TRUE(job.Run(second));
    const std::vector<CEntityKey> one = job.Output(first);
    const std::vector<CEntityKey> two = job.Output(second);

    // Piece 1: the source up to cut 2, a rebuilt retract and a rapid up to
    // the clearance height max(20, 0 + 5); no approach.
    ASSERT_EQ(one.size(), 8u);
    EXPECT_EQ(std::vector<CEntityKey>(one.begin(), one.begin() + 6),
              std::vector<CEntityKey>(job.frags.begin(), job.frags.begin() + 6));
    EXPECT_EQ(job.ToolpathType(one[6]), kUp);
    EXPECT_EQ(job.Ends(one[6]).first.z, 0);
    EXPECT_EQ(job.Ends(one[6]).second.z, 1);
    EXPECT_EQ(job.ToolpathType(one[7]), kRapid);
    EXPECT_EQ(job.Ends(one[7]).first.z, 1);
    EXPECT_EQ(job.Ends(one[7]).second.z, 20);

    // Piece 2: no ramp extension to feed in by, so a rapid down from the
    // clearance height stops the links' clearance (5) above the plunge of
    // cut 3 and the tool feeds down onto it; the plunge rebuilt, then the
    // source to the end.
    ASSERT_EQ(two.size(), 9u);
    EXPECT_EQ(job.ToolpathType(two[0]), kRapid);
    EXPECT_EQ(job.Ends(two[0]).first, (Cxyz<double>{40, 0, 20}));
    EXPECT_EQ(job.Ends(two[0]).second, (Cxyz<double>{40, 0, 6}));
    EXPECT_EQ(job.ToolpathType(two[1]), kDown);
    EXPECT_EQ(job.Ends(two[1]).second, (Cxyz<double>{40, 0, 1}));
    EXPECT_EQ(job.ToolpathType(two[2]), kDown);
    EXPECT_EQ(std::vector<CEntityKey>(two.begin() + 3, two.end()),
              std::vector<CEntityKey>(job.frags.begin() + 9, job.frags.end()));

    EXPECT_DOUBLE_EQ(job.CuttingLength(one), 24);
    EXPECT_DOUBLE_EQ(job.CuttingLength(two), 29);
}

// Raised by the links' clearance, the new tool's approach would stop
// against the face of the block beside the plunge: the rapid stops where the
// tool clears the block's top, and the tool feeds down beside the face.
TEST(CToolpathSisterToolingPlan, ANewToolsRapidStopsClearOfAWallBesideItsPlunge)
{
    SSisterJob job(true);
    job.SetFourCuts();
    const CEntityKey second = job.MakeSister(2, 2);
    EXPECT_TRUE(job.Run(second));
    const std::vector<CEntityKey> two = job.Output(second);
    ASSERT_GE(two.size(), 3u);
    EXPECT_EQ(job.ToolpathType(two[0]), kRapid);
    EXPECT_EQ(job.Ends(two[0]).first, (Cxyz<double>{40, 0, 20}));
    const Cxyz<double> stop = job.Ends(two[0]).second;
    EXPECT_EQ(stop.x, 40);
    EXPECT_EQ(stop.y, 0);
    EXPECT_GT(stop.z, 14.5);
    EXPECT_LT(stop.z, 20);
    EXPECT_EQ(job.ToolpathType(two[1]), kDown);
    EXPECT_EQ(job.Ends(two[1]).first, stop);
    EXPECT_EQ(job.Ends(two[1]).second, (Cxyz<double>{40, 0, 6}));
    EXPECT_EQ(job.ToolpathType(two[2]), kDown);
    EXPECT_EQ(job.Ends(two[2]).second, (Cxyz<double>{40, 0, 1}));
}

TEST(CToolpathSisterToolingPlan, OneToolKeepsTheWholeToolpath)
{
    SSisterJob job;
    job.SetFourCuts();
    const CEntityKey plan = job.MakeSister(1, 1);
    EXPECT_TRUE(job.Run(plan));
    EXPECT_EQ(job.Output(plan), job.frags);
}

// The piece is the toolpath's own frags, in the frame of its tool axis: a
// sister tool turned otherwise would post them turned away from the part.
TEST(CToolpathSisterToolingPlan, ARotationOtherThanTheToolpathsIsRefused)
{
    struct Case
    {
        const char* name;
        double toolpath;  // the toolpath's A rotation, degrees
        const char* sister;
        bool refused;
    };
    const Case cases[] = {
        {"a tilted sister tool of an upright toolpath", 0, "20", true},
        {"an upright sister tool of a tilted toolpath", 20, "0", true},
        {"a sister tool tilted as its toolpath is", 20, "20", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SSisterJob job;
        job.SetFourCuts();
        const CEntityKey tilted = CreatePassesCollection(
            job.database, job.frags, c.toolpath * Pi / 180, 0, 0, kTypeTessToolpathCollection);
        job.Edit(job.linking, [&](CPlanBase& plan) {
            plan.Outputs().clear();
            plan.BindOutput(SisterParam::Toolpath, tilted, true, "Toolpath.");
        });
        const CEntityKey plan = job.MakeSister(2, 2);
        job.SetText(plan, MachParam::ToolARotation, c.sister);
        EXPECT_EQ(job.Run(plan), !c.refused);
        EXPECT_EQ(job.Output(plan).empty(), c.refused);
        const std::string said = "error: The sister tool's rotation (A " + std::string(c.sister) +
                                 ", B 0, C 0 degrees) is not that of the toolpath it shares (A " +
                                 std::to_string(static_cast<int>(c.toolpath)) +
                                 ", B 0, C 0 degrees), for whose tool axis the toolpath's moves "
                                 "were made. Give the sister tooling plan the toolpath's "
                                 "rotation.\n";
        const std::vector<std::string> texts = job.log.window.Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), said), c.refused ? 1 : 0);
    }
}

TEST(CToolpathSisterToolingPlan, AnIndexBeyondThePiecesOrAnEmptyToolpathFails)
{
    {
        SSisterJob job;
        job.SetFourCuts();
        // Four cuts give at most four pieces; with five tools the fifth gets none.
        const CEntityKey plan = job.MakeSister(5, 5);
        job.SetText(plan, SisterParam::SearchLeadInDistance, "0.5");
        EXPECT_FALSE(job.Run(plan));
        EXPECT_TRUE(job.Output(plan).empty());
        EXPECT_EQ(job.log.window.Texts(),
                  std::vector<std::string>{"warning: The sister tool index 5 is beyond the 4 "
                                           "pieces the toolpath was cut into.\n"});
    }
    {
        SSisterJob job;
        job.Edit(job.linking, [&](CPlanBase& plan) {
            plan.Outputs().clear();
            plan.BindOutput(
                SisterParam::Toolpath,
                CreatePassesCollection(job.database, {}, 0, 0, 0, kTypeTessToolpathCollection),
                true, "Toolpath.");
        });
        const CEntityKey plan = job.MakeSister(2, 1);
        EXPECT_FALSE(job.Run(plan));
        EXPECT_EQ(job.log.window.Texts(),
                  (std::vector<std::string>{
                      "warning: The toolpath has no frags: there is nothing to share among "
                      "sister tools.\n",
                      "warning: The sister tool index 1 is beyond the 0 pieces the toolpath was "
                      "cut into.\n"}));
    }
}

TEST(BuildSisterApproach, ATiltedToolComesAlongItsAxisAndCurlsIntoTheVertical)
{
    SCapturedLogDatabase captured;
    SSisterLink link;
    link.safeZ = 80;
    link.clearance = 20;
    link.a = Pi / 6;
    link.curlRadius = 5;
    const EntityList keys = BuildSisterApproach(link, {3, 4, 1}, captured.database);
    ASSERT_EQ(keys.Size(), 1u);
    CFragQueriesHolder frag(captured.database, keys.Elements().front(), Quaternion{0, 0, 0, 1}, 0);
    CFragIterator walk(*frag.Get(), false);
    std::vector<std::int32_t> kinds;
    std::vector<std::pair<Cxyz<double>, Cxyz<double>>> ends;
    do {
        if (!walk.loaded)
            continue;
        kinds.push_back(walk.kind);
        ends.emplace_back(walk.start, walk.end);
    } while (walk.Next());
    // A rapid posts straight moves only, an arc in it going out at feed:
    // the curl comes as its chords between the move along the axis and the
    // drop to the point.
    ASSERT_GT(kinds.size(), 3u);
    for (const std::int32_t kind : kinds)
        EXPECT_TRUE(IsLineKind(kind)) << kind;
    constexpr double kStored = 1e-4;  // points are stored in single precision
    // The tool axis of A = 30 lies in the YZ plane, 30 degrees off Z.
    const Cxyz<double> along = ends[0].second - ends[0].first;
    const double length = std::sqrt(LengthSquared(along));
    EXPECT_NEAR(std::abs(along.x) / length, 0, kStored);
    EXPECT_NEAR(std::abs(along.z) / length, std::cos(Pi / 6), kStored);
    // The curl of the curl-over radius ends above the point at the clearance
    // height, its centre level with that end, so it leaves vertically; its
    // chords keep within 0.002 of it, inside it.
    const std::size_t last = kinds.size() - 2;
    EXPECT_NEAR(ends[last].second.x, 3, kStored);
    EXPECT_NEAR(ends[last].second.y, 4, kStored);
    EXPECT_NEAR(ends[last].second.z, 20, kStored);
    const Cxyz<double> start = ends[1].first;
    const Cxyz<double> centre{3, start.y > 4 ? 9.0 : -1.0, 20};
    for (std::size_t k = 1; k <= last; ++k) {
        EXPECT_NEAR(std::sqrt(LengthSquared(ends[k].second - centre)), 5, kStored) << k;
        const double middle =
            std::sqrt(LengthSquared((ends[k].first + ends[k].second) * 0.5 - centre));
        EXPECT_LE(middle, 5 + kStored) << k;
        EXPECT_GE(middle, 5 - 0.002 - kStored) << k;
    }
    EXPECT_NEAR(ends.back().second.z, 1, kStored);
    // The curl turns by the tilt alone, over its centre, not round the
    // rest of the circle: its chords are as long as it, but for their sag.
    EXPECT_NEAR(frag->GetCachedFragLength(), length + 5 * Pi / 6 + 19, 0.01);
}

// A lead-in whose flat arc is followed by vertical arcs over and under their
// centres: the rebuilt lead follows each in its own half of the circle, as
// long as the source, not round the rest of it.
TEST(BuildSisterLeadIn, CopiesVerticalArcsInTheirOwnHalves)
{
    SCapturedLogDatabase captured;
    CPipeThinToolpath pipe;
    pipe.StartPass({0, 0, 5}, true, CPipeThinToolpath::kGeneralPassKind, false);
    pipe.AddArcPoint({4, 0, 5}, {2, 0}, 2, true, false, true);
    // Over its centre from the side to the top, then under its centre from
    // the side to the bottom.
    pipe.AddVerticalArcPoint({6, 0, 7}, {6, 0, 5}, 2, true);
    pipe.AddPoint({9, 0, 7}, true);
    pipe.AddVerticalArcPoint({11, 0, 5}, {9, 0, 5}, 2, true);
    pipe.AddVerticalArcPoint({13, 0, 3}, {13, 0, 5}, 2, false);
    pipe.EndChain();
    CEntityKey toolpath = kNoEntity;
    EntityList written(false);
    LiveWorkUnit unit;
    pipe.WriteToolpath(toolpath, captured.database, written, nullptr, kTypeTessToolpathRampDown,
                       unit, 0);
    ASSERT_EQ(written.Size(), 1u);
    const std::vector<CEntityKey> source = written.Elements();
    const EntityList lead = BuildSisterLeadIn(0, 0, source, 0, captured.database);
    ASSERT_EQ(lead.Size(), 1u);
    // Each segment as the posts read it: its kind, its ends and, for a
    // vertical arc, the half of the circle it lies in.
    const auto segments = [&](CEntityKey key) {
        std::vector<std::string> out;
        CFragQueriesHolder frag(captured.database, key, Quaternion{0, 0, 0, 1}, 0);
        CFragIterator walk(*frag.Get(), false);
        do {
            if (!walk.loaded)
                continue;
            std::ostringstream text;
            text << walk.kind << " (" << walk.start.x << " " << walk.start.z << ") (" << walk.end.x
                 << " " << walk.end.z << ")";
            if (IsVerticalArcKind(walk.kind))
                text << (walk.IsVerticalArcOfKind6() ? " over" : " under");
            out.push_back(text.str());
        } while (walk.Next());
        return out;
    };
    const std::vector<std::string> copied = segments(lead.Elements().front());
    EXPECT_EQ(copied, segments(source.front()));
    EXPECT_EQ(std::count_if(copied.begin(), copied.end(),
                            [](const std::string& s) { return s.ends_with(" over"); }),
              2);
}

TEST(BuildSisterApproach, AnUntiltedToolAboveTheClearanceNeedsNone)
{
    SCapturedLogDatabase captured;
    SSisterLink link;
    link.clearance = 20;
    EXPECT_TRUE(BuildSisterApproach(link, {0, 0, 25}, captured.database).IsEmpty());
    EXPECT_TRUE(BuildSisterRetract(link, {0, 0, 25}, captured.database).IsEmpty());
    EXPECT_EQ(BuildSisterRetract(link, {0, 0, 2}, captured.database).Size(), 1u);
}
}  // namespace

// The linking plan's values are read through an evaluator of the kind plan
// dialogs use, on the worker. A range check failing inside one of them is
// reported in the log, never as a box waiting for an answer, and the value
// still counts.
TEST(CToolpathSisterToolingPlan, ARangeCheckFailingInTheLinkingPlansValuesIsLoggedAndTheRunGoesOn)
{
    SSisterJob job;
    job.SetFourCuts();
    job.SetText(job.linking, SisterParam::LinkZClearance, "20 + 0 * DDV_MinDistance(-1.0, 0.0)");
    const CEntityKey second = job.MakeSister(2, 2);
    EXPECT_TRUE(job.Run(second));
    // The plan's own reports (the memory its surfaces take) may join it.
    std::vector<std::string> said;
    for (const std::string& text : job.log.window.Texts())
        if (text.rfind("information: ", 0) != 0)
            said.push_back(text);
    EXPECT_EQ(said, std::vector<std::string>{
                        "error: Please enter a number greater than or equal to 0\n"});
    const std::vector<CEntityKey> two = job.Output(second);
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(job.Ends(two[0]).first, (Cxyz<double>{40, 0, 20}));
}
