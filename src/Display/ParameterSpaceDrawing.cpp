/*
 * Draws grid polylines, facets and a line grid, and hands polyline and facet points to visitors.
 * WalkGrid decodes the position codes of a polyline into lines and curves; the drawing and the
 * visiting function each pass it their own callbacks, so both follow the same path.
 * CGridPointSource turns an index into a point, either a stored 3D point or a parameter pair laid
 * flat with u as x, v as y and 0 as z. Filled facets and facet edges share
 * ForEachParameterTriangle in the same way. A drawing ends with EndPrimitive, which closes what
 * its last call left open.
 */
#include "Display/ParameterSpaceDrawing.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/TessDisplayDrawBase.h"
#include "Geometry/GridC.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/MeasureVectorRange.h"

namespace {
// Bit 26 of a code: a data entry, the extra point of the curve that ends at
// the next position.
constexpr std::uint64_t kDataEntry = 0x4000000;
// Exactly 4 in bits 28 and up: the position lies off the path.
constexpr std::uint64_t kOffPath = 4;
// Whole-number grid lines drawn at most across one range: a corrupt range
// must not turn into an endless drawing.
constexpr std::size_t kMaxGridLines = 10000;
constexpr std::int32_t kGridElement = 4;

bool IsOffPath(const CGridVal& code)
{
    return code.code >> 28 == kOffPath;
}

Cxyz<double> Wide(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

// One walk for drawing and visiting: line(start, end, continuing) and
// curve(kind, start, extra, end, continuing), continuing false where a
// polyline begins.
template <class Line, class Curve>
void WalkGrid(const CGridPointSource& points, const GridC& grid, Line line, Curve curve)
{
    FGridC view(grid);
    const std::uint64_t n = grid.count;
    if (n < 2)
        return;
    bool continuing = false;
    std::uint64_t previous = 0;
    std::uint64_t position = 1;
    // Position 0 only gives the first start. Codes for a point, a point, a data entry and a point
    // give a line from 0 to 1 with continuing false, then a curve from 1 by the extra point 2 to 3
    // with continuing true.
    while (position < n) {
        const CGridVal code = GetGridPoint(view, position);
        if ((code.code & kDataEntry) != 0) {
            if (position + 1 >= n)
                break;  // a curve without its end: nothing more to draw
            const CGridVal end = GetGridPoint(view, position + 1);
            // A curve that ends off the path is not drawn, but its end still becomes the next
            // start.
            if (IsOffPath(end)) {
                continuing = false;
            } else {
                const CGridVal start = GetGridPoint(view, previous);
                curve(code.Kind(), points.At(start.PointIndex()), points.At(code.PointIndex()),
                      points.At(end.PointIndex()), continuing);
                continuing = true;
            }
            // The data entry and its end are used up together; the end, not the extra point, is
            // where the next segment starts.
            previous = position + 1;
            position += 2;
            continue;
        }
        // An off-path position is a move: nothing is drawn to it, and the next segment begins a
        // new polyline from there.
        if (IsOffPath(code)) {
            continuing = false;
        } else {
            const CGridVal start = GetGridPoint(view, previous);
            line(points.At(start.PointIndex()), points.At(code.PointIndex()), continuing);
            continuing = true;
        }
        previous = position;
        ++position;
    }
}

bool IsHelixKind(int kind)
{
    return kind == 4 || kind == 5;
}

// Visits the triangles of the runs of one kind, or of all runs for runKind 0, with the corner
// indices looked up in parameters.
template <class Visit>
void ForEachParameterTriangle(const std::vector<FacetGroup>& groups,
                              const std::vector<std::pair<double, double>>& parameters,
                              std::uint32_t runKind, Visit visit)
{
    const auto at = [&](std::uint32_t i) {
        return Cxyz<float>{static_cast<float>(parameters[i].first),
                           static_cast<float>(parameters[i].second), 0.0f};
    };
    for (const FacetGroup& group : groups) {
        ForEachFacetRun(
            group.indexWords, [&](std::uint32_t kind, const std::uint32_t* run, std::size_t n) {
                if (runKind != 0 && kind != runKind)
                    return;
                const std::vector<std::uint32_t> words(run, run + n);
                ForEachFacetTriangle(words, parameters.size(),
                                     [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                                         visit(at(a), at(b), at(c));
                                     });
            });
    }
}
}  // namespace

// The 3D points are used when they are set, the parameters otherwise. An index past the end raises
// an error instead of reading outside the vector.
Cxyz<float> CGridPointSource::At(std::uint64_t index) const
{
    if (m_points) {
        if (index >= m_points->size())
            ThrowSourceLocationException(kMsgBadInputData);
        return (*m_points)[index];
    }
    if (index >= m_parameters->size())
        ThrowSourceLocationException(kMsgBadInputData);
    const auto& [u, v] = (*m_parameters)[index];
    return {static_cast<float>(u), static_cast<float>(v), 0.0f};
}

void DrawGridPolyline(CTessDisplayDrawBase& context, const CGridPointSource& points,
                      const GridC& grid)
{
    WalkGrid(
        points, grid,
        [&](const Cxyz<float>& start, const Cxyz<float>& end, bool continuing) {
            context.DrawLine(start, end, continuing, 0);
        },
        [&](int kind, const Cxyz<float>& start, const Cxyz<float>& extra, const Cxyz<float>& end,
            bool continuing) {
            // Kinds 4 and 5 share one call and differ in its flag; every other kind is drawn as a
            // vertical arc, with the flag set for 6 alone.
            if (IsHelixKind(kind))
                context.DrawArc(kind == 4, start, extra, end, continuing, 0, {0, 0, 1}, {0, 0, 1});
            else
                context.DrawVerticalArc(kind == 6, Wide(start), Wide(extra), Wide(end), continuing,
                                        0, {0, 0, 1}, {0, 0, 1});
        });
    context.EndPrimitive();
}

void VisitGridPolyline(CPointVisitor& visitor, const CGridPointSource& points, const GridC& grid)
{
    // Null for a visitor that is no range measurer; it then sees a curve's end points without the
    // extra point.
    auto* measure = dynamic_cast<CMeasureVectorRange*>(&visitor);
    WalkGrid(
        points, grid,
        [&](const Cxyz<float>& start, const Cxyz<float>& end, bool continuing) {
            // A start is added only where a polyline begins, so a path of three points gives three
            // calls and not four.
            if (!continuing)
                visitor.AddPoint(start, 0);
            visitor.AddPoint(end, 0);
        },
        [&](int kind, const Cxyz<float>& start, const Cxyz<float>& extra, const Cxyz<float>& end,
            bool continuing) {
            if (!measure) {
                if (!continuing)
                    visitor.AddPoint(start, 0);
                visitor.AddPoint(end, 0);
                return;
            }
            if (IsHelixKind(kind))
                VisitArc2D(*measure, kind == 4, start, extra, end, continuing, 0);
            else
                VisitVerticalArc(*measure, kind == 6, Wide(start), Wide(extra), Wide(end),
                                 continuing, 0);
        });
}

void SetLineEndMode(CTessDisplayDrawBase& context, std::int32_t mode)
{
    // The mode stays in the context for later drawing; nothing here sets it back.
    context.m_arrowMode = mode;
}

// Gives the ends of the range and the whole numbers between them, rising: 0.5 to 3.2 gives 0.5, 1,
// 2, 3, 3.2, and 2 to 4 gives 2, 3, 4. A range that is not finite or runs backwards gives no
// values.
std::vector<double> ParameterGridValues(const ParameterRange& range)
{
    const auto [low, high] = range;
    if (!std::isfinite(low) || !std::isfinite(high) || low > high)
        return {};
    if (low == high)
        return {low, high};
    std::vector<double> values{low};
    // Starts above low, so that a whole low is not listed twice.
    double whole = std::floor(low) + 1;
    for (std::size_t lines = 0; whole <= high && lines < kMaxGridLines; ++lines, whole += 1)
        values.push_back(whole);
    // A whole high belongs to the loop above; adding it here as well would draw its line twice.
    if (high != std::floor(high))
        values.push_back(high);
    return values;
}

void DrawParameterGrid(CTessDisplayDrawBase& context, const ParameterRange& uRange,
                       const ParameterRange& vRange)
{
    const std::vector<double> us = ParameterGridValues(uRange);
    const std::vector<double> vs = ParameterGridValues(vRange);
    // Both ranges are checked before the first line, so one bad range leaves the whole grid
    // undrawn.
    if (us.empty() || vs.empty())
        return;
    const auto point = [](double u, double v) {
        return Cxyz<float>{static_cast<float>(u), static_cast<float>(v), 0.0f};
    };
    // Lines of constant u span the v range, and those of constant v below span the u range;
    // continuing is false because no line joins the next.
    for (const double u : us)
        context.DrawLine(point(u, vRange.first), point(u, vRange.second), false, kGridElement);
    for (const double v : vs)
        context.DrawLine(point(uRange.first, v), point(uRange.second, v), false, kGridElement);
    context.EndPrimitive();
}

void DrawParameterFacets(CTessDisplayDrawBase& context, const std::vector<FacetGroup>& groups,
                         const std::vector<std::pair<double, double>>& parameters,
                         std::uint32_t runKind, std::int32_t element)
{
    ForEachParameterTriangle(groups, parameters, runKind,
                             [&](const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) {
                                 context.DrawTriangle(a, b, c, kGLTriangles, element);
                             });
    context.EndPrimitive();
}

void DrawParameterFacetEdges(CTessDisplayDrawBase& context, const std::vector<FacetGroup>& groups,
                             const std::vector<std::pair<double, double>>& parameters)
{
    ForEachParameterTriangle(groups, parameters, 0,
                             [&](const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) {
                                 context.DrawLine(a, b, false, 0);
                                 // With continuing true the three sides follow one another as one
                                 // closed outline. An edge shared by two triangles is drawn for
                                 // each of them.
                                 context.DrawLine(b, c, true, 0);
                                 context.DrawLine(c, a, true, 0);
                             });
    context.EndPrimitive();
}

void VisitParameterFacets(CPointVisitor& visitor, const std::vector<FacetGroup>& groups,
                          const std::vector<std::pair<double, double>>& parameters)
{
    // The vertices come straight from the index words without forming triangles, which is enough
    // for a visitor of points.
    for (const FacetGroup& group : groups)
        ForEachFacetVertex(group.indexWords, parameters.size(), [&](std::uint32_t i) {
            visitor.AddPoint({static_cast<float>(parameters[i].first),
                              static_cast<float>(parameters[i].second), 0.0f},
                             0);
        });
}
