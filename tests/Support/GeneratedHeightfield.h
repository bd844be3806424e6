#pragma once
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Core/Cxyz.h"
#include "Geometry/FloatBox.h"
#include "Tessellation/FacetGroup.h"

// The generated scale input: a heightfield over 250 x 250 mm, the sum of
// three sines and four bumps whose sizes, directions and places come from a
// seed, on a grid of 500 x 500 cells of two triangles each (500,000
// triangles, as an STL file would hold them, corners shared). The same seed
// gives the same surface on every machine: only the generator's raw words
// are used, never a distribution.
struct SHeightfieldMesh
{
    std::vector<Cxyz<float>> vertices;
    std::vector<std::uint32_t> words;  // one triangle list
    FloatBox box{};                    // every vertex
};

struct SHeightfield
{
    static constexpr double kSize = 250.0;
    static constexpr int kCells = 500;

    explicit SHeightfield(std::uint32_t seed)
    {
        std::mt19937 words(seed);
        const auto unit = [&words] { return static_cast<double>(words()) / 4294967296.0; };
        for (SSine& s : sines) {
            s.amplitude = 2 + 4 * unit();
            const double angle = 6.283185307179586 * unit();
            const double wavelength = 30 + 90 * unit();
            s.kx = std::cos(angle) * 6.283185307179586 / wavelength;
            s.ky = std::sin(angle) * 6.283185307179586 / wavelength;
            s.phase = 6.283185307179586 * unit();
        }
        for (SBump& b : bumps) {
            b.x = 30 + (kSize - 60) * unit();
            b.y = 30 + (kSize - 60) * unit();
            b.height = 10 + 20 * unit();
            b.radius = 10 + 25 * unit();
        }
    }

    double Height(double x, double y) const
    {
        double z = 0;
        for (const SSine& s : sines)
            z += s.amplitude * std::sin(s.kx * x + s.ky * y + s.phase);
        for (const SBump& b : bumps) {
            const double d2 = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
            z += b.height * std::exp(-d2 / (b.radius * b.radius));
        }
        return z;
    }

    // The surface as one triangle list over shared corners.
    SHeightfieldMesh Mesh() const
    {
        SHeightfieldMesh mesh;
        const int n = kCells + 1;
        const double step = kSize / kCells;
        mesh.vertices.reserve(static_cast<std::size_t>(n) * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const Cxyz<float> p{static_cast<float>(i * step), static_cast<float>(j * step),
                                    static_cast<float>(Height(i * step, j * step))};
                mesh.vertices.push_back(p);
                mesh.box.Extend(p);
            }
        mesh.words.reserve(6 * static_cast<std::size_t>(kCells) * kCells);
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i) {
                const auto at = [n](int u, int v) { return static_cast<std::uint32_t>(v * n + u); };
                for (const std::uint32_t corner : {at(i, j), at(i + 1, j), at(i + 1, j + 1),
                                                   at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                    mesh.words.push_back(
                        mesh.words.empty() ? FacetRunStart(kRunTriangleList, corner) : corner);
            }
        return mesh;
    }

    struct SSine
    {
        double amplitude, kx, ky, phase;
    };
    struct SBump
    {
        double x, y, height, radius;
    };
    SSine sines[3];
    SBump bumps[4];
};

// The seed every benchmark and test of the scale input uses.
inline constexpr std::uint32_t kHeightfieldSeed = 84;
