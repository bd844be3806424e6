/*
 * Tests how standard forms from the kernel become stored entities, and how evaluators turn those
 * entities into points and derivatives. Forms arrive as flat vertex lists in metres; the entities
 * hold separate coordinates in millimetres, while (u, v) values stay unscaled. Conversion,
 * defaults and archives are tested on entities alone. The evaluator tests store entities from the
 * bottom up, surface and curves first, then the loops that name them, then the trimmed surface,
 * and create evaluators from the keys.
 */
#include "ParasolidGeometry/EvaParasolid.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Core/ValueList.h"
#include "Database/MemoryArchive.h"
#include "ParasolidGeometry/ParasolidEntities.h"
#include "Support/EvaluatorFixture.h"
#include "Support/FailureText.h"

namespace {
// Compared as a whole, so any change to the message has to be made here too.
const std::string kArchiveRefused =
    "This archive was created with a newer version of the software or is corrupt. Some or all "
    "of the archive has not been read.";

std::vector<std::uint8_t> Saved(CGeometryBase& entity)
{
    CMemoryEntityArchive archive;
    entity.Save(archive);
    return archive.Bytes();
}

void LoadBytes(CGeometryBase& entity, const std::vector<std::uint8_t>& bytes)
{
    CMemoryEntityArchive archive;
    archive.Write(bytes.data(), bytes.size());
    entity.Load(archive);
    // Load must take exactly what Save wrote; bytes left over mean that the two disagree about the
    // layout.
    EXPECT_EQ(archive.BytesLeft(), 0u);
}

std::vector<CEntityKey> ReferencedKeys(CGeometryBase& entity)
{
    EntityList keys(false);
    entity.GetReferencedKeys(keys);
    return keys.Elements();
}

// A degree 1 x 1 standard form over [0, 1]^2 in metres.
SPKBSurfaceForm FlatForm(double half, double z)
{
    SPKBSurfaceForm f;
    f.degreeU = f.degreeV = 1;
    f.vertexCountU = f.vertexCountV = 2;
    // Four points with v running fastest. FlatForm(0.02, 0.008) gives a square from -20 to 20 mm
    // in x and y at z = 8 mm.
    f.vertices = {-half, -half, z, -half, half, z, half, -half, z, half, half, z};
    f.multiplicitiesU = f.multiplicitiesV = {2, 2};
    f.knotsU = f.knotsV = {0, 1};
    return f;
}

// The helpers store an entity and return its key without judging the data. Bad data is refused
// when an evaluator is created from the key, so a test can store a broken entity first.
class ParasolidEvaluatorTest : public ::testing::Test, public CEvaluatorFixture
{
protected:
    // A straight degree-1 SP-curve from a to b in (u, v) over [t0, t1].
    CEntityKey SPLine(double u0, double v0, double u1, double v1, double t0 = 0, double t1 = 1,
                      std::uint8_t closed = 0)
    {
        return Make<CPKSPCurve>(kTypePKSPCurve, [&](CPKSPCurve& c) {
            SPKBCurveForm f;
            f.degree = 1;
            f.vertexCount = 2;
            f.vertices = {u0, v0, u1, v1};
            f.multiplicities = {2, 2};
            // Each knot counts twice, so the line is run at constant speed: from u = 0 to 1 over
            // [0, 2] the rate is 1/2.
            f.knots = {t0, t1};
            f.closed = closed;
            c.SetFromStandardForm(f);
        });
    }

    CEntityKey Surface(const SPKBSurfaceForm& form)
    {
        return Make<CPKRationalBSplineSurface>(
            kTypePKRationalBSplineSurface,
            [&](CPKRationalBSplineSurface& s) { s.SetFromStandardForm(form); });
    }

    // The order of the curves is the order in which the loop runs through them.
    CEntityKey Loop(CEntityKey surface, std::vector<CEntityKey> curves)
    {
        return Make<CPKBoundaryLoop>(kTypePKBoundaryLoop, [&](CPKBoundaryLoop& l) {
            l.surfaceKey = surface;
            l.curveKeys = curves;
        });
    }

