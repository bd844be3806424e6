#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

#include "Core/HeapContainers.h"
#include "Display/EvaSurfaceCollection.h"
#include "Machining/BoxSet/BoxGrid.h"
#include "Machining/BoxSet/CoincidentElements.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/CellPieceScale.h"
#include "Machining/BoxSet/CellRingWalk.h"
#include "Machining/Fibre/FacetBounds.h"
#include "Machining/Tools/CutterContact.h"

class CToolDropPos;
class ToolBoxSet;
class EvaPlan;

// Where a box set build takes its memory budget from, in bytes; tests
// replace the system's.
class IBoxSetMemoryBudget
{
public:
    virtual std::uint64_t AvailableBytes() = 0;

protected:
    ~IBoxSetMemoryBudget() = default;
};

// min(3/4 of the free page file, 1/2 of physical memory), from the system's
// memory status; 0 when the system tells nothing.
std::uint64_t SystemBoxSetBudget();

// One element filed in a cell: the edge record that represents it (the
// facet's record, or the edge's own) and its highest height in the cell.
// An edge's entry also packs whether it is a valley seen from above
// (IsValleyEdge) and, in a cell off the grid's border, the ends of its piece
// inside the cell, each coordinate in kPieceSteps steps across the cell:
// a drop turns most edges away on the piece alone, without reading them.
struct SCellEntry
{
    static constexpr std::uint32_t kPieceSteps = 127;
    static constexpr std::uint32_t kPieceKnown = 1u << 28;
    static constexpr std::uint32_t kValley = 1u << 29;

    const TessEdge* element;
    float top;
    // Bits 0-6 and 7-13: the piece's first end (x, y) in steps from the
    // cell's low corner; 14-20 and 21-27 its second; then kPieceKnown and
    // kValley.
    std::uint32_t packed = 0;

    bool Valley() const { return (packed & kValley) != 0; }
};

// A cell's slice of a store: [begin, end).
struct SCellRange
{
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

// A raw-facet entry as the inclined projection reads it: the entry's top
// and the place of its facet's corners, or kNoFacet for a record with no
// facet. A place with kUnmarkedFacet set is met every time, as a record
// whose area keeps no flag word for it is; one with kOpenFacet set has no
// record after its second, which the drop's facet pass asks for. The drop
// reads an entry with either bit (or kNoFacet) through its record.
struct SFacetEntry
{
    static constexpr std::uint32_t kNoFacet = 0xffffffff;
    static constexpr std::uint32_t kUnmarkedFacet = 0x80000000;
    static constexpr std::uint32_t kOpenFacet = 0x40000000;
    static constexpr std::uint32_t kRecordFacet = kUnmarkedFacet | kOpenFacet;
    float top;
    std::uint32_t facet;
};

// A filed facet's corners, with their bounds for the box test that turns
// most of the walk's facets away.
struct SFacetCorners
{
    SFacetBounds bounds;
    Cxyz<float> corner[3];
};

class EvaBoxSet;

// Where a drop left the cutter: the tip position and the packed contact.
struct SDropContact
{
    Cxyz<double> tip;
    SCutterContact contact;
};

// A drop as a node of a point list: the tip in floats, the packed contact
// and the link to the next node.
struct SFloatPointNode
{
    Cxyz<float> tip;
    SCutterContact contact;
    SFloatPointNode* next = nullptr;
};

// The record of one counting try of a box set build: the box set's grid,
// set up for the try, and the counts of every list in total and per cell.
// The optional per-cell counts exist only for the lists the grid keeps.
class BoxSetCount
{
public:
    // Sets the grid up over the ranges (Init may enlarge the cell) and sizes
    // the per-cell counts to its cells, all 0.
    BoxSetCount(EvaBoxSet& set, std::pair<float, float> xRange, std::pair<float, float> yRange,
                float cellSize, std::pair<float, float> zRange);

