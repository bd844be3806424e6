/*
 * Covers two converting plans: one gathers the boundary keys of trimmed surfaces into a
 * collection, the other passes on one chosen output of its source plan. The job struct builds the
 * gathering plan's source from the bottom up: surface geometry, tessellations that refer to it, a
 * collection of those, and a plan that has the collection as its output. Outputs are created
 * before the gathering plan is run, and its result is read back through the output key. Failures
 * are caught as text and compared by their beginning.
 */
#include "plans/DataExchange/ConvertPlans.h"

#include <gtest/gtest.h>

#include <vector>

#include "Core/LiveWorkUnit.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "Support/FailureText.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/MachiningBaseFixture.h"

namespace {
using namespace ConvertParam;

constexpr std::int32_t kOtherOutput = 6980;

// Keeps the published percentages in order and drops the merely shown ones. Answering true to the
// wait lets the work go on, so a run under this record is not stopped by it.
class CProgressLog : public IProgressRecord
{
public:
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t percent) override { percents.push_back(percent); }
    bool WaitWhileSuspendedAndGoOn() override { return true; }

    std::vector<std::int32_t> percents;
};

// Searching backwards from position 0 can match only at the very start, so the rest of a long text
// is not scanned.
bool StartsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

// Passes no work unit, so this is for runs where only the failure matters and not the progress.
bool RunTopCurves(CEntityDatabase& database, CEntityKey plan)
{
    return EvaConvertPCurveToTopCurvePlan(database, plan).Evaluate(nullptr);
}

struct SConvertJob : SMachiningBaseDatabase
{
    // Throws instead of recording a failed expectation, so that a test cannot go on with a key of
    // kNoEntity.
    CEntityKey Entity(std::int32_t type)
    {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(type), key))
            throw std::runtime_error("no entity of type " + std::to_string(type));
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A 144 with the boundaries given, the outer one first.
    CEntityKey Trimmed(CEntityKey outer, const std::vector<CEntityKey>& inner)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<IGESTrimmedParametricSurface> surface(
                &database, kTypeIGESTrimmedParametricSurface, key);
            // In an IGES 144 entity, flag 1 says that the outer boundary is a curve of its own and
            // not the edge of the surface's domain. It stays 1 even when the key is kNoEntity,
            // which is how a test gets a surface that announces a boundary and names none.
            surface->OuterBoundaryFlag = 1;
            surface->OuterBoundaryKey = outer;
            // The count is taken from the list itself, so the two cannot disagree.
            surface->InnerBoundaryCount = static_cast<std::int32_t>(inner.size());
            surface->InnerBoundaryKeys = inner;
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // The holder class and the type number are given separately and must belong together; the
    // caller is responsible for the match.
    template <class TSurface> CEntityKey Tessellation(std::int32_t type, CEntityKey geometry)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<TSurface> surface(&database, static_cast<std::uint32_t>(type), key);
            surface->sourceKey = geometry;
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    CEntityKey CollectionOf(const std::vector<CEntityKey>& members)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CEntityCollection> c(&database, kTypeEntityCollection, key);
            for (const CEntityKey member : members)
                c->AddKey(member);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // The input is bound before the outputs are created. The evaluator handed to CreateOutputs
    // works over the source plan, not over the new one, and success is expected even from sources
    // that fail later at the run.
    CEntityKey TopCurves(CEntityKey source)
    {
        const CEntityKey plan = Entity(kTypeConvertPCurveToTopCurvePlan);
        BindInput(plan, Tessellations, source);
        EvaPlan scratch(database, source, EvaPlan::SInteractive{});
        Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(scratch)); });
        return plan;
    }

    // Expects a single output and returns a copy of its member list, which stays usable after both
    // holders are closed.
    std::vector<CEntityKey> Geometry(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        EXPECT_EQ(read->Outputs().size(), 1u);
        CEntityHolderR<CEntityCollection> c(&database, read->FindOutputKey(ConvertParam::Geometry));
        return c->GetMembers().Elements();
    }
};
}  // namespace

TEST(CConvertPCurveToTopCurvePlan, GathersTheBoundaryKeysInStoredOrder)
{
    SConvertJob job;
    // Empty collections will do as boundaries, because the test compares keys and not curves.
    const CEntityKey outer = job.Entity(kTypeEntityCollection);
    const CEntityKey inner1 = job.Entity(kTypeEntityCollection);
    const CEntityKey inner2 = job.Entity(kTypeEntityCollection);
    const CEntityKey trimmed = job.Trimmed(outer, {inner1, inner2});
    // Both tessellations refer to the same trimmed geometry, but only the trimmed one may
    // contribute. If the untrimmed one counted too, the result would hold six keys and not three.
    const CEntityKey surfaces = job.CollectionOf(
        {job.Tessellation<CTessTrimmedSurface>(kTypeTessTrimmedSurface, trimmed),
         job.Tessellation<CTessUntrimmedSurface>(kTypeTessUntrimmedSurface, trimmed)});
    const CEntityKey plan = job.TopCurves(job.MakeSourcePlan(kOutputTessellations, surfaces));
    CProgressLog progress;
    {
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit unit(&progress, &timing);
        EvaConvertPCurveToTopCurvePlan evaluator(job.database, plan);
        EXPECT_TRUE(evaluator.EvaluateAndCommit(&unit));
    }
    EXPECT_EQ(job.Geometry(plan), (std::vector<CEntityKey>{outer, inner1, inner2}));
    ASSERT_GE(progress.percents.size(), 2u);
    // Two surfaces make two steps: one of two is 50, two of two is 100. The untrimmed surface
    // counts as a step although it adds no key.
    EXPECT_EQ(progress.percents[0], 50);
    EXPECT_EQ(progress.percents[1], 100);
}

