#pragma once
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Quaternion.h"
#include "Display/EvaTessBase.h"
#include "Display/EvaTessRawSurface.h"
#include "Display/EvaTessUntrimmedSurface.h"
#include "Display/EvaTriangulatedSurface.h"
#include "Display/TessEdge.h"
#include "Machining/BoxSet/CellRingWalk.h"
#include "Machining/StockModel/EvaStockModel.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TriangulatedSurface.h"

// The one facet walk of every facet visitor, instantiated per visitor type.
// The walk knows the tessellated area kinds and how each stores its
// geometry; the visitor knows what a vertex, an edge or a facet means to it.
// A visitor takes part in a walk only through the handlers it has:
//   AddVertex(p, rotation)            a vertex of a grid, strip or raw area
//   AddEdge(p, q, rotation)           an edge of a grid, strip or raw area
//   AddFacet(p1, p2, p3, rotation)    a facet of a grid, strip or raw area
//   AddRecordEdge(edge, flags)        an edge record of a prepared area
//   AddRecordFacet(facet)             a facet through its edge record
//   AreaInReach(box)                  the box test of areas, grids and strips
//   EndPrimitive()                    where the walk's triangles stop adjoining
// rotation is that of an area whose points are not prepared (null when the
// points are prepared or the rotation is the identity); points are
// references into the area's point source. The walk runs on the caller's
// thread and keeps no state of its own beyond its loop positions.

// An area of a type no walk knows: "Unspecified exception." from the walk.
[[noreturn]] void ThrowUnknownAreaKind();

// A facet point as a visitor takes it: rotated in double and rounded to
// float when a rotation other than the identity (w exactly 1) is given,
// else unchanged.
Cxyz<float> RotateFacetPoint(const Cxyz<float>& p, const Quaternion* rotation);

// The stock models that a build keeps out of its cells.
using StockModelList = std::vector<EvaTessBase*>;

// Which elements a walk hands on.
struct SWalkParts
{
    bool vertices = true;
    bool edges = true;
    bool facets = true;
};

inline constexpr SWalkParts kVerticesOnly{true, false, false};

// A facet as an edge record gives it: the record's two vertices, the third
// vertex of the record's up triangle, the record and its flag word.
struct SRecordFacet
{
    const Cxyz<float>* a;
    const Cxyz<float>* b;
    const Cxyz<float>* c;
    const TessEdge* record;
    std::uint32_t flags;
};

template <class V>
concept TakesVertices = requires(V& v, const Cxyz<float>& p, const Quaternion* q)
{
    v.AddVertex(p, q);
};
template <class V>
concept TakesEdges = requires(V& v, const Cxyz<float>& p, const Quaternion* q)
{
    v.AddEdge(p, p, q);
};
template <class V>
concept TakesFacets = requires(V& v, const Cxyz<float>& p, const Quaternion* q)
{
    v.AddFacet(p, p, p, q);
};
template <class V>
concept TakesEdgeRecords = requires(V& v, const TessEdge& e, std::uint32_t w, SRecordFacet f)
{
    v.AddRecordEdge(e, w);
    v.AddRecordFacet(f);
};
// A facet that carries its material class (the stock model's classes);
// visitors without it take the facet through AddFacet.
template <class V>
concept TakesClassedFacets = requires(V& v, const Cxyz<float>& p, std::int32_t materialClass)
{
    v.AddClassedFacet(p, p, p, materialClass);
};
// An ear triangle of a cell program built just for the visit, with the
// class of each corner, the class its step selects and its band bit; visitors
// without it take the triangle as a classed facet of the selected class.
template <class V>
concept TakesNodeClassedFacets = requires(V& v, const Cxyz<float>& p, std::int32_t k, bool band)
{
    v.AddNodeClassedFacet(p, k, p, k, p, k, k, band);
};
// A visitor that reads the points of a vertex or an edge during the call and
// keeps no reference to them: points made just for a walk (the split points
// of a stock cell triangulated on the spot) may be handed to it from the
// walk's stack. Any other visitor is handed only points that live in an
// area's lists, as long as the area.
template <class V>
concept CopiesPoints = requires
{
    requires V::kCopiesPoints;
};
template <class V>
concept CullsBoxes = requires(V& v, const FloatBox& box)
{
    {
        v.AreaInReach(box)
        } -> std::convertible_to<bool>;
};
template <class V>
concept BreaksPrimitives = requires(V& v)
{
    v.EndPrimitive();
};
template <class V>
concept TellsPlanReach = requires(V& v, const FloatBox& box)
{
    {
        v.PlanInReach(box)
        } -> std::convertible_to<bool>;
};
// A visitor that can tell from a box's plan alone that nothing in it is
// within reach, whatever its heights, and takes no primitives' ends: cells
// passed over by their plan are not ended either.
template <class V>
concept CullsPlans = TellsPlanReach<V> && !BreaksPrimitives<V>;

