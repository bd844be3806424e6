#include "plans/Utility/ToolpathCheckerPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/MathConstants.h"
#include "Database/MemoryArchive.h"
#include "plans/Linking/LinkingPlanFixture.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/CollisionPoint.h"
#include "Tessellation/CollisionPointCollection.h"
#include "plans/Framework/MachiningBaseFixture.h"

namespace {

struct SPoint
{
    Cxyz<float> position, direction;
};

// A linking plan over a raster passes plan over a plane at z = 0, its linked
// toolpath replaced by one built by hand; checker plans over it or over
// each other.
struct SCheckerJob : SMachiningBaseDatabase
{
    SCheckerJob()
    {
        passes = MakeKindPlan(kTypeRasterPassesPlan, {}, kNoEntity, MakeFlatSurfaces(0));
        if (!database.CreateEntity(static_cast<std::uint32_t>(kTypeWaterlineLinkingPlan), linking))
            throw std::runtime_error("no linking plan");
        BindInput(linking, MachParam::MachiningPasses, passes);
    }

    CEntityKey Line(Cxyz<float> a, Cxyz<float> b, std::int32_t type = kTypeTessToolpathMill)
    {
        return CreateTestFrag(database, {{a, b}, {0, 1}, {}, {}}, type);
    }
    // A flat arc about the centre, its end as given.
    CEntityKey Arc(Cxyz<float> start, Cxyz<float> centre, Cxyz<float> end)
    {
        return CreateTestFrag(database,
                              {{start, centre, end}, {0, kAnticlockwiseArc | 1, 2}, {}, {}},
                              kTypeTessToolpathMill);
    }

    // The linked toolpath of the linking plan becomes these frags.
    void SetToolpath(const std::vector<CEntityKey>& frags, double a = 0)
    {
        const CEntityKey collection =
            CreatePassesCollection(database, frags, a, 0, 0, kTypeTessToolpathCollection);
        Edit(linking, [&](CPlanBase& plan) {
            plan.Outputs().clear();
            plan.BindOutput(CheckerParam::Toolpath, collection, true, "Toolpath.");
        });
    }

    // The fixture's faults, each known by construction: a 0.5 mm jump after
    // the first frag, a zero-length frag, an arc whose end lies 0.01 off its
    // radius, a rapid break lifting off (the jump after it is allowed) and
    // a 2 mm cut 0.2 below the plane.
    void SetFaultyToolpath(double a = 0)
    {
        SetToolpath({Line({-20, 0, 1}, {-10, 0, 1}), Line({-9.5, 0, 1}, {-5, 0, 1}),
                     Line({-5, 0, 1}, {-5, 0, 1}), Arc({-5, 0, 1}, {-4, 0, 1}, {-4, 1.01f, 1}),
                     Line({-4, 1.01f, 1}, {-4, 1.01f, 5}, kTypeTessToolpathRapidBreak),
                     Line({0, 0, -0.2f}, {2, 0, -0.2f})},
                    a);
    }

    CEntityKey MakeChecker(CEntityKey input)
    {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kTypeToolpathCheckerPlan), key))
            throw std::runtime_error("no checker plan");
        BindInput(key, CheckerParam::ToolpathIn, input);
        return key;
    }

    // Validates, creates the outputs and evaluates as a run does; answers
    // what Evaluate answered, or nothing when validation refused the plan.
    std::optional<bool> Run(CEntityKey checker)
    {
        std::optional<bool> result;
        EXPECT_EQ(FailureText([&] {
                      CreateOutputs(checker);
                      EvaToolpathCheckerPlan evaluator(database, checker);
                      if (evaluator.ValidateParameters())
                          result = evaluator.Evaluate(nullptr);
                  }),
                  "<no exception>");
        return result;
    }

    // As a dialog does: through the evaluator of a plan like it, over the
    // same input.
    void CreateOutputs(CEntityKey checker)
    {
        CEntityKey input = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(&database, checker);
            input = plan->Inputs().front().key;
        }
        const CEntityKey scratch = MakeChecker(input);
        EvaPlan evaluator(database, scratch, EvaPlan::SInteractive{});
        Edit(checker, [&](CPlanBase& plan) { EXPECT_TRUE(plan.CreateOutputs(evaluator)); });
    }

    std::vector<SPoint> Points(CEntityKey checker, std::int32_t outputId)
    {
        CEntityHolderR<CPlanBase> plan(&database, checker);
        CEntityHolderR<CCollisionPointCollection> collection(&database,
                                                             plan->FindOutputKey(outputId));
        std::vector<SPoint> points;
        for (const CEntityKey key : collection->GetMembers().Elements()) {
            CEntityHolderR<CCollisionPoint> point(&database, key);
            points.push_back({point->position, point->direction});
        }
        return points;
    }

    std::vector<std::string> Lines(const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& text : log.window.Texts())
            if (text.find(part) != std::string::npos)
                found.push_back(text);
        return found;
    }

    CEntityKey passes = kNoEntity;
    CEntityKey linking = kNoEntity;
};

