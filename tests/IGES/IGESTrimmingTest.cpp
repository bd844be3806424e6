/*
 * Tests curves on surfaces and trimmed surfaces, from parameter record to evaluator to triangles.
 * Fixtures store small entities by key, an evaluator is built from the key, and the tests ask
 * which representation it chose: the curve in (u, v) mapped through the surface, or the curve in
 * model space. Choices that fall back are also checked through the captured log, where the number
 * of matching lines matters. The last two tests load a whole file with a circular trim and compare
 * the area inside it, first along the boundary and then over the triangles.
 */
#include <gtest/gtest.h>

#include "Database/EntityAttributes.h"
#include "Evaluator/EvaluatorTestSupport.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/EvaIGESCurveonaParametricSurface.h"
#include "IGES/IGESRationalBSplineSurface.h"
#include "IGES/IGESSimpleCurves.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Core/LiveWorkUnit.h"
#include "Tessellation/Triangulator/Triangulator.h"
#include "IGESEntityTestSupport.h"
#include "IGESTestFiles.h"

namespace {

// Compared as a whole, so the place named in the message is part of what the test fixes.
const std::string kBadCurveOnSurface =
    "Bad input data. [exception thrown from IGESGeometry\\EvaIGESCurveonaParametricSurface, line "
    "121.]";

// Stores the curve with b as its (u, v) curve and c as its model-space curve; either may be
// kNoEntity. Preference 1 asks for b and 2 for c, but the evaluator may still have to take the
// other one.
CEntityKey MakeCurveOnSurface(SIGESEntityFixture& f, CEntityKey surface, CEntityKey b, CEntityKey c,
                              std::int32_t preference)
{
    return f.Make<IGESCurveonaParametricSurface>(kTypeIGESCurveonaParametricSurface,
                                                 [&](IGESCurveonaParametricSurface& curve) {
                                                     curve.surfaceKey = surface;
                                                     curve.parameterCurveKey = b;
                                                     curve.modelCurveKey = c;
                                                     curve.preference = preference;
                                                 });
}

// With the default empty holder the evaluator works on its own surface; a filled holder makes it
// use the one handed in. A request of 0 leaves the choice to the preference stored in the entity.
std::unique_ptr<EvaIGESCurveonaParametricSurface>
CurveOnSurface(SIGESEntityFixture& f, CEntityKey key, const CEvaluatorHolder& surface = {},
               std::int32_t request = 0)
{
    return std::make_unique<EvaIGESCurveonaParametricSurface>(f.database, key, kNoEntity, 0,
                                                              kNoEntity, surface, request);
}

TEST(IGESCurveonaParametricSurface, ReadsItsRecord)
{
    SIGESEntityFixture f;
    // The 1 after the record text is the form number, which ends up as 0 below. In the record
    // itself the first field is the creation flag and the last the preference, with three empty
    // keys between them.
    const auto read =
        f.Read<IGESCurveonaParametricSurface>(kTypeIGESCurveonaParametricSurface, "1,0,0,0,2;", 1);
    ASSERT_TRUE(read.answer) << read.failure;
    const auto& curve = f.Entity<IGESCurveonaParametricSurface>(read.key);
    EXPECT_EQ(curve.creation, 1);
    EXPECT_EQ(curve.preference, 2);
    EXPECT_EQ(curve.formNumber, 0);
}

TEST(IGESCurveonaParametricSurface, ChoosesARepresentation)
{
    SIGESEntityFixture f;
    const CEntityKey square = MakeUnitSquare(f);
    const CEntityKey b = MakeIGESLine(f, {0.5, 0.5, 0}, {1.5, 0.5, 0});
    const CEntityKey c = MakeIGESLine(f, {0, 0, 0}, {1, 1, 0});

    // A plane has no parameterisation of its own: model space, with a warning.
    RegisterEvaluatorTestTypes();
    const CEntityKey plane = f.Make<IGESPlane>(kTypeIGESPlane);
    // The surface evaluator is a plain function, (u, v) to (u, v, 0), tied to the plane's key. It
    // could map b without trouble, so the model-space result below comes from the entity being a
    // plane and not from a failed evaluation.
    CEvaluatorHolder planeSurface(
        std::make_unique<EvaFunctionSurface>(f.database, plane, std::vector<double>{0, 1},
                                             std::vector<double>{0, 1}, [](double u, double v) {
                                                 return Cxyz<double>{u, v, 0};
                                             }));
    auto onPlane = CurveOnSurface(f, MakeCurveOnSurface(f, plane, b, c, 1), planeSurface);
    EXPECT_EQ(onPlane->GetRepresentation(), EvaPCurve::kModelSpace);
    EXPECT_EQ(f.LinesWith("Using XYZ representation of pcurve on unparametrized plane.").size(),
              1u);

    // Preference 1 asks for the (u, v) curve, but there is none, so c serves.
    auto noB = CurveOnSurface(f, MakeCurveOnSurface(f, square, kNoEntity, c, 1));
    EXPECT_EQ(noB->GetRepresentation(), EvaPCurve::kModelSpace);
    // A surface key as the model-space curve fails that attempt; the other serves.
    auto surfaceAsC = CurveOnSurface(f, MakeCurveOnSurface(f, square, b, square, 2));
    EXPECT_EQ(surfaceAsC->GetRepresentation(), EvaPCurve::kParameterSpace);
    // The failed first attempt is logged and does not reach the caller, because the second attempt
    // succeeds.
    EXPECT_EQ(f.LinesWith("Parameter record 7: preferred representation of curve on surface "
                          "failed (Entity wrong type in evaluator.")
                  .size(),
              1u);
    // The request of 1 outranks the stored preference of 2, although both curves are usable.
    auto requested = CurveOnSurface(f, MakeCurveOnSurface(f, square, b, c, 2), {}, 1);
    EXPECT_EQ(requested->GetRepresentation(), EvaPCurve::kParameterSpace);
    // Counts over the whole log again: the three curves built since the plane must not have added
    // a warning.
    EXPECT_EQ(f.LinesWith("Using XYZ").size(), 1u) << "only the plane warned";

    // With neither curve there is nothing to fall back on, so construction throws.
    const CEntityKey neither = MakeCurveOnSurface(f, square, kNoEntity, kNoEntity, 0);
    EXPECT_EQ(FailureText([&] { CurveOnSurface(f, neither); }), kBadCurveOnSurface);
    // The curve names the square but the holder carries the plane's evaluator. The test asks for a
    // failure of some kind and leaves its text open.
    EXPECT_NE(FailureText(
                  [&] { CurveOnSurface(f, MakeCurveOnSurface(f, square, b, c, 1), planeSurface); }),
              "<no exception>")
        << "a holder of another surface";
}

TEST(IGESCurveonaParametricSurface, ClampsOnlyItsSurfacePositions)
{
    SIGESEntityFixture f;
    const CEntityKey square = MakeUnitSquare(f);
    // Runs along v = 0.5 from u = 0.5 to u = 1.5, so its second half lies outside the square's
    // range of 0 to 1.
    const CEntityKey b = MakeIGESLine(f, {0.5, 0.5, 0}, {1.5, 0.5, 0});
    auto curve = CurveOnSurface(f, MakeCurveOnSurface(f, square, b, kNoEntity, 1));
    ASSERT_EQ(curve->GetRepresentation(), EvaPCurve::kParameterSpace);
    // At 0.25 the curve is at u = 0.5 + 0.25 = 0.75, still inside. At 1 it is at u = 1.5: Position
    // clamps that to 1 before asking the surface, while ParameterSpacePosition reports 1.5 as it
    // is.
    ExpectNearPoint(curve->Position(0.25), {0.75, 0.5, 0});
    ExpectNearPoint(curve->Position(1), {1, 0.5, 0});
    ExpectNearPoint(curve->ParameterSpacePosition(1), {1.5, 0.5, 0});
    ExpectNearPoint(curve->Derivative(0.25, 0), {1, 0, 0});
    ExpectNearPoint(curve->ParameterSpaceDerivative(0.25, 0), {1, 0, 0});

    const CEntityKey c = MakeIGESLine(f, {0, 0, 0}, {1, 1, 0});
    auto model = CurveOnSurface(f, MakeCurveOnSurface(f, square, kNoEntity, c, 2));
    EXPECT_NE(FailureText([&] { model->ParameterSpacePosition(0); }), "<no exception>")
        << "a model-space curve has no (u, v) to give";
}

TEST(IGESCurveonaParametricSurface, DerivativeAtASurfaceBreakpointTakesItsOwnSide)
{
    SIGESEntityFixture f;
    // A tent over [0, 1]^2: z rises to 1 at u = 0.5, the interior knot, and
    // falls again; S_u is (1, 0, 2) before the ridge and (1, 0, -2) after.
    const CEntityKey tent = f.Make<IGESRationalBSplineSurface>(
        kTypeIGESRationalBSplineSurface, [](IGESRationalBSplineSurface& s) {
            // Three by two control points with degree 1 both ways. The control lists run through v
            // first: the first two entries belong to u = 0, the next two to the ridge and the last
            // two to u = 1, so all three lists and the weights need six values.
            s.UpperIndexU = 2;
            s.UpperIndexV = s.DegreeU = s.DegreeV = 1;
            s.SpanCountU = 2;
            s.SpanCountV = 1;
            // Knot numbering starts at -1, so the interior knot 0.5, third in the list, has index
            // 1.
            s.KnotsU.start = s.KnotsV.start = -1;
            s.KnotsU.knots.assign({0, 0, 0.5, 1, 1});
            s.KnotsV.knots.assign({0, 0, 1, 1});
            s.Weights.assign(6, 1);
            s.ControlX = {0, 0, 0.5, 0.5, 1, 1};
            s.ControlY = {0, 1, 0, 1, 0, 1};
            s.ControlZ = {0, 0, 1, 1, 0, 0};
            s.EndU = s.EndV = 1;
        });
    // Across the ridge: at it, the parameter goes to the window's lower edge.
    const CEntityKey across = MakeIGESLine(f, {0, 0.5, 0}, {1, 0.5, 0});
    // Both ways of getting a surface have to give the same side at the knot, so each is run with a
    // new curve.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "on a surface handed in" : "on its own surface");
        CEvaluatorHolder surface;
        if (shared)
            surface = CreateSurfaceEvaluatorHolder(f.database, tent, 0);
        auto up = CurveOnSurface(f, MakeCurveOnSurface(f, tent, across, kNoEntity, 1), surface);
        // The curve has u = t, so 0.5 falls exactly on the knot. With side 0 the slope before the
        // ridge is expected, 1 / 0.5 = 2 in z; at 0.75 the surface is falling and the slope is -2.
        ExpectNearPoint(up->Derivative(0.5, 0), {1, 0, 2}, 1e-9);
        ExpectNearPoint(up->Derivative(0.75, 0), {1, 0, -2}, 1e-9);
    }
}

