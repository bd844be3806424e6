#pragma once
#include <cstdint>
#include <span>

#include "Core/HeapContainers.h"
#include "Machining/StockModel/StockRing.h"

// Triangulates one complex stock cell from its boundary ring, keeping the
// features of the cut surface: crossings of the ring edges are joined
// pairwise by bands of two triangles, tool-class borders on chords get an
// explicit split point, and the rest is filled with the flattest triangles.
// The result is the cell's triangle codes and inserted vertices; the ring
// is left in its entry state so that the codes can be replayed on it. A cell
// the codes cannot carry (a ring past 4094 vertices, indices past 4095
// after splits, or triangles that never become ears) is coded as a wide
// fan and logged. Lives for one cell on one thread; its lists are on that
// thread's heap.
class CStockCellTriangulator
{
public:
    // Builds the cell's ring (in the lender's storage when one is given) and
    // triangulates it.
    CStockCellTriangulator(const SStockCell& cell, const CStockModel& model,
                           const std::int32_t* pointOfNode, StockRingVertices* lender);
    // For a ring the caller builds itself (BuildBlockRing) in Ring.
    explicit CStockCellTriangulator(StockRingVertices* lender);
    CStockCellTriangulator(const CStockCellTriangulator&) = delete;
    CStockCellTriangulator& operator=(const CStockCellTriangulator&) = delete;

    void Triangulate();
    bool IsWideFan() const { return m_wideFan; }

    struct STriangleRecord
    {
        std::int32_t V0, V1, V2;  // drawn with the class of V1
        std::uint8_t Band;
    };
    struct SEdgeSplit
    {
        std::int32_t A, B;
    };
    using Polygon = TArray<std::int32_t>;

    StockRing Ring;
    std::int32_t RingCount = 0;
    TArray<Polygon> Polygons;
    TArray<std::uint16_t> Codes;
    TArray<STriangleRecord> Triangles;
    TArray<SEdgeSplit> EdgeSplits;
    TArray<SStockRingVertex> Insets;

private:
    void SplitAtCrossings();
    void ProcessCrossings(TArray<std::int32_t> crossings, std::size_t row);
    std::int32_t ChooseCrossingPair(const TArray<std::int32_t>& crossings,
                                    const Polygon& polygon) const;
    // Answers the position of s in the shortened polygon (-1 in drop mode)
    // and whether anything was cut.
    std::pair<std::int32_t, bool> SplitPolygon(std::size_t row, std::int32_t s, std::int32_t e,
                                               bool drop);
    void JoinCrossingPair(std::size_t row, const TArray<std::int32_t>& crossings, std::int32_t k,
                          bool classTest, bool fillNewPolygon);
    void EmitBand(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
    void InsertClassSplit(std::int32_t f);
    void RepointTriangles(std::int32_t a, std::int32_t b, std::int32_t a2, std::int32_t b2);
    void CutSingleCrossing(std::size_t row);
    void FillPolygons(std::size_t row);
    void Encode();
    void EncodeWideFan();
    void AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c, bool band)
    {
        Triangles.push_back({a, b, c, static_cast<std::uint8_t>(band ? 1 : 0)});
    }
    TArray<std::int32_t> CrossingPositions(const Polygon& polygon) const;
    std::uint8_t ClassOf(std::int32_t v) const
    {
        return Ring[static_cast<std::size_t>(v)].ToolClass();
    }

    bool m_overflow = false;  // an index went past what a code carries
    bool m_wideFan = false;
};
