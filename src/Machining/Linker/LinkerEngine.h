#pragma once
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/EntityTypeNumbers.h"
#include "Core/HeapContainers.h"
#include "Core/ValueList.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Cxy.h"
#include "Geometry/FloatBox.h"
#include "Machining/FragOrder/FragOrderTables.h"
#include "Machining/FragOrder/LinkMovementBase.h"
#include "Machining/Linker/LinkEngine.h"
#include "Machining/Linker/LinkerRamps.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/FragPosition.h"
#include "Machining/Tools/Cutter.h"

class CFragQueries;
class CLinkMovementConnect;
class CPipeThinToolpath;
class CToolpathFrag;
struct SHorizontalLeadSide;
class ToolBoxSet;
class EvaTessToolpathAreaClear;
class EvaToolBoxFrags;
class ILinkMoveLinker;
class LiveWorkUnit;

// What the engine asks of the linking plan it works for: the link moves'
// view of it, the record of frags it cannot reach, the trimming of a batch
// of linked frags into the output, and whether a point lies near a trim
// boundary. Answered by the general linker's evaluator on the run's thread.
class ILinkerEngineHost
{
public:
    virtual ~ILinkerEngineHost() = default;
    virtual ILinkMoveLinker& MoveLinker() = 0;
    // span: how far the frag's passes reach across, which is no more than
    // the least profile diameter a ramp needs.
    virtual void RecordInaccessibleFrag(CEntityKey frag, double span) = 0;
    virtual void OutputLinkedFrags(const EntityList& batch, LiveWorkUnit& unit) = 0;
    virtual bool NearTrimBoundary(const Cxyz<double>& point) = 0;
    // The point of the extension boundaries nearest in plan to the point;
    // false when there are none.
    virtual bool NearestExtensionBoundaryPoint(const Cxy<double>& point, Cxy<double>& nearest) = 0;
};

// Where an extension lead runs to: the boundary point, the end of the turn
// arc (the frag end when there is none), the unit direction of the run, and
// the turn circle's side (true clockwise) and centre.
struct SExtensionTarget
{
    Cxy<double> target;
    Cxy<double> arcEnd;
    Cxy<double> direction;
    bool side = false;
    Cxy<double> centre;
};

// One level of Z-level passes: the tool box set over its toolpath's closed
// levels, its height and the height of the level it follows (the top height
// when it follows none), and whether every frag of it has been linked.
struct SLevelEntry
{
    EvaluatorHolder<EvaTessToolpathAreaClear> boxSet;
    // The frags of the level, which the link moves read the cutter's sweep
    // from.
    EvaluatorHolder<EvaToolBoxFrags> swept;
    CEntityKey toolpath = kNoEntity;
    float levelHeight = 0;
    float previousHeight = 0;
    bool finished = false;
};

// The levels of the Z-level passes sorted by the height they follow, lowest
// first, with their toolpath keys in that order and the last look-up kept.
struct SLevelTable
{
    float topHeight = 0;
    std::vector<SLevelEntry> levels;
    EntityList orderedKeys{false};
    CEntityKey cachedKey = kNoEntity;
    std::int64_t cachedIndex = -1;
};

// The levels of the toolpaths under the keys, each reading the toolpath it
// follows through the adjacency; a toolpath that is not of the
// horizontal-area family raises 5726.
SLevelTable BuildLevelTable(CEntityDatabase& database, const EntityList& toolpaths,
                            const EvaFragAdjacency* adjacency);

// A point of an approach or retract path and its vertex signal: 0 a plain
// point, kSignalArcCentre or kSignalArcCentreOther the centre of an arc in
// a vertical plane from the entry before to the entry after it.
struct SSignalPoint
{
    Cxyz<double> point;
    std::int32_t signal = 0;
};
using SignalPointList = TList<SSignalPoint>;
inline constexpr std::int32_t kSignalArcCentre = 0x6000000;
inline constexpr std::int32_t kSignalArcCentreOther = 0x7000000;

// What one side's lead of a link movement settled on: the length to trim off
// the cut, the lead's rise and reach and the laps round a closed cut, and
// the frag its piece was copied from when that is another frag than the one
// led out of or into.
struct SLeadRead
{
    double trim = 0;
    double rise = 0;
    double reach = 0;
    std::int32_t laps = 0;
    CEntityKey replacement = kNoEntity;
};

// Whether a lead's trim of an open frag is to be withdrawn and the lead made
// again without trimming: it takes more than the limit or the whole frag (a
// closed frag is never trimmed, a lead from a replacement frag trims that).
bool WithdrawsTrim(const SLeadRead& lead, bool closed, double planLength, double maxTrim);