struct STrimmedFixture : SIGESEntityFixture
{
    // Built through the base fixture, which C++ constructs before this member, so the database is
    // ready by then.
    CEntityKey square = MakeUnitSquare(*this);

    // A boundary whose parameter-space curve starts the given distance left
    // of the surface's u range, with a model-space curve beside it.
    CEntityKey Boundary(double outside)
    {
        // The two curves end at the same point but start apart: b at u = -outside, c on the edge x
        // = 0. The curve entity itself prefers b, so a model-space result has to come from the
        // trimmed surface's evaluator.
        const CEntityKey b = MakeIGESLine(*this, {-outside, 0.5, 0}, {0.5, 0.5, 0});
        const CEntityKey c = MakeIGESLine(*this, {0, 0.5, 0}, {0.5, 0.5, 0});
        return MakeCurveOnSurface(*this, square, b, c, 1);
    }

    // n1 is stored as given, even when it contradicts the outer key, so that tests can build
    // inconsistent entities.
    CEntityKey Trimmed(std::int32_t n1, CEntityKey outer, std::vector<CEntityKey> inner = {})
    {
        return Make<IGESTrimmedParametricSurface>(
            kTypeIGESTrimmedParametricSurface, [&](IGESTrimmedParametricSurface& t) {
                t.SurfaceKey = square;
                t.OuterBoundaryFlag = n1;
                t.OuterBoundaryKey = outer;
                t.InnerBoundaryKeys = inner;
                // The count is stored beside the list and has to match it.
                t.InnerBoundaryCount = static_cast<std::int32_t>(inner.size());
                // The name is set because the warning about an invalid boundary quotes it.
                CEntityAttributesHolderW attributes(t);
                attributes->name = "TRIMSURF";
            });
    }

