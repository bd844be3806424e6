#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/Cxy.h"
#include "Platform/CString.h"
#include "Tessellation/TessLinear.h"

class CEntityDatabase;
class CFragQueries;
class EntityList;
class FMsArray;
class LiveWorkUnit;
class TGridC;
class TMsArray;

using PipePoint = Cxyz<double>;

// One geometric move of a pipe-thin toolpath: a straight move, an arc in plan
// (a helix when its heights differ) or an arc in a vertical plane. A plain
// record; its length is cached on first use.
class CCurveSegBase
{
public:
    static constexpr std::int32_t kOpen = 0;
    static constexpr std::int32_t kStraight = 1;
    static constexpr std::int32_t kArc = 2;
    static constexpr std::int32_t kVerticalArc = 3;
    static constexpr std::int32_t kChainEnd = 5;

    explicit CCurveSegBase(std::int32_t segKind = kOpen) : kind(segKind) {}
    static CCurveSegBase Straight(const PipePoint& start, const PipePoint& end,
                                  std::int32_t signal);
    // Becomes straight when an end lies too near the centre to give a radius.
    static CCurveSegBase Arc(const PipePoint& start, const Cxy<double>& centre,
                             const PipePoint& end, bool clockwise, std::int32_t signal);
    static CCurveSegBase VerticalArc(const PipePoint& start, const PipePoint& centre,
                                     const PipePoint& end, bool direction);

    // -1 for the kinds without geometry.
    double SquaredLength() const;
    double Length() const;
    PipePoint Start() const;
    PipePoint End() const;
    // Straight and arc segments only for 0 < t < 1.
    PipePoint PointAt(double t) const;
    // Straight and arc segments: the two parts either side of the point.
    void Split(const PipePoint& point, CCurveSegBase& first, CCurveSegBase& second) const;

    std::int32_t kind = kOpen;
    std::int32_t signal = 1;  // +1, -1, or 0 for pieces of both signs
    // Straight: start, end; vertical arc: start, centre, end.
    std::array<PipePoint, 3> points{};
    double sweep = 0;  // radians
    bool verticalArcFlag = false;
    mutable double squaredLength = -1;
    // Arc: the span in plan; vertical arc: the span in its own plane
    // (horizontal axis along the plane, height up, centre at the origin).
    ArcSpan2D arc{};
    double startHeight = 0;
    double endHeight = 0;
};

// Where a thin segment is cut: before (0), inside, or after (1) one piece.
// A piece index at or past the piece count means no cut.
struct SSplitPosition
{
    std::size_t piece = 0;
    double parameter = 0;
};

struct SDeviation
{
    double value = 0;
    SSplitPosition position;
};

struct CPipeThinSettings;

// A run of added moves (its pieces) together with the one chord or arc, its
// own geometry, that stands for them once the pass is refined.
class CThinSeg : public CCurveSegBase
{
public:
    explicit CThinSeg(std::int32_t segKind = kOpen) : CCurveSegBase(segKind) {}

    // The refinement's decisions; a piece index past the last piece is no
    // split.
    SSplitPosition FindSplit(const CPipeThinSettings& settings, bool signalCheck,
                             bool verticalArcCheck);
    void MeasureDeviation();
    SSplitPosition PositionAtDistance(double distance, double snapTolerance) const;
    // Where the first straight run of pieces (each keeping the direction of
    // the one before within the threshold's cosine) at least shortestRun
    // long (mm) starts or ends; piece count when none.
    std::size_t FindCorner(double threshold, double shortestRun) const;
    bool FitArc(const CPipeThinSettings& settings);
    bool IsOneSided() const;
    bool FitCircle(double tolerance, Cxy<double>& centre) const;
    Cxy<double> CentreFromArcs() const;

    // Cuts the piece the position names at its parameter when inside it and
    // moves the pieces from there on into the answer; false (and nothing
    // changed) when the position lies past the last piece.
    bool TakePieces(SSplitPosition position, CThinSeg& tail);
    // The copy of a single piece, or the straight chord from first start to
    // last end with signal +1.
    void RebuildChord();
    // The shared signal of the pieces, 0 when they differ, -1 without any.
    std::int32_t PiecesSignal() const;

