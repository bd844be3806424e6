#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "Machining/BoxSet/BoxSetFibreSurfaces.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/Fibre/GougeProbe.h"
#include "Machining/Tools/Cutter.h"

namespace {
// The plane z = 0 with a step up to z = 1 for x >= 5; a tool rests on the
// step when its radius reaches it. Keeps what the probe prepared it with.
class CStepBoxSet final : public IGougeBoxSet
{
public:
    double ReferenceHeight() const override { return 20; }
    void Extent(float (&extent)[7]) const override
    {
        const float e[7] = {1, -50, 50, -50, 50, 0, 1};
        std::copy(e, e + 7, extent);
    }
    void Prepare(const CCutter& cutter, const float (&box)[7], float distance) override
    {
        preparedRadius = cutter.radius;
        std::copy(box, box + 7, preparedBox);
        preparedDistance = distance;
    }
    double Drop(const CCutter& tool, double x, double, double start) const override
    {
        const double floor = x + tool.radius >= 5 ? 1 : 0;
        return std::max(start, floor);
    }

    double preparedRadius = 0;
    float preparedBox[7] = {};
    float preparedDistance = 0;
};

CCutter Flat(double radius)
{
    CCutter cutter;
    cutter.InitFromRadii(radius, 0);
    return cutter;
}

// Over the plane z = 0 with its step at x = 5, positions the tip + 2 (the
// probe's offset), tools of radius 3 and 6.
void ExpectLiftsOverTheStep(const CGougeProbe& probe)
{
    struct SCase
    {
        const char* name;
        Cxyz<double> position;
        int kind;
        double depth;
    };
    const SCase cases[] = {
        {"resting on the plane", {-10, 0, 2}, 0, 0},
        {"above the plane", {-10, 0, 2.5}, 0, 0},
        {"0.3 below, both tools lift alike", {-10, 0, 1.7}, 1, 0.3},
        {"beside the step only the wider tool reaches", {0, 0, 1.7}, 2, 1.3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [kind, depth] = probe.Probe(c.position, Flat(3), Flat(6), 0);
        EXPECT_EQ(kind, c.kind);
        EXPECT_NEAR(depth, c.depth, 1e-6);
    }
}

TEST(CGougeProbe, ReportsLiftOfTheTwoTools)
{
    auto boxSet = std::make_shared<CStepBoxSet>();
    const float box[7] = {1, 0, 10, 0, 10, 0, 5};
    const CGougeProbe probe(boxSet, CEntityKey{}, Flat(3), 0.25, box, 2);
    ExpectLiftsOverTheStep(probe);
    // The box grows by the widest radius and 0.1, and takes its heights from
    // the reference: c = 20 - 3 = 17, so [16, 18].
    EXPECT_EQ(boxSet->preparedRadius, 3);
    EXPECT_FLOAT_EQ(boxSet->preparedBox[1], -3.1f);
    EXPECT_FLOAT_EQ(boxSet->preparedBox[4], 13.1f);
    EXPECT_FLOAT_EQ(boxSet->preparedBox[5], 16);
    EXPECT_FLOAT_EQ(boxSet->preparedBox[6], 18);
    EXPECT_FLOAT_EQ(boxSet->preparedDistance, 0.25f);
}
// The same step as facets of a real box set, which the probe builds.
TEST(CGougeProbe, ProbesTheTriangleBoxSetsDrop)
{
    std::vector<std::array<Cxyz<float>, 3>> facets;
    for (const auto& [x0, x1, z] :
         {std::tuple{-30.0f, 5.0f, 0.0f}, std::tuple{5.0f, 30.0f, 1.0f}}) {
        facets.push_back({{{x0, -30, z}, {x1, -30, z}, {x1, 30, z}}});
        facets.push_back({{{x0, -30, z}, {x1, 30, z}, {x0, 30, z}}});
    }
    CEntityDatabase database;
    const CEntityKey collection = MakeSurfaceCollection(database, {MakeFacets(database, facets)});
    EvaluatorHolder<EvaBoxSet> holder;
    holder.Assign(std::make_unique<EvaBoxSet>(database, collection, IdentityOrientation(), 0));
    auto surfaces = std::make_shared<CBoxSetGougeSurfaces>(holder);
    // Before the build the reference is the collection's top.
    EXPECT_EQ(surfaces->ReferenceHeight(), 1);
    const float box[7] = {1, -12, 12, -12, 12, 0, 1};
    const CGougeProbe probe(surfaces, collection, Flat(3), 0.5, box, 2);
    ASSERT_TRUE(holder->built);
    EXPECT_EQ(holder->cutterRadius, 3);
    // c = 1 - 3 = -2: the cells span [-3, 2] in height.
    EXPECT_FLOAT_EQ(holder->grid.box.zmin, -3);
    EXPECT_FLOAT_EQ(holder->grid.box.zmax, 2);
    ExpectLiftsOverTheStep(probe);
}
}  // namespace