    std::unique_ptr<EvaIGESTrimmedParametricSurface> Evaluator(CEntityKey key,
                                                               std::int32_t preference)
    {
        return std::make_unique<EvaIGESTrimmedParametricSurface>(database, key, kNoEntity, 0,
                                                                 preference);
    }
};

TEST(IGESTrimmedParametricSurface, OuterBoundaryKeyZeroIsIgnoredWithAWarning)
{
    STrimmedFixture f;
    // The flag claims an outer boundary but the key is empty. The evaluator drops the boundary and
    // still gives a usable surface, with u ending at 1.
    auto trimmed = f.Evaluator(f.Trimmed(1, kNoEntity), 0);
    EXPECT_EQ(trimmed->outerCount, 0);
    EXPECT_EQ(trimmed->otherCount, 0);
    EXPECT_EQ(trimmed->surface->GetUEnd(), 1);
    EXPECT_EQ(f.LinesWith("Parameter record 7: trimmed surface TRIMSURF has pointer to invalid "
                          "boundary. Ignoring boundary.")
                  .size(),
              1u);
}

TEST(IGESTrimmedParametricSurface, BoundariesOutsideTheRangeFallBackToModelSpace)
{
    struct Case
    {
        double outside;
        std::int32_t preference;
        std::int32_t representation;
        bool fallback;
    };
    // With preference 0, a start 0.03 outside the range switches to model space while 0.01 is
    // still accepted, so the limit lies between them. Preference 1 keeps the (u, v) curve even at
    // 0.03. Preference 2 takes model space by choice, which is why the fallback flag stays false
    // there.
    const Case cases[] = {
        {0.03, 0, EvaPCurve::kModelSpace, true},
        {0.03, 1, EvaPCurve::kParameterSpace, false},
        {0.03, 2, EvaPCurve::kModelSpace, false},
        {0.01, 0, EvaPCurve::kParameterSpace, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outside) + " preference " + std::to_string(c.preference));
        STrimmedFixture f;
        auto asOuter = f.Evaluator(f.Trimmed(1, f.Boundary(c.outside)), c.preference);
        ASSERT_EQ(asOuter->outerCount, 1);
        EXPECT_EQ(asOuter->outer->GetRepresentation(), c.representation);
        EXPECT_EQ(asOuter->modelSpaceFallback, c.fallback);
        // Compares addresses: the boundary has to use the trimmed surface's own evaluator, not a
        // second one for the same entity.
        EXPECT_EQ(asOuter->outer->GetSurface(), asOuter->surface.Get()) << "one shared surface";
        // The same boundary as an inner loop, with flag 0 and no outer key, has to be judged by
        // the same rule.
        auto asInner = f.Evaluator(f.Trimmed(0, kNoEntity, {f.Boundary(c.outside)}), c.preference);
        ASSERT_EQ(asInner->otherCount, 1);
        EXPECT_EQ(asInner->boundaries[0]->GetRepresentation(), c.representation);
        EXPECT_EQ(asInner->modelSpaceFallback, c.fallback);
    }
}