    SDeviation lineDeviation{-1, {}};
    SDeviation straightness{-1, {}};
    SDeviation arcDeviation{0, {}};
    TList<CCurveSegBase> pieces;
};

// The eight values that steer the refinement of one pass.
struct CPipeThinSettings
{
    std::int32_t mode = 0;  // 0 each move alone, 1 chords, 2 chords and arcs
    double tolerance = 0;   // pipe radius, mm
    double minCosine = 0;   // straightness limit, its absolute value used
    double value3 = 0;
    double maxLength = 0;  // mm, 0 for none
    bool snapToPieceEnds = false;
    double cornerCosine = 1.0;
    double turnLimit = 0;
};

// The pass trimmer of the pass-trimming engine, as the writer sees it.
class IPassTrimmer
{
public:
    virtual ~IPassTrimmer() = default;
    virtual bool WantsPreparationAtHeight() const = 0;
    virtual void PrepareAtHeight(double height, LiveWorkUnit& unit) = 0;
    // For every grid the pieces to keep, empty when nothing of it is kept.
    virtual std::vector<std::vector<FragPositionPair>>
    Trim(const FMsArray& points, const std::vector<TGridC>& grids, LiveWorkUnit& unit) = 0;
};

// One pass: its settings and its thin segments, the last of which receives
// the added moves.
class CPipeThinPass
{
public:
    explicit CPipeThinPass(const CPipeThinSettings& passSettings) : settings(passSettings) {}

    void AddSegment(const CCurveSegBase& segment);
    // Ends the current chain at the point; true when the chain closed on
    // itself (no chain end was appended).
    bool AddPoint(const PipePoint& point, bool value, bool flag, bool continueChain);
    // The end of the chain before the trailing chain end, which is removed.
    void ContinueChain(PipePoint& point);
    bool IsClosed() const { return segs.empty() || segs.back().kind != CCurveSegBase::kChainEnd; }

    void SplitAtTurns(bool compareSignals);
    void Refine(bool signalCheck, bool verticalArcCheck);
    // Refines seg and what is split off it; answers the thin segment after them.
    TList<CThinSeg>::iterator RefineChords(TList<CThinSeg>::iterator seg, bool fitArcs,
                                           bool signalCheck, bool verticalArcCheck);

    // Appends the codes of the pass; true when it has length. count receives
    // the codes after the first.
    bool WriteGrid(bool horizontal, double height, TGridC& grid, TMsArray& points, bool closed,
                   std::uint64_t& count) const;
    void WriteBoundary(CEntityDatabase& database, EntityList& keys, const CString& name,
                       bool horizontal, double height, double minimumDiameter) const;

    // Crossing removal between the chords of the pass. Crossings with other
    // grids are removed over a tool box set, above this layer:
    // Machining/ToolBoxSet/GridCrossingRemoval.h.
    std::int32_t RemoveSelfIntersections();
    struct SCrossing
    {
        std::int32_t answer = 0;  // 0 none, 1 a thin segment, 2 with a point
        TList<CThinSeg>::iterator seg;
        PipePoint point{};
    };
    SCrossing FindCrossing();
    bool SplitAtCrossing(TList<CThinSeg>::iterator seg, const PipePoint& point, bool& changedSide);
    bool SplitThinSeg(TList<CThinSeg>::iterator seg);

    CPipeThinSettings settings;
    TList<CThinSeg> segs;
};

// True when the chords of the two thin segments cross in plan.
bool ChordsCross(const CThinSeg& a, const CThinSeg& b);

// The intermediate toolpath that pass engines write their moves into, then
// refined into chords and arcs and written as grids, toolpath or boundary
// entities. Used by one thread at a time; its storage is on that thread's
// private heap.
class CPipeThinToolpath
{
public:
    static constexpr std::int32_t kMeasuredPassKind = 30;
    static constexpr std::int32_t kInnerRacePassKind = 31;
    static constexpr std::int32_t kAlternatePassKind = 32;
    static constexpr std::int32_t kGeneralPassKind = 25;

