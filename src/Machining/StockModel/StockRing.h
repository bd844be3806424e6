#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Machining/StockModel/StockModel.h"

// The attribute of places without stock: normal +Z, class NoStockClass,
// diagonal bit clear.
inline constexpr SampleAttribute g_NoStockSampleAttribute{{128, 128, 255}, NoStockClass};

// The unit normal of the three packed bytes; the zero vector stays zero.
Cxyz<double> UnpackNormal(const SampleAttribute& attribute);

// Side bits of ring vertices; a corner carries two.
inline constexpr std::uint16_t kSideTop = 0x0001;     // high Y
inline constexpr std::uint16_t kSideRight = 0x0010;   // high X
inline constexpr std::uint16_t kSideBottom = 0x0100;  // low Y
inline constexpr std::uint16_t kSideLeft = 0x1000;    // low X

// One vertex of a cell's boundary ring, of the triangulator's inserted
// vertices and of the draw accelerator's inserted-vertex list.
struct SStockRingVertex
{
    float X = 0, Y = 0, Z = 0;   // in the stock model's frame
    std::uint16_t SideMask = 0;  // 0 inside the cell
    SampleAttribute Attribute;
    std::uint8_t CrossingOut = 0;  // a feature crosses the edge to the next vertex
    std::uint8_t CrossingIn = 0;   // ... the edge from the previous one
    std::int32_t PointIndex = -1;  // in the evaluator's point list
    std::int32_t Next = 0;

    std::uint8_t ToolClass() const { return Attribute.ToolClass(); }
    bool IsEmpty() const { return Attribute.ToolClass() == NoStockClass; }
    Cxyz<double> Position() const { return {X, Y, Z}; }

    // |n_a . d| + |n_b . d| with d the unit chord a-b: small when the chord
    // lies in both tangent planes.
    static double CreaseMetric(const SStockRingVertex& a, const SStockRingVertex& b);
    // The squared tangent-plane distances of the corners from the midpoint
    // of diagonal 0-2 minus those from the midpoint of 1-3: not negative
    // when 1-3 fits the corners' normals no worse.
    static double QuadDiagonalMetric(const SStockRingVertex& q0, const SStockRingVertex& q1,
                                     const SStockRingVertex& q2, const SStockRingVertex& q3);
};

// One cell of the stock grid, or a rectangle of cells for coarse drawing.
struct SStockCell
{
    std::int32_t Col0 = 0, Col1 = 0, Row0 = 0, Row1 = 0;
    const SStockNode* Node00 = nullptr;
    const SStockNode* Node01 = nullptr;
    const SStockNode* Node10 = nullptr;
    const SStockNode* Node11 = nullptr;
    Cxyz<float> Corner00, Corner01, Corner10, Corner11;
    std::uint8_t HasTop = 0, HasRight = 0, HasBottom = 0, HasLeft = 0;

    // A cell with no side samples is two triangles its consumers draw
    // themselves.
    bool IsPlain() const { return !(HasTop | HasRight | HasBottom | HasLeft); }
};

// Fills every field from the model; a record wider or taller than one cell
// has the side flags of that direction set.
void FillStockCell(SStockCell& cell, std::int32_t col0, std::int32_t col1, std::int32_t row0,
                   std::int32_t row1, const CStockModel& model);

using StockRingVertices = TArray<SStockRingVertex>;

// The vertices of one ring on the calling thread's heap. With a lender the
// ring fills the lender's storage (swapped in at construction, emptied and
// swapped back at destruction), so that a pass over many cells grows one
// buffer instead of allocating per cell. The lender must be on the same
// thread's heap and outlive the ring.
class StockRing
{
public:
    explicit StockRing(StockRingVertices* lender = nullptr);
    ~StockRing();
    StockRing(const StockRing&) = delete;
    StockRing& operator=(const StockRing&) = delete;

    SStockRingVertex& operator[](std::size_t i) { return m_vertices[i]; }
    const SStockRingVertex& operator[](std::size_t i) const { return m_vertices[i]; }
    std::size_t Size() const { return m_vertices.size(); }
    StockRingVertices& Vertices() { return m_vertices; }
    const StockRingVertices& Vertices() const { return m_vertices; }
    // Next = i + 1, the last back to 0, over the first count vertices; the
    // rest are dropped.
    void Relink(std::size_t count);

private:
    StockRingVertices m_vertices;
    StockRingVertices* m_lender;
};

// The ring of one cell, clockwise from above: the top samples, Corner11, the
// right side downwards, Corner10, the bottom leftwards, Corner00, the left
// side upwards, Corner01. pointOfNode, when given, is the evaluator's index
// of every node's first point (X fastest); without it every PointIndex is -1.
void BuildCellRing(StockRing& ring, const SStockCell& cell, const CStockModel& model,
                   const std::int32_t* pointOfNode);
// The same walk over every grid edge of a block's four sides. simplify keeps
// only the corners and the vertices where the tool class changes.
void BuildBlockRing(StockRing& ring, const SStockCell& cell, bool simplify,
                    const CStockModel& model);
