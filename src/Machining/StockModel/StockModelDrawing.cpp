/*
 * Draws the stock's height grid as coloured triangles, one block of cells after another, leaving
 * out blocks outside the view. DrawCells weighs the wanted macro-cell size against the grid's
 * spacing and sends a block either to DrawBlock, which keeps every grid cell, or to
 * DrawBlockCoarse, which merges cells. Both send plain areas out as two triangles a cell and pass
 * the others through a vertex ring whose codes Replay turns into triangles. They share the
 * context's open primitive, which has to be ended before the mode changes or a strip breaks off.
 */
#include "Machining/StockModel/StockModelDrawing.h"

#include <algorithm>
#include <cmath>

#include "Display/TessDisplayDrawBase.h"
#include "Machining/StockModel/EvaStockModel.h"
#include "Machining/StockModel/StockCellTriangulator.h"
#include "Machining/StockModel/StockTriangleCode.h"

namespace {
// Macro-cells once the view's cells are smaller than this many grid cells.
constexpr float kCoarseFactor = 2.5f;
// Past this macro-cells ignore edge samples.
constexpr float kVeryCoarseFactor = 7.5f;
// Macro-cells of about four pixels.
constexpr float kMacroCellPixels = 4.0f;

Cxyz<float> At(const SStockRingVertex& v)
{
    return {v.X, v.Y, v.Z};
}

SStockRingVertex Corner(const Cxyz<float>& p, const SStockNode& node)
{
    SStockRingVertex v;
    v.X = p.x;
    v.Y = p.y;
    v.Z = p.z;
    v.Attribute = node.Attribute;
    return v;
}

// Ends the open primitive only when it has this mode, so that a triangle list can run on over many
// cells while a strip is cut.
void EndIf(CTessDisplayDrawBase& context, std::uint32_t mode)
{
    if (context.m_currentPrimitive == mode)
        context.EndPrimitive();
}

void EndAny(CTessDisplayDrawBase& context)
{
    if (context.m_currentPrimitive != kNoPrimitive)
        context.EndPrimitive();
}

// The corners of a cell record as ring vertices with their nodes' attributes.
struct SCorners
{
    // The first digit is the X end and the second the Y end: p10 lies at Col1, Row0.
    SStockRingVertex p00, p10, p01, p11;
    explicit SCorners(const SStockCell& cell)
        : p00(Corner(cell.Corner00, *cell.Node00)), p10(Corner(cell.Corner10, *cell.Node10)),
          p01(Corner(cell.Corner01, *cell.Node01)), p11(Corner(cell.Corner11, *cell.Node11))
    {
    }
};

void DrawTriangulated(CStockCellTriangulator& triangulator, CTessDisplayDrawBase& context)
{
    StockTriangleCode::Replay(triangulator.Ring,
                              {triangulator.Codes.data(), triangulator.Codes.size()},
                              {triangulator.Insets.data(), triangulator.Insets.size()}, 0, context);
}
}  // namespace

std::int32_t StockColorIndex(std::uint8_t toolClass, std::int32_t colourCount)
{
    if (toolClass == NoStockClass)
        return 1;
    if (toolClass == kUncutStockClass)
        return 0;
    // With 10 colours, class 8 gets 9, the last one, and class 9 wraps to (9 - 1) % 8 + 2 = 2, the
    // colour of class 1. Below three colours the modulus would be zero or negative, so the index
    // is returned unwrapped.
    const std::int32_t index = toolClass + 1;
    if (index >= colourCount && colourCount >= 3)
        return (toolClass - 1) % (colourCount - 2) + 2;
    return index;
}

void DrawCodedTriangleToCollector(IStockTriangleCollector& collector, const Cxyz<float>& p1,
                                  const Cxyz<float>& p2, const Cxyz<float>& p3,
                                  std::uint8_t toolClass)
{
    if (!collector.DrawsTriangles())
        return;
    collector.AddTriangle(p1, p2, p3, StockColorIndex(toolClass, collector.GetColorCount()));
}

