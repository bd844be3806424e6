#include "Support/GeneratedParts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {
using V = SCheckPoint;

// Sides of a post's circle: its chords stay within 0.003 of the radius 6.
constexpr int kPostPieces = 96;
}  // namespace

void AddPartQuad(std::vector<SPartTriangle>& out, const V& a, const V& b, const V& c, const V& d)
{
    out.push_back({a, b, c});
    out.push_back({a, c, d});
}

std::vector<SPartTriangle> ExtrudedPart(const SPartProfile& profile, double halfLength, int pieces)
{
    std::vector<SPartTriangle> out;
    for (int j = 0; j < pieces; ++j) {
        const double y0 = -halfLength + 2 * halfLength * j / pieces;
        const double y1 = -halfLength + 2 * halfLength * (j + 1) / pieces;
        for (std::size_t i = 1; i < profile.size(); ++i) {
            const auto [x0, z0] = profile[i - 1];
            const auto [x1, z1] = profile[i];
            AddPartQuad(out, {x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0});
        }
    }
    return out;
}

std::vector<SPartTriangle> TurnedPart(const SPartProfile& profile, int pieces)
{
    std::vector<SPartTriangle> out;
    const auto at = [&](std::size_t i, int k) {
        const double angle = 2 * std::numbers::pi * k / pieces;
        const auto [r, z] = profile[i];
        return V{r * std::cos(angle), r * std::sin(angle), z};
    };
    for (int k = 0; k < pieces; ++k)
        for (std::size_t i = 1; i < profile.size(); ++i) {
            const V a = at(i - 1, k), b = at(i, k), c = at(i, k + 1), d = at(i - 1, k + 1);
            if (profile[i - 1].first == 0)
                out.push_back({a, b, c});
            else if (profile[i].first == 0)
                out.push_back({a, b, d});
            else
                AddPartQuad(out, a, b, c, d);
        }
    return out;
}

void AddProfileArc(SPartProfile& profile, double cr, double cz, double radius, double a0, double a1,
                   int pieces)
{
    for (int i = 0; i <= pieces; ++i) {
        const double a = (a0 + (a1 - a0) * i / pieces) * std::numbers::pi / 180;
        profile.emplace_back(cr + radius * std::cos(a), cz + radius * std::sin(a));
    }
}

std::vector<SPartTriangle> MovedPart(std::vector<SPartTriangle> triangles, double dx, double dy,
                                     double dz)
{
    const V by{dx, dy, dz};
    for (SPartTriangle& t : triangles)
        t = {t.a + by, t.b + by, t.c + by};
    return triangles;
}

std::vector<SPartTriangle> BoxPart(const V& low, const V& high)
{
    const double x0 = low.x, y0 = low.y, z0 = low.z, x1 = high.x, y1 = high.y, z1 = high.z;
    std::vector<SPartTriangle> out;
    AddPartQuad(out, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});  // top
    AddPartQuad(out, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0});  // bottom
    AddPartQuad(out, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // -y
    AddPartQuad(out, {x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1});  // +y
    AddPartQuad(out, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1});  // -x
    AddPartQuad(out, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});  // +x
    return out;
}

std::vector<SPartTriangle> TwoPostsOnPlate()
{
    std::vector<SPartTriangle> out = BoxPart({-30, -20, -5}, {30, 20, 0});
    // Top and wall; the post's foot lies in the plate's top.
    const std::vector<SPartTriangle> post = TurnedPart({{0, 10}, {6, 10}, {6, 0}}, kPostPieces);
    for (const double x : {-12.0, 12.0}) {
        const std::vector<SPartTriangle> moved = MovedPart(post, x, 0, 0);
        out.insert(out.end(), moved.begin(), moved.end());
    }
    return out;
}