// The link movement's operations as the engine calls them.
Cxyz<double> MoveLeadOut(CLinkMovementConnect& move, CFragQueries& frag, bool search);
Cxyz<double> MoveLeadIn(CLinkMovementConnect& move, CFragQueries& frag, bool search);
SLeadRead MoveLeadOutResult(const CLinkMovementConnect& move, CEntityKey own);
SLeadRead MoveLeadInResult(const CLinkMovementConnect& move, CEntityKey own);
// Both leads and the link between them; with a retract, up to the given
// height or, without one, to the height the link needs.
// noArcOut and noArcIn ask for the plain lead on their side.
void MoveLinkFrags(CLinkMovementConnect& move, CFragQueries& from, CFragQueries& to, bool trimOut,
                   bool trimIn, bool noArcOut = false, bool noArcIn = false);
void MoveLinkFragsWithRetract(CLinkMovementConnect& move, CFragQueries& from, CFragQueries& to,
                              bool trimOut, bool trimIn, bool heightGiven, double height,
                              bool noArcOut = false, bool noArcIn = false);
void MoveRetract(CLinkMovementConnect& move, const Cxyz<double>& from, const Cxyz<double>& to,
                 bool heightGiven, double height);
void MoveConnectDirect(CLinkMovementConnect& move, const Cxyz<double>& from,
                       const Cxyz<double>& to);

// The linking engine: joins the ordered frags one pending frag after
// another with approaches, leads, links and retracts, writes the link pieces
// as small toolpaths of the link types and hands frags and pieces, in
// cutting order, to the output in batches. The record of a frag selects its
// link: 1 and 3 a direct link (3 as a surface ramp), 2 a link with leads, 4
// and 5 a surface or ramp link. Built with its evaluator, prepared again for
// every run; one run, one worker thread.
class CLinkerEngine final : public ILinkEngine
{
public:
    // Past this many frags waiting in the batch the batch goes to the
    // output: large enough that the trimming works on groups of frags, small
    // enough that a long run does not hold every frag key until its end.
    static constexpr std::int32_t kFlushLimit = 400;

    CLinkerEngine(ILinkerEngineHost& host, const SLinkerSettings& settings,
                  const SLinkerContext& context);
    ~CLinkerEngine() override;

    // ILinkEngine
    void Prepare(const EntityList& frags, EvaFragAdjacency* adjacency) override;
    void LinkFrag(CEntityKey frag, const OrderedFragEntry& link, LiveWorkUnit& unit) override;
    void LinkLastFrag(const OrderedFragEntry& link, bool rapidBreak, LiveWorkUnit& unit) override;
    bool HasPendingFrag() const override { return m_pending != kNoEntity; }
    double PendingFragLength() const override;
    double LinkedCuttingLength() const override { return m_linkedLength; }
    bool PreviousLinked() const override { return m_previousLinked; }
    CEntityKey CarriedLeadPiece() const override { return m_carried; }
    void FlushOutput(LiveWorkUnit& unit) override;

    // The flush limit; tests lower it to show batching.
    void SetFlushLimit(std::int32_t limit) { m_flushLimit = limit; }
    // The base height of the surfaces' box set, the floor of every probe.
    void SetBaseHeight(double height) { m_baseHeight = height; }

    // Set-up.
    static bool IsRoughingKind(std::int32_t passesKind);
    bool IsRoughingKind() const { return IsRoughingKind(m_settings->PassesKind); }
    void CollectToolpathFrags(CEntityKey frag, EntityList& out) const;
    EntityList CollectToolpathKeys(const EntityList& frags) const;
    void MergeToolpathExtents();
    void GroupFragsByToolpath();
    void SkipFrag(const CFragQueries& frag, const OrderedFragEntry& link);
    // The height of the level the frag's level follows; the frag's own
    // height when it is on no level of the table.
    double LevelHeightAbove(const CFragQueries& frag) const;

    // Dispatch and links; each answers the new pending frag.
    CEntityKey LinkNextFrag(CEntityKey pending, CEntityKey next, const OrderedFragEntry& link,
                            LiveWorkUnit& unit);
    CEntityKey LinkDirect(CEntityKey pending, CEntityKey next, const OrderedFragEntry& link,
                          LiveWorkUnit& unit);
    CEntityKey LinkFragPair(CEntityKey& current, CEntityKey next, const OrderedFragEntry& link,
                            bool emitCurrent, LiveWorkUnit& unit);
    CEntityKey LinkFirstFrag(CEntityKey frag, const OrderedFragEntry& link, LiveWorkUnit& unit);
    // Closes the toolpath after the pending frag; answers 0.
    CEntityKey LinkLastFrag(CEntityKey pending, const OrderedFragEntry& link, bool rapidBreak,
                            LiveWorkUnit& unit);
    double ClearingHeight(const Cxyz<double>& p, const Cxyz<double>& q);
    void AddOutputFrags(const EntityList& keys, LiveWorkUnit& unit);

