#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Support/GeneratedHeightfield.h"
#include "Support/PartGougeCheck.h"

// A window of the generated heightfield round its highest bump, 60 mm
// square, cut out of the mesh: small enough for a Z-level plan on it to run
// in a test, with the bump's slopes on every side.
struct SHeightfieldWindow
{
    std::vector<SPartTriangle> triangles;
    std::vector<Cxyz<float>> vertices;
    std::vector<std::uint32_t> words;  // one triangle list

    SHeightfieldWindow()
    {
        const SHeightfield field(kHeightfieldSeed);
        const auto& top =
            *std::max_element(std::begin(field.bumps), std::end(field.bumps),
                              [](const auto& a, const auto& b) { return a.height < b.height; });
        const SHeightfieldMesh mesh = field.Mesh();
        const double half = 30;
        for (std::size_t k = 0; k + 2 < mesh.words.size(); k += 3) {
            std::uint32_t v[3];
            for (int j = 0; j < 3; ++j)
                v[j] = mesh.words[k + static_cast<std::size_t>(j)] & kFacetVertexMask;
            const Cxyz<float>& a = mesh.vertices[v[0]];
            if (std::abs(a.x - top.x) > half || std::abs(a.y - top.y) > half)
                continue;
            SPartTriangle t;
            SCheckPoint* corners[3] = {&t.a, &t.b, &t.c};
            for (int j = 0; j < 3; ++j) {
                const Cxyz<float>& p = mesh.vertices[v[j]];
                *corners[j] = {p.x, p.y, p.z};
                words.push_back(words.empty()
                                    ? FacetRunStart(kRunTriangleList,
                                                    static_cast<std::uint32_t>(vertices.size()))
                                    : static_cast<std::uint32_t>(vertices.size()));
                vertices.push_back(p);
            }
            triangles.push_back(t);
        }
    }

    struct SLevels
    {
        double hi, lo, step;
    };

    // Five steps between whole heights inside the band of the corner heights
    // within the rectangle that runs from 30 % above the lowest to 10 % under
    // the highest: every level crosses the bump's slopes.
    SLevels Levels(double xmin, double xmax, double ymin, double ymax) const
    {
        double top = -1e300, bottom = 1e300;
        for (const SPartTriangle& t : triangles)
            for (const SCheckPoint& p : {t.a, t.b, t.c})
                if (p.x > xmin && p.x < xmax && p.y > ymin && p.y < ymax) {
                    top = std::max(top, p.z);
                    bottom = std::min(bottom, p.z);
                }
        const double hi = std::floor(top - 0.1 * (top - bottom));
        const double lo = std::ceil(bottom + 0.3 * (top - bottom));
        return {hi, lo, (hi - lo) / 5};
    }
};