std::vector<SPartTriangle> LowSteps()
{
    std::vector<SPartTriangle> out = BoxPart({-30, -20, -5}, {30, 20, 0});
    // Steps lower than a link clears the surface by; their feet lie in the
    // plate's top.
    const double steps[][3] = {{-20, -8, 0.6}, {-4, 4, 1.2}, {8, 20, 1.8}};
    for (const auto& [x0, x1, high] : steps) {
        const std::vector<SPartTriangle> step = BoxPart({x0, -10, 0}, {x1, 10, high});
        out.insert(out.end(), step.begin(), step.end());
    }
    return out;
}

std::vector<SPartTriangle> PlateOnPost()
{
    std::vector<SPartTriangle> out = BoxPart({-20, -15, 10}, {20, 15, 13});
    // Wall and foot; the post's top lies in the plate's underside.
    const std::vector<SPartTriangle> post = TurnedPart({{6, 10}, {6, 0}, {0, 0}}, kPostPieces);
    out.insert(out.end(), post.begin(), post.end());
    return out;
}

std::vector<SPartTriangle> SheetOverFloor()
{
    std::vector<SPartTriangle> out = BoxPart({-30, -20, -5}, {30, 20, 0});
    AddPartQuad(out, {-15, -10, 8}, {15, -10, 8}, {15, 10, 8}, {-15, 10, 8});
    return out;
}

std::vector<SPartTriangle> RoundedBoss()
{
    // A boss of radius 10 and height 8 with a round of 1 on its top edge,
    // standing on a floor out to radius 20.
    SPartProfile profile{{0, 8}};
    AddProfileArc(profile, 9, 7, 1, 90, 0, 12);
    profile.insert(profile.end(), {{10, 0}, {20, 0}});
    return TurnedPart(profile, 96);
}

std::vector<SPartTriangle> WheelRim()
{
    // A rim rising from the floor at 85 degrees and falling back at 45, with
    // a 60 degree step between: sharp convex edges on top.
    const auto run = [](double height, double degrees) {
        return height / std::tan(degrees * std::numbers::pi / 180);
    };
    SPartProfile profile{{0, 0}, {10, 0}};
    double r = 10 + run(6, 85);
    profile.emplace_back(r, 6);
    profile.emplace_back(r += 2, 6);
    profile.emplace_back(r += run(2, 60), 4);
    profile.emplace_back(r += 1, 4);
    profile.emplace_back(r += run(4, 45), 0);
    profile.emplace_back(22, 0);
    return TurnedPart(profile, 128);
}

std::vector<SPartTriangle> KnifeEdge()
{
    // Two flanks meeting at 10 degrees, 10 high.
    const double half = 10 * std::tan(5 * std::numbers::pi / 180);
    return ExtrudedPart({{-15, 0}, {-half, 0}, {0, 10}, {half, 0}, {15, 0}}, 15, 8);
}

std::vector<SPartTriangle> NarrowSlot()
{
    // A slot 0.6 wide and 3 deep in a level top: the cutter (D about 1.06
    // over this model) cannot enter it.
    return ExtrudedPart({{-15, 0}, {-0.3, 0}, {-0.3, -3}, {0.3, -3}, {0.3, 0}, {15, 0}}, 15, 8);
}

std::vector<SPartTriangle> SphereOnPlate()
{
    // A sphere of radius 8 standing on a plate 40 square.
    std::vector<SPartTriangle> out =
        ExtrudedPart({{-20, 0}, {-10, 0}, {0, 0}, {10, 0}, {20, 0}}, 20, 8);
    SPartProfile profile;
    AddProfileArc(profile, 0, 8, 8, -90, 90, 48);
    std::reverse(profile.begin(), profile.end());
    profile.front().first = 0;
    profile.back().first = 0;
    std::vector<SPartTriangle> sphere = TurnedPart(profile, 96);
    out.insert(out.end(), sphere.begin(), sphere.end());
    return out;
}