TEST(IGESTrimmedParametricSurface, ReadingCountsAndKeyLists)
{
    STrimmedFixture f;
    // The four fields are the surface, N1, N2 and the outer key; inner keys would follow. The
    // trailing 1 is a form number this entity does not accept, so it is reset and logged.
    const auto plain =
        f.Read<IGESTrimmedParametricSurface>(kTypeIGESTrimmedParametricSurface, "0,0,0,0;", 1);
    ASSERT_TRUE(plain.answer) << plain.failure;
    EXPECT_EQ(f.Entity<IGESTrimmedParametricSurface>(plain.key).formNumber, 0);
    EXPECT_EQ(f.LinesWith("Directory record 7: invalid form number (1). Setting to 0").size(), 1u);
    // N2 is 0, so the 5 is one value too many and the read fails.
    EXPECT_NE(f.Read<IGESTrimmedParametricSurface>(kTypeIGESTrimmedParametricSurface, "0,0,0,0,5;")
                  .failure,
              "");

    // From here on the sending system is a different one, for which the same surplus value is
    // accepted. The order matters: the failing read above has to come before this call, and the N1
    // = 2 record below, which also ends in a surplus 5, has to come after it.
    f.SetSystem("SABRE 5000 version 12.9", "IGES 12.9");
    const auto extra =
        f.Read<IGESTrimmedParametricSurface>(kTypeIGESTrimmedParametricSurface, "0,0,0,0,5;");
    EXPECT_TRUE(extra.answer) << extra.failure;

    const auto two =
        f.Read<IGESTrimmedParametricSurface>(kTypeIGESTrimmedParametricSurface, "0,2,0,0,5;");
    EXPECT_EQ(f.LinesWith("Parameter record 7: trimmed parametric surface has invalid N1 value: 2")
                  .size(),
              1u);
    // The evaluator uses PTO for any N1 but 0: the key lists name it too.
    const CEntityKey outer = f.Boundary(0);
    const CEntityKey n1Two = f.Trimmed(2, outer);
    MSet<CEntityKey> referenced(kEntityType, false);
    MSet<CEntityKey> boundaries(kEntityType, false);
    {
        // Scoped so that this write access ends before the evaluator opens the same entity below.
        CTypedDtbObjectPtrW<IGESTrimmedParametricSurface> trimmed;
        trimmed.Attach(&f.database, n1Two);
        trimmed->GetReferencedKeys(referenced);
        trimmed->CollectBoundaryKeys(boundaries);
        EXPECT_EQ(*trimmed->GetKeyAddress(), f.square);
    }
    // Compared as lists, so the order counts as well: the surface first, then the outer boundary.
    // The boundary set leaves the surface out.
    EXPECT_EQ(referenced.Elements(), (std::vector<CEntityKey>{f.square, outer}));
    EXPECT_EQ(boundaries.Elements(), (std::vector<CEntityKey>{outer}));
    EXPECT_EQ(f.Evaluator(n1Two, 0)->outerCount, 1);

    // A negative count and a huge one, both with just two keys behind them. Each has to be refused
    // from the number alone, because sizing the list by it first could fail or take needless
    // memory.
    for (const char* count : {"-1", "2000000"}) {
        SCOPED_TRACE(count);
        const auto bad = f.Read<IGESTrimmedParametricSurface>(
            kTypeIGESTrimmedParametricSurface, std::string("0,0,") + count + ",0,5,5;");
        EXPECT_NE(bad.failure, "") << "fails before the list is sized";
        EXPECT_EQ(f.LinesWith(std::string("invalid N2 value: ") + count).size(), 1u);
    }
}

}  // namespace