void DrawCodedTriangle(CTessDisplayDrawBase& context, const SStockRingVertex& p1,
                       const SStockRingVertex& p2, const SStockRingVertex& p3, std::uint32_t mode,
                       std::uint8_t toolClass, bool band)
{
    const std::int32_t element = StockColorIndex(toolClass, context.GetColorCount());
    if (!band && context.m_shadeModel == kGLSmooth) {
        const auto normal = [](const SStockRingVertex& v) {
            const Cxyz<double> n = UnpackNormal(v.Attribute);
            return Cxyz<float>{static_cast<float>(-n.x), static_cast<float>(-n.y),
                               static_cast<float>(-n.z)};
        };
        context.DrawTriangleWithNormals(At(p1), normal(p1), At(p2), normal(p2), At(p3), normal(p3),
                                        mode, element);
        return;
    }
    context.DrawTriangle(At(p1), At(p2), At(p3), mode, element);
}

void StockTriangleCode::Replay(StockRing& ring, std::span<const std::uint16_t> codes,
                               std::span<const SStockRingVertex> inserted, std::int32_t first,
                               CTessDisplayDrawBase& context)
{
    ReplayStockCodes(ring, codes, inserted, first, [&](const STriangle& t) {
        const SStockRingVertex &a = ring[t.a], &b = ring[t.b], &c = ring[t.c];
        if (t.gap) {
            context.DrawTriangle(At(a), At(b), At(c), kGLTriangles, 0);
            return;
        }
        // One stocked corner is enough for a triangle to be drawn, in the class of the vertex that
        // classSource names.
        if (a.IsEmpty() && b.IsEmpty() && c.IsEmpty())
            return;
        DrawCodedTriangle(context, a, b, c, kGLTriangles, ring[t.classSource].ToolClass(), t.band);
    });
}

void EvaStockModel::DrawCells(CTessDisplayDrawBase& context, float scale)
{
    const CStockModel& model = *Model;
    if (model.XCount() < 2 || model.YCount() < 2 || model.XBlockBounds.size() < 2 ||
        model.YBlockBounds.size() < 2)
        return;
    // With a pixel size of 0.5 a macro-cell is 2 units wide, and a scale of 2 makes it 2 * 1.5 / 2
    // = 1.5. At a grid spacing of 0.5 the limits are 1.25 and 3.75, so both sizes draw coarse but
    // not very coarse.
    float a = kMacroCellPixels * context.m_pixelSize;
    if (scale != 1)
        a = a * 1.5f / scale;
    // The first interval in X and in Y stands for the spacing of the whole grid.
    const float c =
        std::max(model.XSamples[1] - model.XSamples[0], model.YSamples[1] - model.YSamples[0]);
    const std::size_t by = model.YBlockBounds.size();
    for (std::size_t i = 1; i < model.XBlockBounds.size(); ++i)
        for (std::size_t j = 1; j < by; ++j) {
            // Blocks are numbered with Y running fastest: with three Y bounds, i = 2 and j = 1
            // give block 2. A block without an extent is drawn untested.
            const std::size_t b = (i - 1) * (by - 1) + (j - 1);
            if (b < model.BlockExtents.size() && !context.IsBoxInView(model.BlockExtents[b]))
                continue;
            const std::int32_t x0 = model.XBlockBounds[i - 1], x1 = model.XBlockBounds[i];
            const std::int32_t y0 = model.YBlockBounds[j - 1], y1 = model.YBlockBounds[j];
            if (a > kCoarseFactor * c)
                DrawBlockCoarse(context, x0, x1, y0, y1, a, a > kVeryCoarseFactor * c);
            else
                DrawBlock(context, x0, x1, y0, y1);
        }
}

