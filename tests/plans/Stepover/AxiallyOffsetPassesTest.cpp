#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/DatabaseFactory.h"
#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/Stepover/AxiallyOffsetPassesPlan.h"
#include "plans/Stepover/EvaAxiallyOffsetPassesPlan.h"
#include "plans/Stepover/ConstantStepoverFixture.h"

using namespace MachParam;

namespace {

// Axially offset plans over a source plan of a kind whose passes are line
// toolpaths, toolpath i at height z[i] along x 0..10 at y = i, numbered i,
// linked as the follow pairs (next, previous) say.
struct SAxialDatabase : SStepoverDatabase
{
    CEntityKey Toolpath(float z, std::int32_t number, std::int32_t type)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessToolpath> toolpath(&database, static_cast<std::uint32_t>(type),
                                                   key);
            MsArray points(false, 0, 0, 0);
            points.AppendPoint({0, static_cast<float>(number), z});
            points.AppendPoint({10, static_cast<float>(number), z});
            std::vector<CGridVal> values{CGridVal::FromCode(0), CGridVal::FromCode(1)};
            toolpath->AppendPasses(points, ToStoredGrid(TGridC(values.data(), values.size())));
            toolpath->toolpathNumber = number;
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    CEntityKey MakeAxialPlan(std::int32_t sourceKind, const std::vector<float>& heights,
                             const std::vector<std::pair<std::int32_t, std::int32_t>>& follows,
                             const StepoverTexts& texts, std::int32_t type = kTypeTessToolpathMill)
    {
        std::vector<CEntityKey> frags;
        for (std::size_t i = 0; i < heights.size(); ++i)
            frags.push_back(CreateWholePassFrag(
                database, Toolpath(heights[i], static_cast<std::int32_t>(i), type), type));
        const CEntityKey collection = CreatePassesCollection(database, frags);
        CEntityKey adjacencyKey = kNoEntity;
        {
            CEntityHolderW<CFragAdjacency> adjacency(&database, kTypeFragAdjacency, adjacencyKey);
            for (std::size_t i = 0; i < heights.size(); ++i)
                adjacency->AddToolpath(static_cast<std::int32_t>(i));
            for (const auto& [next, previous] : follows)
                adjacency->Follow(next, previous);
        }
        database.GetEntityStore().CommitEntity(adjacencyKey);
        {
            CEntityHolderW<CMachiningPassesCollection> passes;
            passes.Attach(&database, collection);
            passes->fragAdjacencyKey = adjacencyKey;
        }
        const StepoverTexts tool = {{ToolParam::ToolCutterDiameter, "6"},
                                    {ToolParam::ToolCornerRadius, "3"}};
        const CEntityKey source = MakeKindPlan(
            sourceKind, tool, MakeBoundaries({Box(-40, 40, -40, 40)}), MakeFlatSurfaces(0));
        Edit(source, [&](CPlanBase& p) { p.Outputs().front().key = collection; });
        StepoverTexts all = tool;
        all.insert(all.end(), texts.begin(), texts.end());
        const CEntityKey plan = MakeKindPlan(kTypeAxiallyOffsetPassesPlan, all);
        BindInput(plan, MachiningPassesIn, source);
        return plan;
    }

    bool Evaluate(CEntityKey plan, std::string& failure)
    {
        bool answer = false;
        failure = FailureText([&] {
            EvaAxiallyOffsetPassesPlan evaluator(database, plan);
            LiveWorkUnit unit;
            answer = evaluator.Evaluate(&unit);
        });
        return answer;
    }
};

const StepoverTexts kTwoAtOneAndAHalf = {{Stepdown, "1.5"}, {AxialParam::NumberOfOffsets, "2"}};

// The heights of the copies in output order, from each toolpath's y (its
// source) and z.
std::vector<std::pair<int, double>> SourcesAndHeights(const std::vector<SStepoverPass>& passes)
{
    std::vector<std::pair<int, double>> out;
    for (const SStepoverPass& pass : passes)
        out.emplace_back(static_cast<int>(pass.points.front().y), pass.points.front().z);
    return out;
}
}  // namespace

// Each source toolpath is copied from the highest level down to its own, the
// copies of one source linked in that order and no chain to another's; a
// successor already copied is never taken again.
TEST(AxiallyOffsetPasses, CopiesEachSourceTopDownInChainOrder)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> follows;
        std::vector<int> order;  // of the sources
    };
    const SCase cases[] = {
        {"A then B", {{1, 0}}, {0, 1}},
        {"B then A", {{0, 1}}, {1, 0}},
        {"a cycle", {{1, 0}, {2, 1}, {0, 2}}, {0, 1, 2}},
        {"a branch", {{1, 0}, {2, 0}}, {0, 1, 2}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SAxialDatabase plans;
        std::vector<float> heights;
        for (std::size_t i = 0; i < c.order.size(); ++i)
            heights.push_back(5.0f * static_cast<float>(i));
        const CEntityKey plan =
            plans.MakeAxialPlan(kTypeRasterPassesPlan, heights, c.follows, kTwoAtOneAndAHalf);
        std::string failure;
        EXPECT_TRUE(plans.Evaluate(plan, failure));
        EXPECT_EQ(failure, "<no exception>");
        std::vector<std::pair<int, double>> expected;
        std::vector<std::pair<std::int32_t, std::int32_t>> links;
        for (const int source : c.order)
            for (const double raise : {3.0, 1.5, 0.0}) {
                const auto number = static_cast<std::int32_t>(expected.size());
                if (raise != 3.0)
                    links.emplace_back(number, number - 1);
                expected.emplace_back(source, 5.0 * source + raise);
            }
        const std::vector<SStepoverPass> passes = plans.Passes(plan);
        EXPECT_EQ(SourcesAndHeights(passes), expected);
        for (const SStepoverPass& pass : passes)
            EXPECT_EQ(pass.type, kTypeTessToolpathMill);
        EXPECT_EQ(plans.Follows(), links);
    }
}

