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