namespace {

// A square B-spline patch over [0, 1]^2 trimmed by a rational circle of
// radius 0.25 about (0.5, 0.5), given in the patch's parameter space.
std::string TrimmedCircleFile()
{
    // Built anew on each call, so both tests below load the same file without sharing a database.
    return BuildIGES(TrimmedCircleEntries());
}

TEST(IGESTrimmedParametricSurface, ALoadedTrimmedCircleEvaluates)
{
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(TrimmedCircleFile()), kIGESLoaded);
    EXPECT_TRUE(load.LinesWith("Failed to input").empty());
    CEntityKey trimmedKey = kNoEntity;
    // 144 is the IGES entity number of a trimmed parametric surface. The key stays kNoEntity if
    // the load produced none, which the assertion after the loop catches before the key is used.
    for (const CEntityKey key : load.loaded.Elements())
        if (load.log.database.GetEntityStore().GetEntityType(key) == 144)
            trimmedKey = key;
    ASSERT_NE(trimmedKey, kNoEntity);
    ASSERT_EQ(load.loaded.Size(), 4u);

    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    EvaluatorHolder<EvaTrimmedSurface> trimmed;
    // The evaluator is created from the entity's type and then assigned to a typed holder, which
    // gives access to the boundary members.
    trimmed.Assign(CreateGeometryEvaluator(load.log.database, trimmedKey, noWorkPlane, 0, false,
                                           noSurface, 0, noPlacement));
    ASSERT_EQ(trimmed->outerCount, 1);
    EXPECT_FALSE(trimmed->modelSpaceFallback);
    // A reference into the trimmed evaluator, valid as long as its holder is.
    EvaPCurve& circle = *trimmed->outer.Get();
    ASSERT_EQ(circle.GetRepresentation(), EvaPCurve::kParameterSpace);
    SInterval u{}, v{};
    ASSERT_TRUE(circle.GetParameterSpaceExtents(u, v, false));
    // Centre 0.5 and radius 0.25 give 0.25 to 0.75 in both directions.
    EXPECT_NEAR(u.low, 0.25, 1e-9);
    EXPECT_NEAR(u.high, 0.75, 1e-9);
    EXPECT_NEAR(v.low, 0.25, 1e-9);
    // The (u, v) area inside the boundary: pi / 16.
    constexpr int kSamples = 720;
    // Half the sum of cross products over 720 chords gives the polygon's signed area, so a circle
    // running clockwise would come out negative and fail. The polygon's shortfall against the true
    // circle is far below the 0.002 allowed.
    double area = 0;
    for (int k = 0; k < kSamples; ++k) {
        const Cxyz<double> a = circle.ParameterSpacePosition(double(k) / kSamples);
        const Cxyz<double> b = circle.ParameterSpacePosition(double(k + 1) / kSamples);
        area += (a.x * b.y - b.x * a.y) / 2;
    }
    EXPECT_NEAR(area, 0.19635, 0.002);
    // The patch maps (u, v) to the same x and y, so the circle keeps its centre and radius in
    // model space.
    const Cxyz<double> p = circle.Position(0.3);
    EXPECT_NEAR(Length(p - Cxyz<double>{0.5, 0.5, 0}), 0.25, 1e-9);
}