    // The order of the loops matters, since the first is taken as the outer one. The orientation
    // keeps its default of true.
    CEntityKey Trimmed(CEntityKey surface, std::vector<CEntityKey> loops)
    {
        return Make<CPKTrimmedSurface>(kTypePKTrimmedSurface, [&](CPKTrimmedSurface& t) {
            t.surfaceKey = surface;
            t.loopKeys = loops;
        });
    }
};
}  // namespace

TEST(ParasolidEntities, StandardFormsAreCopiedInMillimetresAndDividedByTheWeight)
{
    SPKBSurfaceForm rational;
    // Degree 0 with one vertex is the smallest form, so each case checks the conversion of a
    // single point.
    rational.degreeU = rational.degreeV = 0;
    rational.vertexCountU = rational.vertexCountV = 1;
    rational.rational = true;
    // The coordinates come multiplied by the weight: (2, 4, 6) / 2 = (1, 2, 3) m, which is (1000,
    // 2000, 3000) mm. The weight itself stays 2.
    rational.vertices = {2, 4, 6, 2};
    SPKBSurfaceForm plain = rational;
    plain.rational = false;
    // Without weights there is no fourth number and the stored weight becomes 1; 0.001 m gives 1
    // mm.
    plain.vertices = {0.001, 0, 0};
    const struct
    {
        const char* name;
        SPKBSurfaceForm form;
        double x, y, z, w;
    } surfaces[] = {
        {"rational", rational, 1000, 2000, 3000, 2},
        {"non-rational", plain, 1, 0, 0, 1},
    };
    for (const auto& c : surfaces) {
        SCOPED_TRACE(c.name);
        CPKRationalBSplineSurface s;
        s.SetFromStandardForm(c.form);
        ASSERT_EQ(s.x.size(), 1u);
        ASSERT_EQ(s.x[0].size(), 1u);
        EXPECT_DOUBLE_EQ(s.x[0][0], c.x);
        EXPECT_DOUBLE_EQ(s.y[0][0], c.y);
        EXPECT_DOUBLE_EQ(s.z[0][0], c.z);
        EXPECT_DOUBLE_EQ(s.w[0][0], c.w);
    }
    // Rows run over u, values within a row over v.
    CPKRationalBSplineSurface grid;
    grid.SetFromStandardForm(FlatForm(0.02, 0.008));
    EXPECT_EQ(grid.x, (std::vector<std::vector<double>>{{-20, -20}, {20, 20}}));
    EXPECT_EQ(grid.y, (std::vector<std::vector<double>>{{-20, 20}, {-20, 20}}));

    // Curve vertices are (u, v) parameters, so they are not turned into millimetres. In the plain
    // form of dimension 3 the 7 is stepped over, while in the rational form the third number is a
    // weight: 0.5 / 2 = 0.25 and 1 / 2 = 0.5.
    const struct
    {
        const char* name;
        std::int32_t dimension;
        bool rational;
        std::vector<double> vertices;
        double u, v, w;
    } curves[] = {
        {"plain", 2, false, {0.25, 0.5}, 0.25, 0.5, 1},
        {"plain, wider stride", 3, false, {0.25, 0.5, 7}, 0.25, 0.5, 1},
        {"rational", 3, true, {0.5, 1, 2}, 0.25, 0.5, 2},
    };
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        SPKBCurveForm f;
        f.vertexCount = 1;
        f.vertexDimension = c.dimension;
        f.rational = c.rational;
        f.vertices = c.vertices;
        CPKSPCurve curve;
        curve.SetFromStandardForm(f);
        EXPECT_EQ(curve.u, std::vector<double>{c.u});
        EXPECT_EQ(curve.v, std::vector<double>{c.v});
        EXPECT_EQ(curve.weights, std::vector<double>{c.w});
    }
    // A form that promises more vertices than it holds reads no further.
    SPKBCurveForm lying;
    lying.vertexCount = 3;
    lying.vertices = {1, 2};
    CPKSPCurve curve;
    curve.SetFromStandardForm(lying);
    // The list still has the promised three entries; the two without data are 0.
    EXPECT_EQ(curve.u, (std::vector<double>{1, 0, 0}));
}

