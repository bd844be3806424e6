#include "plans/DataExchange/InspectionVectorsPlan.h"

#include <gtest/gtest.h>

#include <optional>

#include "Database/EntityAttributes.h"
#include "InspectionFixture.h"

namespace {
using namespace InspectionVectorsParam;
}  // namespace

// Neither the test program's folder, which holds no probe file, nor a table
// of probe P1 knows the default probe "TS632": it takes the table's defaults.
TEST(CInspectionVectorsPlan, AnUnknownProbeHasTheDefaultShapeAndApproach)
{
    for (const bool withTable : {false, true}) {
        SCOPED_TRACE(withTable ? "table of P1" : "no probe file");
        std::optional<CScopedProbeTable> probes;
        if (withTable) {
            probes.emplace(kProbeP1);
            ASSERT_EQ(probes->Table().State(), CInspectionProbeTable::kStateReady);
        }
        SInspectionFixture job;
        const CEntityKey plan = job.VectorsPlan({});
        EvaInspectionVectorsPlan evaluator(job.database, plan, EvaPlan::SInteractive{});
        EXPECT_EQ(evaluator.GetStringParameter(ProbeName), "TS632");
        EXPECT_EQ(evaluator.GetRealParameter(ProbeDiameter), 6.0);
        EXPECT_EQ(evaluator.GetRealParameter(ProbeLength), 100.0);
        RealList holder(false);
        ASSERT_TRUE(evaluator.GetRealListParameter(ProbeHolder, holder));
        EXPECT_TRUE(holder.IsEmpty());
        evaluator.ComputeApproachLength();
        EXPECT_EQ(evaluator.GetApproachLength(), 9.0);
    }
}

// The factor is a plain number: its limits hold as typed in either unit.
TEST(CInspectionVectorsPlan, TheProbeFactorIsCheckedAsTypedInEveryUnit)
{
    struct Case
    {
        const char* factor;
        bool valid;
    };
    const Case cases[] = {{"0.2", false}, {"0.25", true}, {"1", true}, {"2", true}, {"2.1", false}};
    for (const std::int32_t unit : {0, 1}) {
        const CScopedLengthUnit units(unit);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.factor) + (unit ? " in" : " mm"));
            SInspectionFixture job;
            const CEntityKey plan = job.VectorsPlan({});
            job.SetText(plan, ProbeDistance, c.factor);
            EvaInspectionVectorsPlan evaluator(job.database, plan);
            EXPECT_EQ(evaluator.ValidateParameters(), c.valid);
            CString shown;
            ASSERT_TRUE(evaluator.GetParameterValueText(ProbeDistance, shown));
            EXPECT_EQ(shown, c.factor);
        }
    }
}

TEST(CInspectionVectorsPlan, EvaluationKeepsTheCollectionAsItIs)
{
    SInspectionFixture job;
    const CEntityKey empty = job.VectorsPlan({});
    const CEntityKey two =
        job.VectorsPlan({{{0, 0, 0}, {0, 0, 1}, "A"}, {{1, 0, 0}, {1, 0, 1}, "B"}});
    for (const CEntityKey plan : {empty, two}) {
        const std::vector<CEntityKey> before = job.Members(plan, InspectionVectors);
        bool ok = false;
        EXPECT_EQ(job.Run<EvaInspectionVectorsPlan>(plan, ok), "<no exception>");
        EXPECT_TRUE(ok);
        EXPECT_EQ(job.Members(plan, InspectionVectors), before);
    }
    CEntityHolderR<CPlanBase> plan(&job.database, empty);
    const CEntityKey output = plan->FindOutputKey(InspectionVectors);
    EXPECT_EQ(job.database.GetEntityStore().GetEntityType(output),
              static_cast<std::int32_t>(kTypeInspectionVectorCollection));
    CEntityHolderR<CInspectionVectorCollection> collection(&job.database, output);
    EXPECT_TRUE(collection->completed);
    CEntityAttributesHolderR attributes;
    attributes.OpenForEntity(*collection.Get());
    EXPECT_EQ(attributes->name, "Inspection Vectors");
}

TEST(CInspectionVectorsPlan, AnOutputOfAnotherClassFailsTheEvaluation)
{
    SInspectionFixture job;
    const CEntityKey plan = job.Create(kTypeInspectionVectorsPlan);
    CEntityKey results = kNoEntity;
    {
        CEntityHolderW<CInspectionResultsCollection> made(
            &job.database, kTypeInspectionResultsCollection, results);
    }
    job.database.GetEntityStore().CommitEntity(results);
    job.Edit(plan, [&](CPlanBase& p) { p.BindOutput(InspectionVectors, results, true, ""); });
    bool ok = true;
    EXPECT_EQ(
        job.Run<EvaInspectionVectorsPlan>(plan, ok).rfind("Record is not of the expected type.", 0),
        0u);
    EXPECT_FALSE(ok);
}