    CBoxGrid* grid;
    std::uint64_t vertexEntries = 0;
    TArray<std::uint32_t> cellVertexCounts;
    std::uint64_t rawFacetEntries = 0;
    std::uint64_t offsetFacetEntries = 0;
    std::uint64_t edgeEntries = 0;
    TArray<std::uint32_t> cellRawFacetCounts;     // with rawFacets only
    TArray<std::uint32_t> cellOffsetFacetCounts;  // with a cutter only
    TArray<std::uint32_t> cellEdgeCounts;
    double lastValue = -1.0;
    // What the try may take, and whether it keeps skip runs: a count whose
    // estimate has passed the budget counts no further, its try being lost.
    std::uint64_t budget = std::numeric_limits<std::uint64_t>::max();
    bool skipRuns = false;
    bool OverBudget() const;
    bool lost = false;  // the count has passed its budget
    // The copies of facets and edges that the walk meets, filed once.
    CCoincidentElements coincident;
};

// The triangle box set: the evaluator of a surface collection that files
// every vertex, facet and edge of its areas into the cells of a uniform XY
// grid under a memory budget, each cell's lists sorted by decreasing height,
// with cell tops, skip runs and visit stamps, for the kernels that drop a
// cutter on the part. Built once; the build and the queries run on one
// thread (the plan's worker), whose private heap holds the lists.
// An attached tool box set (toolpath or boundary segments) is built after the
// cells and answers the drop and the shaft profile beside the facets.
class EvaBoxSet : public EvaSurfaceCollection
{
public:
    static constexpr std::int32_t kMaxTries = 10;
    static constexpr float kCellGrowth = 2.5f;
    // Vertices a cell holds on average past which a build refines its cells.
    static constexpr std::uint64_t kCrowdedCellVertices = 16;
    static constexpr float kSkipMargin = 10.0f;
    static constexpr std::int32_t kStampLimit = 1 << 28;
    static constexpr std::uint32_t kStampMask = kStampLimit - 1;
    static constexpr std::uint32_t kFullVisit = 0x10000;

    EvaBoxSet(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
              std::int32_t secondaryMode, std::int32_t depth);
    EvaBoxSet(CEntityDatabase& database, const CEntityKey& key, const Quaternion& rotation,
              std::int32_t depth);
    ~EvaBoxSet() override;

    void SetCutter(float floor, double radius, double cornerRadius);
    void SetCutterSmoothed(float floor, double radius, double cornerRadius, bool smoothed);
    // Raw facet lists unless the cutter's side is a straight cylinder and
    // the set is dropped with that cutter alone: the offset facets answer
    // only the cutter they were filed for, and a drop of any other on a set
    // without raw facets walks every facet of its areas.
    void SetCutterFromProfile(float floor, const CCutter& cutter, bool otherCutters);
    // The collection and every area in a new orientation; nothing once
    // built. An entity that keeps no box raises 5715.
    void SetOrientation(const Quaternion& orientation);

    // The machining plans' entry: prepares the areas, builds their edge
    // records and, for smoothed facets, smooths them with the plan's
    // parameters, then the cells over box widened by margin with the plan's
    // SurfaceBoxWidth.
    void PrepareForPlan(EvaPlan& plan, const FloatBox& box, float margin, bool skipRuns,
                        LiveWorkUnit& unit);
    // The same for a cutter of the radii over the box's three ranges with
    // the given cell width, skip runs on, no plan.
    void BuildForCutter(float floor, double radius, double cornerRadius, const FloatBox& box,
                        float width);
    // The memory-bounded build: at most kMaxTries counts, the cell first
    // shrinking by kCellGrowth while its cells hold more than
    // kCrowdedCellVertices vertices on average and the lists fit, then growing
    // by kCellGrowth while they would not fit; a set that never fits stays
    // unbuilt. A width that is not above 0 raises "Bad input data.".
    void BuildCells(std::pair<float, float> xRange, std::pair<float, float> yRange, float margin,
                    std::pair<float, float> zRange, float width, bool skipRuns, LiveWorkUnit& unit);
    void ComputeSkipRuns();

    // Whether a query over the box must visit every area instead of the
    // cells: sides bit 16, an unbuilt set or one without raw facets, or a
    // side named in sides (bits 0, 4, 8, 12) reaching the grid's edge.
    bool NeedsFullVisit(const FloatBox& box, std::uint32_t sides) const;
    // A new stamp for one query; at 2^28 it restarts at 1 and the stamps of
    // every edge record are cleared, their flag bits kept.
    std::int32_t NextVisitStamp();
    // A mark for rawFacetMarks no place carries yet.
    std::uint32_t NextRawFacetMark();
    // A mark for edgeMarks no place carries yet.
    std::uint32_t NextEdgeMark();
    // Keeps the copies of the raw-facet lists the projection's walk and the
    // drops read, and of the edge lists the drops read, made at once for a
    // built set and with every build from then on; a set that serves
    // neither a projection nor many full drops saves their memory.
    void KeepRawFacetCopies();

