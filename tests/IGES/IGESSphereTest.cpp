/*
 * Checks the evaluators of spheres and offset surfaces in two ways. Small entities read from
 * parameter text are evaluated at points worked out by hand, and a whole file with a ruled surface
 * and its offset is loaded and compared with formulas written out here. Those formulas call no
 * evaluator, so agreement at random parameters and on the tessellated face is independent
 * evidence.
 */
#include <gtest/gtest.h>

#include "IGES/IGESRationalBSplineSurface.h"
#include "IGES/IGESSphere.h"
#include "IGESEntityTestSupport.h"
#include "IGESSurfaceCheck.h"
#include "IGESTestFiles.h"

namespace {

TEST(IGESSphere, ReadsAndEvaluatesAboutItsCentre)
{
    SIGESEntityFixture f;
    const auto read = f.Read<IGESSphere>(kTypeIGESSphere, "10.,1.,2.,3.;");
    ASSERT_TRUE(read.answer) << read.failure;
    auto sphere = f.Evaluator<EvaIGESSphere>(read.key);
    // Both parameters are degrees, the first about Z and the second up from the XY plane: with
    // centre (1, 2, 3) and radius 10, (0, 90) lands on (1, 2, 13).
    ExpectNearPoint(sphere->Position(0, 0), {11, 2, 3}, 1e-12);
    ExpectNearPoint(sphere->Position(90, 0), {1, 12, 3}, 1e-12);
    ExpectNearPoint(sphere->Position(0, 90), {1, 2, 13}, 1e-12);

    EXPECT_EQ(FailureText([&] { f.Read<IGESSphere>(kTypeIGESSphere, "10.,1.,2.,3.;", 1); }),
              "Bad input data. [exception thrown from IGESGeometry\\IGESBase, line 213.]");
    EXPECT_EQ(f.LinesWith("Directory record 7: invalid form number (1).").size(), 1u);

    // The sign of the radius carries through to the point, so (0, 0) gives x = 0 - 10.
    const auto mirrored = f.Read<IGESSphere>(kTypeIGESSphere, "-10.,0.,0.,0.;");
    ExpectNearPoint(f.Evaluator<EvaIGESSphere>(mirrored.key)->Position(0, 0), {-10, 0, 0}, 1e-12);
    // For a zero radius the error is expected from making the evaluator; the read stands outside
    // FailureText, so an exception there fails the test.
    const auto point = f.Read<IGESSphere>(kTypeIGESSphere, "0.,1.,2.,3.;");
    EXPECT_EQ(FailureText([&] { f.Evaluator<EvaIGESSphere>(point.key); }),
              "Bad input data. [exception thrown from IGESGeometry\\EvaIGESSphere, line 30.]");
    EXPECT_EQ(f.LinesWith("Parameter record 7: a radius of zero gives no surface.").size(), 1u);
}

TEST(IGESOffsetSurface, MovesTheBaseAlongItsNormalToTheIndicatorsSide)
{
    SIGESEntityFixture f;
    // S(u, v) = (u, v, 0) over [0, 1]^2: its normal is +Z.
    const CEntityKey square = MakeUnitSquare(f);
    struct Case
    {
        const char* text;
        double z;
        bool flip;
    };
    // The text gives the indicator vector, then the distance. Against the normal +Z, (0, 0, -1)
    // with distance 2 flips to z = -2; (0, 0, 1) with distance -2 reaches the same z without a
    // flip.
    const Case cases[] = {
        {"0.,0.,1.,2.,", 2, false},
        {"0.,0.,-1.,2.,", -2, true},
        {"0.,0.,1.,-2.,", -2, false},
        {"1.,0.,0.,2.,", 2, false},  // perpendicular: no flip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The base surface is the first entity made: directory number 1.
        const auto read =
            f.Read<IGESOffsetSurface>(kTypeIGESOffsetSurface, std::string(c.text) + "0;");
        ASSERT_TRUE(read.answer) << read.failure;
        {
            // The record's base pointer is 0, so the key is put in by hand. The scope ends the
            // write access before the evaluator is made.
            CTypedDtbObjectPtrW<IGESOffsetSurface> offset;
            offset.Attach(&f.database, read.key);
            offset->BaseSurfaceKey = square;
            EXPECT_EQ(*offset->GetKeyAddress(), square);
        }
        auto surface = f.Evaluator<EvaIGESOffsetSurface>(read.key);
        EXPECT_EQ(surface->FlipOffset, c.flip);
        ExpectNearPoint(surface->Position(0.25, 0.5), {0.25, 0.5, c.z}, 1e-12);
        ExpectNearPoint(surface->DerivativeU(0.25, 0.5), {1, 0, 0}, 1e-12);
        EXPECT_EQ(surface->GetUEnd(), 1);
        TArray<double> breakpoints;
        surface->GetBreakpointsV(breakpoints);
        EXPECT_EQ(Values(breakpoints), (std::vector<double>{0, 1}));
    }
    // No base key is set this time, so making the evaluator must throw; the wording of the error
    // is left open.
    const auto unresolved = f.Read<IGESOffsetSurface>(kTypeIGESOffsetSurface, "0.,0.,1.,2.,0;");
    EXPECT_NE(FailureText([&] { f.Evaluator<EvaIGESOffsetSurface>(unresolved.key); }),
              "<no exception>");
}

}  // namespace