void EvaStockModel::DrawComplexCell(CTessDisplayDrawBase& context, const SStockCell& cell)
{
    // Stored codes are filed under the sample list index of the cell's upper right node. They
    // refer to vertices by their place in the ring, so the order in which BuildCellRing adds
    // vertices must not change under them.
    const std::int32_t slot = cell.Node11->SampleListIndex;
    if (HasCellCodes(slot)) {
        StockRing ring(&RingBuffer);
        BuildCellRing(ring, cell, *Model, nullptr);
        const Range range = CodeRanges[static_cast<std::size_t>(slot)];
        // All cells share Codes and Insets: the range cuts out this cell's codes, its second end
        // excluded, and the start index says where its insets begin.
        StockTriangleCode::Replay(
            ring,
            {Codes.data() + range.first, static_cast<std::size_t>(range.second - range.first)},
            {Insets.data(), Insets.size()}, InsetStarts[static_cast<std::size_t>(slot)], context);
        return;
    }
    CStockCellTriangulator triangulator(cell, *Model, nullptr, &RingBuffer);
    DrawTriangulated(triangulator, context);
}

// Goes through the block column by column and gathers plain cells that follow each other in Y and
// are split the same way into runs. r is the upper row of the cell in hand, so the first cell
// spans y0 to y0 + 1.
void EvaStockModel::DrawBlock(CTessDisplayDrawBase& context, std::int32_t x0, std::int32_t x1,
                              std::int32_t y0, std::int32_t y1)
{
    const CStockModel& model = *Model;
    SStockCell cell, next;
    for (std::int32_t k = x0 + 1; k <= x1; ++k) {
        for (std::int32_t r = y0 + 1; r <= y1;) {
            FillStockCell(cell, k - 1, k, r - 1, r, model);
            if (!cell.IsPlain()) {
                EndIf(context, kGLTriangleStrip);
                DrawComplexCell(context, cell);
                ++r;
                continue;
            }
            const bool noStock = cell.Node00->Attribute.ToolClass() == NoStockClass;
            const bool diagonal = cell.Node11->Attribute.HasDiagonalBit();
            // end is the upper row of the run's last cell. If the cells of rows 1, 2 and 3 match
            // and that of row 4 does not, end stops at 3 and r goes on at 4.
            std::int32_t end = r;
            while (end + 1 <= y1) {
                FillStockCell(next, k - 1, k, end, end + 1, model);
                if (!next.IsPlain())
                    break;
                const bool same = noStock ? next.Node00->Attribute.ToolClass() == NoStockClass
                                          : next.Node11->Attribute.HasDiagonalBit() == diagonal;
                if (!same)
                    break;
                ++end;
            }
            if (noStock) {
                r = end + 1;
                continue;
            }
            if (!diagonal) {
                // These cells are split from p00 to p11. The p11 and p01 of one cell are the p10
                // and p00 of the next, so the order 10, 00, 11, 01 leads on into the next cell and
                // the run makes one strip.
                EndAny(context);
                const std::uint8_t toolClass = cell.Node11->Attribute.ToolClass();
                for (std::int32_t q = r; q <= end; ++q) {
                    FillStockCell(next, k - 1, k, q - 1, q, model);
                    const SCorners p(next);
                    DrawCodedTriangle(context, p.p10, p.p00, p.p11, kGLTriangleStrip, toolClass,
                                      false);
                    DrawCodedTriangle(context, p.p11, p.p00, p.p01, kGLTriangleStrip, toolClass,
                                      false);
                }
                EndAny(context);
            } else if (end == r) {
                // No strip of this block is open here, as the strip branches end their own, so the
                // two triangles can join an open list.
                const SCorners p(cell);
                const std::uint8_t toolClass = cell.Node01->Attribute.ToolClass();
                DrawCodedTriangle(context, p.p10, p.p00, p.p01, kGLTriangles, toolClass, false);
                DrawCodedTriangle(context, p.p10, p.p01, p.p11, kGLTriangles, toolClass, false);
            } else {
                EndAny(context);
                for (std::int32_t q = r; q <= end; ++q) {
                    FillStockCell(next, k - 1, k, q - 1, q, model);
                    const SCorners p(next);
                    const std::uint8_t lower = next.Node10->Attribute.ToolClass();
                    // These cells are split from p10 to p01. A strip begun with 10, 00, 01 would
                    // go on from the edge 00-01, which the cell's second triangle lacks, so the
                    // run's first triangle goes out alone and the strip starts with the second.
                    if (q == r) {
                        DrawCodedTriangle(context, p.p10, p.p00, p.p01, kGLTriangles, lower, false);
                        EndAny(context);
                    } else {
                        DrawCodedTriangle(context, p.p10, p.p00, p.p01, kGLTriangleStrip, lower,
                                          false);
                    }
                    DrawCodedTriangle(context, p.p10, p.p01, p.p11, kGLTriangleStrip,
                                      next.Node11->Attribute.ToolClass(), false);
                }
                EndAny(context);
            }
            r = end + 1;
        }
        // The next column starts at y0 again and must not be tied to this one by a strip.
        EndAny(context);
    }
}

