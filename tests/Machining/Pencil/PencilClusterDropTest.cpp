#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilClusterDrop.h"
#include "Geometry/Cxy.h"
#include "Machining/Pencil/PencilFixtures.h"

namespace {
// A rolling surface of 24 by 24 squares, each split in two, over 60 mm,
// rising and falling by the height given.
PencilMesh RollingFacets(float height)
{
    PencilMesh mesh(1);
    const auto at = [height](int i, int j) {
        const float x = 2.5f * static_cast<float>(i), y = 2.5f * static_cast<float>(j);
        return Cxyz<float>{x, y, static_cast<float>(height * std::sin(x / 7) * std::cos(y / 9))};
    };
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j)
            AddQuad(mesh[0], at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    return mesh;
}
PencilMesh RollingFacets()
{
    return RollingFacets(4);
}
// Slopes of up to two in one: many edges near a ball rise past its centre,
// their lower part within the sphere's reach and their upper part within
// the radius in plan, or just clear of either.
PencilMesh SteepFacets()
{
    return RollingFacets(14);
}

// A floor and a wall along x joined by a concave quarter circle of 3.05 mm
// in 16 chords: a ball of 3 mm rests in it all but touching every chord, the
// contacts a hair apart in height.
PencilMesh FilletFacets()
{
    constexpr float kRadius = 3.05f;
    constexpr int kSteps = 16;
    std::vector<Cxy<float>> profile{{-15, 0}};
    const double quarter = std::acos(-1.0) / 2;
    for (int k = 0; k <= kSteps; ++k) {
        const double a = -quarter + quarter * k / kSteps;
        profile.push_back({kRadius * static_cast<float>(std::cos(a)),
                           kRadius + kRadius * static_cast<float>(std::sin(a))});
    }
    profile.push_back({kRadius, 10});
    profile.push_back({15, 10});
    PencilMesh mesh(1);
    for (int i = 0; i < 24; ++i) {
        const float x0 = 2.5f * static_cast<float>(i), x1 = x0 + 2.5f;
        for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
            const Cxy<float> a = profile[k], b = profile[k + 1];
            AddQuad(mesh[0], {x0, a.x, a.y}, {x1, a.x, a.y}, {x1, b.x, b.y}, {x0, b.x, b.y});
        }
    }
    return mesh;
}

struct SClusterCase
{
    std::string name;
    PencilMesh (*mesh)();
    double radius, corner;
    // Where the segments run: from (x0, y0) by (dx, dy) per step.
    float x0, y0, dx, dy;
    // A flat bottom on the floor meets its facets and vertices at once.
    bool ties = false;
};

void PrintTo(const SClusterCase& c, std::ostream* os)
{
    *os << c.name;
}

PencilMesh Pocket()
{
    return PocketFacets(0, 0, 40, 30, 10, 10);
}
PencilMesh Groove()
{
    return VGrooveFacets(-10, 60, 30);
}

// The walk's node from the base: what every drop of the net comes to.
CSCutLB WalkNode(EvaBoxSet& set, const CCutter& cutter, float x, float y)
{
    CSCutLB node;
    set.DropCutterToNode(node, x, y, set.baseZ, cutter, true);
    return node;
}

bool SameNode(const CSCutLB& a, const CSCutLB& b)
{
    return std::memcmp(&a.tip, &b.tip, sizeof a.tip) == 0 &&
           std::memcmp(&a.contact, &b.contact, sizeof a.contact) == 0;
}

class PencilClusterDropCases : public testing::TestWithParam<SClusterCase>
{
};

// A ridge at two in one between flanks falling away at one in one, rising
// along x, or falling where rise is -1.
PencilMesh RidgeFacets(float rise)
{
    const float z0 = -20 * rise, z1 = 20 * rise;
    PencilMesh mesh(1);
    AddQuad(mesh[0], {-10, -6, z0 - 6}, {10, -6, z1 - 6}, {10, 0, z1}, {-10, 0, z0});
    AddQuad(mesh[0], {-10, 0, z0}, {10, 0, z1}, {10, 6, z1 - 6}, {-10, 6, z0 - 6});
    // Two scraps far below and away, for the grid to reach past the drops.
    for (const float at : {-25.0f, 24.0f})
        AddQuad(mesh[0], {at, at, -40}, {at + 1, at, -40}, {at + 1, at + 1, -40},
                {at, at + 1, -40});
    return mesh;
}
}  // namespace

