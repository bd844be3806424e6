#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DrillingCycleFixture.h"
#include "PostProcessing/PostProcessor.h"
#include "PostProcessing/PostProcessorPlan.h"
#include "PostProcessing/PostRegistryFixture.h"
#include "PostProcessing/RS274Interpreter.h"
#include "plans/Framework/PlanTestSupport.h"
#include "plans/Linking/EvaGeneralLinkerPlan.h"
#include "plans/Linking/GeneralLinkerPlan.h"
#include "Support/GeneratedParts.h"
#include "Support/PartGougeCheck.h"

// The drilling cycle, linked by the drilling cycle linking plan and posted
// by the example G-code post, is a tape file that LinuxCNC's interpreter
// reads to its end and expands into one cycle per kept hole.

namespace {
constexpr double kClose = 0.001;

std::string ReadExamplePost()
{
    std::ifstream file(std::string(KAVREL_TEST_DATA) + "/../../examples/gcode-post.mco");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct SDrillingNC : SPostRegistry, SDrillingCycleDatabase
{
    SDrillingNC() { RegisterTestPlanKinds(); }

    // The cycle linked by the drilling cycle linking plan, its parameters
    // given the texts.
    CEntityKey Linked(CEntityKey cycle,
                      const std::vector<std::pair<std::int32_t, CString>>& texts = {})
    {
        CEntityKey linking = kNoEntity;
        database.CreateEntity(kTypeDrillingCycleLinkingPlan, linking);
        Edit(linking, [&](CPlanBase& p) {
            for (const auto& [id, text] : texts)
                p.FindParameter(id)->defaultText = text;
        });
        BindInput(linking, MachParam::MachiningPasses, cycle);
        {
            EvaPlan evaluator(database, cycle, EvaPlan::SInteractive{});
            Edit(linking, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
        }
        EvaGeneralLinkerPlan linker(database, linking);
        LiveWorkUnit unit;
        EXPECT_TRUE(linker.Evaluate(&unit));
        return linking;
    }

    // The plan that carries the linked toolpath to the post: tool 2.
    CEntityKey ToolpathPlan(CEntityKey linking)
    {
        CEntityKey toolpath = kNoEntity;
        {
            CEntityHolderR<CPlanBase> read(&database, linking);
            toolpath = read->GetOutputKey(0);
        }
        CEntityKey plan = kNoEntity;
        database.CreateEntity(kTypeBareTestPlan, plan);
        Edit(plan, [&](CPlanBase& p) {
            p.DeclareInput(6966, kInputDependent, linking, true, "");
            p.BindOutput(6960, toolpath, false, "");
            p.DeclareIntegerParameter(6726, 2, "true", "true", "", 0);
            p.DeclareRealParameter(6730, 12000, "true", "true", "");
            p.DeclareParameter(6732, {0, MACRO_TYPE_REAL}, kUnitPlain, "[r: 5000, 300, 1000, 400]",
                               "true", "true", "", 0);
            p.DeclareAngleParameter(6833, 0, "true", "true", "");
            p.DeclareAngleParameter(6834, 0, "true", "true", "");
            p.DeclareAngleParameter(7427, 0, "true", "true", "");
            p.DeclareRealParameter(6743, 5000, "true", "true", "");
        });
        return plan;
    }

    bool Post(CEntityKey toolpathPlan, const std::string& tape)
    {
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CEntityCollection> plans(&database, kTypeEntityCollection, collection);
            plans->AddKey(toolpathPlan);
        }
        database.GetEntityStore().CommitEntity(collection);
        CEntityKey input = kNoEntity;
        database.CreateEntity(kTypeBareTestPlan, input);
        Edit(input, [&](CPlanBase& p) { p.BindOutput(6960, collection, false, ""); });
        CEntityKey plan = kNoEntity;
        database.CreateEntity(kTypePostProcessorPlan, plan);
        Edit(plan, [&](CPlanBase& p) {
            p.Inputs().front().key = input;
            p.FindParameter(kParamPostProcessorName)->defaultText = "\"G-code\"";
            p.FindParameter(kParamTapeFileName)->defaultText = "\"" + tape + "\"";
        });
        LiveWorkUnit run;
        return EvaPostProcessorPlan(database, plan).Evaluate(&run);
    }
};

bool At(const SCanonical& move, const Cxyz<double>& hole)
{
    return std::abs(move.values[0] - hole.x) < kClose && std::abs(move.values[1] - hole.y) < kClose;
}
}  // namespace

TEST(DrillingCycleNC, KeptHolesBecomeCyclesThatAnOutsideInterpreterExpands)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<std::int32_t, CString>> texts;
        std::size_t minimumFeeds;  // per hole
        double peck;               // mm; 0: the hole in one go
    };
    const SCase cases[] = {
        {"spot drilling", {{kParamDrillingCycleType, "0"}}, 1, 0},
        {"deep drilling",
         {{kParamDrillingCycleType, "1"}, {kParamDrillingPeckDepth, "0.6"}},
         20,
         0.6},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SDrillingNC f;
        f.Register("G-code", kPostTypePush, ReadExamplePost());
        // The wall beside the last hole brings the holder down: that hole is
        // left out.
        const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, 0}, {12, 20, -4, 4, 25}});
        const std::vector<Cxyz<double>> kept = {{-15, -15, 0}, {-15, 15, 0}, {-20, 0, 0}};
        std::vector<Cxyz<double>> tops = kept;
        tops.push_back({5, 0, 0});
        const CEntityKey cycle = f.CyclePlan({f.DataPlan(tops)}, surfaces, c.texts);
        ASSERT_TRUE(f.Run(cycle));
        ASSERT_EQ(f.Removed(cycle), (std::vector<CEntityKey>{f.holes[3]}));

        const std::string tape = f.folder / "drill.tap";
        ASSERT_TRUE(f.Post(f.ToolpathPlan(f.Linked(cycle)), tape))
            << ::testing::PrintToString(f.log.window.Texts());
        const std::string tools = f.folder / "tools.tbl";
        std::ofstream(tools) << "T2 P2 D6 Z0 ;\n";
        std::vector<SCanonical> moves;
        std::string errors;
        if (!Interpret(tape, tools, moves, errors))
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        std::ifstream written(tape);
        const std::string program((std::istreambuf_iterator<char>(written)), {});
        ASSERT_EQ(errors, "") << program;

        for (const Cxyz<double>& hole : kept) {
            SCOPED_TRACE(::testing::PrintToString(std::vector<double>{hole.x, hole.y}));
            std::size_t feeds = 0;
            double deepest = 1e9;
            std::size_t bottom = moves.size();
            for (std::size_t i = 0; i < moves.size(); ++i)
                if (moves[i].name == "STRAIGHT_FEED" && At(moves[i], hole)) {
                    ++feeds;
                    if (moves[i].values[2] < deepest) {
                        deepest = moves[i].values[2];
                        bottom = i;
                    }
                }
            EXPECT_GE(feeds, c.minimumFeeds);
            EXPECT_NEAR(deepest, -20, kClose);
            // Each feed into the hole goes one peck deeper than the one
            // before it, and the last to the bottom.
            std::vector<double> depths;
            double before = 0;  // the height the feed starts from
            for (const SCanonical& move : moves) {
                if (move.name != "STRAIGHT_FEED" && move.name != "STRAIGHT_TRAVERSE")
                    continue;
                if (move.name == "STRAIGHT_FEED" && At(move, hole) &&
                    move.values[2] < before - kClose)
                    depths.push_back(move.values[2]);
                before = move.values[2];
            }
            ASSERT_FALSE(depths.empty());
            EXPECT_NEAR(depths.back(), -20, kClose);
            if (c.peck <= 0) {
                EXPECT_EQ(depths.size(), 1u);
            }
            for (std::size_t k = 1; k < depths.size(); ++k) {
                const double step = depths[k - 1] - depths[k];
                if (k + 1 < depths.size())
                    EXPECT_NEAR(step, c.peck, kClose) << k;
                else
                    EXPECT_TRUE(step > kClose && step < c.peck + kClose) << step;
            }
            // Back up over the hole, at least to the toolpath's top, after its
            // bottom.
            bool retracted = false;
            for (std::size_t i = bottom + 1; i < moves.size() && !retracted; ++i)
                retracted = moves[i].name == "STRAIGHT_TRAVERSE" && At(moves[i], hole) &&
                            moves[i].values[2] > 1 - kClose;
            EXPECT_TRUE(retracted) << program;
        }
        double z = 0;  // where the move before left the tool; rs274 starts at 0
        for (const SCanonical& move : moves) {
            if (move.name == "STRAIGHT_FEED") {
                EXPECT_FALSE(At(move, {5, 0, 0})) << "the left-out hole is not drilled";
            }
            // No rapid below the holes' tops, where it would run along a
            // hole's wall: the drill leaves every hole at feed.
            if (move.name == "STRAIGHT_TRAVERSE") {
                EXPECT_GT(std::min(z, move.values[2]), -kClose) << "a rapid in a hole\n" << program;
            }
            if (move.name == "STRAIGHT_TRAVERSE" || move.name == "STRAIGHT_FEED")
                z = move.values[2];
            else if (move.name == "ARC_FEED")
                z = move.values[5];
        }
    }
}