    // The leads of along-curve passes on their compensation side: a plan
    // arc, the compensation run, a vertical arc and the rise, as a 5077
    // lead-out of the frag left and a 5078 lead-in of the frag entered
    // (either may be none); where the link leaves and reaches them.
    void MakeAlongCurveLeads(CEntityKey leave, CEntityKey enter, EntityList& outSet,
                             EntityList& inSet, Cxyz<double>& leadOutEnd,
                             Cxyz<double>& leadInStart);
    bool AlongCurveLeftSide() const;

    // Kind 4 stays on the surface where it can, kind 5 ramps in; the first
    // frag is entered by a helix or a profile ramp.
    CEntityKey LinkBySurfaceOrRamp(CEntityKey pending, CEntityKey next,
                                   const OrderedFragEntry& link, LiveWorkUnit& unit);
    CEntityKey RampIntoFirstFrag(CEntityKey frag, const OrderedFragEntry& link, LiveWorkUnit& unit);
    // The leads of core-roughing frags out to and in from the extension
    // boundaries: a turn arc when the boundary lies behind, a run towards it
    // shortened until clear, a vertical arc and a rise, as a 5077 lead-out
    // of the frag left and a 5078 lead-in of the frag entered (either may be
    // none). False, with nothing written, when there are no extension
    // boundaries: the frags then get the ordinary leads.
    bool MakeExtensionLeads(CEntityKey leave, CEntityKey enter, EntityList& outSet,
                            EntityList& inSet, Cxyz<double>& leadOutEnd, Cxyz<double>& leadInStart);
    // 1 a straight run from the end, 2 the turn arc alone, 3 the arc and a
    // run; 0 when there are no extension boundaries. a points away from the
    // frag.
    std::int32_t FindExtensionTarget(const Cxy<double>& end, const Cxy<double>& a, double radius,
                                     SExtensionTarget& target);
    // Whether a core-roughing frag is left or entered at the end by
    // extension leads.
    bool TakesExtensionLead(const CFragQueries& frag, const Cxyz<double>& end) const;
    // Both horizontal leads of one link, each side absent when its frag is
    // none: the plan arcs, shortened or dropped where their vertical arcs
    // collide, joined directly when a tangent line allows, written as a 5077
    // lead-out and a 5078 lead-in. True when it wrote no lead (the vertical
    // lead is still needed).
    bool BuildHorizontalLeads(EntityList& outSet, EntityList& inSet, SHorizontalLeadSide& out,
                              SHorizontalLeadSide& in, const OrderedFragEntry& link,
                              Cxyz<double>& leadOutEnd, Cxyz<double>& leadInStart);
    // One side of the horizontal leads at the frag's position: its circle
    // from the centre choice and its ramp angle.
    SHorizontalLeadSide HorizontalLeadSide(CEntityKey key, CFragQueries& frag,
                                           const FragPosition& at, double radius, bool leadIn);
    bool IsVerticalArcBlocked(const Cxyz<double>& start, const Cxyz<double>& centre,
                              const Cxyz<double>& end);
    void AppendSurfaceLink(CPipeThinToolpath& toolpath, const Cxyz<double>& from,
                           const Cxyz<double>& to);
    // Whether the side's arc from its frag point round to the tangent point
    // at its height would bring the machining cutter into the model.
    bool IsLeadArcBlocked(const SHorizontalLeadSide& side, bool leadIn, const Cxy<double>& tangent,
                          double tangentHeight);
    // Whether the machining cutter would come into the model anywhere round
    // the side's whole circle at the height of its frag point.
    bool IsLeadCircleBlocked(const SHorizontalLeadSide& side);
    // The trim search of one side: moves the side back along its frag while
    // its arc to the tangent point collides, the tangent point seen from the
    // other side's point (kept at its place round the circle without one);
    // answers whether a further search is worthwhile.
    bool SearchLeadTrim(SHorizontalLeadSide& side, bool leadIn, const Cxy<double>* other,
                        Cxy<double>& tangent, double& tangentHeight, bool link3D, bool& blocked);
    // The height a ramp into the frag starts from.
    double RampStartHeight(CEntityKey frag);
    // A ramp that follows the frag's pass backwards from its start up to
    // the top at the slope (round a closed frag's loop, along the stretch of
    // an open frag's pass before it): its places, the first at the top, and
    // the direction of travel there. False without a fall, or when an open
    // frag's pass before its start is too short or closed.
    bool BuildRampAlongPass(const CFragQueries& frag, double top, double slope,
                            SProfileRampRecord& ramp, Cxy<double>& direction);
    // Where the protected surfaces stand for the stock earlier plans leave:
    // whether that ramp goes into it by more than the links' slack.
    bool RampGoesThroughStock(const CFragQueries& frag, const SProfileRampRecord& ramp);
    // Whether a ramp or lead written for a finishing, a cut's stretch cut
    // again in it included, goes into the stock model by more than the
    // links' slack, tested as a lead's pieces are.
    bool WrittenLeadGoesThroughStock(const CPipeThinToolpath& lead);
    // The same for any kind of passes: whether the lead's pieces go through
    // the stock the linker knows of.
    bool LeadPiecesGoThroughStock(const CPipeThinToolpath& lead);
    // Whether the stretch of the frag that the lead's trim takes, cut again
    // as part of the lead, goes into the stock model so.
    bool TrimmedStretchGoesThroughStock(CEntityKey frag, CLinkMovementConnect& move,
                                        const SLeadRead& lead, bool leadIn);
    // Whether the lead that the movement lays along the pass a trimmed
    // piece was cut from, in place of the piece's own, goes into the stock
    // model so.
    bool ReplacementLeadGoesThroughStock(CLinkMovementConnect& move, const SLeadRead& lead,
                                         bool leadIn);