void ExpectPoint(const SPoint& point, Cxyz<float> position, Cxyz<float> axis)
{
    constexpr float kStored = 1e-5f;  // single precision of the stored values
    EXPECT_NEAR(point.position.x, position.x, kStored);
    EXPECT_NEAR(point.position.y, position.y, kStored);
    EXPECT_NEAR(point.position.z, position.z, kStored);
    EXPECT_NEAR(point.direction.x, axis.x, kStored);
    EXPECT_NEAR(point.direction.y, axis.y, kStored);
    EXPECT_NEAR(point.direction.z, axis.z, kStored);
}

TEST(CToolpathCheckerPlan, FindsTheFaultsBuiltIntoTheToolpath)
{
    SCheckerJob job;
    job.SetFaultyToolpath();
    const CEntityKey checker = job.MakeChecker(job.linking);
    EXPECT_EQ(job.Run(checker), false);

    EXPECT_EQ(job.Lines("Gaps in Plan ").size(), 1u);
    EXPECT_EQ(job.Lines("CHECKER: 1 Gaps in Plan ").size(), 1u);
    EXPECT_EQ(job.Lines("CHECKER: Gap (1) Between (-9.5, 0, 1) and (-10, 0, 1) Length 0.5"),
              std::vector<std::string>{
                  "warning: CHECKER: Gap (1) Between (-9.5, 0, 1) and (-10, 0, 1) Length 0.5\n"});
    EXPECT_EQ(job.Lines("CHECKER: 1 Null Frags in Plan ").size(), 1u);
    const std::vector<std::string> nullFrag = job.Lines("CHECKER: Frag (1) (");
    ASSERT_EQ(nullFrag.size(), 1u);
    EXPECT_NE(nullFrag[0].find(") at (-5, 0, 1)"), std::string::npos);
    EXPECT_EQ(job.Lines("CHECKER: 1 Invalid Arcs in Plan ").size(), 1u);
    EXPECT_EQ(job.Lines("CHECKER: Arc (1) Start(-5, 0, 1); Center(-4, 0, 1); End(-4, 1.01, 1); "
                        "Radii Error 0.01")
                  .size(),
              1u);
    // The cut at y = 0 from x = 0 to 2 is tested at t = 0, 0.25, ..., 1: five
    // samples, all below the plane; the rapid break stays above it.
    EXPECT_EQ(job.Lines("CHECKER: 5 Gouges in Plan ").size(), 1u);
    const std::vector<std::string> gouges = job.Lines(" Gouge Tip(");
    ASSERT_EQ(gouges.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::string at = ") at (" +
                               std::string(i == 0   ? "0"
                                           : i == 1 ? "0.5"
                                           : i == 2 ? "1"
                                           : i == 3 ? "1.5"
                                                    : "2") +
                               ", 0, -0.2)";
        EXPECT_EQ(gouges[i], "warning: CHECKER: Gouge Tip(" + std::to_string(i + 1) + at + "\n");
    }

    const std::vector<SPoint> gaps = job.Points(checker, CheckerParam::DiscontinuityPoints);
    ASSERT_EQ(gaps.size(), 2u);
    ExpectPoint(gaps[0], {-9.5, 0, 1}, {0, 0, 1});
    ExpectPoint(gaps[1], {-10, 0, 1}, {0, 0, 1});
    const std::vector<SPoint> arcs = job.Points(checker, CheckerParam::InvalidArcPoints);
    ASSERT_EQ(arcs.size(), 2u);
    ExpectPoint(arcs[0], {-5, 0, 1}, {0, 0, 1});
    ExpectPoint(arcs[1], {-4, 1.01f, 1}, {0, 0, 1});
    const std::vector<SPoint> cuts = job.Points(checker, CheckerParam::CollisionPoints);
    ASSERT_EQ(cuts.size(), 5u);
    ExpectPoint(cuts[2], {1, 0, -0.2f}, {0, 0, 1});
}

