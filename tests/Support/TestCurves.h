#pragma once
#include <cstdint>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"

// A vertex of a test curve in the XY plane; kind is a grid value's kind bits.
struct STestVertex
{
    double x, y;
    std::int32_t kind = 0;
};

// A curve over its own array, one point a listed vertex (a closed curve lists
// its closing repeat), in run form.
struct STestCurve
{
    explicit STestCurve(const std::vector<STestVertex>& vertices)
    {
        for (const STestVertex& v : vertices) {
            grid.Append(CGridVal(points.PointCount(), v.kind));
            points.AppendPoint({static_cast<float>(v.x), static_cast<float>(v.y), 0});
        }
    }

    TMsArray points;
    TGridC grid;
};