TEST(ParasolidEntities, NewEntitiesCarryTheKernelDefaults)
{
    // No form is copied in, so these values come from construction alone.
    const CPKRationalBSplineSurface s;
    EXPECT_EQ(s.form, 8700);
    EXPECT_EQ(s.knotTypeU, 8500);
    EXPECT_EQ(s.knotTypeV, 8500);
    EXPECT_EQ(s.selfIntersection, 8550);
    EXPECT_EQ(s.convexity, 8600);
    const CPKSPCurve c;
    EXPECT_EQ(c.form, 8650);
    EXPECT_EQ(c.knotType, 8500);
    EXPECT_EQ(c.selfIntersection, 8550);
    EXPECT_TRUE(CPKTrimmedSurface().orientation);
}

TEST(ParasolidEntities, ArchivesRoundTripAndReferencesComeInOrder)
{
    CPKRationalBSplineSurface surface;
    surface.SetFromStandardForm(FlatForm(0.02, 0.008));
    // Flags are set away from zero so that a field lost in the archive shows.
    surface.periodicV = 1;
    surface.closedU = 1;
    SPKBCurveForm form;
    form.degree = 1;
    form.vertexCount = 2;
    form.vertices = {0, 0, 1, 1};
    form.multiplicities = {2, 2};
    form.knots = {0, 3};
    form.periodic = 1;
    CPKSPCurve curve;
    curve.SetFromStandardForm(form);
    curve.surfaceKey = 4;
    CPKBoundaryLoop loop;
    loop.surfaceKey = 12;
    // The keys fall, here and in the trimmed surface, so a list that sorted them would be noticed.
    loop.curveKeys = {22, 21};
    CPKTrimmedSurface trimmed;
    trimmed.surfaceKey = 12;
    trimmed.loopKeys = {15, 13};
    trimmed.orientation = false;
    // Each case pairs a filled entity with a function that makes an empty one of the same class to
    // load into.
    const struct
    {
        const char* name;
        CGeometryBase& saved;
        std::function<std::unique_ptr<CGeometryBase>()> empty;
        std::vector<CEntityKey> references;
    } cases[] = {
        {"surface", surface, [] { return std::make_unique<CPKRationalBSplineSurface>(); }, {}},
        {"SP-curve", curve, [] { return std::make_unique<CPKSPCurve>(); }, {4}},
        {"loop", loop, [] { return std::make_unique<CPKBoundaryLoop>(); }, {12, 22, 21}},
        {"trimmed", trimmed, [] { return std::make_unique<CPKTrimmedSurface>(); }, {12, 15, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither key may turn up among the references: the surface case has both set and still
        // expects none.
        c.saved.SetSourceKey(9);
        c.saved.SetTransformKey(8);
        const std::vector<std::uint8_t> bytes = Saved(c.saved);
        std::unique_ptr<CGeometryBase> loaded = c.empty();
        LoadBytes(*loaded, bytes);
        // Saving again and comparing bytes covers every field that Save writes, without naming
        // them one by one.
        EXPECT_EQ(Saved(*loaded), bytes);
        EXPECT_EQ(loaded->GetSourceKey(), 9u);
        EXPECT_EQ(ReferencedKeys(*loaded), c.references);
        std::vector<std::uint8_t> wrong = bytes;
        // The archive begins with a 32-bit version. Overwriting it with 3 must make all four
        // classes refuse the data.
        const std::uint32_t version = 3;
        std::memcpy(wrong.data(), &version, sizeof version);
        CMemoryEntityArchive refused;
        refused.Write(wrong.data(), wrong.size());
        EXPECT_EQ(FailureText([&] { c.empty()->Load(refused); }), kArchiveRefused);
    }
    CPKSPCurve loose;  // the loader leaves its surface key 0: no reference
    EXPECT_TRUE(ReferencedKeys(loose).empty());
    // IsReversed is the opposite of orientation, which was set to false above.
    EXPECT_TRUE(trimmed.IsReversed());
    // The key address leads to the surface key, not to a loop key.
    EXPECT_EQ(*trimmed.GetKeyAddress(), 12u);
    // Boundary keys are the loops alone; the surface, which does count as a reference, is left
    // out.
    EntityList boundaries(false);
    trimmed.CollectBoundaryKeys(boundaries);
    EXPECT_EQ(boundaries.Elements(), (std::vector<CEntityKey>{15, 13}));

    // Version 1 stops after the loop keys and means an agreeing face.
    std::vector<std::uint8_t> v1 = Saved(trimmed);
    // The orientation takes the last four bytes. Cutting them off and setting the low byte of the
    // version to 1 turns the saved data into the older layout.
    v1.resize(v1.size() - 4);
    v1[0] = 1;
    CPKTrimmedSurface old;
    // Set to false first, so that a true afterwards must come from Load and not from the default.
    old.orientation = false;
    LoadBytes(old, v1);
    EXPECT_TRUE(old.orientation);
    EXPECT_FALSE(old.IsReversed());
    EXPECT_EQ(old.loopKeys, (std::vector<CEntityKey>{15, 13}));
}

TEST_F(ParasolidEvaluatorTest, KnotsExpandFromMultiplicities)
{
    const auto curve = CreateAs<EvaPKSPCurve>(Make<CPKSPCurve>(kTypePKSPCurve, [](CPKSPCurve& c) {
        SPKBCurveForm f;
        f.degree = 2;
        f.vertexCount = 4;
        f.vertices = {0, 0, 1, 2, 2, 2, 3, 0};
        // 3 + 1 + 3 = 7 knots, as four vertices of degree 2 need: 4 + 2 + 1.
        f.multiplicities = {3, 1, 3};
        f.knots = {0, 0.5, 1};
        c.SetFromStandardForm(f);
    }));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->GetKnots().knots, (TArray<double>{0, 0, 0, 0.5, 1, 1, 1}));
    // Indices start at minus the degree, so index 0 is the third knot, where the curve's range
    // begins.
    EXPECT_EQ(curve->GetKnots().start, -2);
    EXPECT_EQ(curve->GetStart(), 0);
    EXPECT_EQ(curve->GetEnd(), 1);
    // Clamped ends interpolate the end vertices.
    ExpectNear(curve->Position(0), {0, 0, 0}, 1e-12);
    ExpectNear(curve->Position(1), {3, 0, 0}, 1e-12);
}

TEST_F(ParasolidEvaluatorTest, ClosedCurvesAtTheirEndGiveTheirStart)
{
    const auto open = CreateAs<EvaCurve>(SPLine(0, 0, 1, 0));
    // Same vertices as the open curve; only the closed flag differs. At t = 1 the flag decides,
    // although the last vertex lies at (1, 0).
    const auto closed = CreateAs<EvaCurve>(SPLine(0, 0, 1, 0, 0, 1, 1));
    ASSERT_TRUE(open && closed);
    ExpectNear(open->Position(1), {1, 0, 0}, 1e-12);
    ExpectNear(closed->Position(1), {0, 0, 0}, 1e-12);
}

TEST_F(ParasolidEvaluatorTest, BadDataIsRefused)
{
    SPKBSurfaceForm falling = FlatForm(1, 0);
    falling.knotsU = {1, 0};
    const CEntityKey fallingSurface = Surface(falling);
    SPKBSurfaceForm miscounted = FlatForm(1, 0);
    // Two vertices of degree 1 call for four knots in v. A count this large must end in a refusal,
    // not in a list of that length.
    miscounted.multiplicitiesV = {2, 2000000000};
    const CEntityKey miscountedSurface = Surface(miscounted);
    const CEntityKey fallingCurve = Make<CPKSPCurve>(kTypePKSPCurve, [](CPKSPCurve& c) {
        SPKBCurveForm f;
        f.degree = 1;
        f.vertexCount = 2;
        f.vertices = {0, 0, 1, 0};
        f.multiplicities = {2, 2};
        f.knots = {1, 0};
        c.SetFromStandardForm(f);
    });
    // The loop names a surface that would be refused as well. The case expects the loop's own
    // message and no log line, so the missing curves are noticed before the surface is evaluated.
    const CEntityKey emptyLoop = Loop(fallingSurface, {});
    // A sound curve, used below where a surface is needed.
    const CEntityKey wrongClass = SPLine(0, 0, 1, 1);
    // The text includes the place of the throw, so a case also shows which check refused the data.
    const std::string surfaceRefusal =
        "Bad input data. [exception thrown from evaluator\\EvaRationalBSplineSurface, line 161.]";
    const std::string decreasing = "error: Parameter record 0: rational b-spline knot sequence "
                                   "decreases.\n";
    const struct
    {
        const char* name;
        CEntityKey key;
        std::string text;
        std::vector<std::string> log;
    } cases[] = {
        {"falling surface knots", fallingSurface, surfaceRefusal, {decreasing}},
        {"multiplicities past the counts", miscountedSurface, surfaceRefusal, {decreasing}},
        {"falling curve knots",
         fallingCurve,
         "Bad input data. [exception thrown from evaluator\\EvaRationalBSplineCurve, line 208.]",
         {}},
        {"loop without curves",
         emptyLoop,
         "Bad input data. [exception thrown from ParasolidGeometry\\EvaPKBoundaryLoop, line 41.]",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log keeps growing from case to case, so only the lines added after this count are
        // compared.
        const std::size_t before = LogTexts().size();
        EXPECT_EQ(CreationFailure(c.key), c.text);
        const std::vector<std::string> all = LogTexts();
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            c.log);
    }
    // The evaluator is constructed directly with a curve's key, so the type check in its own
    // constructor is the one that answers.
    EXPECT_EQ(FailureText([&] {
                  CEntityKey noPlane = kNoEntity, noPlacement = kNoEntity;
                  EvaPKRationalBSplineSurface(Database(), wrongClass, noPlane, 0, noPlacement);
              }),
              "Entity wrong type in evaluator. [exception thrown from "
              "ParasolidGeometry\\EvaPKRationalBSplineSurface, line 24.]");
}

TEST_F(ParasolidEvaluatorTest, LoopsChainMembersUnreversedAndClampOnTheSurface)
{
    const CEntityKey surface = Surface(FlatForm(0.02, 0.008));
    // [0, 2] then [1, 4]; the second runs back towards the first's start, so
    // a chain that reorients members would turn it.
    const CEntityKey first = SPLine(0, 0, 1, 0, 0, 2);
    // From u = 1 back to 0 over a range of length 3, which begins at 1 and not where the first
    // curve's range ends.
    const CEntityKey second = SPLine(1, 0, 0, 0, 1, 4);
    const auto loop = CreateAs<EvaPKBoundaryLoop>(Loop(surface, {first, second}));
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->GetStart(), 0);
    // The lengths add up: 2 + 3 = 5. A loop parameter t in the second member is t - 2 + 1 in its
    // own range.
    EXPECT_EQ(loop->GetEnd(), 5);
    const struct
    {
        // At the joint t = 2, side -1 picks the end of member 0 and side 0 the start of member 1.
        // At t = 0 there is no earlier member, so side -1 stays on member 0, and t = 5 stays on
        // the last. Between joints, 3.5 becomes 3.5 - 2 + 1 = 2.5.
        double t;
        std::int32_t side;
        std::size_t member;
        double parameter;
    } lookups[] = {{2, 0, 1, 1}, {2, -1, 0, 2}, {0, -1, 0, 0}, {5, 0, 1, 4}, {3.5, 0, 1, 2.5}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(testing::Message() << "t " << l.t << " side " << l.side);
        const CCurveChain::SMemberParameter at = loop->Chain().Locate(l.t, l.side);
        EXPECT_EQ(at.index, l.member);
        EXPECT_DOUBLE_EQ(at.parameter, l.parameter);
        // Member 1 keeps its direction although it runs back to where member 0 began.
        EXPECT_FALSE(at.reversed);
    }
    // Both members meet at u = 1, so the joint has one position but two derivatives.
    ExpectNear(loop->ParameterSpacePosition(2), {1, 0, 0}, 1e-12);
    // Member 0 runs +u at 1/2 per unit; member 1 runs -u at 1/3.
    ExpectNear(loop->ParameterSpaceDerivative(2, -1), {0.5, 0, 0}, 1e-12);
    ExpectNear(loop->ParameterSpaceDerivative(2, 0), {-1.0 / 3, 0, 0}, 1e-12);
    // On the surface: u = 0.5 lies at x = 0; the surface is 40 mm across a unit.
    ExpectNear(loop->Position(1), {0, -20, 8}, 1e-9);
    // 40 mm per unit of u times 1/2 unit of u per unit of t.
    ExpectNear(loop->Derivative(1, 0), {20, 0, 0}, 1e-9);
    TArray<double> breakpoints;
    // The result is the number of breakpoints: the start, the joint and the end, since straight
    // members add none inside.
    EXPECT_EQ(loop->GetBreakpoints(breakpoints), 3);
    EXPECT_EQ(breakpoints, (TArray<double>{0, 2, 5}));

    // A (u, v) beyond the surface's ranges is evaluated clamped.
    const auto outside = CreateAs<EvaPKBoundaryLoop>(Loop(surface, {SPLine(-1, 0.5, 2, 0.5)}));
    ASSERT_TRUE(outside);
    // u = -1 is taken as 0, which is x = -20, and u = 2 at the other end as 1, which is x = 20. v
    // = 0.5 lies midway, at y = 0.
    ExpectNear(outside->Position(0), {-20, 0, 8}, 1e-9);
    ExpectNear(outside->Position(1), {20, 0, 8}, 1e-9);
    // The position in parameter space is not clamped; only the evaluation of the surface is.
    ExpectNear(outside->ParameterSpacePosition(1), {2, 0.5, 0}, 1e-12);
}