TEST(CConvertPCurveToTopCurvePlan, BadSourcesFailWithTheReadersMessage)
{
    SConvertJob job;
    // This source has no output to read. Creating the converting plan's outputs still succeeds,
    // and the failure comes only with the run.
    const CEntityKey withoutOutputs = job.Make([](CPlanBase&) {});
    const CEntityKey noOutputs = job.TopCurves(withoutOutputs);
    EXPECT_TRUE(StartsWith(FailureText([&] { RunTopCurves(job.database, noOutputs); }),
                           "Record is not of expected type."));

    // A trimmed surface naming a boundary by no key, and one without geometry.
    const CEntityKey nullBoundary = job.Trimmed(kNoEntity, {});
    for (const CEntityKey geometry : {nullBoundary, kNoEntity}) {
        const CEntityKey surfaces = job.CollectionOf(
            {job.Tessellation<CTessTrimmedSurface>(kTypeTessTrimmedSurface, geometry)});
        const CEntityKey plan = job.TopCurves(job.MakeSourcePlan(kOutputTessellations, surfaces));
        EXPECT_TRUE(StartsWith(FailureText([&] { RunTopCurves(job.database, plan); }),
                               "Record is not of expected type."));
    }
}

TEST(CConvertToPrimaryOutputPlan, BindsTheChosenOutputUnderThePrimaryIdWhenTheTypesAgree)
{
    SConvertJob job;
    const CEntityKey primary = job.Entity(kTypeMachiningPassesCollection);
    const CEntityKey samePassType = job.Entity(kTypeMachiningPassesCollection);
    const CEntityKey otherType = job.Entity(kTypeEntityCollection);
    const CEntityKey source = job.Make([](CPlanBase&) {}, 5124);
    job.Edit(source, [&](CPlanBase& p) {
        p.BindOutput(kOutputTessellations, primary, false, "");
        p.BindOutput(kOutputBoundaries, samePassType, true, "");
        p.BindOutput(kOtherOutput + 1, otherType, false, "");
    });
    struct SCase
    {
        int outputId;
        std::vector<std::pair<std::uint32_t, CEntityKey>> bound;
    };
    // An output of the same type as the primary one comes out under kOutputTessellations, while
    // one of another type keeps its own id, here 6981. Ids that the source has not bound, 0 and
    // 4242, give no outputs, and CreateOutputs still answers true.
    const SCase cases[] = {
        {kOutputBoundaries, {{kOutputTessellations, samePassType}}},
        {kOutputTessellations, {{kOutputTessellations, primary}}},
        {kOtherOutput + 1, {{kOtherOutput + 1, otherType}}},
        {0, {}},
        {4242, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.outputId);
        const CEntityKey key = job.Entity(kTypeConvertToPrimaryOutputPlan);
        job.BindInput(key, SourcePlan, source);
        job.SetText(key, OutputID, std::to_string(c.outputId));
        // The scratch plan behind the evaluator has the output id but no source, so the source has
        // to come from the plan being edited.
        const CEntityKey scratch = job.Entity(kTypeConvertToPrimaryOutputPlan);
        job.SetText(scratch, OutputID, std::to_string(c.outputId));
        EvaPlan evaluator(job.database, scratch, EvaPlan::SInteractive{});
        std::vector<std::pair<std::uint32_t, CEntityKey>> bound;
        job.Edit(key, [&](CPlanBase& p) {
            EXPECT_TRUE(p.CreateOutputs(evaluator));
            for (const CPlanIORecord& record : p.Outputs())
                bound.emplace_back(record.parameterId, record.key);
            EXPECT_EQ(p.GetPlanType(), 5124);  // the source's
        });
        EXPECT_EQ(bound, c.bound);
    }
    // The edited passes kind is built through the same constructor and keeps
    // the source's plan type.
    CConvertToPrimaryOutputPlan edited(5210);
    // This plan lives outside the database and has to be given one before the source key can be
    // followed. It is built with 5210 and must still answer 5124.
    edited.SetDatabase(&job.database);
    edited.Inputs().front().key = source;
    EXPECT_EQ(edited.GetPlanType(), 5124);
    // Evaluation writes nothing and ends at progress 1.
    const CEntityKey plan = job.Entity(kTypeConvertToPrimaryOutputPlan);
    CProgressLog progress;
    {
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit unit(&progress, &timing);
        // Neither source nor output id is set on this plan, yet the evaluation succeeds, so it
        // does not depend on them.
        EXPECT_TRUE(EvaConvertToPrimaryOutputPlan(job.database, plan).Evaluate(&unit));
    }
    EXPECT_EQ(progress.percents.back(), 100);
}

TEST(CConvertToPrimaryOutputPlan, AnUnsetSourceFailsThePlanType)
{
    SConvertJob job;
    const CEntityKey plan = job.Entity(kTypeConvertToPrimaryOutputPlan);
    // The plan type is read from the source, so an unset source throws and there is no fallback to
    // a type of the plan's own.
    job.Edit(plan, [&](CPlanBase& p) {
        EXPECT_TRUE(
            StartsWith(FailureText([&] { p.GetPlanType(); }), "Record is not of expected type."));
    });
}
