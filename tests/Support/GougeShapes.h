#pragma once
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "Support/PartGougeCheck.h"

// The generated shapes that gouged once: steep convex rims, a round, a knife
// edge, a slot the cutter cannot enter and the undercut of a sphere on a
// plate, as triangles about the origin.
namespace gouge_shapes {
using V = SCheckPoint;
using Profile = std::vector<std::pair<double, double>>;  // (across, z) or (radius, z)

inline void AddQuad(std::vector<SPartTriangle>& out, const V& a, const V& b, const V& c, const V& d)
{
    out.push_back({a, b, c});
    out.push_back({a, c, d});
}

// The profile in XZ swept along Y from -halfLength to halfLength.
inline std::vector<SPartTriangle> Extruded(const Profile& profile, double halfLength, int pieces)
{
    std::vector<SPartTriangle> out;
    for (int j = 0; j < pieces; ++j) {
        const double y0 = -halfLength + 2 * halfLength * j / pieces;
        const double y1 = -halfLength + 2 * halfLength * (j + 1) / pieces;
        for (std::size_t i = 1; i < profile.size(); ++i) {
            const auto [x0, z0] = profile[i - 1];
            const auto [x1, z1] = profile[i];
            AddQuad(out, {x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0});
        }
    }
    return out;
}

// The profile in (radius, z) turned about Z in so many pieces.
inline std::vector<SPartTriangle> Turned(const Profile& profile, int pieces)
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
                AddQuad(out, a, b, c, d);
        }
    return out;
}

// A quarter circle about (cr, cz) from angle a0 to a1 (degrees), appended.
inline void AddArc(Profile& profile, double cr, double cz, double radius, double a0, double a1,
                   int pieces)
{
    for (int i = 0; i <= pieces; ++i) {
        const double a = (a0 + (a1 - a0) * i / pieces) * std::numbers::pi / 180;
        profile.emplace_back(cr + radius * std::cos(a), cz + radius * std::sin(a));
    }
}

inline std::vector<SPartTriangle> RoundedBoss()
{
    // A boss of radius 10 and height 8 with a round of 1 on its top edge,
    // standing on a floor out to radius 20.
    Profile profile{{0, 8}};
    AddArc(profile, 9, 7, 1, 90, 0, 12);
    profile.insert(profile.end(), {{10, 0}, {20, 0}});
    return Turned(profile, 96);
}

inline std::vector<SPartTriangle> WheelRim()
{
    // A rim rising from the floor at 85 degrees and falling back at 45, with
    // a 60 degree step between: sharp convex edges on top.
    const auto run = [](double height, double degrees) {
        return height / std::tan(degrees * std::numbers::pi / 180);
    };
    Profile profile{{0, 0}, {10, 0}};
    double r = 10 + run(6, 85);
    profile.emplace_back(r, 6);
    profile.emplace_back(r += 2, 6);
    profile.emplace_back(r += run(2, 60), 4);
    profile.emplace_back(r += 1, 4);
    profile.emplace_back(r += run(4, 45), 0);
    profile.emplace_back(22, 0);
    return Turned(profile, 128);
}

inline std::vector<SPartTriangle> KnifeEdge()
{
    // Two flanks meeting at 10 degrees, 10 high.
    const double half = 10 * std::tan(5 * std::numbers::pi / 180);
    return Extruded({{-15, 0}, {-half, 0}, {0, 10}, {half, 0}, {15, 0}}, 15, 8);
}

inline std::vector<SPartTriangle> NarrowSlot()
{
    // A slot 0.6 wide and 3 deep in a level top: the cutter (D about 1.06
    // over this model) cannot enter it.
    return Extruded({{-15, 0}, {-0.3, 0}, {-0.3, -3}, {0.3, -3}, {0.3, 0}, {15, 0}}, 15, 8);
}

inline std::vector<SPartTriangle> SphereOnPlate()
{
    // A sphere of radius 8 standing on a plate 40 square.
    std::vector<SPartTriangle> out =
        Extruded({{-20, 0}, {-10, 0}, {0, 0}, {10, 0}, {20, 0}}, 20, 8);
    Profile profile;
    AddArc(profile, 0, 8, 8, -90, 90, 48);
    std::reverse(profile.begin(), profile.end());
    profile.front().first = 0;
    profile.back().first = 0;
    std::vector<SPartTriangle> sphere = Turned(profile, 96);
    out.insert(out.end(), sphere.begin(), sphere.end());
    return out;
}
}  // namespace gouge_shapes