// Horizontal area passes go in key order whatever their adjacency says;
// sources of other kinds fail with nothing written. Every branch trims to
// the constraint boundaries it resolves (the box x, y -40..40 keeps all).
TEST(AxiallyOffsetPasses, SourceKindsChooseTheOrderOrFail)
{
    struct SCase
    {
        std::int32_t kind;
        bool succeeds;
        std::vector<int> order;
    };
    const SCase cases[] = {
        {kTypeHorizontalAreaPassesPlan, true, {0, 1}},
        {kTypeBoundaryPassesPlan, true, {1, 0}},
        {kTypeWaterlinePassesPlan, false, {}},
        {kTypeAreaClearancePassesPlan, false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        SAxialDatabase plans;
        const CEntityKey plan = plans.MakeAxialPlan(
            c.kind, {0, 5}, {{0, 1}},
            {{AxialParam::NumberOfOffsets, "0"}, {EnableTrimToBoundaries, "true"}});
        std::string failure;
        EXPECT_EQ(plans.Evaluate(plan, failure), c.succeeds);
        EXPECT_EQ(failure, "<no exception>");
        std::vector<int> order;
        for (const auto& [source, height] : SourcesAndHeights(plans.Passes(plan)))
            order.push_back(source);
        EXPECT_EQ(order, c.order);
    }
}

// A toolpath type without an offset copy is found before anything is
// copied: an error line names it and the run fails.
TEST(AxiallyOffsetPasses, UncopiedTypeFailsBeforeTheFirstCopy)
{
    RegisterTestToolpathType();
    SAxialDatabase plans;
    const CEntityKey plan =
        plans.MakeAxialPlan(kTypeRasterPassesPlan, {0}, {}, kTwoAtOneAndAHalf, kTypeTestToolpath);
    const std::size_t before =
        plans.database.GetEntityStore().GetKeysOfType(kTypeTestToolpath).Size();
    std::string failure;
    EXPECT_FALSE(plans.Evaluate(plan, failure));
    EXPECT_EQ(failure, "<no exception>");
    EXPECT_EQ(plans.LinesWith("toolpath type " + std::to_string(kTypeTestToolpath) +
                              " cannot be copied with an axial offset."),
              1u);
    EXPECT_EQ(plans.database.GetEntityStore().GetKeysOfType(kTypeTestToolpath).Size(), before);
    EXPECT_TRUE(plans.Passes(plan).empty());
}

TEST(CAxiallyOffsetPassesPlan, StepdownDefaultsByTheCornerRadius)
{
    struct SCase
    {
        const char* diameter;
        const char* corner;
        const char* ball;
        double stepdown;
    };
    // Without a source the tool's ball flag is given; the tool groups own it.
    for (const SCase& c : {SCase{"6", "0", "false", 1.0}, SCase{"6", "3", "true", 0.6},
                           SCase{"10", "1.5", "false", 0.5}}) {
        SCOPED_TRACE(c.corner);
        SAxialDatabase plans;
        const CEntityKey plan = plans.MakeKindPlan(kTypeAxiallyOffsetPassesPlan,
                                                   {{ToolParam::ToolCutterDiameter, c.diameter},
                                                    {ToolParam::ToolCornerRadius, c.corner},
                                                    {ToolIsBallNosed, c.ball}});
        EXPECT_NEAR(plans.Real(plan, Stepdown), c.stepdown, 1e-12);
        EXPECT_EQ(plans.Int(plan, AxialParam::NumberOfOffsets), 1);
    }
}

TEST(CAxiallyOffsetPassesPlan, ArchiveIsVersionOne)
{
    constexpr std::int32_t kind = kTypeAxiallyOffsetPassesPlan;
    const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
    std::int32_t version = 0;
    const std::vector<std::uint8_t> bytes = SavedPlan(dynamic_cast<CPlanBase&>(*entity), version);
    EXPECT_EQ(version, 1);
    for (const std::int32_t word : {1, 2}) {
        std::unique_ptr<CEntityBase> loaded;
        EXPECT_EQ(LoadVersion(kind, bytes, word, loaded),
                  word == 1 ? "<no exception>" : kArchiveNewerVersionText)
            << word;
    }
}
