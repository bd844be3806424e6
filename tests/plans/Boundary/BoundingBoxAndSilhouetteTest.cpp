/*
 * Runs bounding box and silhouette plans over small triangulated parts and measures the loops they
 * write, then checks the general pages of three plan dialogs. Part makes a committed surface
 * collection, Plan binds it to a new plan through a source plan, and Run evaluates that plan. The
 * loops are then read back from the output collection, and ExtentOf reduces a loop to its limits.
 * Validation is a separate step that Run does not take, so settings that validation refuses can
 * still be evaluated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Dialogs/AreaDetectionPageTemplates.h"
#include "Dialogs/BoundaryDlgs.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Support/FailureText.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/FacetGroup.h"
#include "plans/Boundary/AreaDetectionFixture.h"
#include "plans/Boundary/BoundingBoxPlan.h"
#include "plans/Boundary/SilhouetteBoundaryPlan.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Stepover/FilletSurfacesPlan.h"

using namespace MachParam;

namespace {
constexpr double kPi = 3.14159265358979323846;

// Boundary and surface plans built in code, run through their evaluators.
struct SOutlineDatabase : SAreaDetectionDatabase
{
    // A rectangular plate at z = 0 and, when radius is not 0, a closed
    // cylindrical boss of that radius about the origin up to the height.
    CEntityKey Part(float halfX, float halfY, float radius = 0, float height = 0)
    {
        // The plate is two triangles, 0 1 2 and 0 2 3, both counterclockwise seen from above. The
        // first word of the run also carries the run's kind, and the words after it are plain
        // vertex indices.
        std::vector<CEntityKey> areas{MakeTriangulatedSurface(
            database,
            {{-halfX, -halfY, 0}, {halfX, -halfY, 0}, {halfX, halfY, 0}, {-halfX, halfY, 0}},
            {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}})};
        if (radius != 0) {
            constexpr std::uint32_t n = 360;
            std::vector<Cxyz<float>> vertices;
            // Vertices 0 to n - 1 are the bottom ring and n to 2n - 1 the top ring. The angle uses
            // k % n, so vertex n + i stands exactly above vertex i.
            for (std::uint32_t k = 0; k < 2 * n; ++k) {
                const double a = 2 * kPi * (k % n) / n;
                vertices.push_back({static_cast<float>(radius * std::cos(a)),
                                    static_cast<float>(radius * std::sin(a)),
                                    k < n ? 0.0f : height});
            }
            // This vertex has index 2n and is the centre of the lid.
            vertices.push_back({0, 0, height});
            std::vector<std::uint32_t> words;
            // Only the very first index is wrapped as a run start. All triangles of the boss
            // belong to that one run, so a second start word must not appear among them.
            const auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                if (words.empty())
                    words.push_back(FacetRunStart(kRunTriangleList, a));
                else
                    words.push_back(a);
                words.insert(words.end(), {b, c});
            };
            for (std::uint32_t i = 0; i < n; ++i) {
                // The remainder closes the ring: for i = 359 the neighbour is vertex 0.
                const std::uint32_t j = (i + 1) % n;
                // Two triangles make the wall between i and j, and the third joins the top edge to
                // the centre of the lid. All are wound to face outwards.
                add(i, j, n + j);
                add(i, n + j, n + i);
                add(2 * n, n + i, n + j);
            }
            areas.push_back(MakeTriangulatedSurface(database, vertices, {words}));
        }
        CEntityKey key = kNoEntity;
        {
            // The holder makes the collection and fills in key. It goes out of scope before the
            // commit below.
            CEntityHolderW<CTessSurfaceCollection> collection(&database, kTypeTessSurfaceCollection,
                                                              key);
            for (const CEntityKey area : areas)
                collection->AddKey(area);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A plan of the kind with an empty Boundaries output, the texts set
    // and its surfaces (and for the silhouette its constraint box) bound.
    CEntityKey Plan(std::int32_t kind, CEntityKey surfaces, const AreaTexts& texts,
                    const FloatBox& box = Box(-30, 30, -30, 30))
    {
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), plan))
            throw std::runtime_error("no plan of kind " + std::to_string(kind));
        const CEntityKey output =
            MakeCollection<CTessBoundaryCollection>(kTypeTessBoundaryCollection);
        Edit(plan, [&](CPlanBase& p) {
            p.Outputs().insert(p.Outputs().begin(), {static_cast<std::uint32_t>(kOutputBoundaries),
                                                     kOutputKind, output, false});
        });
        for (const auto& [id, text] : texts)
            SetText(plan, id, text);
        // Only the silhouette has a constraint input, so box has no effect for other kinds.
        if (kind == kTypeSilhouetteBoundaryPlan)
            BindInput(plan, ConstraintBoundaries,
                      MakeSourcePlan(kOutputBoundaries, MakeBoundaries({box})));
        BindInput(plan, Surfaces, MakeSourcePlan(kOutputTessellations, surfaces));
        return plan;
    }

    bool Validates(CEntityKey plan)
    {
        EvaPlan evaluator(database, plan, EvaPlan::SInteractive{});
        return evaluator.ValidateParameters();
    }

    // The loops written, without the centres of their arcs.
    std::vector<std::vector<Cxyz<float>>> LoopEnds(CEntityKey plan)
    {
        std::vector<std::vector<Cxyz<float>>> loops;
        CEntityHolderR<CEntityCollection> collection(&database, OutputOf(plan));
        for (const CEntityKey frag : collection->GetMembers().Elements()) {
            CEntityHolderR<CToolpathFrag> held(&database, frag);
            CEntityHolderR<CTessBoundary> boundary(&database, held->toolpathKey);
            std::vector<Cxyz<float>> loop;
            // All passes of a boundary are joined into one loop. Arc centres are left out because
            // they are not on the outline: a centre near the origin would fail the radius check on
            // the boss and distort extents.
            for (const GridC& pass : boundary->passes)
                for (std::uint64_t i = 0; i < pass.count; ++i)
                    if (!pass.GetGridVal(i).IsArcCentre())
                        loop.push_back(boundary->points.Point(pass.GetGridVal(i).PointIndex()));
            loops.push_back(std::move(loop));
        }
        return loops;
    }

    // Evaluates without calling ValidateParameters, so a test can reach the checks that the run
    // makes itself.
    template <class TEvaluator> bool Run(CEntityKey plan)
    {
        TEvaluator evaluator(database, plan);
        LiveWorkUnit unit;
        return evaluator.Evaluate(&unit);
    }
};

// The limits start inside out, so the first point sets all four. An empty loop keeps them that way
// and has a negative width, which fails the tests for a width above 40. The brace lists in the
// cases rely on the order of the fields.
struct SExtent
{
    float xmin = 1e30f, xmax = -1e30f, ymin = 1e30f, ymax = -1e30f;
};

SExtent ExtentOf(const std::vector<Cxyz<float>>& loop)
{
    SExtent e;
    for (const Cxyz<float>& p : loop) {
        e.xmin = std::min(e.xmin, p.x);
        e.xmax = std::max(e.xmax, p.x);
        e.ymin = std::min(e.ymin, p.y);
        e.ymax = std::max(e.ymax, p.y);
    }
    return e;
}
}  // namespace

TEST(EvaBoundingBoxPlan, MakesTheRectangleOfTheLimits)
{
    struct SCase
    {
        const char* name;
        AreaTexts texts;
        SExtent expected;
    };
    // The part spans -20 to 20 by -15 to 15, so an offset of 5 gives -25 to 25 by -20 to 20. The
    // last case replaces all four limits and swaps high and low. Validation would refuse it, but
    // the run sorts each pair.
    const SCase cases[] = {
        {"a 40 x 30 part widened by the offset on every side",
         {{kParamOffsetDistance, "5"}},
         {-25, 25, -20, 20}},
        {"the part's extents without an offset", {}, {-20, 20, -15, 15}},
        {"limits given the wrong way round give the sorted span",
         {{kParamXMin, "10"}, {kParamXMax, "-10"}, {kParamYMin, "4"}, {kParamYMax, "-6"}},
         {-10, 10, -6, 4}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SOutlineDatabase db;
        const CEntityKey plan = db.Plan(kTypeBoundingBoxPlan, db.Part(20, 15), c.texts);
        ASSERT_TRUE(db.Run<EvaBoundingBoxPlan>(plan));
        const auto loops = db.Loops(plan);
        ASSERT_EQ(loops.size(), 1u);
        const SExtent e = ExtentOf(loops[0]);
        EXPECT_NEAR(e.xmin, c.expected.xmin, 1e-4);
        EXPECT_NEAR(e.xmax, c.expected.xmax, 1e-4);
        EXPECT_NEAR(e.ymin, c.expected.ymin, 1e-4);
        EXPECT_NEAR(e.ymax, c.expected.ymax, 1e-4);
        for (const Cxyz<float>& p : loops[0])
            EXPECT_EQ(p.z, 0.0f);
    }
}

TEST(EvaBoundingBoxPlan, ValidationRefusesAHighLimitBelowTheLow)
{
    SOutlineDatabase db;
    const CEntityKey surfaces = db.Part(20, 15);
    EXPECT_TRUE(db.Validates(db.Plan(kTypeBoundingBoxPlan, surfaces, {})));
    // The low X limit is still the part's own -20, so a high limit of -30 lies below it.
    EXPECT_FALSE(db.Validates(db.Plan(kTypeBoundingBoxPlan, surfaces, {{kParamXMax, "-30"}})));
}

TEST(EvaSilhouetteBoundaryPlan, OutlinesABossSeenAlongTheToolAxis)
{
    SOutlineDatabase db;
    const CEntityKey surfaces = db.Part(40, 40, 15, 10);
    // The height 5 is above the plate at 0 and below the top of the boss at 10, so the tool meets
    // the wall of the boss only.
    const CEntityKey plan =
        db.Plan(kTypeSilhouetteBoundaryPlan, surfaces, {{ToolShaftRadius, "0.1"}, {PosZLo, "5"}});
    ASSERT_TRUE(db.Validates(plan));
    ASSERT_TRUE(db.Run<EvaSilhouetteBoundaryPlan>(plan));
    const auto loops = db.LoopEnds(plan);
    ASSERT_EQ(loops.size(), 2u);
    std::size_t bosses = 0;
    for (const auto& loop : loops) {
        const SExtent e = ExtentOf(loop);
        // A width of 40 tells the two loops apart: the constraint box is 60 wide and the boss loop
        // about 30.
        if (e.xmax - e.xmin > 40) {
            // The constraint box, grown and shrunk again by the aperture.
            EXPECT_NEAR(e.ymin, -30, 0.35);
            EXPECT_NEAR(e.ymax, 30, 0.35);
            EXPECT_NEAR(e.xmin, -30, 0.35);
            EXPECT_NEAR(e.xmax, 30, 0.35);
            continue;
        }
        ++bosses;
        // The boss radius of 15 grows by the tool radius of 0.1, which gives 15.1, half of 30.2.
        for (const Cxyz<float>& p : loop)
            EXPECT_NEAR(std::hypot(p.x, p.y), 30.2 / 2, 0.15) << p.x << ", " << p.y;
    }
    // Two loops alone would not prove that the boss was found, so exactly one has to be the narrow
    // one.
    EXPECT_EQ(bosses, 1u);

    // Standing above the boss the cylinder touches nothing: only the
    // constraint box is left.
    const CEntityKey low =
        db.Plan(kTypeSilhouetteBoundaryPlan, surfaces, {{ToolShaftRadius, "0.1"}, {PosZLo, "12"}});
    ASSERT_TRUE(db.Run<EvaSilhouetteBoundaryPlan>(low));
    for (const auto& loop : db.LoopEnds(low)) {
        const SExtent e = ExtentOf(loop);
        EXPECT_GT(e.xmax - e.xmin, 40) << "above the boss nothing is touched";
    }
}

TEST(EvaSilhouetteBoundaryPlan, LoopsNotLargerThanTheMinimumDiameterAreDropped)
{
    SOutlineDatabase db;
    const CEntityKey surfaces = db.Part(40, 40, 15, 10);
    // The boss loop is about 30.2 across and falls under the minimum of 40, while the box loop of
    // 60 stays.
    const CEntityKey plan = db.Plan(kTypeSilhouetteBoundaryPlan, surfaces,
                                    {{ToolShaftRadius, "0.1"}, {PosZLo, "5"}, {MinDiameter, "40"}});
    ASSERT_TRUE(db.Run<EvaSilhouetteBoundaryPlan>(plan));
    const auto loops = db.LoopEnds(plan);
    ASSERT_EQ(loops.size(), 1u);
    const SExtent e = ExtentOf(loops[0]);
    EXPECT_GT(e.xmax - e.xmin, 40);
}

TEST(EvaSilhouetteBoundaryPlan, AWideRegionWidensTheSpacingToTheFibreCap)
{
    struct SCase
    {
        const char* name;
        FloatBox box;
        const char* resolution;
        const char* cap;
        double spacing;
    };
    // The spacing is the larger of the resolution and the longer side divided by the cap. 2000 /
    // 200000 gives 0.01, which exceeds 0.005. 200 / 200000 gives 0.001, so 0.005 stands. In the
    // last case the height counts, and 1000 / 1000 gives 1.
    const SCase cases[] = {
        {"2000 wide at 0.005 under 200000 fibres", SMachiningBaseDatabase::Box(0, 2000, 0, 50),
         "0.005", "200000", 0.01},
        {"within the cap the resolution stands", SMachiningBaseDatabase::Box(0, 200, 0, 50),
         "0.005", "200000", 0.005},
        {"a tall region is capped by its height", SMachiningBaseDatabase::Box(0, 10, 0, 1000),
         "0.01", "1000", 1.0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SOutlineDatabase db;
        const CEntityKey plan = db.Plan(
            kTypeSilhouetteBoundaryPlan, db.Part(10, 10),
            {{MachWeaveResolution, c.resolution}, {kParamMachWeaveMaxFibres, c.cap}}, c.box);
        EvaSilhouetteBoundaryPlan evaluator(db.database, plan);
        // The plan is not evaluated here, so the test builds the tool boxes itself before it asks
        // for the spacing, which depends on the extent of the region.
        evaluator.BoundaryToolBoxSet().BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
        // The tolerance is one percent of the expected value, because the spacings range from
        // 0.005 to 1.
        EXPECT_NEAR(evaluator.FibreSpacing(), c.spacing, c.spacing * 0.01);
    }
}

TEST(EvaSilhouetteBoundaryPlan, BadSettingsFailValidationAndTheRun)
{
    struct SCase
    {
        const char* name;
        AreaTexts texts;
        bool validates;
        // False means that no run is tried, not that a run would succeed.
        bool runFails;  // a direct run past validation raises 5717
    };
    // Weave arcs and a negative aperture are expected to fail validation only. A cap or a
    // resolution of 0 has to be stopped by the run as well.
    const SCase cases[] = {
        {"the defaults", {}, true, false},
        {"weave arcs enabled", {{7305, "true"}}, false, false},
        {"no fibres allowed", {{kParamMachWeaveMaxFibres, "0"}}, false, true},
        {"a resolution of 0", {{MachWeaveResolution, "0"}}, false, true},
        {"a negative aperture", {{ToolShaftRadius, "-1"}}, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SOutlineDatabase db;
        const CEntityKey plan = db.Plan(kTypeSilhouetteBoundaryPlan, db.Part(10, 10), c.texts);
        EXPECT_EQ(db.Validates(plan), c.validates);
        if (c.runFails) {
            EXPECT_EQ(AbortMessage([&] { db.Run<EvaSilhouetteBoundaryPlan>(plan); }),
                      kMsgBadInputData);
        }
    }
}

TEST(EvaSilhouetteBoundaryPlan, NoConstraintBoundariesStopTheRunBeforeItStarts)
{
    SOutlineDatabase db;
    const CEntityKey plan = db.Plan(kTypeSilhouetteBoundaryPlan, db.Part(10, 10), {});
    // Takes the place of the box that Plan bound, leaving a constraint source whose collection has
    // no members.
    db.BindInput(plan, ConstraintBoundaries,
                 db.MakeSourcePlan(kOutputBoundaries, db.MakeBoundaries({})));
    // Making the evaluator is enough to raise the message, so the check belongs to its
    // construction and Evaluate is not called.
    EXPECT_EQ(AbortMessage([&] { EvaSilhouetteBoundaryPlan evaluator(db.database, plan); }),
              kMsgNoBoundaries);
}

TEST(CBoundingBoxDlg, EachKindsGeneralPageBindsOnlyParametersItsPlanDeclares)
{
    struct SCase
    {
        std::int32_t kind;
        std::uint32_t page;
        std::size_t bindings;
    };
    const SCase cases[] = {
        {kTypeBoundingBoxPlan, kTemplateBoundingBoxGeneral, 17},
        {kTypeSilhouetteBoundaryPlan, kTemplateSilhouetteGeneral, 3},
        {kTypeFilletSurfacesPlan, kTemplateFilletSurfacesGeneral, 4},
    };
    CEntityDatabase database;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // The dialog is opened on the database's default plan of the kind, so no plan has to be
        // set up.
        const auto dialog =
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(c.kind));
        ASSERT_NE(dialog, nullptr);
        // A machining kind shows its tool pages before its own.
        const std::vector<CPlanBasePage*> shown = dialog->ShownPages();
        // The page is looked up by its template id, since its position depends on how many tool
        // pages come first.
        const auto general = std::find_if(shown.begin(), shown.end(), [&](CPlanBasePage* page) {
            return page->GetTemplateId() == c.page;
        });
        ASSERT_NE(general, shown.end());
        EXPECT_EQ((*general)->GetCaption(), "General");
        // The exact count catches a binding that was dropped, which the loop below would not
        // notice.
        EXPECT_EQ((*general)->Bindings().size(), c.bindings);
        // A null answer means that the plan does not declare the parameter, so the control would
        // have nothing to show or change.
        for (const SControlBinding& binding : (*general)->Bindings())
            EXPECT_NE(dialog->GetPlan().FindParameter(binding.parameterId), nullptr)
                << binding.parameterId;
    }
}