    // Stay-down links inside the machined area and the ramp writers.
    // Builders answer the written link's frag, or 0 when it would be too
    // long or leave the area.
    ToolBoxSet* AreaBoxSet(const CFragQueries& frag);
    bool IsPathInsideArea(const std::vector<Cxyz<double>>& path, ToolBoxSet& area);
    CEntityKey BuildStraightLink(const FragPosition& a, const FragPosition& b, ToolBoxSet* area);
    // An arc, line and arc on the level from a to b, where end becomes the
    // point it ends at; with a helix it ends tangent to the helix circle
    // instead of turning onto b.
    CEntityKey BuildArcLineArcLink(CFragQueries& fragA, CFragQueries& fragB, Cxy<double>& end,
                                   const FragPosition& a, const FragPosition& b,
                                   const SHelixEntry* helix, ToolBoxSet* area);
    // Whether a stay-down link may run farther than LinkMaxStayOnSurface.
    enum class EStayReach
    {
        kWithinLimit,
        kAnyLength,
    };
    // A stay-down link from where frag a ends to where frag b starts: an
    // arc-line-arc link, or for zig-zag roughing in one direction a straight
    // one, added to keys; nothing to add where the two meet in plan. False
    // when neither fits, or the ends lie too far apart for the reach.
    bool LinkAlongSurface(CEntityKey a, CEntityKey b, EntityList& keys, EStayReach reach);
    CEntityKey BuildHelixEntry(const SHelixEntry& helix, double dropPerRevolution);
    // The places of a profile ramp of the steps down the frag from the top
    // height; otherFrag when the ramp frag is not the frag entered.
    // The ramp's walk along an open frag turns at span from its start.
    SProfileRampRecord CollectProfileRamp(const CFragQueries& frag, std::int32_t steps,
                                          double topHeight, bool otherFrag,
                                          double span = std::numeric_limits<double>::infinity());
    CEntityKey BuildProfileRamp(const CFragQueries& frag, const SProfileRampRecord& ramp);
    // The profile ramp down the frag from the top height to its level, its
    // top raised to the stock earlier plans leave on its path where that
    // stands higher, as the links know it.
    SProfileRampRecord CollectRampOverStock(const CFragQueries& frag, double topHeight,
                                            bool otherFrag);
    // The highest the stock the links know of holds the cutter along the
    // ramp, no lower than its top; its top where they know of none.
    double StockTopAlongRamp(const CFragQueries& frag, const SProfileRampRecord& ramp);
    // How far a ramp from the top down an open frag goes before it turns
    // back: +infinity where it turns only at the frag's ends.
    double RampSpanOverStock(const CFragQueries& frag, double top);
    bool InAdjacentToolpaths(const CFragQueries& a, const CFragQueries& b);
    // The helix fit at the frag's entry point.
    bool FitEntryHelix(CEntityKey frag, Cxy<double>& centre, double& radius, bool& sense);
    bool PlaceHelixCentre(CFragQueries& frag, Cxy<double>& centre, double radius, bool sense);
    CEntityKey StayOrRampIntoClosedFrag(CEntityKey pending, CEntityKey next,
                                        const OrderedFragEntry& link, LiveWorkUnit& unit);
    CEntityKey RampIntoClosedFrag(CEntityKey pending, CEntityKey next, const OrderedFragEntry& link,
                                  LiveWorkUnit& unit);
    // How a ramp enters frag next after pending: down a helix where one
    // fits inside next, else along the profile ChooseRampProfile takes (next
    // itself or another one).
    struct SRampEntry
    {
        SHelixEntry helix;
        bool fits = false;
        CEntityKey profile = kNoEntity;
    };
    SRampEntry ChooseRampEntry(CEntityKey pending, CEntityKey next);
    CEntityKey RetractAndRamp(CEntityKey pending, CEntityKey next, const OrderedFragEntry& link,
                              LiveWorkUnit& unit);
    CEntityKey RampWithinPocket(CEntityKey pending, CEntityKey next, const OrderedFragEntry& link,
                                LiveWorkUnit& unit);
    // The pending frag is already output; answers the ramp to output.
    CEntityKey RampAfterSurfaceFailure(CEntityKey pending, CEntityKey next,
                                       const OrderedFragEntry& ramp, bool fits, SHelixEntry& helix,
                                       LiveWorkUnit& unit);

