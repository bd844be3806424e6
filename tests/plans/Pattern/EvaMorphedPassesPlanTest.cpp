/*
 * Runs the evaluator on plans assembled from small entities and checks both the pass lists it
 * holds and the passes read back from the database. The fixture works upwards: points become a
 * committed boundary, frags of boundaries fill a collection, and a source plan feeds that
 * collection to the plan as its drive input. Tests that read the output let the evaluator leave
 * its scope first, then call Read.
 */
#include "plans/Pattern/EvaMorphedPassesPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Support/FailureText.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
struct SMorphPlan : SPatternDatabase
{
    // A committed boundary through the points, cut into frags; answers its
    // smallest frag.
    CEntityKey Boundary(std::initializer_list<Cxy<float>> points, bool perpendicular)
    {
        TMsArray array;
        TArray<CGridVal> codes;
        for (const Cxy<float>& p : points) {
            // The count is read before the append, so each code is the index its point is about to
            // get: 0 and 1 for a two-point line.
            codes.push_back(CGridVal(array.PointCount()));
            array.AppendPoint({p.x, p.y, 0});
        }
        const TGridC grid(codes.data(), codes.size());
        CEntityKey key = kNoEntity;
        {
            // The holder fills in the key, and its block ends before the commit, so the loop and
            // the flag are set by the time the entity is committed.
            CEntityHolderW<CTessBoundary> boundary(&database, kTypeTessBoundary, key);
            boundary->AppendLoop(FMsArray(array), FGridC(grid));
            boundary->perpendicular = perpendicular;
        }
        database.GetEntityStore().CommitEntity(key);
        return CreateBoundaryFrags(database, key);
    }

    CEntityKey Drives(std::initializer_list<CEntityKey> frags)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessBoundaryCollection> collection(&database,
                                                               kTypeTessBoundaryCollection, key);
            for (const CEntityKey frag : frags)
                collection->AddKey(frag);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    CEntityKey Plan(CEntityKey drives, std::vector<std::pair<std::int32_t, CString>> texts = {})
    {
        const CEntityKey surfaces =
            MakeHeightfield([](double, double) { return 0.0; }, -20, 120, -20, 40, 10);
        texts.push_back({MachStepover, "6"});
        const CEntityKey plan =
            MakeBallPlan(5171, texts, MakeBoundaries({Box(-20, 120, -20, 40)}), surfaces);
        // With kNoEntity the drive parameter stays unbound; a collection made from an empty list
        // is still bound. The last test relies on this difference.
        if (drives != kNoEntity)
            BindInput(plan, kParamDriveBoundaries, MakeSourcePlan(kOutputBoundaries, drives));
        return plan;
    }
};

// The lines lie 20 apart with a stepover of 6: three gaps would be 6.67 wide, so it takes four of
// 5, and counting both lines that makes five passes.
TEST(EvaMorphedPassesPlan, TwoLinesGiveFivePassesChainedFromSideToSide)
{
    SMorphPlan f;
    const CEntityKey drives =
        f.Drives({f.Boundary({{0, 0}, {100, 0}}, false), f.Boundary({{0, 20}, {100, 20}}, false)});
    const CEntityKey plan = f.Plan(drives);
    const std::size_t boundaries = f.database.GetEntityStore().GetKeysOfType(5036).Size();
    {
        EvaMorphedPassesPlan engine(f.database, plan);
        ASSERT_TRUE(engine.Evaluate(nullptr));
        ASSERT_EQ(engine.PassPolylines.size(), 5u);
        // The pattern of an interior pass: points 10 apart (no maximum set).
        const PatternPolyline& interior = engine.PassPolylines[1].front();
        // A 100 long line with a point every 10 has 11 points, as both ends count.
        ASSERT_EQ(interior.size(), 11u);
        for (std::size_t i = 0; i < interior.size(); ++i)
            EXPECT_NEAR(engine.PatternPoint(interior[i]).x, 10.0 * i, 1e-4);
        ASSERT_EQ(engine.PassRecords.size(), 5u);
    }
    const SPatternOutput out = f.Read(plan);
    ASSERT_EQ(out.passes.size(), 5u);
    const double heights[] = {0, 5, 10, 15, 20};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(out.passes[i].points.empty());
        for (const Cxyz<double>& p : out.passes[i].points) {
            EXPECT_NEAR(p.y, heights[i], 1e-4);
            EXPECT_NEAR(p.z, 0, 1e-4);
        }
    }
    EXPECT_EQ(out.follows, ChainPairs(5));

    // The bridges were the run's own: another run adds no boundary.
    {
        EvaMorphedPassesPlan again(f.database, plan);
        ASSERT_TRUE(again.Evaluate(nullptr));
    }
    EXPECT_EQ(f.database.GetEntityStore().GetKeysOfType(5036).Size(), boundaries);
}

// The middle interior pass names only itself, later passes and -1.
class CLaterLinksEvaluator : public EvaMorphedPassesPlan
{
public:
    using EvaMorphedPassesPlan::EvaMorphedPassesPlan;
    void BuildPattern() override
    {
        // The base call comes first because it fills PassRecords; with five passes, index 2 is the
        // middle one.
        EvaMorphedPassesPlan::BuildPattern();
        PassRecords[2].Before = {3, 4, -1, 2};
        PassRecords[2].After = {4};
    }
};

TEST(EvaMorphedPassesPlan, LinkPassFollowsOnlyEarlierPasses)
{
    SMorphPlan f;
    const CEntityKey plan = f.Plan(
        f.Drives({f.Boundary({{0, 0}, {100, 0}}, false), f.Boundary({{0, 20}, {100, 20}}, false)}));
    {
        CLaterLinksEvaluator engine(f.database, plan);
        ASSERT_TRUE(engine.Evaluate(nullptr));
    }
    const SPatternOutput out = f.Read(plan);
    ASSERT_EQ(out.passes.size(), 5u);
    const auto has = [&](std::int32_t a, std::int32_t b) {
        return std::find(out.follows.begin(), out.follows.end(), std::make_pair(a, b)) !=
               out.follows.end();
    };
    // Pass 2 now names no earlier pass, so its link to 1 is gone, while the records of the other
    // passes are untouched and still give theirs.
    EXPECT_FALSE(has(2, 1));
    EXPECT_TRUE(has(1, 0));
    EXPECT_TRUE(has(3, 2)) << "pass 3 links itself to pass 2";
    EXPECT_TRUE(has(4, 3));
}

TEST(EvaMorphedPassesPlan, EmptyCollectionSucceedsAndBadInputsFail)
{
    SMorphPlan f;
    {
        EvaMorphedPassesPlan engine(f.database, f.Plan(f.Drives({})));
        EXPECT_TRUE(engine.Evaluate(nullptr));
        EXPECT_TRUE(engine.PassPolylines.empty());
        EXPECT_TRUE(engine.Graph->Nodes.empty());
    }
    // Built outside the lambda, so the text caught below comes from Evaluate and not from the
    // constructor.
    EvaMorphedPassesPlan unbound(f.database, f.Plan(kNoEntity));
    // With a start of 0, rfind can match just at the beginning, so 0 means the text begins with
    // this message.
    EXPECT_EQ(
        FailureText([&] { unbound.Evaluate(nullptr); }).rfind("Record is not of expected type.", 0),
        0u);
}
}  // namespace
