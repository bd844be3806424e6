#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"
#include "Geometry/FloatBox.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Toolpath/FragPosition.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

// A straight pattern pass: the unit normal of its line in XY and the signed
// distance of the line from the origin along that normal.
struct PassLine
{
    double nx = 0;
    double ny = 0;
    double offset = 0;
};

// One clipped piece of a pattern pass, in order along the pass, and the two
// marks the clip and the gap joining leave on it.
struct PassPiece
{
    FragPosition start;
    FragPosition end;
    std::uint8_t mark = 0;
    std::uint8_t secondMark = 0;
};
using PassPieces = TArray<PassPiece>;
using PatternPieces = TArray<PassPieces>;

// A cutter location of a cut list. Bit 31 of the contact code, which the
// contact encoding leaves free, holds the in-region flag.
using CSCutL = SSpacingSample;
inline constexpr std::uint32_t InRegionFlag = 0x80000000u;
using CutList = TList<CSCutL>;
// The cut lists of one pass, one a polyline, and those of every pass.
using PassCutLists = TArray<CutList>;
using ProjectedPasses = TArray<PassCutLists>;

// A polyline of a pattern pass: 20-bit indices into the pattern points, four
// bytes a vertex.
using PatternPolyline = TArray<std::uint32_t>;
using PassPolylineList = TArray<PatternPolyline>;

// The most points a pattern may hold: its polylines index them in 20 bits.
inline constexpr std::size_t kMaxPatternPoints = std::size_t{1} << 20;

// Gaps along a pass are measured between piece ends computed in double from
// float points: a gap this much longer than the joining length still counts
// as equal to it.
inline constexpr double kGapRounding = 1e-6;  // mm

// Whether two piece ends are the same place of a pass: indices 0 and 1 both
// stand for the first segment.
bool SamePassPosition(const FragPosition& a, const FragPosition& b);

// The length along the pattern grid between two positions on it.
double LengthAlongPass(const FMsArray& points, const FGridC& grid, const FragPosition& from,
                       const FragPosition& to);

// The evaluator base of the pattern passes plans. A kind builds a flat
// pattern of passes (BuildPattern), which this base clips to the boundaries,
// joins across small gaps, lowers the cutter onto the model along by
// adaptive drop-cutter sampling, marks inside the contact and height limits
// and writes, level by level, as milling toolpaths whose order the kind
// records in the frag adjacency (LinkPass). One run, on the plan queue's
// worker thread; every container lives on that thread's private heap.
class EvaGridPassesPlan : public EvaMachiningBasePlan
{
public:
    EvaGridPassesPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaGridPassesPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // Joins consecutive pieces of a pass whose gap along it is at most gap.
    virtual void JoinPassGaps(PatternPieces& pieces, const FMsArray& points,
                              std::span<const FGridC> grids, double gap);
    // Fills PatternPoints, PassPolylines and PassLines, empty on entry.
    virtual void BuildPattern() = 0;
    // After pass index (counted over the run) was written and its frag added.
    virtual void LinkPass(std::size_t index) = 0;
    virtual void ExtendPasses(PatternPieces& pieces, const FMsArray& points,
                              std::span<const FGridC> grids);
    // Appends one piece list per grid from first on: the pieces inside the
    // boundaries, then extended and joined.
    virtual void ClipPassesToBoundaries(PatternPieces& pieces, const FMsArray& points,
                                        std::span<const FGridC> grids, std::size_t first);

    // The pieces as pattern polylines; lines, when given, one a grid. A
    // pattern past kMaxPatternPoints fails the run.
    void BuildPassPolylines(const PatternPieces& pieces, std::span<const PassLine> lines,
                            const FMsArray& points, std::span<const FGridC> grids);

    bool ComputePasses(LiveWorkUnit& unit);
    // Builds the triangle box set's cells over the boundaries for the cutter;
    // the drops need it.
    void PrepareModel(LiveWorkUnit& unit);
    void ProjectPasses(ProjectedPasses& output, LiveWorkUnit& unit);
    // ProjectSegment over the part of the segment where a drop can meet the
    // model; beyond it the cutter rests on the floor, sampled at its ends.
    bool ProjectWithinReach(CutList& list, const Cxy<double>& from, const Cxy<double>& to,
                            bool continuing);
    // Appends the segment's samples. False when the sampling did not settle
    // within DropsAllowed: the list then ends at the last settled point,
    // short of the segment's end.
    bool ProjectSegment(CutList& list, const Cxy<double>& from, const Cxy<double>& to,
                        bool continuing);
    // Halves the chords from the point on whose midway drop strays beyond
    // StepMachTolerance, and those along which the cutter could come deeper
    // into the model than it. False when that takes more than allowed
    // drops: the list then ends before the first chord left unsettled.
    bool SettleChords(CutList& list, CutList::iterator from, std::uint64_t allowed);
    // The drops the sampling of a segment of the length may take.
    std::uint64_t DropsAllowed(double length) const;
    void MarkCutPoints(CutList& list);
    void WriteCutList(const CutList& list, bool hasLine, const PassLine& line);

    // The point of the pattern as doubles.
    Cxy<double> PatternPoint(std::uint32_t index) const;
    const SampleSpacingTest& SpacingTest() const { return m_spacing; }
    // Drops made on the model by this evaluator so far; where the cutter
    // cannot reach the model its rest on the floor is no drop.
    std::uint64_t DropCount() const { return m_drops; }

    bool StaggerPasses = false;
    bool StaggerPhase = false;
    TMsArray PatternPoints{true, 0, 0, 0};  // x, y floats
    TArray<PassPolylineList> PassPolylines;
    TArray<PassLine> PassLines;

protected:
    // A positive finite MachStepover, else the run fails with its message.
    double RequireStepover();
    // The cutter dropped onto the model at a pattern point: every sample of
    // the run is one of these, so a measurement can tell them from the rest.
    virtual CSCutL Drop(const Cxy<double>& at);

private:
    bool NeedsSplit(const CSCutL& a, const CSCutL& b) const;
    double NextParameter(double t, const Cxy<double>& d, double length, const CSCutL& at) const;
    bool AcceptedInMode(const CSCutL& point, bool secondary);
    // Whether a drop at the point can meet anything; without a known reach,
    // every point can.
    bool InReach(const Cxy<double>& at) const;
    // The cutter the drops take: the plan's, or its probe.
    const CCutter& DroppedCutter() const;
    // The start of a drop at the point: the model's floor, raised to what
    // the recent contacts hold the cutter at.
    double LiftedStart(const Cxy<double>& at, const CCutter& cutter) const;
    // Warns, once a run, that a pass left out what it could not sample.
    void TellUnsettledSampling();

    SampleSpacingTest m_spacing;
    // Only its chord check is on: whether the cutter can gouge along a chord.
    SampleSpacingTest m_chordTest;
    double m_dropStart = 0;
    std::uint64_t m_drops = 0;
    bool m_strictSegments = false;
    bool m_unsettledTold = false;
    // The model's box grown by the cutter's reach, when the drops meet
    // nothing but the model's facets: outside it every drop rests on the
    // floor as m_floorDrop does, wherever the boundaries reach.
    std::optional<FloatBox> m_reach;
    CSCutL m_floorDrop{};
    // The contact points of the last drops that touched the model; off
    // when the cutter's tip is no bound for the next drop.
    bool m_liftStarts = false;
    std::array<Cxyz<double>, 4> m_recentContacts{};
    std::size_t m_recentNext = 0;
};
