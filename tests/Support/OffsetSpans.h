#pragma once
#include <cmath>
#include <memory>

#include "Geometry/OffsetSpan.h"

// Spans built in code for the offset tests, heights 0.
inline OffsetPointPtr MakePoint(double x, double y, double z = 0)
{
    return std::make_unique<OffsetPoint>(x, y, z, 0.0);
}

inline std::unique_ptr<COffsetLine> MakeLine(double x0, double y0, double x1, double y1)
{
    auto line = std::make_unique<COffsetLine>();
    SetLine(*line, MakePoint(x0, y0), MakePoint(x1, y1));
    return line;
}

// From angle a0 to angle a1 (radians) about (cx, cy).
inline std::unique_ptr<COffsetArc> MakeArc(double cx, double cy, double r, double a0, double a1,
                                           bool counterclockwise)
{
    auto arc = std::make_unique<COffsetArc>();
    SetArc(*arc, MakePoint(cx, cy), r, MakePoint(cx + r * std::cos(a0), cy + r * std::sin(a0)),
           MakePoint(cx + r * std::cos(a1), cy + r * std::sin(a1)));
    arc->counterclockwise = counterclockwise;
    arc->Prepare();
    return arc;
}

// A full circle: an arc without end records.
inline std::unique_ptr<COffsetArc> MakeCircle(double cx, double cy, double r)
{
    auto circle = MakeArc(cx, cy, r, 0, 0, true);
    circle->start.reset();
    circle->end.reset();
    return circle;
}

#include <utility>
#include <vector>

#include "Geometry/OffsetSpanList.h"

// A closed polygon of lines in the list, each start linked to the previous
// end, as the profile builder makes them.
inline void AddClosedPolygon(COffsetSpanList& list,
                             const std::vector<std::pair<double, double>>& corners)
{
    COffsetSpan* first = nullptr;
    COffsetSpan* previous = nullptr;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& [x0, y0] = corners[i];
        const auto& [x1, y1] = corners[(i + 1) % corners.size()];
        OffsetPointPtr start = MakePoint(x0, y0);
        if (previous)
            LinkPoints(previous->end.get(), start.get());
        previous = list.AddLine(std::move(start), MakePoint(x1, y1));
        if (!first)
            first = previous;
    }
    LinkPoints(previous->end.get(), first->start.get());
}