namespace {

// A ruled surface (form 1) from a quarter arc of radius 50 at z = 0 to a line
// at z = 30, and its offset by an inch to the side of +Z, as a face.
const std::vector<SIGESTestEntry> kOffsetRuledEntries = {
    {100, "100,0.,0.,0.,50.,0.,0.,50.;", "00010000"},
    {110, "110,70.,0.,30.,0.,70.,30.;", "00010000"},
    {118, "118,1,3,0,0;", "00010000", 0, 0, 1},
    {140, "140,0.,0.,1.,25.4,5;", "00010000"},
    {144, "144,7,0,0,0;"},
};

// u runs along the arc and the line together and v blends between them: (0, 0) gives (50, 0, 0)
// and (1, 1) gives (0, 70, 30).
Cxyz<double> RuledPosition(double u, double v)
{
    const double a = u * std::acos(-1.0) / 2;
    const Cxyz<double> arc{50 * std::cos(a), 50 * std::sin(a), 0};
    const Cxyz<double> line{70 * (1 - u), 70 * u, 30};
    return arc * (1 - v) + line * v;
}

// S + d N from the formula, N the unit normal of the ruled surface, on the
// side of +Z at the middle of the ranges (where it is (1, 1, 0.024)).
Cxyz<double> OffsetRuledPosition(double u, double v)
{
    const double quarter = std::acos(-1.0) / 2;
    const double a = u * quarter;
    const Cxyz<double> arc{50 * std::cos(a), 50 * std::sin(a), 0};
    const Cxyz<double> line{70 * (1 - u), 70 * u, 30};
    const Cxyz<double> du = Cxyz<double>{-std::sin(a), std::cos(a), 0} * (50 * quarter * (1 - v)) +
                            Cxyz<double>{-70, 70, 0} * v;
    // The factor order sets the side: at u = v = 0.5 the z part comes out positive, so the offset
    // is added without a sign change.
    const Cxyz<double> n = Cross(du, line - arc);
    return RuledPosition(u, v) + n * (25.4 / Length(n));
}

TEST(IGESOffsetSurface, FollowsTheTrueOffsetOfARuledSurface)
{
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(kOffsetRuledEntries, "\n", MillimetreGlobal())), kIGESLoaded);
    const SDirectSurface ruled{RuledPosition, 0, 1, 0, 1};
    const SDirectSurface offset{OffsetRuledPosition, 0, 1, 0, 1};
    const CEntityKey base = LoadedKeysOfType(load, 118).at(0);
    // The base is checked first and more tightly, so a failure of the offset alone does not come
    // from the ruled surface under it.
    ExpectEvaluatorFollowsFormula(*SurfaceEvaluator(load.log.database, base).Get(), ruled, 1e-9);
    const CEntityKey key = LoadedKeysOfType(load, 140).at(0);
    ExpectEvaluatorFollowsFormula(*SurfaceEvaluator(load.log.database, key).Get(), offset, 1e-6);
    // The diagonal is about 110 mm.
    const double tolerance = 110.0 / 20000;
    EvaluatorHolder<EvaTrimmedSurface> face;
    face.Assign(EntityEvaluator(load.log.database, LoadedKeysOfType(load, 144).at(0)));
    ExpectTessellationOnFormula(load.log.database, face, offset, tolerance);
}

}  // namespace