// Segments bisected as the net samples its edges: every drop the lists
// answer is the walk's to the bit, tip and contact, and where contacts tie
// (a flat end on a floor of many vertices) the drop is left to the walk.
TEST_P(PencilClusterDropCases, AnswerEveryDropAsTheWalkDoes)
{
    const SClusterCase& c = GetParam();
    SPencilBoundary boundary(0, 0, 1, 1);
    CMeshPencilOwner owner(c.mesh(), boundary, c.radius, c.corner, 0, -20);
    EvaBoxSet& set = owner.PencilSurfaces();
    set.KeepRawFacetCopies();
    const CCutter& cutter = owner.PencilDropCutter();
    PencilClusterDrops drops;
    std::size_t compared = 0, differing = 0;
    std::vector<CSCutLB> stack;
    for (int segment = 0; segment < 12; ++segment) {
        const float xa = c.x0 + c.dx * static_cast<float>(segment);
        const float ya = c.y0 + c.dy * static_cast<float>(segment);
        const float xb = xa + 3.7f, yb = ya + 1.3f;
        // Depth first, as the net's interval stack runs.
        struct SPiece
        {
            CSCutLB low, high;
            int depth;
        };
        std::vector<SPiece> pieces{
            {WalkNode(set, cutter, xa, ya), WalkNode(set, cutter, xb, yb), 0}};
        while (!pieces.empty()) {
            const SPiece piece = pieces.back();
            pieces.pop_back();
            const float x = 0.5f * (piece.low.tip.x + piece.high.tip.x);
            const float y = 0.5f * (piece.low.tip.y + piece.high.tip.y);
            CSCutLB listed;
            const CSCutLB walked = WalkNode(set, cutter, x, y);
            if (drops.Drop(listed, set, cutter, x, y, {&piece.low, &piece.high})) {
                ++compared;
                if (!SameNode(listed, walked))
                    ++differing;
            }
            if (piece.depth < 6) {
                pieces.push_back({piece.low, walked, piece.depth + 1});
                pieces.push_back({walked, piece.high, piece.depth + 1});
            }
        }
    }
    EXPECT_EQ(differing, 0u) << compared << " drops compared";
    EXPECT_GT(drops.answered, 0u);
    EXPECT_GT(drops.listGathers, 0u);
    if (c.ties)
        EXPECT_GT(drops.declined, 0u);
    else
        EXPECT_GT(drops.answered, 20 * drops.declined);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, PencilClusterDropCases,
    testing::Values(SClusterCase{"PocketBall", Pocket, 3, 3, 2, 3, 2.9f, 2.1f},
                    SClusterCase{"PocketFlat", Pocket, 3, 0, 2, 3, 2.9f, 2.1f, true},
                    SClusterCase{"PocketBull", Pocket, 3, 1, 2, 3, 2.9f, 2.1f, true},
                    SClusterCase{"GrooveBall", Groove, 5, 5, 0, -8, 3.1f, 1.3f},
                    SClusterCase{"FilletBall", FilletFacets, 3, 3, 2, -2.5f, 4, 0.35f},
                    SClusterCase{"RollingBall", RollingFacets, 3, 3, 8, 8, 3.3f, 3.1f},
                    SClusterCase{"RollingBull", RollingFacets, 4, 1.5, 8, 8, 3.3f, 3.1f},
                    SClusterCase{"SteepBall", SteepFacets, 3, 3, 6, 5, 3.3f, 3.7f}),
    [](const testing::TestParamInfo<SClusterCase>& info) { return info.param.name; });

// A ball dropped from low onto a steep ridge, the drop's first of its
// cluster: the ridge's edge crosses the ball's centre height beyond the
// sphere and runs on above the centre within the radius in plan, where it
// lifts the ball from the first, and it holds the ball at the end.
TEST(PencilClusterDrop, TakeAnEdgeRisingPastTheCentreWithinTheRadius)
{
    for (const float rise : {1.0f, -1.0f}) {
        SPencilBoundary boundary(0, 0, 1, 1);
        CMeshPencilOwner owner(RidgeFacets(rise), boundary, 3, 3, 0, -20);
        EvaBoxSet& set = owner.PencilSurfaces();
        set.KeepRawFacetCopies();
        const CCutter& cutter = owner.PencilDropCutter();
        // Beyond the reach of the drops: the floor is the base.
        const CSCutLB far = WalkNode(set, cutter, -9.5f * rise, 0);
        std::size_t answered = 0;
        for (const float x : {-1.5f, 0.0f, 2.5f})
            for (const float y : {-0.7f, -0.2f, 0.1f, 0.6f}) {
                PencilClusterDrops drops;
                CSCutLB listed;
                if (!drops.Drop(listed, set, cutter, x, y, {&far}))
                    continue;
                ++answered;
                EXPECT_TRUE(SameNode(listed, WalkNode(set, cutter, x, y)))
                    << "rise " << rise << " at " << x << ", " << y;
            }
        EXPECT_GT(answered, 6u) << "rise " << rise;
    }
}