    // The frag to ramp down for entering the frag: the frag itself when its
    // profile is wide enough, else the nearest closed profile of its
    // toolpath whose turn has come (re-seamed at the place nearest), never
    // the frag left.
    CEntityKey ChooseRampProfile(CEntityKey frag, CEntityKey leaving, double minimumDiameter);
    // Leave a and reach the top of a profile ramp down b, or of a helix
    // into b; the ramp or helix frag into ramp. With emit, a heads the
    // connection.
    EntityList RetractToProfileRamp(CEntityKey a, CEntityKey b, bool otherFrag,
                                    const OrderedFragEntry& link, CEntityKey& ramp, bool emit,
                                    LiveWorkUnit& unit);
    void RetractToHelix(CEntityKey a, CEntityKey b, const OrderedFragEntry& link,
                        SHelixEntry& helix, CEntityKey& key, bool emit, LiveWorkUnit& unit);
    // The connections of ramp entries, their pieces in cutting order: leave
    // a and reach the point; leave a and enter b at the position, the rise
    // above b's level; leave a and reach the top of a helix, by a helical
    // lead when there is a vertical lead-in radius (output here).
    EntityList LinkToPoint(CEntityKey a, const Cxyz<double>& target, const OrderedFragEntry& link,
                           bool emit, LiveWorkUnit& unit);
    EntityList LinkIntoFragAt(CEntityKey a, CEntityKey b, const FragPosition& at, double rise,
                              const OrderedFragEntry& link, bool emit);
    void LinkToHelixStart(CEntityKey a, const Cxyz<double>& top, const Cxy<double>& centre,
                          double radius, bool sense, const OrderedFragEntry& link, bool emit,
                          LiveWorkUnit& unit);
    // Link pieces written and then not used, taken out of the database with
    // the toolpaths that hold them; cut frags are left alone.
    void DiscardLinkPieces(const EntityList& keys);

    // Frag pair services.
    bool ChooseLeadArcCentre(const CFragQueries& frag, const FragPosition& position, double radius,
                             Cxyz<double>& centre, std::int32_t& side);
    CEntityKey TrimFrag(CEntityKey frag, double length, bool atStart);

