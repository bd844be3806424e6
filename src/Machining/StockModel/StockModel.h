#pragma once
#include <cstdint>
#include <vector>

#include "Geometry/FloatBox.h"
#include "Tessellation/TriangulatedSurface.h"

class LiveWorkUnit;

// The four bytes every node and edge sample carries: the packed unit normal
// (PackDirection), then the tool class in bits 0-5, the diagonal choice of
// the cell whose high corner the node is in bit 6, and bit 7, which is kept
// as it was.
struct SampleAttribute
{
    std::uint8_t normal[3] = {128, 128, 255};
    std::uint8_t flags = 63;

    std::uint8_t ToolClass() const { return flags & kClassMask; }
    bool HasDiagonalBit() const { return (flags & kDiagonalBit) != 0; }
    void SetToolClass(std::uint8_t toolClass)
    {
        flags = static_cast<std::uint8_t>((flags & ~kClassMask) | (toolClass & kClassMask));
    }
    void SetDiagonalBit(bool set)
    {
        flags = static_cast<std::uint8_t>(set ? flags | kDiagonalBit : flags & ~kDiagonalBit);
    }
    bool operator==(const SampleAttribute&) const = default;

    static constexpr std::uint8_t kClassMask = 0x3F;
    static constexpr std::uint8_t kDiagonalBit = 0x40;
};
static_assert(sizeof(SampleAttribute) == 4);

// Stock that no tool set has cut; 1 to 62 name the tool set that cut lowest.
inline constexpr std::uint8_t kUncutStockClass = 0;
// No stock at the place: outside the stock's outline.
inline constexpr std::uint8_t NoStockClass = 63;

class ToolBoxSet;

// One entry of the stock plans' list of tool sets.
struct SStockToolSet
{
    ToolBoxSet* set = nullptr;
};

struct SStockNode
{
    float Z = 0;
    float TopZ = 0;
    SampleAttribute Attribute;
    // -1: no samples; below the number of lists: the node's own lists; above
    // that and below SampleListCount: a cell slot only.
    std::int32_t SampleListIndex = -1;
    bool operator==(const SStockNode&) const = default;

    // Cuts a node, or an edge sample (any record that starts with the same
    // three fields), down by the cutters of the tool sets at (x, y), never
    // below floor: the lowest height and its normal win, the earlier set on
    // a tie, and the winner's tool class is kept. A record that no set
    // lowers is left as it is.
    template <class Record>
    static void ChopByToolSets(Record& record, float x, float y,
                               const std::vector<SStockToolSet>& sets, float floor)
    {
        ChopByToolSets(record.Z, record.TopZ, record.Attribute, x, y, sets, floor);
    }
    static void ChopByToolSets(float& z, float& topZ, SampleAttribute& attribute, float x, float y,
                               const std::vector<SStockToolSet>& sets, float floor);
};

struct SStockEdgeSample
{
    float Z = 0;
    float TopZ = 0;
    SampleAttribute Attribute;
    std::uint16_t Fraction = 0;  // along the edge from its lower node, 1/65536
    std::uint8_t CrossingToNext = 0;
    std::uint8_t CrossingFromPrevious = 0;
    bool operator==(const SStockEdgeSample&) const = default;
};

// The samples of node (m, t): on the edge from (m, t-1) and on the edge from
// (m-1, t).
struct SStockSampleLists
{
    std::vector<SStockEdgeSample> YEdgeSamples;
    std::vector<SStockEdgeSample> XEdgeSamples;
    bool operator==(const SStockSampleLists&) const = default;
};

// The material a set of toolpaths leaves in a stock block: heights on a grid
// of X and Y lines (node (m, t) at m + t * nx), extra samples on the grid
// edges where the surface is steep, stepped or changes tool, and drawing
// blocks with their boxes. The stock plans fill it under a write reference;
// readers take it for reading.
class CStockModel : public CTessAreaBase
{
public:
    static constexpr std::int32_t kClassVersion = 4;

    explicit CStockModel(std::int32_t typeNumber = kTypeStockModel) : CTessAreaBase(typeNumber) {}

    // Version 4; versions 4 and 2 are read. Any count beyond the bytes left
    // or record that breaks the grid's invariants raises 5712 before
    // anything is sized by it.
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    bool GetToolRotation(double& a, double& b, double& c) const override
    {
        a = ToolARotation;
        b = ToolBRotation;
        c = ToolCRotation;
        return true;
    }

    // The block boxes and the entity's box from the nodes and samples.
    void ComputeBlockExtents();
    // Chooses the split diagonal of every cell without edge samples, in the
    // DiagonalBit of its high corner; complex cells get the bit cleared.
    void ClassifySides(LiveWorkUnit& progress);

    std::int32_t XCount() const { return static_cast<std::int32_t>(XSamples.size()); }
    std::int32_t YCount() const { return static_cast<std::int32_t>(YSamples.size()); }
    const SStockNode& Node(std::int32_t m, std::int32_t t) const
    {
        return Nodes[static_cast<std::size_t>(m) + static_cast<std::size_t>(t) * XSamples.size()];
    }
    SStockNode& Node(std::int32_t m, std::int32_t t)
    {
        return Nodes[static_cast<std::size_t>(m) + static_cast<std::size_t>(t) * XSamples.size()];
    }
    // The node's own lists, or null for -1 and a cell slot only.
    const SStockSampleLists* ListsOf(const SStockNode& node) const
    {
        return node.SampleListIndex >= 0 &&
                       static_cast<std::size_t>(node.SampleListIndex) < SampleLists.size()
                   ? &SampleLists[static_cast<std::size_t>(node.SampleListIndex)]
                   : nullptr;
    }
    // The block boxes count (bx - 1) (by - 1); none without two bounds each.
    std::size_t BlockCount() const;

    std::vector<float> XSamples;
    std::vector<float> YSamples;
    std::vector<std::int32_t> XBlockBounds;
    std::vector<std::int32_t> YBlockBounds;
    std::vector<FloatBox> BlockExtents;  // block (i, j) at (i - 1)(by - 1) + j - 1
    std::vector<SStockNode> Nodes;
    std::vector<SStockSampleLists> SampleLists;
    std::int32_t SampleListCount = 0;
    bool IsComplete = false;
    double ToolARotation = 0;  // radians
    double ToolBRotation = 0;
    double ToolCRotation = 0;

private:
    void LoadVersion2(EntityArchive& archive);
    void CheckInvariants() const;
};

// The position of a sample between two grid lines: on the lower line when
// the two coincide, whatever the fraction.
float StockSamplePosition(float lower, float upper, std::uint16_t fraction);