// The drilling cycle linking plan posted as it stands, without a toolpath
// plan over it: its holes still come out as cycles, with its own tool.
TEST(DrillingCycleNC, LinkingPlanPostedAsItStandsGivesCycles)
{
    SDrillingNC f;
    f.Register("G-code", kPostTypePush, ReadExamplePost());
    const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, 0}});
    const std::vector<Cxyz<double>> tops = {{-15, -15, 0}, {10, 5, 0}};
    const CEntityKey cycle = f.CyclePlan({f.DataPlan(tops)}, surfaces, {});
    ASSERT_TRUE(f.Run(cycle));
    const std::string tape = f.folder / "linked.tap";
    ASSERT_TRUE(f.Post(f.Linked(cycle), tape)) << ::testing::PrintToString(f.log.window.Texts());
    std::ifstream written(tape);
    const std::string program((std::istreambuf_iterator<char>(written)), {});
    // Coordinates without trailing zeros.
    for (const char* block : {"G85 X-15 Y-15 Z-20", "G85 X10 Y5 Z-20"})
        EXPECT_NE(program.find(block), std::string::npos) << program;
    EXPECT_NE(program.find("T1 M6"), std::string::npos) << program;
}

// Two holes with a boss between them that stands above the links' safe Z
// and clearance plane: the engine's link between the holes goes over the
// boss, whichever its retract style, and the program that every cycle
// posts rapids nowhere into the plate or the boss as rs274 plays it.
TEST(DrillingCycleNC, CyclesBesideABossAboveTheSafeZRapidClearOfIt)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<std::int32_t, CString>> texts;
    } cycles[] = {
        {"in one go", {{kParamDrillingCycleType, "0"}}},
        {"in one go with a dwell", {{kParamDrillingCycleType, "0"}, {kParamDrillingDwell, "500"}}},
        {"pecked", {{kParamDrillingCycleType, "1"}, {kParamDrillingPeckDepth, "4"}}},
        {"pecked with a dwell",
         {{kParamDrillingCycleType, "1"},
          {kParamDrillingPeckDepth, "4"},
          {kParamDrillingDwell, "500"}}},
    };
    // LinkSafeZ and LinkZClearance at 10, below the boss's top at 25; each
    // LinkRetractStyle.
    constexpr std::int32_t kSafeZ = 6755, kZClearance = 6756, kRetractStyle = 6939;
    std::vector<SPartTriangle> part = BoxPart({-40, -20, -20}, {40, 20, 0});
    for (const SPartTriangle& t : BoxPart({-3, -3, 0}, {3, 3, 25}))
        part.push_back(t);
    for (const auto& cycle : cycles)
        for (const char* style : {"0", "1", "2"}) {
            SCOPED_TRACE(std::string(cycle.name) + ", retract style " + style);
            SDrillingNC f;
            f.Register("G-code", kPostTypePush, ReadExamplePost());
            const CEntityKey surfaces = f.Squares({{-40, 40, -20, 20, 0}, {-3, 3, -3, 3, 25}});
            const CEntityKey plan =
                f.CyclePlan({f.DataPlan({{-25, 0, 0}, {25, 0, 0}})}, surfaces, cycle.texts);
            ASSERT_TRUE(f.Run(plan));
            ASSERT_TRUE(f.Removed(plan).empty());
            const std::string tape = f.folder / "boss.tap";
            ASSERT_TRUE(
                f.Post(f.ToolpathPlan(f.Linked(
                           plan, {{kSafeZ, "10"}, {kZClearance, "10"}, {kRetractStyle, style}})),
                       tape))
                << ::testing::PrintToString(f.log.window.Texts());
            if (!RS274Available())
                GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
            const std::string tools = f.folder / "tools.tbl";
            std::ofstream(tools) << "T2 P2 D6 Z0 ;\n";
            const SInterpretedProgram played = InterpretProgram(tape, tools);
            std::ifstream written(tape);
            const std::string program((std::istreambuf_iterator<char>(written)), {});
            ASSERT_EQ(played.errors, "") << program;
            const SGougeReport rapids =
                CheckRapids(played.moves, part, {{2, {ECheckCutterShape::kFlatEnd, 3, 0}}});
            EXPECT_TRUE(rapids.Passed()) << rapids.Describe() << "\n" << program;
            EXPECT_GT(rapids.samples, 10u);
            // Both holes drilled to the bottom.
            for (const double x : {-25.0, 25.0}) {
                bool drilled = false;
                for (const SCanonMove& m : played.moves)
                    drilled = drilled ||
                              (m.kind == ECanonMoveKind::kFeed && std::abs(m.end.x - x) < kClose &&
                               std::abs(m.end.z + 20) < kClose);
                EXPECT_TRUE(drilled) << x << "\n" << program;
            }
        }
}
