#include "Evaluator/EvaRuledSurface.h"

#include <gtest/gtest.h>

#include "EvaluatorTestSupport.h"
#include "Support/FailureText.h"

namespace {

class EvaTestRuled : public EvaRuledSurface
{
public:
    EvaTestRuled(CEntityDatabase& database, CEntityKey key)
        : EvaRuledSurface(database, key, kNoEntity, 0, kNoEntity)
    {
    }
};

TEST(EvaRuledSurface, RulesBetweenTwoSegments)
{
    struct Case
    {
        const char* name;
        Cxyz<double> secondStart, secondEnd;
        bool sameDirection;
    };
    const Case cases[] = {{"same direction", {0, 5, 0}, {10, 5, 0}, true},
                          {"second rail stored backwards", {10, 5, 0}, {0, 5, 0}, false}};
    SEvaluatorDatabase db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey first = MakeLine(db.database, {0, 0, 0}, {10, 0, 0});
        EvaTestRuled ruled(db.database, first);
        ruled.sameDirection = c.sameDirection;
        ruled.SetFirstRail(first);
        ruled.SetSecondRail(MakeLine(db.database, c.secondStart, c.secondEnd));
        ExpectPointNear(ruled.Position(0.5, 0.5), {5, 2.5, 0}, 1e-12);
        ExpectPointNear(ruled.Position(0.2, 1), {2, 5, 0}, 1e-12);
        for (const double u : {0.0, 0.3, 1.0})
            ExpectPointNear(ruled.DerivativeV(u, 0.7), {0, 5, 0}, 1e-12);
        // Per unit of u along the surface, whichever way the rail is stored.
        ExpectPointNear(ruled.DerivativeU(0.5, 1), {10, 0, 0}, 1e-12);
        ExpectPointNear(ruled.DerivativeU(0.5, 0.5), {10, 0, 0}, 1e-12);
    }
}

TEST(EvaRuledSurface, BreakpointsComeFromTheRailWithMore)
{
    struct Case
    {
        std::vector<double> first, second;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{0, 0.25, 0.5, 0.75, 1}, {0, 0.5, 1}, {0, 0.25, 0.5, 0.75, 1}},
        {{0, 1}, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 1}, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 1}},
    };
    SEvaluatorDatabase db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.size());
        const auto rail = [&](const std::vector<double>& breaks) {
            return MakeEntity<CTestCurve>(db.database, kTypeTestLine, [&](CTestCurve& line) {
                line.b = {1, 0, 0};
                line.breakpoints = breaks;
            });
        };
        const CEntityKey first = rail(c.first);
        EvaTestRuled ruled(db.database, first);
        ruled.SetFirstRail(first);
        ruled.SetSecondRail(rail(c.second));
        TArray<double> list;
        EXPECT_EQ(ruled.GetBreakpointsU(list), static_cast<std::int32_t>(c.expected.size()));
        ASSERT_EQ(list.size(), c.expected.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_DOUBLE_EQ(list[i], c.expected[i]);
        EXPECT_EQ(ruled.GetBreakpointsV(list), 2);
    }
}

TEST(EvaRuledSurface, RailsMustBeSetAndBeCurves)
{
    SEvaluatorDatabase db;
    const CEntityKey line = MakeLine(db.database, {0, 0, 0}, {10, 0, 0});
    EvaTestRuled ruled(db.database, line);
    EXPECT_EQ(FailureText([&] { ruled.SetFirstRail(kNoEntity); }),
              "Bad input data. [exception thrown from Evaluator\\EvaRuledSurface, line 58.]");
    EXPECT_EQ(FailureText([&] { ruled.SetSecondRail(kNoEntity); }),
              "Bad input data. [exception thrown from Evaluator\\EvaRuledSurface, line 71.]");
    const CEntityKey matrix = MakeMatrix(db.database, kIdentityRows, {});
    EXPECT_EQ(FailureText([&] { ruled.SetFirstRail(matrix); }),
              "Entity wrong type in evaluator. [exception thrown from evaluator\\EvaluatorHolder, "
              "line 267.]");
    ruled.SetFirstRail(line);
    // Evaluated with one rail only: refused instead of read through a null rail.
    const std::string missing =
        "Bad input data. [exception thrown from Evaluator\\EvaRuledSurface, line 90.]";
    EXPECT_EQ(FailureText([&] { ruled.Position(0.5, 0.5); }), missing);
    EXPECT_EQ(FailureText([&] { ruled.DerivativeU(0.5, 0.5); }), missing);
    EXPECT_EQ(FailureText([&] { ruled.DerivativeV(0.5, 0.5); }), missing);
    TArray<double> list;
    EXPECT_EQ(FailureText([&] { ruled.GetBreakpointsU(list); }), missing);
}

TEST(EvaSphere, LongitudeAndLatitudeInDegrees)
{
    SEvaluatorDatabase db;
    EvaSphere sphere(db.database, MakeLine(db.database, {}, {1, 0, 0}), kNoEntity, 0, kNoEntity);
    sphere.radius = 2;
    ExpectPointNear(sphere.Position(90, 0), {0, 2, 0}, 1e-15);
    ExpectPointNear(sphere.DerivativeU(0, 0), {0, 2, 0}, 1e-15);
    ExpectPointNear(sphere.DerivativeV(0, 0), {0, 0, 2}, 1e-15);
    TArray<double> list;
    sphere.GetBreakpointsU(list);
    EXPECT_EQ(list[1], 360);
    sphere.GetBreakpointsV(list);
    EXPECT_EQ(list[0], -90);
}

}  // namespace

namespace {

TEST(EvaRuledSurface, RailOfOnePointMapsItsBreakpointsToZero)
{
    SEvaluatorDatabase db;
    const CEntityKey point = MakeEntity<CTestCurve>(db.database, kTypeTestLine, [](CTestCurve& c) {
        c.a = c.b = {1, 1, 1};
        c.start = c.end = 0.5;
        c.breakpoints = {0.5, 0.5, 0.5};
    });
    EvaTestRuled ruled(db.database, point);
    ruled.SetFirstRail(point);
    ruled.SetSecondRail(MakeLine(db.database, {0, 0, 0}, {1, 0, 0}));
    TArray<double> list;
    EXPECT_EQ(ruled.GetBreakpointsU(list), 3);
    EXPECT_EQ(std::vector<double>(list.begin(), list.end()), (std::vector<double>{0, 0, 0}));
    ExpectPointNear(ruled.Position(0.5, 0), {1, 1, 1}, 0);
}

}  // namespace