namespace box_set_walk {
// The points a walk reads of an area: its prepared points, without
// rotation, or its entity's own with its rotation.
struct SPointSource
{
    const Cxyz<float>* points;
    std::size_t count;
    const Quaternion* rotation;

    const Cxyz<float>& At(std::uint32_t code) const
    {
        const std::uint32_t index = code & kFacetVertexMask;
        CheckFacetVertex(index, count);
        return points[index];
    }
};

inline SPointSource PointSource(const EvaTessArea& area, const std::vector<Cxyz<float>>& own)
{
    if (area.HasPreparedPoints())
        return {area.GetActiveVertices(), area.GetActiveVertexCount(), nullptr};
    return {own.data(), own.size(), area.HasRotation() ? &area.GetRotation() : nullptr};
}

template <class V> bool InReach(V& visitor, const FloatBox& box)
{
    if constexpr (CullsBoxes<V>)
        return visitor.AreaInReach(box);
    else
        return true;
}

template <class V> void EndPrimitive(V& visitor)
{
    if constexpr (BreaksPrimitives<V>)
        visitor.EndPrimitive();
}

template <class V> void GridVertices(V& v, const SPointSource& src, const TriangleGridGroup& g)
{
    for (std::int32_t c = 1; c < g.columns; ++c)
        for (std::int32_t r = 0; r + 1 < g.rows; ++r) {
            if (!GridQuadPresent(g, c, r))
                continue;
            const SGridQuad q = GridQuadAt(g, c, r);
            v.AddVertex(src.At(q.ur), src.rotation);
            if (c == 1 || !GridQuadPresent(g, c - 1, r))
                v.AddVertex(src.At(q.ul), src.rotation);
            if (r == 0 || !GridQuadPresent(g, c, r - 1))
                v.AddVertex(src.At(q.lr), src.rotation);
            if (c == 1 || r == 0 || !GridQuadPresent(g, c - 1, r - 1))
                v.AddVertex(src.At(q.ll), src.rotation);
        }
}

template <class V> void GridEdges(V& v, const SPointSource& src, const TriangleGridGroup& g)
{
    const bool alongRows = GridRunsAlongRows(g);
    for (std::int32_t c = 1; c < g.columns; ++c)
        for (std::int32_t r = 0; r + 1 < g.rows; ++r) {
            if (!GridQuadPresent(g, c, r))
                continue;
            const SGridQuad q = GridQuadAt(g, c, r);
            const auto edge = [&](std::uint32_t a, std::uint32_t b) {
                v.AddEdge(src.At(a), src.At(b), src.rotation);
            };
            if (c == 1 || !GridQuadPresent(g, c - 1, r))
                edge(q.ll, q.ul);
            edge(q.ul, q.ur);
            edge(q.ur, q.lr);
            if (r == 0 || !GridQuadPresent(g, c, r - 1))
                edge(q.lr, q.ll);
            if (alongRows)
                edge(q.ul, q.lr);
            else
                edge(q.ll, q.ur);
        }
}

template <class V> void GridFacets(V& v, const SPointSource& src, const TriangleGridGroup& g)
{
    ForEachGridTriangle(
        g,
        [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            v.AddFacet(src.At(a), src.At(b), src.At(c), src.rotation);
        },
        [&] { EndPrimitive(v); });
}

template <class V> void StripVertices(V& v, const SPointSource& src, const FacetGroup& strip)
{
    ForEachFacetVertex(strip.indexWords, src.count,
                       [&](std::uint32_t i) { v.AddVertex(src.points[i], src.rotation); });
}

// Every edge of a strip's primitives once: a list's sides; a strip's outer
// boundary (first edge, the chain of even vertices, the end edge, the chain
// of odd vertices back) and its inner diagonals; a fan's rim and spokes.
template <class V> void StripEdges(V& v, const SPointSource& src, const FacetGroup& strip)
{
    ForEachFacetRun(strip.indexWords,
                    [&](std::uint32_t kind, const std::uint32_t* run, std::size_t n) {
                        const auto edge = [&](std::size_t i, std::size_t j) {
                            v.AddEdge(src.At(run[i]), src.At(run[j]), src.rotation);
                        };
                        if (n < 3)
                            return;
                        switch (kind) {
                        case kRunTriangleList:
                        case kRunTriangleListSecond:
                            for (std::size_t i = 0; i + 2 < n; i += 3) {
                                edge(i, i + 1);
                                edge(i + 1, i + 2);
                                edge(i + 2, i);
                            }
                            break;
                        case kRunTriangleStrip: {
                            edge(0, 1);
                            for (std::size_t i = 0; i + 2 < n; i += 2)
                                edge(i, i + 2);
                            edge(n - 1, n - 2);
                            for (std::size_t i = (n - 1) % 2 == 1 ? n - 1 : n - 2; i >= 3; i -= 2)
                                edge(i, i - 2);
                            for (std::size_t i = 1; i + 2 < n; ++i)
                                edge(i, i + 1);
                            break;
                        }
                        case kRunTriangleFan:
                            for (std::size_t i = 1; i + 1 < n; ++i)
                                edge(i, i + 1);
                            for (std::size_t i = 1; i < n; ++i)
                                edge(0, i);
                            break;
                        default:
                            break;
                        }
                    });
}

// first is whether no primitive of the list has been walked yet.
template <class V>
void StripFacets(V& v, const SPointSource& src, const FacetGroup& strip, bool& first)
{
    if constexpr (BreaksPrimitives<V>) {
        // Each primitive of its own, so that only triangles that adjoin in the
        // walk share an output primitive.
        ForEachFacetRun(
            strip.indexWords, [&](std::uint32_t, const std::uint32_t* run, std::size_t n) {
                if (!first)
                    v.EndPrimitive();
                first = false;
                ForEachFacetTriangle(std::vector<std::uint32_t>(run, run + n), src.count,
                                     [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                                         v.AddFacet(src.points[a], src.points[b], src.points[c],
                                                    src.rotation);
                                     });
            });
    } else {
        first = false;
        ForEachFacetTriangle(
            strip.indexWords, src.count, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                v.AddFacet(src.points[a], src.points[b], src.points[c], src.rotation);
            });
    }
}

