/*
 * Evaluates the shallow, rest and contact area plans on simple shapes and checks the loops, scan
 * settings and log lines they leave. The shapes are chosen so that the right outline is known
 * beforehand: a ball on a hemisphere gives circles of computable radius, and a flat plane with no
 * reference toolpath is rest throughout. Most shallow tests build an SShallowHemisphere with a few
 * parameter texts, call Run, and then compare. Failures come in two forms: bad input throws, while
 * a reference on another tool axis makes Evaluate return false.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Support/FailureText.h"
#include "plans/Boundary/AreaDetectionFixture.h"

using namespace MachParam;

namespace {
// The centre of a ball touching the sphere is 20 + 3 = 23 mm from the sphere's centre. The tool is
// vertical, so at a contact slope s the tip lies 23 * sin(s) from the axis, which is 11.5 at 30
// degrees.
constexpr double kSphereRadius = 20;
constexpr double kBallRadius = 3;
// Where a ball's contact reaches 30 degrees from the pole: its tip circle.
constexpr double kShallowRadius = (kSphereRadius + kBallRadius) * 0.5;
// Facets quantise the slope: the outline may sit this far off the circle
// beyond the scan's endpoint tolerance (mm).
constexpr double kFacetAllowance = 0.25;
// The offset outline against the polyline of the detected one, whose
// chords cut inside the true outline (mm).
constexpr double kOffsetAllowance = 0.1;

struct SShallowHemisphere : SAreaDetectionDatabase
{
    explicit SShallowHemisphere(AreaTexts texts = {})
    {
        // Put in front of the caller's texts because later texts win, so a test may still give its
        // own PosZLo.
        texts.insert(texts.begin(), {PosZLo, "1"});
        plan = MakeAreaPlan(kTypeDetectShallowAreasPlan, HemisphereOnPlane(kSphereRadius, 0.001),
                            Box(-35, 35, -35, 35), texts);
    }
    // Evaluates a fresh evaluator; the settings it scanned with stay.
    void Run()
    {
        // Makes this database the thread's current one until Run returns.
        CScopedThreadDatabase context(&database);
        EvaAreaDetectShallowPlan evaluator(database, plan);
        // A failed ASSERT leaves Run but not the test that called it, which then goes on with the
        // fields below still at zero.
        ASSERT_TRUE(evaluator.Evaluate(nullptr));
        // Copied out because the evaluator ends with this call. Run has to come before any check
        // on these fields.
        working = evaluator.WorkingSettings();
        asBuilt = evaluator.AsBuiltSettings();
        firstLimit = evaluator.FirstSubdivisionLimit();
        offsetMargin = evaluator.OffsetMargin();
        endpointTolerance = evaluator.GetRealParameter(MachFibreEndpointTolerance);
    }
    CEntityKey plan = kNoEntity;
    PlungeScanSettings working{}, asBuilt{};
    std::int32_t firstLimit = 0;
    float offsetMargin = 0;
    double endpointTolerance = 0;
};

double RadiusOf(const Cxyz<float>& p)
{
    return std::hypot(double(p.x), double(p.y));
}

// The 3-D distance from p to the closed polyline.
double DistanceToLoop(const Cxyz<float>& p, const std::vector<Cxyz<float>>& loop)
{
    double best = std::numeric_limits<double>::infinity();
    // Walks the stored segments and adds none from the last point back to the first, so a closed
    // loop must repeat its first point at the end. With fewer than two points the answer stays
    // infinite and a comparison against it fails.
    for (std::size_t k = 0; k + 1 < loop.size(); ++k) {
        const Cxyz<double> a{loop[k].x, loop[k].y, loop[k].z};
        const Cxyz<double> b{loop[k + 1].x, loop[k + 1].y, loop[k + 1].z};
        const Cxyz<double> q{p.x, p.y, p.z};
        const Cxyz<double> d = b - a;
        const double length = Dot(d, d);
        // The length is squared, so t is the fraction along the segment: from (0, 0) to (10, 0)
        // the point (3, 4) gives 30 / 100 = 0.3 and a distance of 4. The clamp keeps the foot on
        // the segment, and a repeated point, whose length is 0, counts as a plain point instead of
        // dividing by zero.
        const double t = length == 0 ? 0 : std::clamp(Dot(q - a, d) / length, 0.0, 1.0);
        best = std::min(best, Length(q - (a + d * t)));
    }
    return best;
}
}  // namespace

TEST(EvaAreaDetectShallowPlan, OutlinesTheShallowCapOfAHemisphere)
{
    SShallowHemisphere scene;
    scene.Run();
    const auto loops = scene.Loops(scene.plan);
    ASSERT_EQ(loops.size(), 1u);
    // Asks for a real number of points first, since the loop below would pass on an empty outline.
    ASSERT_GT(loops[0].size(), 20u);
    for (const Cxyz<float>& p : loops[0])
        EXPECT_NEAR(RadiusOf(p), kShallowRadius, kFacetAllowance + scene.endpointTolerance)
            << p.x << ", " << p.y;
}

TEST(EvaAreaDetectShallowPlan, OffsetsTheOutlineByTheStepover)
{
    SShallowHemisphere detected;
    detected.Run();
    const auto outline = detected.Loops(detected.plan);
    ASSERT_EQ(outline.size(), 1u);

    // The same scene with a stepover of 2, so that the outline found above serves as the
    // reference. The distance has no sign: it measures how far the outline moved, not to which
    // side.
    SShallowHemisphere offset({{MachConstStepover, "2"}});
    offset.Run();
    const auto loops = offset.Loops(offset.plan);
    ASSERT_EQ(loops.size(), 1u);
    for (const Cxyz<float>& p : loops[0])
        EXPECT_NEAR(DistanceToLoop(p, outline[0]), 2.0, kOffsetAllowance) << p.x << ", " << p.y;
    EXPECT_FLOAT_EQ(offset.offsetMargin, 2.0f);
}

TEST(EvaAreaDetectShallowPlan, SmoothsTheOutlinesOnlyWithADivergence)
{
    // A stepover of 0 in both scenes takes the offsets out of the comparison, so that the
    // divergence is the one setting that differs.
    const AreaTexts asDetected = {{MachConstStepover, "0"}, {SmoothingDivergence, "0"}};
    SShallowHemisphere detected(asDetected);
    detected.Run();
    const auto outline = detected.Loops(detected.plan);
    ASSERT_EQ(outline.size(), 1u);

    SShallowHemisphere smoothed({{MachConstStepover, "0"}, {SmoothingDivergence, "0.5"}});
    smoothed.Run();
    const auto loops = smoothed.Loops(smoothed.plan);
    ASSERT_EQ(loops.size(), 1u);
    // The circle's corners all point outwards: chords whose sag stays under
    // the divergence replace them, and the detected outline stays that
    // close to what is left.
    EXPECT_LT(loops[0].size(), outline[0].size());
    // Four corners plus the repeated first point: smoothing may thin the circle but must not
    // collapse it.
    EXPECT_GE(loops[0].size(), 5u);
    // Measured from the detected points to the smoothed loop, because the removed corners are the
    // ones that could have strayed. Each may be at most 0.5 + 0.1 = 0.6 mm away.
    for (const Cxyz<float>& p : outline[0])
        EXPECT_LE(DistanceToLoop(p, loops[0]), 0.5 + kOffsetAllowance) << p.x << ", " << p.y;
}

TEST(EvaAreaDetectShallowPlan, ScanSettingsFollowTheStepoverAndLimits)
{
    struct SCase
    {
        const char* name;
        std::int32_t first, asBuilt;  // subdivision limits
        // True when both records must hold exactly the endpoint tolerance as their step, false
        // when neither may.
        bool minStepIsTolerance;      // MinHorizontalStepForward 0 replaced
        float offsetMargin;
        AreaTexts texts;
    };
    const AreaTexts wide = {{MachConstStepover, "2"}, {MachWeaveResolution, "1"}};
    // Works on a copy of wide, so the cases do not add to each other's texts.
    const auto withLimit = [&](const char* limit) {
        AreaTexts texts = wide;
        texts.push_back({MachCellSubdivisionLimit, limit});
        return texts;
    };
    // The first subdivision takes the smaller of 14 and the given limit, while the as-built
    // settings keep the limit itself: 20 gives 14 and 20, 13 gives 13 and 13, and -1 passes
    // through as it is. The last two cases set no limit and expect 140 as built.
    const SCase cases[] = {
        {"wide stepover caps 20 at 14 in the first subdivision", 14, 20, false, 2.0f,
         withLimit("20")},
        {"13 stays 13", 13, 13, false, 2.0f, withLimit("13")},
        {"-1 stays -1", -1, -1, false, 2.0f, withLimit("-1")},
        {"a step of 0 becomes the endpoint tolerance in both records",
         14,
         140,
         true,
         2.0f,
         {{MachConstStepover, "2"}, {MinHorizontalStepForward, "0"}}},
        {"no offsets: no margin, the outline as detected",
         14,
         140,
         false,
         0.0f,
         {{MachConstStepover, "2"}, {MachConstNumberOfOffsets, "0"}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SShallowHemisphere scene(c.texts);
        scene.Run();
        EXPECT_EQ(scene.firstLimit, c.first);
        EXPECT_EQ(scene.asBuilt.subdivisionLimit, c.asBuilt);
        // Compares two truth values, so a false in the table also demands that the step differs
        // from the tolerance.
        EXPECT_EQ(scene.working.minHorizontalStep == scene.endpointTolerance, c.minStepIsTolerance);
        EXPECT_EQ(scene.asBuilt.minHorizontalStep == scene.endpointTolerance, c.minStepIsTolerance);
        EXPECT_GT(scene.asBuilt.minHorizontalStep, 0);
        EXPECT_EQ(scene.working.areaMode, 1);
        EXPECT_EQ(scene.working.offset, -1.0);
        EXPECT_EQ(scene.asBuilt.dropInteriorPoints, 1);
        EXPECT_FLOAT_EQ(scene.offsetMargin, c.offsetMargin);
        const auto loops = scene.Loops(scene.plan);
        ASSERT_EQ(loops.size(), 1u);
        // Without a margin the loop is the detected outline and still lies on the tip circle. With
        // a margin of 2 it has been moved off it, and this radius would no longer fit.
        if (c.offsetMargin == 0)
            for (const Cxyz<float>& p : loops[0]) {
                EXPECT_NEAR(RadiusOf(p), kShallowRadius, kFacetAllowance + scene.endpointTolerance);
            }
    }
}

TEST(EvaAreaDetectShallowPlan, SmallGroupsGoBeforeTheOffsetsWithALogLine)
{
    struct SCase
    {
        const char* minDiameter;
        std::size_t lines, loops;
    };
    // The cap's outline is about 23 mm across, twice 11.5. A minimum of 30 removes it and logs one
    // line, leaving nothing to offset; a minimum of 0 keeps it and logs none.
    const SCase cases[] = {{"30", 1, 0}, {"0", 0, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.minDiameter);
        SShallowHemisphere scene({{MinDiameter, c.minDiameter}});
        scene.Run();
        EXPECT_EQ(scene.LinesWith(" Deleting 1 small profiles before offset"), c.lines);
        EXPECT_EQ(scene.Loops(scene.plan).size(), c.loops);
    }
}

TEST(EvaAreaDetectShallowPlan, BadScanInputFailsWithTheSystemsText)
{
    SShallowHemisphere scene({{MachWeaveResolution, "0"}});
    // Evaluates directly and not through Run, which asserts success, so that FailureText can catch
    // the exception and return its text.
    EvaAreaDetectShallowPlan evaluator(scene.database, scene.plan);
    EXPECT_TRUE(FailureText([&] { evaluator.Evaluate(nullptr); }).starts_with("Bad input data."));
    // The output collection must still be empty: a failed scan leaves no partial outline behind.
    EXPECT_TRUE(scene.Loops(scene.plan).empty());
}

TEST(EvaAreaDetectShallowPlan, LogsThePoolSizesAsItGoes)
{
    SShallowHemisphere scene;
    scene.Run();
    // One such line is expected for the whole evaluation. The spaces inside both texts are part of
    // the match.
    EXPECT_EQ(scene.LinesWith("  SbspS list contains "), 1u);
    EXPECT_EQ(scene.LinesWith(" elements,  and Spspc contains "), 1u);
}

namespace {
// A rest plan over a flat plane whose reference plan made no toolpaths.
struct SRestOnPlane : SAreaDetectionDatabase
{
    explicit SRestOnPlane(AreaTexts texts)
    {
        plan = MakeAreaPlan(kTypeDetectRestAreasPlan, MakeFlatSurfaces(0), Box(0, 10, 0, 20),
                            std::move(texts));
        // The input is bound to a collection without members, so the plan has its reference input
        // but no toolpath in it.
        const CEntityKey none =
            MakeCollection<CMachiningPassesCollection>(kTypeMachiningPassesCollection);
        BindInput(plan, MachiningPassesIn, MakeSourcePlan(MachiningPasses, none));
    }
    CEntityKey plan = kNoEntity;
};
}  // namespace

TEST(EvaAreaDetectRestPlan, WarnsWhenTheTriangulationIsCoarserThanTheRestDepth)
{
    struct SCase
    {
        const char* tolerance;
        const char* depth;
        std::size_t warnings;
    };
    // The warning needs a tolerance strictly greater than the depth: 0.05 against 0.01 warns,
    // while equal values and a finer tolerance do not.
    const SCase cases[] = {{"0.05", "0.01", 1}, {"0.01", "0.01", 0}, {"0.005", "0.01", 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.tolerance);
        SRestOnPlane scene({{Tolerance, c.tolerance}, {RestMinMaterialDepth, c.depth}});
        {
            CScopedThreadDatabase context(&scene.database);
            EvaAreaDetectRestPlan evaluator(scene.database, scene.plan);
            EXPECT_TRUE(evaluator.Evaluate(nullptr));
        }
        EXPECT_EQ(scene.LinesWith("warning: The surface triangulation tolerance (0.05) is greater "
                                  "than the minimum material depth (0.01) . Unwanted rest areas "
                                  "may be detected."),
                  c.warnings);
        // No reference toolpath: the whole region is rest.
        EXPECT_EQ(scene.Loops(scene.plan).size(), 1u);
    }
}

TEST(EvaAreaDetectCutterContactPlan, WithoutProtectedSurfacesOutlinesTheContactRange)
{
    // The default contact limits are 0 to 80 degrees: the ball's tip circle
    // where its contact reaches 80 degrees on the sphere.
    SAreaDetectionDatabase scene;
    const CEntityKey plan = scene.MakeAreaPlan(
        kTypeDetectContactAreasPlan, scene.HemisphereOnPlane(kSphereRadius, 0.001),
        SMachiningBaseDatabase::Box(-35, 35, -35, 35), {{PosZLo, "1"}});
    {
        CScopedThreadDatabase context(&scene.database);
        EvaAreaDetectCutterContactPlan evaluator(scene.database, plan);
        EXPECT_TRUE(evaluator.Evaluate(nullptr));
    }
    const auto loops = scene.Loops(plan);
    ASSERT_EQ(loops.size(), 1u);
    // 23 * sin(80 degrees) is about 22.65 mm. The slope is much steeper here than at the shallow
    // limit, and the comparison below allows 0.5 mm.
    const double reach = (kSphereRadius + kBallRadius) * std::sin(80 * std::acos(-1.0) / 180);
    for (const Cxyz<float>& p : loops[0])
        EXPECT_NEAR(RadiusOf(p), reach, 0.5) << p.x << ", " << p.y;
}

TEST(EvaAreaDetectShallowPlan, EmptySurfacesFailRatherThanFindNothing)
{
    SAreaDetectionDatabase scene;
    // The surfaces input is bound, but to an empty collection, so the failure comes from having no
    // surfaces and not from a missing input.
    const CEntityKey plan =
        scene.MakeAreaPlan(kTypeDetectShallowAreasPlan,
                           scene.MakeCollection<CTessSurfaceCollection>(kTypeTessSurfaceCollection),
                           SMachiningBaseDatabase::Box(-35, 35, -35, 35));
    const std::string failure = FailureText([&] {
        EvaAreaDetectShallowPlan evaluator(scene.database, plan);
        evaluator.Evaluate(nullptr);
    });
    // An exception is required here. Returning true with no loops would look the same as a part
    // without shallow areas.
    EXPECT_EQ(failure, "No surfaces are selected");
    EXPECT_TRUE(scene.Loops(plan).empty());
}

TEST(EvaAreaDetectRestPlan, AReferenceOfAnotherToolAxisFailsThePlan)
{
    struct SCase
    {
        double a;  // the reference's A rotation, radians
        bool fails;
    };
    // A quarter turn puts the reference on another tool axis than the boundary; no rotation leaves
    // the two in agreement.
    const SCase cases[] = {{std::acos(-1.0) / 2, true}, {0, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.a);
        SRestOnPlane scene({});
        CEntityKey passes = kNoEntity;
        {
            CEntityHolderW<CMachiningPassesCollection> collection(
                &scene.database, kTypeMachiningPassesCollection, passes);
            // The rotation is all this collection holds. It has no passes, so in the matching case
            // the plan still finds rest, as in the warning test above.
            collection->SetRotation(c.a, 0, 0);
        }
        scene.database.GetEntityStore().CommitEntity(passes);
        const CEntityKey reference = scene.MakeSourcePlan(MachiningPasses, passes);
        // The reference sits one level deeper than in SRestOnPlane: the input leads to a
        // collection of plans, whose one member is the source plan that outputs the rotated
        // passes. The axis has to be found through both steps.
        CEntityKey plans = kNoEntity;
        {
            CEntityHolderW<CMachiningPassesCollection> collection(
                &scene.database, kTypeMachiningPassesCollection, plans);
            collection->AddKey(reference);
        }
        scene.database.GetEntityStore().CommitEntity(plans);
        // Binds the input again, after the fixture's constructor bound an empty collection to it.
        scene.BindInput(scene.plan, MachiningPassesIn,
                        scene.MakeSourcePlan(MachiningPasses, plans));
        bool answer = true;
        {
            CScopedThreadDatabase context(&scene.database);
            EvaAreaDetectRestPlan evaluator(scene.database, scene.plan);
            // The mismatch is reported through the return value and the log, so no exception may
            // appear in either case. The answer starts as true and has to be set to false by the
            // evaluator.
            EXPECT_EQ(FailureText([&] { answer = evaluator.Evaluate(nullptr); }), "<no exception>");
        }
        EXPECT_EQ(answer, !c.fails);
        EXPECT_EQ(
            scene.LinesWith("error: Mismatch between toolpath toolaxis and boundary toolaxis"),
            c.fails ? 1u : 0u);
        // A mismatch leaves the output empty, whereas a matching axis must give at least one loop.
        EXPECT_EQ(scene.Loops(scene.plan).empty(), c.fails);
    }
}
