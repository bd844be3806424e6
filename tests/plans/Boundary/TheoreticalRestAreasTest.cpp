#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/Boundary/AreaDetectionFixture.h"
#include "plans/Boundary/EvaAreaDetectTheoreticalRestPlan.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kTypePencilPasses = 5135;

struct STheoreticalRestDatabase : SAreaDetectionDatabase
{
    // One toolpath per polyline, its frags gathered in a passes collection.
    CEntityKey Passes(const std::vector<std::vector<Cxyz<float>>>& lines)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CMachiningPassesCollection> collection(
                &database, kTypeMachiningPassesCollection, key);
        }
        for (const std::vector<Cxyz<float>>& line : lines) {
            CPipeThinToolpath pipe;
            pipe.Init(CPipeThinSettings{}, CPipeThinSettings{});
            pipe.StartPass({line[0].x, line[0].y, line[0].z}, true,
                           CPipeThinToolpath::kGeneralPassKind, false);
            for (std::size_t i = 1; i < line.size(); ++i)
                pipe.AddPoint({line[i].x, line[i].y, line[i].z}, true);
            pipe.EndChain();
            CEntityKey toolpath = kNoEntity;
            EntityList frags;
            LiveWorkUnit unit;
            pipe.WriteToolpath(toolpath, database, frags, nullptr, kTypeTessToolpathMill, unit,
                               1000);
            CEntityHolderW<CMachiningPassesCollection> collection;
            collection.Attach(&database, key);
            for (const CEntityKey frag : frags.Elements())
                collection->AddKey(frag);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A plan of the kind whose MachiningPasses output is the collection.
    CEntityKey PassesPlan(std::int32_t kind, CEntityKey passes)
    {
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), plan))
            throw std::runtime_error("no plan of kind " + std::to_string(kind));
        Edit(plan, [&](CPlanBase& p) { p.BindOutput(MachiningPasses, passes, false, "Output."); });
        return plan;
    }

    CEntityKey Plan(CEntityKey surfaces, const AreaTexts& texts = {},
                    const FloatBox& box = Box(-15, 25, -10, 10))
    {
        return MakeAreaPlan(kTypeDetectTheoreticalRestAreasPlan, surfaces, box, texts);
    }

    bool Validates(CEntityKey plan)
    {
        EvaPlan evaluator(database, plan, EvaPlan::SInteractive{});
        return evaluator.ValidateParameters();
    }
};
}  // namespace

TEST(EvaAreaDetectTheoreticalRestPlan, WarnsWhenTheReferenceCutterIsNoLarger)
{
    struct SCase
    {
        const char* diameter;
        const char* corner;
        std::size_t warnings;
    };
    // The plan's cutter is a Ø6 ball.
    const SCase cases[] = {{"6", "3", 1}, {"4", "2", 1}, {"20", "10", 0}, {"8", "2", 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.diameter);
        STheoreticalRestDatabase db;
        const CEntityKey plan =
            db.Plan(db.MakeFlatSurfaces(0), {{RestReferenceToolCutterDiameter, c.diameter},
                                             {RestReferenceToolCornerRadius, c.corner}});
        {
            CScopedThreadDatabase context(&db.database);
            EvaAreaDetectTheoreticalRestPlan evaluator(db.database, plan);
            EXPECT_TRUE(evaluator.Evaluate(nullptr));
            // A plane has no corner: no reference pass, and nothing rebuilt.
            EXPECT_EQ(evaluator.ReferencePassCount(), 0);
        }
        EXPECT_EQ(db.LinesWith("warning: Reference cutter is smaller than the target cutter, are "
                               "they the correct way round?"),
                  c.warnings);
    }
}

TEST(EvaAreaDetectTheoreticalRestPlan, AZeroReferenceCornerRadiusFailsValidation)
{
    STheoreticalRestDatabase db;
    for (const auto& [corner, validates] :
         std::vector<std::pair<const char*, bool>>{{"0", false}, {"-1", false}, {"0.5", true}}) {
        SCOPED_TRACE(corner);
        // The stepover's default reads a tessellation tolerance these
        // surfaces do not carry.
        EXPECT_EQ(db.Validates(
                      db.Plan(db.MakeFlatSurfaces(0), {{ToolParam::ToolStepOver, "1"},
                                                       {RestReferenceToolCornerRadius, corner}})),
                  validates);
    }
}

TEST(EvaAreaDetectTheoreticalRestPlan, OnlyAPencilPlanGivesPassesToJudgeBy)
{
    STheoreticalRestDatabase db;
    const CEntityKey passes = db.Passes({{{0, 0, 0}, {10, 0, 0}}});
    struct SCase
    {
        CEntityKey input;
        std::size_t keys;
    };
    const SCase cases[] = {{kNoEntity, 0},
                           {db.MakeSourcePlan(MachiningPasses, passes), 0},
                           {db.PassesPlan(kTypePencilPasses, passes), 1}};
    for (const SCase& c : cases) {
        const CEntityKey plan = db.Plan(db.MakeFlatSurfaces(0));
        if (c.input != kNoEntity)
            db.BindInput(plan, MachiningPassesIn, c.input);
        CScopedThreadDatabase context(&db.database);
        EvaAreaDetectTheoreticalRestPlan evaluator(db.database, plan);
        EXPECT_EQ(evaluator.PencilPassKeys().Size(), c.keys);
    }
}

TEST(EvaAreaDetectTheoreticalRestPlan, NearAPencilPassMeansInsideItOrAtAJunction)
{
    STheoreticalRestDatabase db;
    // Ball r 3 against the reference's r 10: the limit is
    // sqrt(9 + 100) * 7 / 10, about 7.31.
    const CEntityKey passes =
        db.Passes({{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{30, 0, 0}, {40, 0, 0}}});
    const CEntityKey empty = db.Passes({});
    struct SCase
    {
        Cxyz<double> point;
        bool nearFull;
    };
    const SCase cases[] = {
        {{5, 1, 0}, true},     // beside the inside of the first pass
        {{12, -2, 0}, true},   // beyond the end where two passes meet
        {{27, 0, 0}, false},   // beyond a free end
        {{5, 20, 0}, false},   // too far from all
        {{5, 7.2, 0}, true},   // just inside the limit from the second pass
        {{2, 7.5, 0}, false},  // just outside it from both
    };
    for (const bool full : {true, false}) {
        const CEntityKey plan = db.Plan(db.MakeFlatSurfaces(0));
        db.BindInput(plan, MachiningPassesIn,
                     db.PassesPlan(kTypePencilPasses, full ? passes : empty));
        CScopedThreadDatabase context(&db.database);
        EvaAreaDetectTheoreticalRestPlan evaluator(db.database, plan);
        // Asked twice in turn, so that the search starts where the last
        // one stopped.
        for (int round = 0; round < 2; ++round)
            for (const SCase& c : cases) {
                SCOPED_TRACE(c.point.x);
                SCOPED_TRACE(c.point.y);
                EXPECT_EQ(evaluator.IsNearPencilPass(c.point), full && c.nearFull);
            }
    }
}