void EvaStockModel::DrawBlockCoarse(CTessDisplayDrawBase& context, std::int32_t x0, std::int32_t x1,
                                    std::int32_t y0, std::int32_t y1, float size, bool veryCoarse)
{
    const CStockModel& model = *Model;
    // Rounding down keeps macro-cells from falling below size, save in a block that is itself
    // smaller: an extent of 10 at size 3 gives 3, an extent of 2 gives 1.
    const auto count = [size](float extent) {
        return std::max(1, static_cast<std::int32_t>(extent / size));
    };
    const std::int32_t nX = count(model.XSamples[x1] - model.XSamples[x0]);
    const std::int32_t nY = count(model.YSamples[y1] - model.YSamples[y0]);
    const auto bound = [](std::int32_t lo, std::int32_t hi, std::int32_t k, std::int32_t n) {
        if (lo == hi)
            return lo;
        const double f = static_cast<double>(k) / n;
        return static_cast<std::int32_t>((1 - f) * lo + f * hi);
    };
    SStockCell cell;
    for (std::int32_t k = 1; k <= nX; ++k) {
        const std::int32_t c0 = bound(x0, x1, k - 1, nX), c1 = bound(x0, x1, k, nX);
        for (std::int32_t l = 1; l <= nY; ++l) {
            const std::int32_t r0 = bound(y0, y1, l - 1, nY), r1 = bound(y0, y1, l, nY);
            // Macro-cells narrower than one grid line hold nothing to draw.
            if (c0 == c1 || r0 == r1)
                continue;
            FillStockCell(cell, c0, c1, r0, r1, model);
            const std::uint8_t toolClass = cell.Node11->Attribute.ToolClass();
            // Only the four corners are compared, so under veryCoarse a class lying wholly inside
            // the macro-cell is passed over.
            const bool uniform = cell.Node00->Attribute.ToolClass() == toolClass &&
                                 cell.Node10->Attribute.ToolClass() == toolClass &&
                                 cell.Node01->Attribute.ToolClass() == toolClass;
            const bool simplify = veryCoarse || cell.IsPlain();
            if (simplify && uniform) {
                EndIf(context, kGLTriangles);
                if (toolClass == NoStockClass) {
                    EndIf(context, kGLTriangleStrip);
                    continue;
                }
                const SCorners p(cell);
                DrawCodedTriangle(context, p.p10, p.p00, p.p11, kGLTriangleStrip, toolClass, false);
                DrawCodedTriangle(context, p.p11, p.p00, p.p01, kGLTriangleStrip, toolClass, false);
                continue;
            }
            EndIf(context, kGLTriangleStrip);
            CStockCellTriangulator triangulator(&RingBuffer);
            // With simplify the ring keeps just the corners and the class changes; otherwise every
            // sample and node along the sides comes in.
            BuildBlockRing(triangulator.Ring, cell, simplify, model);
            triangulator.Triangulate();
            DrawTriangulated(triangulator, context);
        }
        // A strip ends with its column, while an open triangle list may run on into the next and
        // is ended after the last.
        EndIf(context, kGLTriangleStrip);
    }
    EndAny(context);
}
