#pragma once
#include <cstdint>
#include <limits>
#include <cstring>
#include <span>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Core/MemoryStatus.h"
#include "Core/Quaternion.h"
#include "Evaluator/evaBase.h"
#include "Geometry/FloatBox.h"
#include "Machining/BoxSet/BoxGrid.h"
#include "Machining/Tools/Cutter.h"

class EvaToolBoxHorizStockModel;
class ILogContext;

using Point3f = Cxyz<float>;

// The farthest XY distance from a point (x, y) to the points of the
// segments a tool box set holds: the largest squared distance visited so
// far, raised by every visited segment's points.
struct MeasureMaxDistance2D
{
    double x = 0, y = 0;
    double maxDistanceSquared = 0;  // mm^2
};

// The key of an entry's first word: a float z in its low half. Inline, as
// the sorted walks read it for every entry.
inline float EntryKey(std::uint64_t word)
{
    float key;
    const auto low = static_cast<std::uint32_t>(word);
    std::memcpy(&key, &low, sizeof key);
    return key;
}

// One straight segment in one cell. The first word is the colour word when
// the set keeps colours, else the key: a float z in its low half; its top
// bit marks a chord of a vertical arc, which only visitors of such chords
// are handed.
struct LineEntry
{
    static constexpr std::uint64_t kVerticalChord = std::uint64_t(1) << 63;

    std::uint64_t word;
    const Point3f* points;  // start, end in the element's own direction
    // While the cells are filled the slot holds the segment's stamp id (-1
    // none); afterwards a pointer into the set's stamps, null for a segment
    // that lies in one cell only.
    union {
        std::int32_t* stamp;
        std::int64_t stampId;
    };

    // Left unset: the fill sizes the store from its counts and writes every
    // field of every entry, and a store of millions of entries is not
    // written twice.
    LineEntry() {}
    float Key() const { return EntryKey(word); }
    std::uint64_t Color() const { return word & ~kVerticalChord; }
    bool IsVerticalChord() const { return (word & kVerticalChord) != 0; }
};

// One flat arc in one cell: start, centre, end.
struct ArcEntry
{
    std::uint64_t word;
    const Point3f* points;
    bool arcSense;  // clockwise seen from above
    union {
        std::int32_t* stamp;
        std::int64_t stampId;
    };

    ArcEntry() {}  // left unset, as a LineEntry
    float Key() const { return EntryKey(word); }
    std::uint64_t Color() const { return word; }
};

template <class Entry> struct CellRange
{
    Entry* begin = nullptr;
    Entry* end = nullptr;
    bool empty() const { return begin == end; }
};

// The record of the count pass: what the fill will need, per cell and in all.
struct ToolBoxSetCount
{
    const CBoxGrid* grid = nullptr;
    Quaternion rotation{0, 0, 0, 1};
    Point3f lastPoint{0, 0, 0};
    bool anyPoint = false;  // lastPoint holds a stored point
    std::int64_t pointCount = 0;
    std::int64_t lineCount = 0;
    TArray<std::int32_t> cellLineCounts;
    std::int64_t arcCount = 0;
    TArray<std::int32_t> cellArcCounts;
    double chordTolerance = -1;
    // What the machine lets the try take. The try may take no more than
    // that nor than the set's content budget for the points counted so
    // far: a count past either counts no further, its try being lost (a
    // real set's points always pay for their entries).
    std::uint64_t budget = std::numeric_limits<std::uint64_t>::max();
    bool OverBudget() const;
};

// Where the build reads the machine's memory figures; tests replace it to
// force small budgets. Answers false when the system tells nothing.
using ToolBoxSetMemoryReader = bool (*)(SMemoryStatus& status);
// Installs a reader (null restores GetMemoryStatus) and answers the one before.
ToolBoxSetMemoryReader SetToolBoxSetMemoryReader(ToolBoxSetMemoryReader reader);
// Bytes a build may take: the smaller of three quarters of the free page
// file and half the physical memory; unlimited when the figures are unknown.
std::uint64_t ToolBoxSetMemoryBudget();

// The uniform XY cell grid over toolpath, boundary and pass segments (its
// elements, given by the subclasses) on which proximity queries read only
// the cells they can reach. Built once, by count then fill under a memory
// budget; an unbuilt set is queried element by element with the same
// answers. Stores live on the building thread's private heap. Queries write
// the visit stamps: one thread, one query at a time.
// The cell size of an automatic build over the widened x and y ranges.
float AutomaticToolBoxCellSize(std::pair<float, float> x, std::pair<float, float> y);