    // Approaches and retracts.
    void BuildSafePath(double clearance, double safeZ, const Cxyz<double>& point, bool home,
                       SignalPointList& path);
    void WriteApproach(double clearance, double safeZ, const Cxyz<double>& point,
                       LiveWorkUnit& unit);
    void WriteFinalRetract(double clearance, double safeZ, const Cxyz<double>& point,
                           bool rapidBreak, LiveWorkUnit& unit);
    bool CheckStraightMove(const Cxyz<double>& from, const Cxyz<double>& to, double& clearing);
    double SurfaceHeightAt(const Cxyz<double>& point, bool& below);
    // The point straight above p, no higher than top, from which the linking
    // cutter (grown by the stock and the links' clearance) stands clear of
    // the model: p itself when it does. A rapid starts or ends there and the
    // tool feeds between it and p, so that no rapid touches the part.
    Cxyz<double> ClearPointAbove(const Cxyz<double>& p, double top);
    // Where a rapid down onto p stops: no lower than ClearPointAbove, and
    // its margin over CutLevelAt, never above top.
    Cxyz<double> RapidStopAbove(const Cxyz<double>& p, double top);
    // Whether a rapid along the straight move keeps its margin off the
    // model and the stock left on it: the machining cutter grown by that
    // margin clears every sample of the move, which stands that margin
    // above CutLevelAt too.
    bool RapidStandsClear(const Cxyz<double>& from, const Cxyz<double>& to);
    // The lowest height straight above a hole's start, no lower than it,
    // down to which a rapid from top (clear, straight above it) keeps clear.
    double DrillingRapidStop(const Cxyz<double>& top, const Cxyz<double>& start);
    // The height down to which the levels linked so far have cut the stock
    // at (x, y), their ridges included; the top level's height where no
    // level's pocket holds the point, and -infinity for passes without
    // levels or whose links follow the levels' heights themselves.
    double CutLevelAt(double x, double y);
    // How high the stock may stand within reach of (x, y) once this plan's
    // levels linked whole have cut there, their ridges included; +infinity
    // where the levels say nothing of it.
    double StockCeilingAt(double x, double y, double reach);
    // The passes linked of the level at index, once it is linked whole, as
    // a set to measure from, built at the first ask; null where none was.
    ToolBoxSet* LevelCuts(std::size_t index);
    // The frags' passes as a set to measure from in the plane, arcs flat.
    std::unique_ptr<EvaToolBoxFrags> FlatPassesOf(const EntityList& frags);
    // Whether the centre and the rim samples of the disc of the radius about
    // (x, y) each lie within the cutter's radius of a linked pass of the
    // level at index: the level's cutter went over the whole disc.
    bool LevelSweptDisc(std::size_t index, double x, double y, double radius);
    // Whether no pass this plan has linked so far came within the cutter's
    // radius of the disc of the radius about (x, y): the stock model holds
    // what stands there.
    bool NoLinkedCutNear(double x, double y, double radius);
    // Whether the passes a trim to the boundaries kept cleared the stock at
    // (x, y) as the untrimmed passes would have: always when the passes were
    // not trimmed after they were made.
    bool TrimKeptTheCutAt(double x, double y);
    // How high the ridges stand that passes clearing an area side by side
    // leave between them: the cutter's height at half the stepover from its
    // axis, 0 within its flat and for passes that clear no area.
    double ClearingRidgeHeight();

    // Leads and output.
    double BuildLeadOut(CEntityKey frag, const OrderedFragEntry& link, CPipeThinToolpath& toolpath,
                        const Cxyz<double>& fragEnd, const Cxyz<double>& centre,
                        Cxyz<double>& leadEnd, bool noTrimSearch, bool fullMovement);
    double BuildLeadIn(CEntityKey frag, const OrderedFragEntry& link, CPipeThinToolpath& toolpath,
                       const Cxyz<double>& fragStart, const Cxyz<double>& centre,
                       Cxyz<double>& leadStart, bool noTrimSearch, bool fullMovement);
    void AppendFragLead(CPipeThinToolpath& toolpath, CEntityKey frag, CLinkMovementConnect& move,
                        double trimmed, double rise, double reach, std::int32_t laps, bool leadIn,
                        double heightOffset);
    void AppendMovementAsToolpaths(CPipeThinToolpath& toolpath, CLinkMovementConnect& move,
                                   EntityList& keys);
    // Whether a rapid along the move between two points of the movement,
    // straight or a vertical arc, keeps its margin off the model.
    bool MoveStandsClear(CLinkMovementConnect& move, CLinkMovementBase::Node from,
                         CLinkMovementBase::Node to);
    void BuildRetractLink(EntityList& keys, const Cxyz<double>& from, const Cxyz<double>& to);
    CEntityKey WriteLinkToolpath(CPipeThinToolpath& toolpath, std::int32_t type);
    // Writes the toolpath like WriteLinkToolpath and adds the frag of every
    // pass to the keys, so that no piece of a toolpath of several passes is
    // left out of the output.
    void WriteLinkPieces(CPipeThinToolpath& toolpath, std::int32_t type, EntityList& keys);
    // Writes the toolpath and hands every piece to the output.
    void EmitLinkPieces(CPipeThinToolpath& toolpath, std::int32_t type, LiveWorkUnit& unit);
    void EmitFrag(CEntityKey frag, LiveWorkUnit& unit);
    void RetireFrag(const CFragQueries& frag);

