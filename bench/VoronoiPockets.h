#pragma once
// The pocket families of the Voronoi benchmarks.
#include <cmath>
#include <numbers>
#include <vector>

#include "Voronoi/VoronoiTestSupport.h"

namespace bench_pockets {

using Loop = Loop2;

inline Loop Circle(const Cxy<double>& centre, double radius, int spans, bool clockwise,
                   double phase = 0)
{
    Loop out;
    for (int i = 0; i < spans; ++i) {
        const double a = phase + (clockwise ? -2 : 2) * std::numbers::pi * i / spans;
        out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return out;
}

// Points along a rectangle's outline, anticlockwise, the sides wobbling
// inwards and outwards by a small wave.
inline Loop WavyRectangle(double width, double height, int spans)
{
    Loop out;
    const double perimeter = 2 * (width + height);
    for (int i = 0; i < spans; ++i) {
        double s = perimeter * i / spans;
        const double wave = 1.5 * std::sin(2 * std::numbers::pi * s / 12.5);
        if (s < width)
            out.push_back({s, -wave});
        else if ((s -= width) < height)
            out.push_back({width + wave, s});
        else if ((s -= height) < width)
            out.push_back({width - s, height + wave});
        else
            out.push_back({-wave, height - (s - width)});
    }
    return out;
}

inline std::vector<Loop> WavyPocket(int spans)
{
    std::vector<Loop> loops{WavyRectangle(200, 100, spans / 2)};
    for (int i = 0; i < 10; ++i)
        loops.push_back(Circle({20.0 + 40 * (i % 5), 30.0 + 40 * (i / 5)}, 8, spans / 20, true));
    return loops;
}

// One long side a single span, facing a side of many short spans.
inline std::vector<Loop> SlotPocket(int spans)
{
    Loop loop{{0, 0}, {200, 0}};
    const int top = spans - 2;
    for (int i = 0; i < top; ++i)
        loop.push_back({200 - 200.0 * i / (top - 1), 10 + 0.5 * std::sin(i * 0.7)});
    return {loop};
}

// One shape scaled up: a tenth of the spans on the outer loop (2,000 of
// 20,000), the rest on islands of 10 spans each on a grid of fixed pitch, row
// by row in a square, the outer circle around the square. The islands keep
// their size and spacing, so the pocket grows in area with its span count.
// Each island is turned by the golden angle from the one before: a grid of
// identical islands is co-circular everywhere, and whether its unperturbed
// build fails then changes from size to size (at 5,000 spans it does), so
// the family would time retries instead of its growth.
inline std::vector<Loop> IslandsPocket(int spans)
{
    constexpr double kPitch = 10;
    constexpr double kGoldenAngle = 2.399963229728653;  // radians, pi (3 - sqrt 5)
    const int outer = spans / 10;
    const int islands = (spans - outer) / 10;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(islands))));
    const double half = side * kPitch / 2;
    std::vector<Loop> loops{Circle({0, 0}, half * std::numbers::sqrt2 + kPitch, outer, false)};
    for (int i = 0; i < islands; ++i) {
        const Cxy<double> c{-half + kPitch * (i % side + 0.5), -half + kPitch * (i / side + 0.5)};
        loops.push_back(Circle(c, kPitch * 0.3, 10, true, i * kGoldenAngle));
    }
    return loops;
}

}  // namespace bench_pockets