    // The cutter dropped along the vertical at (x, y) from startZ onto
    // everything filed here, with the grid's smoothing.
    SDropContact DropCutter(double x, double y, double startZ, const CCutter& cutter);
    // Whether the cutter, its tip at tipZ, must rise to clear everything
    // filed here: the answer of DropCutter from tipZ, found as soon as one
    // contact lifts the tip.
    bool CutterRisesAbove(double x, double y, double tipZ, const CCutter& cutter);
    // The tip's height dropped from low: low where nothing lifts it, above
    // high, found as soon as a contact lifts it there, where something lifts
    // it past; between, where it rests. For a cutter without a bulge one
    // drop answers CutterRisesAbove at every height between, but where it
    // rests within the rounding of that height.
    double CutterRestBetween(double x, double y, double low, double high, const CCutter& cutter);
    // The same drop, finished, with its contact fields unpacked.
    CToolDropPos DropCutterPos(double x, double y, double startZ, const CCutter& cutter);
    // The same drop with every contact searched, smoothed only when asked
    // and the grid smooths, written into node; a flat cutter's reseat keeps
    // the contact's normal.
    SFloatPointNode& DropCutterToNode(SFloatPointNode& node, double x, double y, double startZ,
                                      const CCutter& cutter, bool smoothing);
    // A finished drop's tip and packed contact, written into node.
    static void WriteDropToNode(SFloatPointNode& node, const CToolDropPos& drop,
                                const CCutter& cutter);

    // Builds the attached tool box set's own cells (flat arcs kept) with
    // the width and margin; nothing without one.
    void BuildAttachedToolBoxSet(float width, float margin);

    // The lists' bytes as the build estimates them, and as they are held.
    static std::uint64_t EstimatedBytes(const BoxSetCount& count, bool skipRuns);
    // The most the lists may take for what the areas hold, whatever the
    // system could give: the grid's content floor, which any small model
    // fits at a sensible cell size, and kBytesPerRecordByte for each byte of
    // the edge records. The grid's cells are capped within it too, so that
    // the count's own per-cell tables stay within it.
    static constexpr std::uint64_t kContentFloorBytes = CBoxGrid::kContentFloorBytes;
    static constexpr std::uint64_t kBytesPerRecordByte = 64;
    std::uint64_t ContentBudget() const;
    std::uint64_t HeldBytes() const;

    // Tests replace the system's budget; null is the system's.
    void SetMemoryBudget(IBoxSetMemoryBudget* budget) { m_budget = budget; }

    float baseZ = 0;
    bool built = false;
    // Every area's box lies inside the grid: a ring walk that leaves the
    // grid has found all there is, and its drop needs no walk over the
    // whole areas.
    bool cellsHoldEveryArea = false;
    StockModelList stockModels;
    CBoxGrid grid;
    TArray<const Cxyz<float>*> vertexStore;
    TArray<SCellRange> cellVertices;
    TArray<SCellEntry> rawFacetStore;
    TArray<SCellRange> cellRawFacets;
    // The raw-facet lists once more, entry for entry, for the projection's
    // walk: with the corners copied it reads neither the edge records nor
    // their flag words, a chain of dependent loads per entry. Each facet
    // has one place however many cells file it, and a mark there.
    TArray<SFacetEntry> rawFacetEntries;
    TArray<SFacetCorners> rawFacetCorners;
    TArray<std::uint32_t> rawFacetMarks;
    std::uint32_t rawFacetMark = 0;
    // The edge lists' records the same way, for the drops' edge pass: for
    // each entry of edgeStore the place of its edge's ends, which every
    // cell filing the edge shares with a mark, or kRecordEdge for a record
    // read through itself (one whose area keeps no flag word for it).
    static constexpr std::uint32_t kRecordEdge = 0xffffffff;
    TArray<std::uint32_t> edgeEntryPlaces;
    TArray<std::array<Cxyz<float>, 2>> edgeEnds;  // lower, upper
    TArray<std::uint32_t> edgeMarks;
    std::uint32_t edgeMark = 0;
    bool copyRawFacets = false;
    double cutterRadius = 0;
    double cornerRadius = 0;
    TArray<SCellEntry> offsetFacetStore;
    TArray<SCellRange> cellOffsetFacets;
    TArray<SCellEntry> edgeStore;
    TArray<SCellRange> cellEdges;
    std::int32_t visitStamp = 1;
    TArray<float> cellTops;
    // The highest cell top within reachTopRadius of each cell in columns
    // and rows (the reach of the grid's cutter when the set was filled);
    // empty without a cutter. A drop whose cutter reaches no farther closes
    // its rings once their profile stands above it. A cell nearer the
    // grid's edge carries the largest float instead: what lies past the
    // edge is not in the cells.
    TArray<float> reachTops;
    static constexpr float kReachTopPastEdge = std::numeric_limits<float>::max();
    double reachTopRadius = 0;  // mm
    // The cells of the reach tops' window about a home cell in the ring
    // walk's order, for the drops whose reach the window holds; empty
    // without reach tops, or for a window too wide to be worth it.
    SCellRingOrder reachRings;
    TArray<std::array<std::int32_t, 4>> skipRuns;  // +x, -x, +y, -y
    float topMargin = 0;
    // What the last build estimated for its lists, and the bytes of the edge
    // records it built, for the memory figures of a run.
    std::uint64_t estimatedBytes = 0;
    std::uint64_t edgeRecordBytes = 0;