// The three walks of a list of strips, the vertices of all, then the facets
// of all, then the edges of all; strips whose box fails are left out when
// boxes are given.
template <class V>
void VisitStrips(V& v, const SPointSource& src, const std::vector<FacetGroup>& strips,
                 const TArray<FloatBox>* boxes, SWalkParts parts)
{
    const auto passes = [&](std::size_t i) {
        return !boxes || i >= boxes->size() || InReach(v, (*boxes)[i]);
    };
    if constexpr (TakesVertices<V>)
        if (parts.vertices)
            for (std::size_t i = 0; i < strips.size(); ++i)
                if (passes(i))
                    StripVertices(v, src, strips[i]);
    if constexpr (TakesFacets<V>)
        if (parts.facets) {
            bool first = true;
            for (std::size_t i = 0; i < strips.size(); ++i)
                if (passes(i))
                    StripFacets(v, src, strips[i], first);
            if (!first)
                EndPrimitive(v);
        }
    if constexpr (TakesEdges<V>)
        if (parts.edges)
            for (std::size_t i = 0; i < strips.size(); ++i)
                if (passes(i))
                    StripEdges(v, src, strips[i]);
}

// Trimming strips are walked strip by strip, each behind its own box test.
template <class V>
void VisitTrimmingStrips(V& v, const SPointSource& src, const std::vector<FacetGroup>& strips,
                         const TArray<FloatBox>& boxes, SWalkParts parts)
{
    for (std::size_t i = 0; i < strips.size(); ++i) {
        if (i < boxes.size() && !InReach(v, boxes[i]))
            continue;
        const std::vector<FacetGroup> one(1, strips[i]);
        VisitStrips(v, src, one, nullptr, parts);
    }
}

template <class V> void VisitUntrimmed(V& v, const EvaTessUntrimmedSurface& area, SWalkParts parts)
{
    const SPointSource src = PointSource(area, area.GetSurface().vertices);
    const auto& grids = area.GetSurface().gridGroups;
    const TArray<FloatBox>& boxes = area.GetGridBoxes();
    for (std::size_t i = 0; i < grids.size(); ++i) {
        if (i < boxes.size() && !InReach(v, boxes[i]))
            continue;
        if constexpr (TakesVertices<V>)
            if (parts.vertices)
                GridVertices(v, src, grids[i]);
        if constexpr (TakesFacets<V>)
            if (parts.facets)
                GridFacets(v, src, grids[i]);
        if constexpr (TakesEdges<V>)
            if (parts.edges)
                GridEdges(v, src, grids[i]);
    }
}

template <class V> void VisitTrimmed(V& v, const EvaTessTrimmedSurface& area, SWalkParts parts)
{
    VisitUntrimmed(v, area, parts);
    const SPointSource src = PointSource(area, area.GetSurface().vertices);
    VisitTrimmingStrips(v, src, area.GetTrimmedSurface().trimGroups, area.GetStripBoxes(), parts);
}