TEST(CToolpathCheckerPlan, ACleanToolpathPassesWithoutALine)
{
    SCheckerJob job;
    job.SetToolpath({job.Line({0, 0, 1}, {10, 0, 1}), job.Line({10, 0, 1}, {10, 5, 1}),
                     job.Arc({10, 5, 1}, {10, 6, 1}, {11, 6, 1})});
    const CEntityKey checker = job.MakeChecker(job.linking);
    EXPECT_EQ(job.Run(checker), true);
    EXPECT_EQ(job.Lines("CHECKER"), std::vector<std::string>{});
    for (const std::int32_t id : {CheckerParam::CollisionPoints, CheckerParam::InvalidArcPoints,
                                  CheckerParam::DiscontinuityPoints})
        EXPECT_TRUE(job.Points(checker, id).empty()) << id;
}

TEST(CToolpathCheckerPlan, PointsOfARotatedToolpathAreInTheModelFrame)
{
    SCheckerJob job;
    job.SetFaultyToolpath(Pi / 2);
    const CEntityKey checker = job.MakeChecker(job.linking);
    job.SetText(checker, CheckerParam::EnableGougeCheck, "false");
    EXPECT_EQ(job.Run(checker), false);
    // Turned by A = 90 about X as a fixed-axes triple: (x, y, z) becomes
    // (x, -z, y), and the tool axis Z becomes -Y.
    EXPECT_EQ(
        job.Lines("CHECKER: Gap (1) Between (-9.5, -1, 0) and (-10, -1, 0) Length 0.5").size(), 1u);
    const std::vector<SPoint> gaps = job.Points(checker, CheckerParam::DiscontinuityPoints);
    ASSERT_EQ(gaps.size(), 2u);
    ExpectPoint(gaps[0], {-9.5, -1, 0}, {0, -1, 0});
    ExpectPoint(gaps[1], {-10, -1, 0}, {0, -1, 0});
    const std::vector<SPoint> arcs = job.Points(checker, CheckerParam::InvalidArcPoints);
    ASSERT_EQ(arcs.size(), 2u);
    ExpectPoint(arcs[1], {-4, -1, 1.01f}, {0, -1, 0});
}

TEST(CToolpathCheckerPlan, ALimitStopsEveryList)
{
    SCheckerJob job;
    std::vector<CEntityKey> frags;
    for (int i = 0; i < 3; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        frags.push_back(job.Line({x, 0, 1}, {x + 5, 0, 1}));
        frags.push_back(job.Line({x + 5, 0, 1}, {x + 5, 0, 1}));
        frags.push_back(job.Arc({x + 5, 0, 1}, {x + 6, 0, 1}, {x + 6, 1.5f, 1}));
        frags.push_back(job.Line({x + 6, 0, -0.2f}, {x + 8, 0, -0.2f}));
    }
    job.SetToolpath(frags);
    const CEntityKey checker = job.MakeChecker(job.linking);
    job.SetText(checker, CheckerParam::LimitErrors, "2");
    EXPECT_EQ(job.Run(checker), false);
    for (const char* head : {"CHECKER: 2 Gaps in Plan ", "CHECKER: 2 Null Frags in Plan ",
                             "CHECKER: 2 Invalid Arcs in Plan ", "CHECKER: 2 Gouges in Plan "})
        EXPECT_EQ(job.Lines(head).size(), 1u) << head;
    EXPECT_EQ(job.Points(checker, CheckerParam::DiscontinuityPoints).size(), 4u);
    EXPECT_EQ(job.Points(checker, CheckerParam::InvalidArcPoints).size(), 4u);
    EXPECT_EQ(job.Points(checker, CheckerParam::CollisionPoints).size(), 2u);
}