    // Copies of the rotated vertices of areas walked without prepared points,
    // for the set's life: the vertex lists point at them.
    std::deque<Cxyz<float>> rotatedVertices;

    // Every entry of the edge and facet lists has its record and the
    // record its flag word: a drop over the cells then never turns to the
    // whole areas for an element it could not stamp.
    bool everyEntryRecorded = false;
    // The entry whose contact ended the last drop that the walk answered:
    // the next drop, most often a step beside it, reads that element first
    // for a height its walk must reach (CToolDropPos::Drop). Cleared with
    // every build.
    struct SDropLead
    {
        enum EKind : std::uint8_t
        {
            kNone,
            kEdge,
            kVertex
        };
        EKind kind = kNone;
        std::uint32_t entry = 0;  // in edgeStore or vertexStore
    };
    SDropLead dropLead;
    // The drops along a stretch ahead of the last walked one read, in place
    // of the rings, the elements of the cells whose contact anywhere in the
    // stretch's box may stand above a height every drop there reaches,
    // highest bound first (CToolDropPos::DropOnRegion). Cleared with every
    // build, which takes the list's room: a drop allocates nothing.
    struct SRegionCandidate
    {
        double bound;          // no contact of it in the region stands higher
        double piece[4];       // an edge's piece in its cell: x0, y0, x1, y1
        const TessEdge* edge;  // null for a vertex
        const Cxyz<float>* vertex;
        std::uint32_t* word;  // the edge's flag word
        std::uint32_t entry;  // in edgeStore or vertexStore
        float top;
        bool hasPiece;
    };
    struct SDropRegion
    {
        static constexpr std::size_t kRoom = 1024;
        bool live = false;
        double low[2] = {}, high[2] = {};
        // Every drop in the box stands at least this high.
        double floor = 0;
        // The cutter the list was gathered for (one analytic row), and its
        // pieces' scale on the grid.
        std::int32_t kind = 0;
        double radius = 0, cornerRadius = 0, flatRadius = 0, reach = 0;
        SCellPieceScale pieces;
        TArray<SRegionCandidate> list;
        // The list's bounds and places, highest bound first.
        struct SPlace
        {
            double bound;
            std::uint32_t place;
        };
        TArray<SPlace> order;
        // The last drop that could read a region: its axis, and its
        // contact when it rose on one.
        bool hasLast = false;
        bool lastRose = false;
        double lastX = 0, lastY = 0;
        Cxyz<double> lastContact{};
    };
    SDropRegion dropRegion;
    // Shared with the evaluators that attached it; the last holder frees it.
    std::shared_ptr<ToolBoxSet> toolBoxSet;

private:
    void FillCells(BoxSetCount& count, StockModelList& scratch, LiveWorkUnit& unit);
    void FinishCells(LiveWorkUnit& unit);
    void ComputeReachTops();
    // No region live, and the room of its list taken for a set whose drops
    // read regions.
    void ResetDropRegion();
    bool EveryEntryRecorded();
    // rawFacetEntries and the facets' corners from the sorted raw lists.
    void PlaceRawFacets();
    // edgeEntryPlaces and the edges' ends from the sorted edge lists.
    void PlaceEdges();
    void OrientEntityBox(EvaTessArea& area, std::int32_t line);

    IBoxSetMemoryBudget* m_budget = nullptr;
};