template <class V> void VisitRaw(V& v, const EvaTessRawSurface& area, SWalkParts parts)
{
    const SPointSource src = PointSource(area, area.GetMesh().vertices);
    const std::vector<FacetGroup>& strips = area.GetMesh().facetGroups;
    if (!strips.empty()) {
        VisitStrips(v, src, strips, nullptr, parts);
        return;
    }
    // Without strips every point is a vertex and each whole triple a facet;
    // a last point or two start no triangle.
    if constexpr (TakesVertices<V>)
        if (parts.vertices)
            for (std::size_t i = 0; i < src.count; ++i)
                v.AddVertex(src.points[i], src.rotation);
    if constexpr (TakesFacets<V>)
        if (parts.facets) {
            for (std::size_t i = 0; i + 2 < src.count; i += 3)
                v.AddFacet(src.points[i], src.points[i + 1], src.points[i + 2], src.rotation);
            EndPrimitive(v);
        }
    if constexpr (TakesEdges<V>)
        if (parts.edges)
            for (std::size_t i = 0; i + 2 < src.count; i += 3) {
                v.AddEdge(src.points[i], src.points[i + 1], src.rotation);
                v.AddEdge(src.points[i + 1], src.points[i + 2], src.rotation);
                v.AddEdge(src.points[i + 2], src.points[i], src.rotation);
            }
}

// Prepares the stock's cell ranges and grid unless done: its evaluator
// builds the points on its own, and a walk reading the cells' z ranges
// before they exist would put every complex cell out of reach.
void PrepareStockGeometry(EvaStockModel& stock);

// A cell of the stock grid: neither in the first nor in the last column or
// row, with column + row even. Its corners are offered by its neighbours.
bool StockCellIsInteriorEven(const CStockModel& model, std::int32_t column, std::int32_t row);
// A cell inside the grid without side samples whose material is not the
// empty class: one that offers its own sides.
bool StockCellIsFilledPlain(const CStockModel& model, std::int32_t column, std::int32_t row);
// The box of a complex cell: XY from its corners when the model is turned,
// else from its sample lines; Z from the cell's range, or the model's.
FloatBox StockCellBox(EvaStockModel& stock, const SStockCell& cell);
// The plan of the cells between sample lines column - 1 and column, row0 and
// row1 (counted from 0): of one cell as StockCellBox gives it, of an upright
// model's column of cells from its corners; heights are not kept. A turned
// model's cell reaches past its top corners where its walls lean, and its
// plan holds all it reaches.
FloatBox StockCellsPlanBox(EvaStockModel& stock, std::int32_t column, std::int32_t row0,
                           std::int32_t row1);

// The stock model's points as the walks hand them: the evaluator's point
// list, already in the frame the model is shown in.
struct SStockPoints
{
    EvaStockModel& stock;
    std::span<const Cxyz<float>> points;
    std::span<const std::int32_t> pointOfNode;

    const Cxyz<float>& Node(const CStockModel& model, std::int32_t m, std::int32_t t) const
    {
        return points[static_cast<std::size_t>(
            pointOfNode[static_cast<std::size_t>(m + t * model.XCount())])];
    }
    // A ring vertex in the list, or null for one made just for the cell.
    const Cxyz<float>* Listed(const SStockRingVertex& v) const
    {
        return v.PointIndex >= 0 && static_cast<std::size_t>(v.PointIndex) < points.size()
                   ? &points[static_cast<std::size_t>(v.PointIndex)]
                   : nullptr;
    }
    Cxyz<float> Position(const SStockRingVertex& v) const
    {
        if (const Cxyz<float>* p = Listed(v))
            return *p;
        return RotateFacetPoint({v.X, v.Y, v.Z}, &stock.GetOrientation());
    }
};

template <class V>
void StockFacet(V& v, const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                std::int32_t materialClass)
{
    if constexpr (TakesClassedFacets<V>)
        v.AddClassedFacet(a, b, c, materialClass);
    else
        v.AddFacet(a, b, c, nullptr);
}

