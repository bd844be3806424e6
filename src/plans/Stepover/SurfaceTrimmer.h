#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Core/ValueList.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragPosition.h"
#include "Machining/Toolpath/PipeThinToolpath.h"

class CEntityDatabase;
class CFragQueries;
class EvaBoxSet;
class LiveWorkUnit;

// A stretch of one frag: its two positions and their distances along the
// frag from its start. On a closed frag the one stretch over the seam has
// its end before its start (to < from).
struct FragInterval
{
    FragPosition start;
    FragPosition end;
    double from = 0;  // mm along the frag
    double to = 0;    // mm along the frag
};
using FragIntervalList = TArray<FragInterval>;

// Whether the cutter of a mode, placed at a pass point, reaches into the
// protected surfaces. Mode 0 is the cutter grown by the thickness, mode 1
// the one grown by the defragment thickness as well.
class ISurfaceContact
{
public:
    virtual ~ISurfaceContact() = default;
    virtual bool InContact(const Cxyz<double>& point, int mode) = 0;
};

struct SSurfaceTrimSettings
{
    double resolution = 0.5;         // mm between samples along a segment
    double tolerance = 0.1;          // mm, where a change of contact is bisected to
    double extension = 0;            // mm each kept stretch grows at both ends
    double joinGap = 0;              // mm, stretches nearer than this join
    double fragmentAllowance = 0;    // mm, pieces of one coarse stretch nearer than this join
    double defragmentThickness = 0;  // above 0: a coarse pass with the larger cutter first
    bool keepExterior = false;       // keep the stretches clear of the surfaces
};

// The picture of one Z level that answers most points without a drop: the
// weave laid over the region (covered outside it, its cutter a ball that
// holds the grown cutters' corners) is sliced at each level's height less
// the margin, and the loops of what stays uncovered bound where the cutters
// are clear.
struct SSurfaceTrimLevels
{
    CWeave weave;
    float margin = 0;        // mm from a level's height down to its slice
    double sliceHeight = 0;  // mm, the first slice's height
    double flatRadius[2]{};  // of the normal and the defragment cutter
    double reach[2]{};       // widest radius of each cutter
    EvaBoxSet* surfaces = nullptr;
};

// The closed loops of one level slice and the set that measures them; the
// set refers to the points and rows held beside it.
struct SLevelLoops
{
    TMsArray points{false, 0, 0, 0};
    std::vector<TGridC> grids;
    std::vector<FGridC> rows;
    std::unique_ptr<ToolBoxSetRaw> set;
};

// The frag the trimmer walks: a frag entity, or one pass grid over a raw
// point array. Answers walks between positions, lengths and positions at a
// distance, all in the frag's own direction.
class CTrimmedFrag
{
public:
    explicit CTrimmedFrag(const CFragQueries& frag);
    CTrimmedFrag(const FMsArray& points, const FGridC& grid, std::uint64_t pass);

    CFragIterator Walk(const FragPosition& from, const FragPosition& to) const;
    CFragIterator Whole() const;
    const FragPosition& Start() const { return m_start; }
    const FragPosition& End() const { return m_end; }
    bool IsClosed() const { return m_closed; }
    double Length() const { return m_length; }
    // From the frag's start to the position.
    double DistanceTo(const FragPosition& position) const;
    // The position at the distance from the start (clamped to the frag).
    FragPosition At(double distance) const;
    FragInterval WholeInterval() const { return {m_start, m_end, 0, m_length}; }
    bool IsWhole(const FragInterval& interval) const;

private:
    const CFragQueries* m_frag = nullptr;
    FMsArray m_points;
    FGridC m_grid;
    std::uint64_t m_pass = 0;
    FragPosition m_start;
    FragPosition m_end;
    bool m_closed = false;
    double m_length = 0;
};

// Keeps, along every pass, the stretches where the grown cutter touches the
// protected surfaces (or, keeping the exterior, where it is clear). Changes
// of contact are found by sampling each segment at the resolution and
// bisecting to the tolerance; the contact stretches are then joined within
// their coarse stretch, extended, merged, and complemented for the other
// side. One trimmer, one worker thread.
class CSurfaceTrimmer : public IPassTrimmer
{
public:
    // A resolution or tolerance that is not above 0 (or is NaN), or a
    // negative or NaN length setting, raises "Bad input data.".
    void Setup(const SSurfaceTrimSettings& settings, ISurfaceContact* contact);
    bool IsSetUp() const { return m_contact != nullptr; }
    // A trimmer that skips hands every key of TrimPassList back untouched:
    // the finished passes it would trim were cut with a tool that already
    // clears what it protects.
    void SetSkip(bool skip) { m_skip = skip; }
    bool Skips() const { return m_skip; }
    const SSurfaceTrimSettings& Settings() const { return m_settings; }

    // The stretches of the frag to keep (in frag order, the seam stretch
    // last); trimmedOut, when given, receives the others. Not set up, the
    // whole frag is kept: trimming that was never set up removes nothing.
    FragIntervalList TrimFrag(const CTrimmedFrag& frag, FragIntervalList* trimmedOut,
                              LiveWorkUnit& unit);
    // The kept frags of every key: a frag kept whole keeps its key, every
    // other kept stretch becomes a new frag. The stretches trimmed away go
    // the same way into trimmedOut when it is given. A NaN pass point
    // raises "Bad input data." after an error line naming the frag.
    EntityList TrimPassList(CEntityDatabase& database, const EntityList& keys,
                            EntityList* trimmedOut, LiveWorkUnit& unit);