TEST(CToolpathCheckerPlan, DefaultsFallBackOrComeFromTheExaminedChecker)
{
    SCheckerJob job;
    job.SetFaultyToolpath();
    const CEntityKey first = job.MakeChecker(job.linking);
    EXPECT_EQ(job.Int(first, CheckerParam::LimitErrors), 10);
    EXPECT_DOUBLE_EQ(job.Real(first, CheckerParam::Step), 0.5);
    EXPECT_DOUBLE_EQ(job.Real(first, CheckerParam::GapTolerance), 0.001);
    EXPECT_TRUE(job.Bool(first, CheckerParam::EnableGapCheck));
    // Over a passes plan the gap check is off: its toolpath is not meant to
    // be continuous.
    EXPECT_FALSE(job.Bool(job.MakeChecker(job.passes), CheckerParam::EnableGapCheck));

    const std::pair<std::int32_t, const char*> texts[] = {
        {CheckerParam::LimitErrors, "3"},       {CheckerParam::Step, "0.25"},
        {CheckerParam::GapTolerance, "0.002"},  {CheckerParam::EnableArcCheck, "false"},
        {CheckerParam::GougeTolerance, "0.07"}, {CheckerParam::ArcPlaneTolerance, "0.3"},
    };
    for (const auto& [id, text] : texts)
        job.SetText(first, id, text);
    const CEntityKey second = job.MakeChecker(first);
    EXPECT_EQ(job.Int(second, CheckerParam::LimitErrors), 3);
    EXPECT_DOUBLE_EQ(job.Real(second, CheckerParam::Step), 0.25);
    EXPECT_DOUBLE_EQ(job.Real(second, CheckerParam::GapTolerance), 0.002);
    EXPECT_FALSE(job.Bool(second, CheckerParam::EnableArcCheck));
    EXPECT_DOUBLE_EQ(job.Real(second, CheckerParam::GougeTolerance), 0.07);
    EXPECT_DOUBLE_EQ(job.Real(second, CheckerParam::ArcPlaneTolerance), 0.3);
    EXPECT_TRUE(job.Bool(second, CheckerParam::EnableGapCheck));
}

TEST(CToolpathCheckerPlan, ToleranceSumIsTakenFromThePassesPlanBehindALinkingPlan)
{
    SCheckerJob job;
    const std::pair<std::int32_t, const char*> texts[] = {
        {MachParam::StepMachTolerance, "0.02"},
        {6864, "0.003"},
        {6882, "true"},
        {7364, "0.004"},
        {6990, "false"},
        {7001, "0.5"},
    };
    for (const auto& [id, text] : texts)
        job.SetText(job.passes, id, text);
    const CEntityKey checker = job.MakeChecker(job.linking);
    EXPECT_NEAR(job.Real(checker, CheckerParam::MinTolerance), 0.027, 1e-12);
    // The factor applies to the first term only, as the default's text reads.
    EXPECT_NEAR(job.Real(checker, CheckerParam::GougeTolerance), 1.05 * 0.02 + 0.007, 1e-12);
    job.SetText(job.passes, 6990, "true");
    EXPECT_NEAR(job.Real(checker, CheckerParam::MinTolerance), 0.527, 1e-12);
}