TEST_F(ParasolidEvaluatorTest, TrimmedSurfacesTakeTheFirstLoopAsOuter)
{
    const CEntityKey surface = Surface(FlatForm(0.02, 0.008));
    // Four sides, each over [0, 1], head to tail, so the loop runs from 0 to 4.
    const CEntityKey square = Loop(
        surface, {SPLine(0, 0, 1, 0), SPLine(1, 0, 1, 1), SPLine(1, 1, 0, 1), SPLine(0, 1, 0, 0)});
    // Three lines make a triangle, the last one returning to (0.4, 0.4).
    const CEntityKey hole = Loop(surface, {SPLine(0.4, 0.4, 0.6, 0.4), SPLine(0.6, 0.4, 0.6, 0.6),
                                           SPLine(0.6, 0.6, 0.4, 0.4)});
    const struct
    {
        const char* name;
        std::vector<CEntityKey> loops;
        // A surface without loops is valid and gives 0 and 0; otherwise outer is 1 and the rest
        // are counted as others.
        std::int32_t outer, others;
    } cases[] = {
        {"outer and hole", {square, hole}, 1, 1},
        {"outer only", {square}, 1, 0},
        {"no loops", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto face = CreateAs<EvaPKTrimmedSurface>(Trimmed(surface, c.loops));
        ASSERT_TRUE(face);
        EXPECT_EQ(face->outerCount, c.outer);
        EXPECT_EQ(face->otherCount, c.others);
        if (c.outer == 1) {
            // Compared by address: the loop has to use the face's own surface evaluator, not a
            // second one built from the same key.
            EXPECT_EQ(face->outer->GetSurface(), face->surface.Get());
        }
        for (const auto& inner : face->boundaries)
            EXPECT_EQ(inner->GetSurface(), face->surface.Get());
    }
    // The outer loop walks the 40 mm square at z = 8 through its corners.
    const auto face = CreateAs<EvaPKTrimmedSurface>(Trimmed(surface, {square}));
    ASSERT_TRUE(face);
    EvaPCurve& outer = *face->outer.Get();
    const Cxyz<double> corners[] = {{-20, -20, 8}, {20, -20, 8}, {20, 20, 8}, {-20, 20, 8}};
    // Whole parameters fall on the corners, with side k starting at t = k. k = 4 is the end of the
    // last side and wraps to corner 0.
    for (int k = 0; k <= 4; ++k)
        ExpectNear(outer.Position(k), corners[k % 4], 1e-9);
    // The step 0.125 is exact in binary, so t meets the joints 1, 2 and 3 without rounding. Every
    // one of the 32 points must lie in the plane.
    for (double t = 0; t < 4; t += 0.125)
        EXPECT_NEAR(outer.Position(t).z, 8, 1e-12);
    ExpectNear(face->surface->Position(0.5, 0.5), {0, 0, 8}, 1e-9);
}