    // Read back by tests and the evaluator.
    const SLevelTable& LevelTable() const { return m_levels; }
    const LevelRegionList& LevelRegions() const { return m_regions; }
    const FloatBox& PassesBox() const { return m_passesBox; }
    const EntityList& RetiredFrags() const { return m_retired; }
    CEntityKey PendingFrag() const { return m_pending; }
    const OrderedFragEntry& PreviousLink() const { return m_previousLink; }
    // The record the last next-frag link was made with.
    const OrderedFragEntry& LastNextLink() const { return m_lastNextLink; }
    const EntityList& Batch() const { return m_batch; }
    std::size_t ToolpathTableSize() const { return m_toolpathFrags.size(); }

private:
    // How a frag is left for a ramp entry: the frag that heads the
    // connection (none when it is output already, its shortened copy when
    // its lead trims it), the lead-out pieces and where they end.
    struct SRampLeaving
    {
        CEntityKey head = kNoEntity;
        EntityList leadOut{false};
        Cxyz<double> end;
    };
    SRampLeaving LeaveFragForRamp(CEntityKey a, const OrderedFragEntry& style, bool emit,
                                  bool intoFrag);
    // One side's extension lead into keys, where the link meets it into
    // point; false when there are no extension boundaries.
    bool BuildExtensionSide(CEntityKey frag, bool leadIn, EntityList& keys, Cxyz<double>& point);
    // A stay-down connection starts no lower than a ramp into a starts: the
    // rise to it into the toolpath; answers where the connection starts.
    Cxyz<double> RaiseToRampStart(CPipeThinToolpath& toolpath, CEntityKey a,
                                  const Cxyz<double>& end);
    // The connection from the end of a's lead-out to target under the
    // retract style: the retract link into keys, or the stay-down move
    // along the model into the toolpath; where that move would go through
    // the stock an earlier plan left, the retract link in its place.
    void LinkToRampTarget(CPipeThinToolpath& toolpath, CEntityKey a, const Cxyz<double>& end,
                          const Cxyz<double>& target, const OrderedFragEntry& style,
                          EntityList& keys);
    // The height a ramp into the frag falls from under the record: the
    // record's height, never below the frag's level.
    double RampTopHeight(CEntityKey frag, const OrderedFragEntry& link);
    // A fresh helix record with the circle of the helix fit into the frag,
    // and whether it fits (never with profile ramping chosen).
    bool FitHelixInto(CEntityKey frag, SHelixEntry& helix);
    // Takes a re-seamed copy of a profile out of the database when the ramp
    // does not run on it; a frag of the run is kept.
    void DiscardRampCopy(CEntityKey frag);
    // Joins the end of a ramp profile chosen away from the frag to the
    // frag's start along the surface, the join's pieces in keys. When the
    // join cannot be made the profile's copy is discarded and the answer is
    // the frag itself, to ramp on; otherwise it is the profile.
    CEntityKey JoinRampProfile(CEntityKey profile, CEntityKey frag, EntityList& keys);
    // Whether the frag is open for a kind 4 or 5 link: open, and of an
    // outer or island pass for zig-zag roughing.
    bool OpenForLinking(const CFragQueries& frag) const;
    // The level regions handed to a link move, or none.
    const LevelRegionList* RegionsForMoves() const;
    std::unique_ptr<CLinkMovementConnect> MakeMovement(const OrderedFragEntry& style,
                                                       double deviation, bool wander);
    std::unique_ptr<CLinkMovementConnect> MakeProbe(const OrderedFragEntry& style);
    CPipeThinToolpath MakeToolpath(const SThinningBlock& block) const;
    // The second thinning block narrowed for a surface ramp.
    SThinningBlock SurfaceRampThinning() const;
    // The lead into the toolpath's first frag (leadIn) or out of its last
    // one that needs no vertical lead: the along-curve, extension or
    // horizontal lead at the frag's start or end (at), its pieces, where the
    // approach or retract meets them (at's point when there are none), and
    // what it cut off the frag there (0 when nothing). vertical: none of
    // them could enter or leave the frag there.
    struct SEndLead
    {
        FragPosition at;
        EntityList keys{false};
        Cxyz<double> point{};
        double trim = 0;
        bool vertical = false;
    };
    SEndLead EndLead(CEntityKey key, CFragQueries& frag, bool leadIn);
    // The retract or surface link from a written lead-out to a written
    // lead-in, output at once.
    void LinkBetweenLeads(const Cxyz<double>& from, const Cxyz<double>& to,
                          const OrderedFragEntry& style, LiveWorkUnit& unit);
    // A profile ramp down the frag from the ramp height and the vertical lead
    // onto it: the lead-in and the ramp frag into keys, where the lead
    // starts into leadStart.
    // Where that ramp would go through the stock earlier plans leave, the
    // plain lead onto the frag instead.
    void RampDownInto(CEntityKey key, CFragQueries& frag, const OrderedFragEntry& link,
                      EntityList& keys, Cxyz<double>& leadStart);
    // The vertical lead into the first frag (leadIn) or out of the last one
    // through a link movement of the link record, made again without trimming when its trim is
    // withdrawn: the movement, where the approach or retract meets it, what
    // the lead settled on and whether its trim may be cut off the frag.
    struct SVerticalLead
    {
        std::unique_ptr<CLinkMovementConnect> move;
        Cxyz<double> point{};
        SLeadRead lead{};
        bool trims = false;