TEST(CToolpathCheckerPlan, ValidationRefusesBadLimitsStepsAndTolerances)
{
    struct Case
    {
        std::int32_t id;
        const char* text;
        bool runs;
    };
    const Case cases[] = {
        {CheckerParam::LimitErrors, "0", false},
        {CheckerParam::LimitErrors, "1", true},
        {CheckerParam::Step, "-0.1", false},
        {CheckerParam::GougeTolerance, "0.0001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        SCheckerJob job;
        job.SetToolpath({job.Line({0, 0, 1}, {1, 0, 1})});
        const CEntityKey checker = job.MakeChecker(job.linking);
        job.SetText(checker, c.id, c.text);
        const std::optional<bool> ran = job.Run(checker);
        EXPECT_EQ(ran.has_value(), c.runs);
    }
}

TEST(CToolpathCheckerPlan, WrongInputsEmptyToolpathsAndMissingSurfaces)
{
    {
        SCheckerJob job;
        CEntityKey tessellation = kNoEntity;
        ASSERT_TRUE(job.database.CreateEntity(kTypeSurfaceTessellationPlan, tessellation));
        const CEntityKey checker = job.MakeChecker(tessellation);
        EvaToolpathCheckerPlan evaluator(job.database, checker);
        EXPECT_FALSE(evaluator.Evaluate(nullptr));
        const std::vector<std::string> lines = job.Lines("CHECKER");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("warning: CHECKER : Wrong Plan Type : ", 0), 0u);
    }
    {
        SCheckerJob job;
        job.SetToolpath({});
        const CEntityKey checker = job.MakeChecker(job.linking);
        EXPECT_EQ(job.Run(checker), true);
        const std::vector<std::string> lines = job.Lines("CHECKER");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(
            lines[0].rfind("warning: CHECKER: Gouge Checker .. Perhaps Empty Toolpath in Plan ", 0),
            0u);
        EXPECT_TRUE(job.Points(checker, CheckerParam::CollisionPoints).empty());
    }
    {
        SCheckerJob job;
        job.SetFaultyToolpath();
        job.BindInput(job.passes, MachParam::Surfaces, kNoEntity);
        const CEntityKey checker = job.MakeChecker(job.linking);
        for (const std::int32_t id : {CheckerParam::EnableGapCheck, CheckerParam::EnableArcCheck,
                                      CheckerParam::EnableNullFragCheck})
            job.SetText(checker, id, "false");
        EXPECT_EQ(job.Run(checker), false);
        EXPECT_EQ(
            job.Lines("CHECKER"),
            std::vector<std::string>{
                "error: CHECKER: Gouge Checker .. Triangle Machining Class Not Constructed\n"});
        EXPECT_TRUE(job.Points(checker, CheckerParam::CollisionPoints).empty());
    }
}

TEST(CToolpathCheckerPlan, OutputsNameTheExaminedToolpathAndThreeCollections)
{
    SCheckerJob job;
    job.SetFaultyToolpath();
    const CEntityKey checker = job.MakeChecker(job.linking);
    job.CreateOutputs(checker);
    CEntityHolderR<CPlanBase> plan(&job.database, checker);
    CEntityHolderR<CPlanBase> linking(&job.database, job.linking);
    std::vector<std::pair<std::uint32_t, std::int32_t>> outputs;
    for (const CPlanIORecord& record : plan->Outputs())
        outputs.emplace_back(record.parameterId,
                             job.database.GetEntityStore().GetEntityType(record.key));
    EXPECT_EQ(outputs, (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                           {6960, kTypeTessToolpathCollection},
                           {8163, kTypeCollisionPointCollection},
                           {8191, kTypeCollisionPointCollection},
                           {8193, kTypeCollisionPointCollection}}));
    EXPECT_EQ(plan->FindOutputKey(6960), linking->FindOutputKey(6960));
}

TEST(CToolpathCheckerPlan, SavesVersionOneAndRefusesNewer)
{
    SCheckerJob job;
    const CEntityKey checker = job.MakeChecker(job.linking);
    CMemoryEntityArchive archive;
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&job.database, checker);
        plan->Save(archive);
    }
    EXPECT_EQ(Words(archive, 1), std::vector<std::int32_t>{1});
    CMemoryEntityArchive newer;
    newer.WriteUInt32(2);
    CToolpathCheckerPlan loaded;
    EXPECT_EQ(FailureText([&] { loaded.Load(newer); })
                  .rfind("This archive was created with a "
                         "newer version of the software",
                         0),
              0u);
}
}  // namespace