class ToolBoxSet : public EvaBase
{
public:
    // A set bound to the entity under key, or, with kNoEntity, to none (the
    // database may then be null). A nesting level above 100 raises 5717.
    ToolBoxSet(CEntityDatabase* database, const CEntityKey& key, std::int32_t level);
    ToolBoxSet(CEntityDatabase& database, const CEntityKey& key) : ToolBoxSet(&database, key, 0) {}
    ~ToolBoxSet() override;
    ToolBoxSet(const ToolBoxSet&) = delete;
    ToolBoxSet& operator=(const ToolBoxSet&) = delete;

    // Builds the cells over the region widened by margin + 1; cell size -1
    // (or anything not positive) is automatic. An empty region logs a warning
    // and leaves the set unbuilt; so does a second call, which does nothing.
    void BuildToolBoxSetRoundEverything(bool flatArcs, float cellSize, float margin);
    // The memory-bounded build: up to 10 tries, the cell size growing by 2.5
    // while the count needs more than the budget.
    void BuildCells(std::pair<float, float> xRange, std::pair<float, float> yRange,
                    std::pair<float, float> zRange, float cellSize, bool flatArcs,
                    const Quaternion& rotation);
    void CountEntries(ToolBoxSetCount& record, std::pair<float, float> xRange,
                      std::pair<float, float> yRange, float cellSize,
                      std::pair<float, float> zRange, bool flatArcs, const Quaternion& rotation);
    void FillCells(const ToolBoxSetCount& record);
    // Bytes a fill of the record takes.
    static std::uint64_t EstimateBytes(const ToolBoxSetCount& record, std::int64_t cells);
    // The most a build may take for the points it stores, whatever the
    // system could give: the grid's content floor and kBytesPerPointByte
    // for each byte of the points.
    static constexpr std::uint64_t kBytesPerPointByte = 256;
    // The bytes the estimate counts for each cell whatever it holds.
    static constexpr std::uint64_t kCellBytes = 32;
    static std::uint64_t ContentBudget(const ToolBoxSetCount& record);

    // One (segment, cell) pair of the fill. slot is the segment's stamp slot:
    // null before its first cell, then the first entry's stamp id field.
    void AddLineEntry(const Point3f& start, const Point3f& end, std::int32_t cell,
                      std::int64_t*& slot, const Point3f& keyPoint, bool reversed,
                      std::uint64_t color, bool verticalChord = false);
    void AddArcEntry(bool arcSense, const Point3f& start, const Point3f& centre, const Point3f& end,
                     std::int32_t cell, std::int64_t*& slot, const Point3f& keyPoint,
                     std::uint64_t color);

    // Starts a query; on the wrap from -1 every stamp is cleared and the
    // query runs with stamp 1.
    void NextVisitStamp();
    // Whether a query may visit the entry: false when it was visited by this
    // query already; otherwise stamps it.
    bool ClaimEntry(std::int32_t* stamp)
    {
        if (!stamp)
            return true;
        if (*stamp == visitStamp)
            return false;
        *stamp = visitStamp;
        return true;
    }

    CCutter GetCutter() const;
    void BuildRowSkipTables();
    // Fills lineSpans once the set is built; again only when the entries
    // were laid out anew.
    void BuildLineSpans();
    // Whether each cell's line entries are in rising order of their keys,
    // the least height of their segment in the cell.
    bool SortsLinesByKey() const { return built && keyOrder == -1 && !storeColors; }
    // Fills lineKeyReach once the set is built; again after the cells are
    // laid out anew.
    void BuildLineKeyReach();
    // Fills nearReach for reaches up to cap once the set is built; again
    // after the cells are laid out anew or for a larger cap.
    void BuildNearReach(double cap);
    // Whether every line segment the cells hold lies farther than reach
    // from p, heights scaled by zfac, as nearReach tells in one read: false
    // when it cannot tell (p outside the grid, reach past the cap).
    bool NothingWithin(const Cxyz<double>& p, double reach, double zfac) const;
    // Whether the line segments of a cell all lie farther than reach from
    // p (its height already scaled by zfac), by the cell's lineBounds; false
    // when they are not built.
    bool LinesBeyond(std::size_t cell, const Cxyz<double>& p, double reach, double zfac) const;