// A cell without side samples: its corners (not for an interior-even cell),
// its two triangles split by the diagonal bit of its high corner, then the
// diagonal and its sides. Every side of the grid is offered exactly once:
// a cell offers its top and right sides, and its left and bottom sides only
// where no filled plain cell lies across them to offer them.
template <class V>
void StockPlainCell(V& v, const SStockPoints& src, const SStockCell& cell, SWalkParts parts)
{
    const CStockModel& model = src.stock.GetModel();
    if (cell.Node00->Attribute.ToolClass() == NoStockClass)
        return;
    const std::int32_t k = cell.Col1, r = cell.Row1;
    const Cxyz<float>& c00 = src.Node(model, k - 1, r - 1);
    const Cxyz<float>& c01 = src.Node(model, k - 1, r);
    const Cxyz<float>& c10 = src.Node(model, k, r - 1);
    const Cxyz<float>& c11 = src.Node(model, k, r);
    const bool diagonal = cell.Node11->Attribute.HasDiagonalBit();
    if constexpr (TakesVertices<V>)
        if (parts.vertices && !StockCellIsInteriorEven(model, k, r))
            for (const Cxyz<float>* p : {&c00, &c01, &c10, &c11})
                v.AddVertex(*p, nullptr);
    if constexpr (TakesFacets<V>)
        if (parts.facets) {
            const std::int32_t materialClass = cell.Node11->Attribute.ToolClass();
            if (diagonal) {
                StockFacet(v, c10, c00, c01, materialClass);
                StockFacet(v, c10, c01, c11, materialClass);
            } else {
                StockFacet(v, c10, c00, c11, materialClass);
                StockFacet(v, c11, c00, c01, materialClass);
            }
        }
    if constexpr (TakesEdges<V>)
        if (parts.edges) {
            if (diagonal)
                v.AddEdge(c10, c01, nullptr);
            else
                v.AddEdge(c00, c11, nullptr);
            v.AddEdge(c01, c11, nullptr);
            v.AddEdge(c10, c11, nullptr);
            if (k == 1 || !StockCellIsFilledPlain(model, k - 1, r))
                v.AddEdge(c00, c01, nullptr);
            if (r == 1 || !StockCellIsFilledPlain(model, k, r - 1))
                v.AddEdge(c00, c10, nullptr);
        }
}

// A cell with side samples: its contour nodes and edges (not for an
// interior-even cell, and not where the stock is empty), the interior points
// its splits join to the ring, every triangle of its program and the edges
// its steps make, whether the program is cached on the model or made on the
// spot. A cached program's points all stand in the evaluator's point list,
// which lives as long as the visitors' entries; the split points of one made
// on the spot do not, and only a visitor that copies what it is handed takes
// them and their edges.
template <class V>
void StockComplexCell(V& v, const SStockPoints& src, const SStockCell& cell, SWalkParts parts)
{
    EvaStockModel& stock = src.stock;
    const CStockModel& model = stock.GetModel();
    if (!InReach(v, StockCellBox(stock, cell)))
        return;
    const bool interiorEven = StockCellIsInteriorEven(model, cell.Col1, cell.Row1);
    constexpr bool kTakesVertices = TakesVertices<V>, kTakesEdges = TakesEdges<V>;
    const bool vertices = kTakesVertices && parts.vertices;
    const bool edges = kTakesEdges && parts.edges;
    if (!interiorEven && (vertices || edges)) {
        StockRing contour;
        BuildCellRing(contour, cell, model, src.pointOfNode.data());
        const std::size_t n = contour.Size();
        for (std::size_t i = 0; i < n; ++i) {
            const SStockRingVertex& here = contour[i];
            const SStockRingVertex& next = contour[(i + 1) % n];
            const SStockRingVertex& previous = contour[(i + n - 1) % n];
            const Cxyz<float>* p = src.Listed(here);
            const Cxyz<float>* q = src.Listed(next);
            if constexpr (kTakesVertices)
                if (vertices && p && !(here.IsEmpty() && next.IsEmpty() && previous.IsEmpty()))
                    v.AddVertex(*p, nullptr);
            if constexpr (kTakesEdges)
                if (edges && p && q && !(here.IsEmpty() && next.IsEmpty()))
                    v.AddEdge(*p, *q, nullptr);
        }
    }
    const bool facets = TakesFacets<V> && parts.facets;
    if (!vertices && !facets && !edges)
        return;
    [[maybe_unused]] const bool cached = stock.HoldsCellCodes(cell.Node11->SampleListIndex);
    StockRing ring(&stock.GetRingBuffer());
    bool secondOfSplit = false;
    stock.ReplayCell(ring, cell, [&](const StockTriangleCode::STriangle& t) {
        const SStockRingVertex &a = ring[static_cast<std::size_t>(t.a)],
                               &b = ring[static_cast<std::size_t>(t.b)],
                               &c = ring[static_cast<std::size_t>(t.c)];
        if (!t.gap && a.IsEmpty() && b.IsEmpty() && c.IsEmpty())
            return;
        const auto edge = [&](const SStockRingVertex& x, const SStockRingVertex& y) {
            if constexpr (kTakesEdges) {
                const Cxyz<float>*p = src.Listed(x), *q = src.Listed(y);
                if (p && q)
                    v.AddEdge(*p, *q, nullptr);
                else if constexpr (CopiesPoints<V>)
                    v.AddEdge(src.Position(x), src.Position(y), nullptr);
            }
        };
        if (t.gap) {
            // A split's pair (b, s2, s1), (b, s1, a): the points s1 and s2
            // join the ring.
            if (!secondOfSplit && vertices) {
                if constexpr (kTakesVertices)
                    for (const SStockRingVertex* s : {&c, &b}) {
                        if (const Cxyz<float>* p = src.Listed(*s))
                            v.AddVertex(*p, nullptr);
                        else if constexpr (CopiesPoints<V>)
                            v.AddVertex(src.Position(*s), nullptr);
                    }
            }
            if (edges) {
                if (!secondOfSplit) {
                    edge(a, b);
                    edge(a, c);
                    edge(b, c);
                } else {
                    edge(a, c);
                    edge(b, c);
                }
            }
            secondOfSplit = !secondOfSplit;
        } else if (edges) {
            edge(a, c);
        }
        if constexpr (TakesFacets<V>)
            if (facets) {
                // Corners that stand in the point list are handed as its
                // elements, so that visitors identifying vertices by place
                // (the edge records) see one vertex where the ring repeats a
                // node, and the same one as the neighbouring cells.
                Cxyz<float> made[3];
                const auto corner = [&](const SStockRingVertex& x, int k) -> const Cxyz<float>& {
                    if (const Cxyz<float>* p = src.Listed(x))
                        return *p;
                    made[k] = src.Position(x);
                    return made[k];
                };
                const Cxyz<float>&pa = corner(a, 0), &pb = corner(b, 1), &pc = corner(c, 2);
                const std::int32_t selected =
                    t.gap ? 0 : ring[static_cast<std::size_t>(t.classSource)].ToolClass();
                if constexpr (TakesNodeClassedFacets<V>)
                    if (!cached && !t.gap) {
                        v.AddNodeClassedFacet(pa, a.ToolClass(), pb, b.ToolClass(), pc,
                                              c.ToolClass(), selected, t.band);
                        return;
                    }
                StockFacet(v, pa, pb, pc, selected);
            }
    });
}