        // The lead runs along the frag itself and shortens it.
        bool TrimsFrag() const;
    };
    SVerticalLead VerticalLead(CEntityKey key, CFragQueries& frag, const OrderedFragEntry& link,
                               bool leadIn);
    // The vertical lead as it is written: down it and along the cut, or
    // along the cut and up it.
    CPipeThinToolpath WrittenVerticalLead(CEntityKey key, const SVerticalLead& made, bool leadIn);
    // Whether the vertical lead into the first frag (leadIn) or out of the
    // last one may trim it.
    bool EndLeadTrims(const CToolpathFrag& frag, bool leadIn) const;
    // The frag as the lead leaves it: shortened by the lead's trim, or whole.
    CEntityKey CutByLead(CEntityKey key, const SVerticalLead& made, bool leadIn);
    // The lead's run along the cut into the toolpath: along the frag it
    // replaced the cut's piece with, or along the frag where it trims it.
    void AppendCutLead(CPipeThinToolpath& toolpath, CEntityKey key, const SVerticalLead& made,
                       bool leadIn);
    // A vertical lead of a link movement of its own at the frag's end or
    // start into the toolpath; answers the length to trim off the frag.
    double BuildFullLead(CEntityKey frag, const OrderedFragEntry& link, CPipeThinToolpath& toolpath,
                         Cxyz<double>& point, bool noTrimSearch, bool leadIn);
    bool InaccessibleByArea(const CFragQueries& frag);
    void BuildToolAxisPath(const Cxyz<double>& p, double c, double b, SignalPointList& path);
    void BuildHomePointPath(const Cxyz<double>& p, double c, double b, SignalPointList& path);
    void FallBackFromHomePoint(SignalPointList& path, double g);
    void WriteSignalPath(const SignalPointList& path, bool backwards, std::int32_t type,
                         LiveWorkUnit& unit);
    // Moves the point end of a safe path up to where the rapid may stop, or
    // start when it rises from the point, and answers that point.
    Cxyz<double> RapidEndOfPath(SignalPointList& path, const Cxyz<double>& point, bool descends);
    // A straight feed from one point to the other as a link toolpath of its
    // own; nothing when they coincide.
    void WriteFeedPiece(const Cxyz<double>& from, const Cxyz<double>& to, std::int32_t type,
                        EntityList& keys);
    bool IsRapidType(std::int32_t type) const
    {
        return type == kTypeTessToolpathRapid || type == kTypeTessToolpathRapidBreak;
    }
    bool FragIsRapid(CEntityKey frag) const;
    CEntityDatabase& Database() const { return *m_context->database; }

    ILinkerEngineHost* m_host;
    const SLinkerSettings* m_settings;
    const SLinkerContext* m_context;

    FloatBox m_passesBox;
    std::map<CEntityKey, EntityList> m_toolpathFrags;
    std::map<CEntityKey, EntityList> m_toolpathFragsLeft;
    CEntityKey m_pending = kNoEntity;
    OrderedFragEntry m_previousLink{0};
    OrderedFragEntry m_lastNextLink{0};
    CEntityKey m_carried = kNoEntity;
    EntityList m_frags{false};
    EntityList m_toolpathKeys{true};
    SLevelTable m_levels;
    LevelRegionList m_regions;
    // The cuts linked so far where the links know the stock earlier plans
    // leave, which knows nothing of them: each frag with its box, and its
    // passes as a set to measure from, built at the first ask.
    struct SLinkedCut
    {
        CEntityKey frag = kNoEntity;
        CEntityKey toolpath = kNoEntity;
        FloatBox box;
        std::unique_ptr<EvaToolBoxFrags> passes;
    };
    std::vector<SLinkedCut> m_linkedCuts;
    // Each level's linked cuts, made at the first ask.
    std::vector<std::unique_ptr<EvaToolBoxFrags>> m_levelCuts;
    EvaFragAdjacency* m_adjacency = nullptr;
    bool m_previousLinked = false;
    EntityList m_retired{false};
    std::optional<CCutter> m_rapidCutter;               // made at the first rapid's test
    std::optional<double> m_ridgeHeight;                // made at the first rapid's end
    EvaluatorHolder<EvaToolBoxFrags> m_trimBoundaries;  // made at its first test
    // The per-toolpath frags the last ramp frag choice took its candidates
    // from.
    EntityList m_rampGroup{false};
    EntityList m_batch{false};
    std::int32_t m_flushLimit = kFlushLimit;
    std::int32_t m_pendingCount = 0;
    double m_linkedLength = 0;
    double m_baseHeight = 0;
};