    // The farthest point of the set's segments from the measure's point,
    // over every element (the farthest point lies in no particular cell).
    // Virtual so that sets over geometry of their own answer for it.
    virtual void VisitMeasure(MeasureMaxDistance2D& measure) const;

    // Levels: flat regions at heights, highest first, which a set of stock
    // slabs carries, bounded by the segments of its segment set (the set
    // itself, or the turned set of a rotated model); a plain set has none.
    // Prepared once per cutter; the region tests read the cells in mode 0
    // (outside the grid: false) and the level's frags in mode 1.
    virtual EvaToolBoxHorizStockModel* LevelModel() { return nullptr; }
    std::span<const double> LevelHeights();
    ToolBoxSet& SegmentSet();
    Quaternion LevelOrientation();
    void PrepareLevels(const CCutter& cutter);
    bool LevelContains(double x, double y, std::int32_t level, std::int32_t mode);
    bool LevelContains(double x, double y, std::int32_t level, std::int32_t column,
                       std::int32_t row);

    std::int32_t CellCount() const { return grid.count; }
    // The log of the set's database, else of the thread.
    const ILogContext* LogContext() const;

    FloatBox region;
    CCutter cutter;
    double chordTolerance = -1.0;
    double cutterRadialOffset = 0;
    // The stock model's number of the tool set; its low 6 bits become the
    // tool class of the stock the set cuts.
    std::int32_t toolClass = 0;
    double zOffset = 0;
    bool built = false;
    // A number no other fill of any set in the process takes, given by each
    // fill of the cells: what a query's gathered segments were read from.
    std::uint64_t layoutId = 0;
    bool rawReleased = false;
    bool storeColors = false;
    bool gridFlag = true;
    bool measureFlag = true;
    bool includeAll = true;
    // Neighbouring segments of one element join (sets over database
    // entities); the radial measures' cell queries hand it on.
    bool joinedSegments = true;
    CBoxGrid grid;
    TArray<Point3f> points;
    std::int32_t pointCount = 0;
    TArray<LineEntry> lineEntries;
    TArray<ArcEntry> arcEntries;
    TArray<CellRange<LineEntry>> cellLines;
    TArray<CellRange<ArcEntry>> cellArcs;
    TArray<std::int32_t> stamps;
    std::int32_t visitStamp = -1;
    std::int32_t keyOrder = -1;  // -1 ascending lowest z, 1 descending highest z, 0 none
    TArray<std::int32_t> rowUp;
    TArray<std::int32_t> rowDown;
    // Built on first need by the inside measures, whose ray reads long
    // columns of cells: per line entry, in entry order, the least and the
    // largest x of its stored points. Eight bytes an entry read in a row,
    // where the points lie elsewhere.
    TArray<std::pair<float, float>> lineSpans;
    // Built on first need by the measures that read sorted cells by height:
    // per cell, how far its line entries' whole segments reach below and
    // above their keys at most.
    TArray<std::pair<float, float>> lineKeyReach;
    // Built on first need by the nearest-distance measure, whose probes
    // mostly find nothing within their radius: per cell, how near in XY
    // the boxes of the line segments of any cell come to it at least (more
    // than nearReachCap when none comes within the cap), and the least and
    // the largest height of the boxes that come within the cap.
    struct SNearReach
    {
        float xy;
        float zLow, zHigh;
    };
    TArray<SNearReach> nearReach;
    double nearReachCap = -1;  // mm
    // Built with nearReach: per cell, the box of its line segments, whole
    // (empty, low above high, for a cell without lines).
    struct SLineBounds
    {
        Point3f low, high;
    };
    TArray<SLineBounds> lineBounds;

private:
    template <class Entry>
    Entry& AppendEntry(TArray<CellRange<Entry>>& ranges, const TArray<Entry>& store,
                       std::int32_t cell, std::int64_t*& slot, const Point3f* first,
                       std::size_t count);

    // The fill's stamp ids, handed out as segments reach a second cell.
    std::int32_t m_lastStampId = -1;
    bool m_anyPointStored = false;
};

// Ranges with maximum below minimum, or bounds that are not numbers.
bool IsEmptyToolBoxRange(std::pair<float, float> range);
