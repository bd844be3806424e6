#pragma once
#include <cstdint>
#include <span>

#include "Core/Cxyz.h"
#include "Machining/StockModel/StockRing.h"

class CTessDisplayDrawBase;

// The colour element of a tool class in a table of colourCount colours:
// uncut stock 0, no stock 1, a tool set its number plus one, wrapped into
// 2 .. colourCount - 1 when the table is shorter. Drawing and the box set's
// triangle collectors colour by this one rule.
std::int32_t StockColorIndex(std::uint8_t toolClass, std::int32_t colourCount);

// What the box set's facet visitors fill with a stock's triangles, each in
// the colour element of its class; a collector that only looks at colours
// or counts leaves its draw-triangles flag clear.
class IStockTriangleCollector
{
public:
    virtual std::int32_t GetColorCount() const = 0;
    virtual bool DrawsTriangles() const = 0;
    virtual void AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                             std::int32_t colorIndex) = 0;

protected:
    ~IStockTriangleCollector() = default;
};

// One stock triangle into the collector in the colour element of its class
// by the drawing's rule, when the collector draws triangles.
void DrawCodedTriangleToCollector(IStockTriangleCollector& collector, const Cxyz<float>& p1,
                                  const Cxyz<float>& p2, const Cxyz<float>& p3,
                                  std::uint8_t toolClass);

// One stock triangle in the context's colour of the class: per-vertex
// normals under smooth shading unless it is a band triangle, one flat normal
// otherwise. mode is triangles or a strip.
void DrawCodedTriangle(CTessDisplayDrawBase& context, const SStockRingVertex& p1,
                       const SStockRingVertex& p2, const SStockRingVertex& p3, std::uint32_t mode,
                       std::uint8_t toolClass, bool band);

namespace StockTriangleCode {
// Draws a cell's codes over its entry ring in triangle mode: the gap
// triangles of split points flat in colour 0, the rest coloured by class,
// leaving out triangles of no stock only.
void Replay(StockRing& ring, std::span<const std::uint16_t> codes,
            std::span<const SStockRingVertex> inserted, std::int32_t first,
            CTessDisplayDrawBase& context);
}  // namespace StockTriangleCode