std::vector<SPartTriangle> EnclosedRim()
{
    // A square floor of half side 15 at z = 0 inside four walls 3 thick and
    // 15 high, and on the floor a rim of revolution whose profile (radius,
    // height) rises from r = 6 at 45 degrees, then at 70 degrees to a flat
    // top 6 high, and falls at 85 degrees; its foot nearly meets the walls.
    std::vector<SPartTriangle> t;
    const double w = 15, thick = 3, high = 15, o = w + thick;
    AddPartQuad(t, {-w, -w, 0}, {w, -w, 0}, {w, w, 0}, {-w, w, 0});
    const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        const double ax = corners[k][0], ay = corners[k][1];
        const double bx = corners[(k + 1) % 4][0], by = corners[(k + 1) % 4][1];
        AddPartQuad(t, {ax * w, ay * w, 0}, {bx * w, by * w, 0}, {bx * w, by * w, high},
                    {ax * w, ay * w, high});
        AddPartQuad(t, {ax * w, ay * w, high}, {bx * w, by * w, high}, {bx * o, by * o, high},
                    {ax * o, ay * o, high});
        AddPartQuad(t, {ax * o, ay * o, high}, {bx * o, by * o, high}, {bx * o, by * o, 0},
                    {ax * o, ay * o, 0});
    }
    const auto run = [](double degrees) { return 1 / std::tan(degrees * std::numbers::pi / 180); };
    const std::pair<double, double> profile[] = {
        {6, 0}, {9, 3}, {9 + 3 * run(70), 6}, {14, 6}, {14 + 6 * run(85), 0}};
    const int sides = 96;
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * std::numbers::pi * i / sides;
        const double a1 = 2 * std::numbers::pi * (i + 1) / sides;
        const auto at = [](const std::pair<double, double>& p, double a) {
            return V{p.first * std::cos(a), p.first * std::sin(a), p.second};
        };
        for (std::size_t j = 0; j + 1 < std::size(profile); ++j)
            AddPartQuad(t, at(profile[j], a0), at(profile[j + 1], a0), at(profile[j + 1], a1),
                        at(profile[j], a1));
    }
    return t;
}

std::vector<SPartTriangle> NarrowCavity()
{
    // A block top at z = 0 over x +-15, y +-10 with a cavity 6 deep: x +-3,
    // y from -0.7 to 0.7 at the top, its wall at y = 0.7 and its ends
    // vertical, its wall from y = -0.7 leaning in at 80 degrees to a floor
    // narrower than the ball.
    std::vector<SPartTriangle> t;
    const double x = 15, y = 10, c = 3, y0 = -0.7, y1 = 0.7, z = -6;
    const double yb = y0 - z / std::tan(80 * std::numbers::pi / 180);
    AddPartQuad(t, {-x, -y, 0}, {x, -y, 0}, {x, y0, 0}, {-x, y0, 0});
    AddPartQuad(t, {-x, y1, 0}, {x, y1, 0}, {x, y, 0}, {-x, y, 0});
    AddPartQuad(t, {-x, y0, 0}, {-c, y0, 0}, {-c, y1, 0}, {-x, y1, 0});
    AddPartQuad(t, {c, y0, 0}, {x, y0, 0}, {x, y1, 0}, {c, y1, 0});
    AddPartQuad(t, {-c, y1, 0}, {c, y1, 0}, {c, y1, z}, {-c, y1, z});
    AddPartQuad(t, {-c, y0, 0}, {-c, yb, z}, {c, yb, z}, {c, y0, 0});
    AddPartQuad(t, {-c, y0, 0}, {-c, y1, 0}, {-c, y1, z}, {-c, yb, z});
    AddPartQuad(t, {c, y0, 0}, {c, yb, z}, {c, y1, z}, {c, y1, 0});
    AddPartQuad(t, {-c, yb, z}, {-c, y1, z}, {c, y1, z}, {c, yb, z});
    return t;
}

std::vector<SPartTriangle> BoredRing()
{
    // Up the bore, out over the top, down the rim and back under the foot.
    return TurnedPart({{6, 0}, {6, 8}, {22, 8}, {22, 0}, {6, 0}}, kPostPieces);
}