template <class V>
void StockCell(V& v, const SStockPoints& src, SStockCell& cell, std::int32_t column,
               std::int32_t row, SWalkParts parts);

// Every block whose box the visitor accepts, block columns outer, and in it
// every cell, columns outer; the primitive ends after each cell.
template <class V> void VisitStockModel(V& v, EvaStockModel& stock, SWalkParts parts)
{
    PrepareStockGeometry(stock);
    const CStockModel& model = stock.GetModel();
    const SStockPoints src{stock, stock.GetPoints(), stock.GetPointOfNode()};
    if (model.XCount() < 2 || model.YCount() < 2 ||
        src.pointOfNode.size() != static_cast<std::size_t>(model.XCount()) * model.YCount())
        return;
    const std::vector<FloatBox>& boxes = stock.GetActiveBlockExtents();
    const std::vector<std::int32_t>& bx = model.XBlockBounds;
    const std::vector<std::int32_t>& by = model.YBlockBounds;
    SStockCell cell;
    [[maybe_unused]] const bool upright = stock.GetOrientation().w == 1.0;
    for (std::size_t i = 1; i < bx.size(); ++i)
        for (std::size_t j = 1; j < by.size(); ++j) {
            const std::size_t b = (i - 1) * (by.size() - 1) + (j - 1);
            if (b < boxes.size() && !InReach(v, boxes[b]))
                continue;
            const std::int32_t k0 = std::max(bx[i - 1] + 1, 1);
            const std::int32_t k1 = std::min(bx[i], model.XCount() - 1);
            const std::int32_t r0 = std::max(by[j - 1] + 1, 1);
            const std::int32_t r1 = std::min(by[j], model.YCount() - 1);
            for (std::int32_t k = k0; k <= k1; ++k) {
                // A block's box lets in every cell of it, though a cutter
                // beside the block reaches few: cells whose plan lies out of
                // reach offer nothing the visitor takes, and are passed over
                // before their nodes are read, a column at a time where the
                // model stands upright.
                if constexpr (CullsPlans<V>)
                    if (upright && !v.PlanInReach(StockCellsPlanBox(stock, k, r0 - 1, r1)))
                        continue;
                for (std::int32_t r = r0; r <= r1; ++r) {
                    if constexpr (CullsPlans<V>)
                        if (!v.PlanInReach(StockCellsPlanBox(stock, k, r - 1, r)))
                            continue;
                    StockCell(v, src, cell, k, r, parts);
                }
            }
        }
}

