/*
 * Checks how a composite curves plan joins curves whose ends meet into chains of source curve
 * keys. Source and Composite make the model curves, and Tessellated gives one of them its end
 * points. Run feeds these through a plan and answers the key list of each composite. The source
 * curves get no geometry, so the chaining rests on the tessellated ends while the results are told
 * apart by source key.
 */
#include "Core/EntityTypeNumbers.h"
#include "plans/Utility/CompositeCurvesPlan.h"

#include <gtest/gtest.h>

#include "Geometry/GridC.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
// Set as the source key of the model curves and expected again on each composite that Run reads
// back.
constexpr CEntityKey kFileSource = 4242;

class CompositeCurvesPlanTest : public ::testing::Test
{
protected:
    // The builders call this after their holder's scope has closed, so the write is finished
    // before the commit. Answering the key lets them end in one statement.
    CEntityKey Commit(CEntityKey key)
    {
        captured.database.GetEntityStore().CommitEntity(key);
        return key;
    }
    // A curve of the loaded model.
    CEntityKey Source()
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CGeometryBase> curve(&captured.database, kTypeVDACurve, key);
            curve->SetSourceKey(kFileSource);
        }
        return Commit(key);
    }
    CEntityKey Composite(const std::vector<CEntityKey>& segments)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CMarlstoneCompositeCurve> curve(&captured.database,
                                                           kTypeMarlstoneCompositeCurve, key);
            curve->segmentKeys = segments;
            curve->SetSourceKey(kFileSource);
        }
        return Commit(key);
    }
    // The tessellation of source from a to b.
    CEntityKey Tessellated(CEntityKey source, Cxyz<double> a, Cxyz<double> b)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessSimpleCurve> curve(&captured.database, kTypeTessSimpleCurve, key);
            const std::vector<Cxyz<double>> points{a, b};
            GridC pass;
            pass.count = points.size();
            // The single pass covers both points. The source key stored here is what later turns
            // up in the composites, not the key of the tessellation.
            curve->SetCurve(points.data(), points.size(), nullptr, 0, pass, source, kNoEntity);
        }
        return Commit(key);
    }
    // Runs a composite curves plan over a plan whose first output holds the
    // curves; answers the segments of each composite made, in order.
    std::vector<std::vector<CEntityKey>> Run(const std::vector<CEntityKey>& curves)
    {
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CTessCollection> tessellations(&captured.database, kTypeTessCollection,
                                                          collection);
            for (const CEntityKey curve : curves)
                tessellations->AddKey(curve);
        }
        Commit(collection);
        CEntityKey source = kNoEntity;
        // This plan is never evaluated; it just carries the collection as an output that the plan
        // under test can read.
        EXPECT_TRUE(captured.database.CreateEntity(kTypeCompositeCurvesPlan, source));
        {
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&captured.database, source);
            plan->BindOutput(6810, collection, false, "");
        }
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(captured.database.CreateEntity(kTypeCompositeCurvesPlan, key));
        {
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&captured.database, key);
            // The input names the plan that owns the collection, not the collection itself.
            plan->Inputs().front().key = source;
            EvaCompositeCurvesPlan scratch(captured.database, source);
            // The outputs must exist before Evaluate, because the composites are read back from
            // one of them below.
            EXPECT_TRUE(plan->CreateOutputs(scratch));
        }
        Commit(source);
        Commit(key);
        {
            EvaCompositeCurvesPlan evaluator(captured.database, key);
            EXPECT_TRUE(evaluator.Evaluate(nullptr));
        }
        std::vector<std::vector<CEntityKey>> made;
        CEntityHolderR<CPlanBase> plan;
        plan.Attach(&captured.database, key);
        CEntityHolderR<CEntityCollection> output(&captured.database,
                                                 plan->FindOutputKey(kParamCompositeCurves));
        // Members are read in stored order, so the expected chains depend on the order in which
        // the plan made them.
        for (const CEntityKey composite : output->GetMembers().Elements()) {
            CEntityHolderR<CMarlstoneCompositeCurve> curve(&captured.database, composite);
            EXPECT_EQ(curve->GetSourceKey(), kFileSource);
            made.push_back(curve->segmentKeys);
        }
        return made;
    }

    // Shared by all the Run calls of one test, so source keys stay valid from one call to the next
    // while each call builds its own plans and collection.
    SCapturedLogDatabase captured;
};

using Chains = std::vector<std::vector<CEntityKey>>;

TEST_F(CompositeCurvesPlanTest, CurvesMeetingEndToEndBecomeOneChain)
{
    const CEntityKey a = Source(), b = Source(), c = Source();
    // Forward growth, then a curve touching the first curve's start found by
    // the backward growth and put first.
    EXPECT_EQ(Run({Tessellated(a, {0, 0, 0}, {1, 0, 0}), Tessellated(b, {1, 0, 0}, {2, 0, 0}),
                   Tessellated(c, {-1, 0, 0}, {0, 0, 0})}),
              (Chains{{c, a, b}}));
    // A curve meeting the chain by its far end joins reversed; ends 0.0009
    // apart meet and 0.0011 apart do not.
    EXPECT_EQ(Run({Tessellated(a, {0, 0, 0}, {1, 0, 0}), Tessellated(b, {2, 0, 0}, {1.0009, 0, 0}),
                   Tessellated(c, {2.0011, 0, 0}, {3, 0, 0})}),
              (Chains{{a, b}, {c}}));
}

TEST_F(CompositeCurvesPlanTest, CompositeSourcesAreFlattenedAndLoneCurvesWrapped)
{
    const CEntityKey a = Source(), b = Source(), c = Source();
    const CEntityKey inner = Composite({a, b});
    const CEntityKey outer = Composite({inner, c});
    // Taken reversed, a composite's segments come in reverse order too.
    EXPECT_EQ(Run({Tessellated(c, {0, 0, 0}, {1, 0, 0}), Tessellated(outer, {2, 0, 0}, {1, 0, 0})}),
              (Chains{{c, c, b, a}}));
    EXPECT_EQ(Run({Tessellated(a, {0, 0, 0}, {1, 0, 0})}), (Chains{{a}}));
    // A tessellation without a source curve has no key to contribute, so no composite is made.
    // Like the empty input below, this still counts as a successful run.
    EXPECT_EQ(Run({Tessellated(kNoEntity, {0, 0, 0}, {1, 0, 0})}), Chains{});
    EXPECT_EQ(Run({}), Chains{});
}

TEST_F(CompositeCurvesPlanTest, ACompositeHoldingItselfIsRefused)
{
    // Made empty first, because its own key is needed before it can be listed among its segments.
    CEntityKey loop = Composite({});
    {
        CEntityHolderW<CMarlstoneCompositeCurve> curve;
        curve.Attach(&captured.database, loop);
        curve->segmentKeys = {Source(), loop};
    }
    CEntityKey plan = kNoEntity;
    ASSERT_TRUE(captured.database.CreateEntity(kTypeCompositeCurvesPlan, plan));
    EvaCompositeCurvesPlan evaluator(captured.database, plan);
    std::vector<CEntityKey> keys;
    EXPECT_EQ(FailureText([&] {
                  // Flattening is called directly, without a plan run. Following the segments of a
                  // composite that contains itself would never end, so it has to fail; only the
                  // start of the message is compared.
                  evaluator.AppendCurveKeys(loop, false, keys);
              }).rfind("Bad input data.", 0),
              0u);
}
}  // namespace