    // Works level by level from now on. Only cutters whose every radius
    // lies within the flat radius plus the weave's ball are answered from
    // the loops; for any other the loops could call a colliding shaft or
    // holder clear, so the trimmer then keeps dropping.
    void SetupLevels(SSurfaceTrimLevels levels);
    bool WorksPerLevel() const { return m_perLevel; }
    // Slices the level at height and builds its loops; without levels, or
    // not set up, nothing happens. A level whose slice leaves no loops
    // answers every point with a drop.
    void PrepareLevel(double height, LiveWorkUnit& unit);
    // Points and segments that lie at or above the prepared level are
    // answered from its loops; trimming passes off every level (ramps,
    // non-planar passes) leaves the level with this.
    void LeaveLevel() { m_levelActive = false; }
    bool LevelLoopsValid() const { return m_loopsValid; }
    double LevelHeight() const { return m_levelHeight; }
    // The loops' own slice of a weave, into loops: false when it has none.
    static bool BuildLevelLoops(CWeave& weave, SLevelLoops& loops);

    // The level inputs of a passes collection: its frags whose toolpath lies
    // in one horizontal plane, by height descending, then key; the others in
    // collection order after them. Every member is in one of the two lists.
    void CollectLevelInputs(CEntityDatabase& database, CEntityKey collection);
    std::size_t InputCount() const { return m_levelInputs.size() + m_otherInputs.size(); }
    std::size_t LevelInputCount() const { return m_levelInputs.size(); }
    // The i-th input in trimming order; a level input prepares its level
    // when it is the first or its height differs from the prepared one, any
    // other input is trimmed off every level.
    CEntityKey GetInputToolpath(std::size_t i, LiveWorkUnit& unit);

    // IPassTrimmer: raw grids, trimmed while they are written.
    bool WantsPreparationAtHeight() const override { return m_perLevel && IsSetUp(); }
    void PrepareAtHeight(double height, LiveWorkUnit& unit) override { PrepareLevel(height, unit); }
    std::vector<std::vector<FragPositionPair>>
    Trim(const FMsArray& points, const std::vector<TGridC>& grids, LiveWorkUnit& unit) override;

    // Of each piece of the frag (a pair with an unset start standing for the
    // whole frag), the parts that lie in the stretches TrimFrag keeps.
    std::vector<FragPositionPair> TrimPieces(const CTrimmedFrag& frag,
                                             const std::vector<FragPositionPair>& pieces,
                                             LiveWorkUnit& unit);

    // The contact stretches of a span of the frag in one mode, appended to
    // out in walk order.
    void ScanSpan(const CTrimmedFrag& frag, const FragInterval& span, int mode,
                  FragIntervalList& out);

    // The interval steps, each on a list in frag order.
    // Joins consecutive stretches whose gap is at most the allowance; on a
    // whole closed loop the run starts after the longest gap.
    static FragIntervalList JoinRuns(const CTrimmedFrag& frag, const FragIntervalList& list,
                                     double allowance, bool wholeLoop);
    static FragIntervalList Extend(const CTrimmedFrag& frag, const FragIntervalList& list,
                                   double extension);
    // Mode 0 joins overlapping stretches, mode 1 those whose gap is at most
    // the join gap (none when it is 0 or less).
    static FragIntervalList Merge(const CTrimmedFrag& frag, const FragIntervalList& list, int mode,
                                  double joinGap);
    static FragIntervalList Complement(const CTrimmedFrag& frag, const FragIntervalList& list);

    std::uint64_t dropTests = 0;      // contact tests made with a drop
    std::uint64_t levelAnswers = 0;   // points answered clear from the level loops
    std::uint64_t clearSegments = 0;  // segments left unsampled, clear from the loops
    std::uint64_t intervals = 0;      // kept stretches answered

private:
    bool Contact(const Cxyz<double>& point, int mode);
    // The level answers for points at or above this height.
    bool LevelAnswers(double z) const;
    double InsideDistance(double x, double y, double searchRadius) const;
    // Whether the segment lies deep inside the loops, so that it needs no
    // sample; its end's answer is carried into deep.
    bool IsSegmentClear(CFragIterator& walk, int mode, bool knownStart, bool& deep);
    FragPosition RefineCrossing(CFragIterator& walk, double low, double high, bool lowState,
                                int mode);

    SSurfaceTrimSettings m_settings;
    ISurfaceContact* m_contact = nullptr;
    bool m_skip = false;

    bool m_perLevel = false;
    SSurfaceTrimLevels m_levels;
    CWeave m_slice;
    std::shared_ptr<SLevelLoops> m_loops;
    bool m_loopsValid = false;
    bool m_levelPrepared = false;
    bool m_levelActive = false;
    bool m_levelCovers[2]{};  // the loops answer for the mode's cutter
    double m_levelHeight = 0;
    double m_sliceHeight = 0;
    std::vector<std::pair<float, CEntityKey>> m_levelInputs;  // height negated, key
    std::vector<CEntityKey> m_otherInputs;
};