// The cell between sample lines column - 1 and column, row - 1 and row
// (counted from 1); the primitive ends after it.
template <class V>
void StockCell(V& v, const SStockPoints& src, SStockCell& cell, std::int32_t column,
               std::int32_t row, SWalkParts parts)
{
    FillStockCell(cell, column - 1, column, row - 1, row, src.stock.GetModel());
    if (cell.IsPlain())
        StockPlainCell(v, src, cell, parts);
    else
        StockComplexCell(v, src, cell, parts);
    if constexpr (TakesFacets<V>)
        if (parts.facets)
            EndPrimitive(v);
}

// One cell of a prepared stock model's cell grid, (column, row) counted
// from 0 there; a cell off the model's samples gives nothing.
template <class V>
void VisitStockGridCell(V& v, EvaStockModel& stock, std::int32_t column, std::int32_t row,
                        SWalkParts parts)
{
    const CStockModel& model = stock.GetModel();
    const SStockPoints src{stock, stock.GetPoints(), stock.GetPointOfNode()};
    if (column < 0 || row < 0 || column + 1 >= model.XCount() || row + 1 >= model.YCount() ||
        src.pointOfNode.size() != static_cast<std::size_t>(model.XCount()) * model.YCount())
        return;
    SStockCell cell;
    StockCell(v, src, cell, column + 1, row + 1, parts);
}
// The ring walk of every stock model the set keeps apart, each over its own
// grid from the cell of (x, y); visit(stock, column, columnOffset, row,
// rowOffset) answers for one cell as the ring walk asks. An axis beside a
// model's grid, given offGridReach (the plan radius past which nothing
// touches), walks from the grid's nearest cell, or not at all when the grid
// lies farther away: the visit's distances across the other cells still hold,
// and the home's own column or row only counts as nearer than it is. Without
// it such an axis gives false, and no further model walked: the whole areas
// must answer then.
// pass answers as WalkStockCellRings's does, its calls given the model and
// the cell with its offsets first: SideEnds(stock, column, columnOffset, row,
// rowOffset, rowSide) and Cells(stock, column, columnOffset, row, rowOffset,
// alongColumns, dir, count).
template <class Visit, class Pass>
bool WalkStockModelRings(const StockModelList& stocks, double x, double y, Visit&& visit,
                         Pass&& pass, double offGridReach)
{
    for (EvaTessBase* member : stocks) {
        auto* stock = dynamic_cast<EvaStockModel*>(member);
        if (!stock)
            continue;
        PrepareStockGeometry(*stock);
        stock->NextVisitStamp();
        const CBoxGrid& g = stock->GetGrid();
        std::int32_t c = g.CellX(x), r = g.CellY(y);
        if (c < 0 || c >= g.nx || r < 0 || r >= g.ny) {
            if (!(offGridReach >= 0) || g.nx <= 0 || g.ny <= 0)
                return false;
            const double dx = std::max({g.xmin - x, x - g.xmax, 0.0});
            const double dy = std::max({g.ymin - y, y - g.ymax, 0.0});
            if (dx * dx + dy * dy > offGridReach * offGridReach)
                continue;
            c = x < g.xmin ? 0 : x > g.xmax ? g.nx - 1 : std::clamp(c, 0, g.nx - 1);
            r = y < g.ymin ? 0 : y > g.ymax ? g.ny - 1 : std::clamp(r, 0, g.ny - 1);
        }
        struct SAtHome
        {
            Pass& pass;
            EvaStockModel& stock;
            std::int32_t c, r;
            bool SideEnds(std::int32_t dc, std::int32_t dr, bool rowSide)
            {
                return pass.SideEnds(stock, c + dc, dc, r + dr, dr, rowSide);
            }
            std::int32_t Cells(std::int32_t dc, std::int32_t dr, bool alongColumns,
                               std::int32_t dir, std::int32_t count)
            {
                return pass.Cells(stock, c + dc, dc, r + dr, dr, alongColumns, dir, count);
            }
        };
        WalkStockCellRings(
            [&](std::int32_t dc, std::int32_t dr) { return visit(*stock, c + dc, dc, r + dr, dr); },
            SAtHome{pass, *stock, c, r});
    }
    return true;
}

// The pass that spares nothing.
struct SStockModelCellsUnpassed
{
    bool SideEnds(EvaStockModel&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                  bool) const
    {
        return false;
    }
    std::int32_t Cells(EvaStockModel&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool,
                       std::int32_t, std::int32_t) const
    {
        return 0;
    }
};