    CPipeThinToolpath() = default;
    CPipeThinToolpath(const CPipeThinSettings& mainSettings, const CPipeThinSettings& alternate);
    virtual ~CPipeThinToolpath() = default;

    void Init(const CPipeThinSettings& mainSettings, const CPipeThinSettings& alternate);
    void Clear();
    bool IsHorizontal() const;

    void StartPass(const PipePoint& point, bool value, std::int32_t kind, bool continuePass);
    double BeginPass(const Cxy<double>& point, bool value, std::int32_t kind);
    void StartPassOfKind(const PipePoint& point);
    // Ends the chain of the last pass at the current point; true when the
    // chain closed on itself.
    bool EndChain();

    void AddPoint(const PipePoint& point, bool flag);
    void AddArc(const PipePoint& end, const Cxy<double>& centre, bool clockwise, bool flag);
    void AddArcPoint(const PipePoint& end, const Cxy<double>& centre, double radius, bool clockwise,
                     bool keepLargeCircle, bool flag);
    void AddVerticalArc(const PipePoint& end, const PipePoint& centre, bool direction);
    void AddVerticalArcPoint(const PipePoint& end, const PipePoint& centre, double radius,
                             bool direction);
    void AddHelix(const Cxy<double>& start, double startHeight, const Cxy<double>& end,
                  double endHeight, const Cxy<double>& centre, double radius, bool clockwise,
                  double stepPerTurn, bool continuePass);
    // One quarter of a profiled ramp turn for the linking engine: the plan
    // follows the arc about centre from start to end while the height follows
    // a vertical circle of radius profileRadius. The cursor, the profile
    // centre, position and angle are carried from call to call.
    void AddRampArc(const PipePoint& start, const PipePoint& end, const PipePoint& centre,
                    double radius, bool clockwise, PipePoint& cursor, PipePoint& out,
                    PipePoint& profileCentre, double profileRadius, std::int32_t& count, bool final,
                    double& profilePosition, double& profileAngle);
    // One frag as a new pass of kind 25; answers the segments walked. Unless
    // keepMode is set, a flat frag makes the toolpath horizontal at its height.
    std::int32_t AppendFrag(const CFragQueries& frag, bool keepMode, bool backwards);

    void FinishPasses();
    void RefinePasses();

    bool WriteGrids(TMsArray& points, std::vector<TGridC>& grids) const;
    void ToValueGrids(TMsArray& points, std::vector<TGridC>& grids, bool refine);
    void ConvertToGrids(TMsArray& points, std::vector<TGridC>& grids);
    // A large circular move fails the write with message 1220.
    void WriteToolpath(CEntityKey& key, CEntityDatabase& database, EntityList& fragKeys,
                       IPassTrimmer* trimmer, std::int32_t typeNumber, LiveWorkUnit& unit,
                       std::int32_t tag);
    void WriteBoundaries(CEntityDatabase& database, EntityList& keys, const CString& name,
                         double minimumDiameter) const;

    std::vector<CPipeThinPass> passes;
    double pointTolerance = 0.0003;  // mm: shorter arcs become straight moves
    CPipeThinSettings settings;
    CPipeThinSettings alternateSettings;
    bool horizontal = false;
    Cxy<double> planeDirection{0, 0};
    double height = 0;
    std::vector<std::int32_t> passKinds;
    std::int64_t measuredPass = 0;
    PipePoint lastPoint{};
    bool passValue = false;
    bool pointFlag = false;
    bool switchRule = false;
    bool andRule = false;
    bool compareSignals = false;
    bool continueChain = false;
    double chordTolerance = static_cast<float>(0.01);
    std::int32_t flagChanges = 0;
    std::int32_t verticalArcs = 0;
    bool largeCircle = false;

private:
    CPipeThinPass& LastPass();
    void AppendPass(std::int32_t kind);
    std::int32_t SignalTo(bool flag) const;
    void AddSegment(const CCurveSegBase& segment);
    TMsArray MakePointArray() const;
    void FailLargeCircle();
};