// The same file through the triangulator, in millimetres at a curve
// tolerance of 0.001: the inside triangles cover the disc.
TEST(IGESTrimmedParametricSurface, ALoadedTrimmedCircleTriangulates)
{
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(TrimmedCircleFile()), kIGESLoaded);
    CEntityKey trimmedKey = kNoEntity;
    for (const CEntityKey key : load.loaded.Elements())
        if (load.log.database.GetEntityStore().GetEntityType(key) == 144)
            trimmedKey = key;
    ASSERT_NE(trimmedKey, kNoEntity);

    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    Triangulator triangulator;
    triangulator.TrimmedSurface.Assign(CreateGeometryEvaluator(
        load.log.database, trimmedKey, noWorkPlane, 0, false, noSurface, 0, noPlacement));
    // Takes the surface already held by the trimmed evaluator, so that boundary and interior are
    // evaluated on one object.
    triangulator.Surface.Assign(triangulator.TrimmedSurface->surface);
    triangulator.Database = &load.log.database;
    triangulator.Name = "S1";
    triangulator.UsePSInfo = true;
    triangulator.Settings = PlanDefaultTriangulatorSettings(0.001, 0.001, 10, true);
    LiveWorkUnit unit;
    // Database and Unit are passed by address, so both objects have to live until Triangulate
    // returns.
    triangulator.Unit = &unit;
    triangulator.Triangulate();
    // Checked before the mesh is read, since an abandoned, empty or failed run has no area to
    // compare.
    ASSERT_FALSE(triangulator.Abandoned || triangulator.NoFacets || triangulator.Failed);

    const PSMesh& mesh = triangulator.ResultMesh();
    // Triangles outside the trim may be present in the mesh, so each one is tested before it
    // counts. TwiceArea is halved to get the area, which has to match the same pi / 16 as above.
    double area = 0;
    for (const PSTriangle& t : mesh.Triangles)
        if (t.Inside == kInsideTrimmed)
            area += mesh.TwiceArea(t.Vertices[0], t.Vertices[1], t.Vertices[2]) / 2;
    EXPECT_NEAR(area, 0.19635, 0.002);
}

}  // namespace