template <class Visit>
bool WalkStockModelRings(const StockModelList& stocks, double x, double y, Visit&& visit,
                         double offGridReach = -1)
{
    SStockModelCellsUnpassed unpassed;
    return WalkStockModelRings(stocks, x, y, std::forward<Visit>(visit), unpassed, offGridReach);
}
}  // namespace box_set_walk

// The area dispatch by entity type: untrimmed 5030, 5043, 5044; trimmed
// 5032, 5042; raw 5034, 5038; triangulated 5045, 5046; 5093 nothing; a
// stock model (5105) into the stock list when one is given and its own
// orientation is the identity. A null area, and an evaluator that is not of
// its type's class, give nothing; any other type raises 5719.
template <class V>
void VisitTessArea(V& v, EvaTessBase* area, SWalkParts parts = {},
                   StockModelList* stockModels = nullptr)
{
    using namespace box_set_walk;
    if (!area)
        return;
    switch (area->GetEntityType()) {
    case kTypeTessUntrimmedSurface:
    case kTypeTessUnparametrizedUntrimmedSurfQuad:
    case kTypeTessUnparametrizedUntrimmedSurfTria:
        if (const auto* s = dynamic_cast<const EvaTessUntrimmedSurface*>(area))
            VisitUntrimmed(v, *s, parts);
        return;
    case kTypeTessTrimmedSurface:
    case kTypeTessBadTrimmedSurface:
        if (const auto* s = dynamic_cast<const EvaTessTrimmedSurface*>(area))
            VisitTrimmed(v, *s, parts);
        return;
    case kTypeTessStereoLithographySurface:
    case kTypeTessRawSurface:
        if (const auto* s = dynamic_cast<const EvaTessRawSurface*>(area))
            VisitRaw(v, *s, parts);
        return;
    case kTypeTriangulatedSurface:
    case kTypeBadTriangulatedSurface:
        if (const auto* s = dynamic_cast<const EvaTriangulatedSurface*>(area))
            VisitStrips(v, PointSource(*s, s->GetSurface().vertices), s->GetSurface().facetGroups,
                        nullptr, parts);
        return;
    case kTypeTessSurfaceCollection:
        return;
    case kTypeStockModel: {
        auto* stock = dynamic_cast<EvaStockModel*>(area);
        if (!stock)
            return;
        if (stockModels && stock->GetOrientation().w == 1.0) {
            stockModels->push_back(area);
            return;
        }
        VisitStockModel(v, *stock, parts);
        return;
    }
    default:
        ThrowUnknownAreaKind();
    }
}

// A prepared area: its vertices from its patches, then every edge record
// with its flag word and, through the record from its lowest vertex, every
// facet once.
template <class V> void VisitEdgeRecords(V& v, EvaTessArea& area, bool withVertices = true)
{
    if (withVertices)
        VisitTessArea(v, &area, kVerticesOnly);
    const TArray<TessEdge>& edges = area.GetEdges();
    const TArray<std::uint32_t>& flags = area.GetEdgeFlags();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const TessEdge& e = edges[i];
        const std::uint32_t w = i < flags.size() ? flags[i] : 0;
        v.AddRecordEdge(e, w);
        if (!e.upNext)
            continue;
        const Cxyz<float>* third = OtherEnd(*e.upNext, e.upper);
        if (e.lower < third)
            v.AddRecordFacet({e.lower, e.upper, third, &e, w});
    }
}

// Every member area whose box the visitor accepts, in member order: a
// prepared area through its edge records when the visitor takes them, any
// other through its patches; progress (i + 1) / n after each member, a
// cancellation point. An empty collection sets no progress.
template <class V>
void VisitSurfaceCollection(V& v, EvaTessBaseCollection& collection, LiveWorkUnit& unit,
                            SWalkParts parts = {}, StockModelList* stockModels = nullptr)
{
    for (std::uint64_t i = 0; i < collection.GetCount(); ++i) {
        auto* area = dynamic_cast<EvaTessArea*>(collection.GetMember(i));
        if (area && box_set_walk::InReach(v, area->GetAreaBox())) {
            bool walked = false;
            if constexpr (TakesEdgeRecords<V>)
                if (!area->GetEdges().empty()) {
                    VisitEdgeRecords(v, *area, parts.vertices);
                    walked = true;
                }
            if (!walked)
                VisitTessArea(v, area, parts, stockModels);
        }
        unit.SetProgress(static_cast<float>(i + 1) / static_cast<float>(collection.GetCount()));
    }
}

// Hands every facet of the area to the visitor, with no box test.
template <class V> void VisitTessAreaTriangles(V& visitor, EvaTessBase* area)
{
    VisitTessArea(visitor, area, SWalkParts{false, false, true});
}
