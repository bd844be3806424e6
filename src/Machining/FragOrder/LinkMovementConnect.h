#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"
#include "Machining/FragOrder/LinkMovementBase.h"
#include "Machining/Toolpath/FragQueries.h"

class PathWalker;

// The link move the general linker builds between two cuts: the path from
// the end of one cut to the start of the next, as a plain link (style 1),
// a clear-surface link whose middle takes the clearance cutter (style 2)
// or a surface-ramp link along a direct path between the cuts, whose new
// points may wander sideways to stay low (style 3); or a link along one
// horizontal arc. Built once per attempt by one build operation, read
// (path, length, top height, raise flags) and destroyed by the linker on
// its thread. Holds the evaluators of the rails it reads; everything else
// is the caller's.
class CLinkMovementConnect : public CLinkMovementBase
{
public:
    // What shapes a link between two cuts; angles in radians, lengths in mm.
    struct SSettings
    {
        double clearSurfaceWithin = 0;  // LinkClearSurfaceWithin
        double minArcAngle = -1;        // LinkMinArcAngle, -1 none
        bool smoothBlend = false;       // LinkSurfaceRampSmooth
        double directPathTolerance = -1;
        double trimMinOverlapDiff = 0;  // LinkTrimMinOverlapDiff
        double smoothingRadius = 0;     // LinkSmoothingRadius
        double minSmoothingAngle = 0;   // LinkMinSmoothingAngle
        double minThinningTolerance = 0;
        bool wanderMidpoints = false;
        double wanderInitialOffset = 0;                // LinkWanderInitialOffset
        std::pair<double, double> wanderRatios{0, 0};  // LinkWanderDistanceRatioLo, Hi
        double wanderDropHeight = -1;
    };

    // A link between two cuts: the machining cutter at the ends, the
    // second clearance for points lifted with the clearance cutter.
    CLinkMovementConnect(ILinkMoveLinker& linker, const LevelRegionList* regions,
                         const SampleSpacingTest* spacing, double startClearance,
                         double endClearance, const OrderedFragEntry* linkStyle,
                         const SSettings& settings);
    // A move on one level: one cutter and clearance throughout.
    CLinkMovementConnect(ILinkMoveLinker& linker, const LevelRegionList* regions,
                         const SampleSpacingTest* spacing, std::int32_t choice, double clearance,
                         const OrderedFragEntry* linkStyle, double fixedHeight,
                         double wanderDropHeight, bool interpolateHeights);
    ~CLinkMovementConnect() override;

    bool CanRemovePoint(Node node) const override;
    Cxyz<double> DirectPosition(double t) const override;
    bool IsNearEnds(double x, double y) const override;
    bool RapidMiddle() const override { return m_rapidMiddle; }
    void SetPoint(Node node, const CSCutLConnect& element, std::int32_t kind) override;
    void SetPointKind(Node node, std::int32_t kind) override;
    void WanderedPosition(const Cxyz<double>& directPoint, CSCutLConnect& element,
                          std::int32_t choice, Node before, Node after) override;

    // Builds, lifts and cleans the whole path between the two points.
    void BuildLink(const Cxyz<double>& start, const Cxyz<double>& end, bool finish);
    // The height the cutter needs at (x, y); builds no path.
    double HeightAt(double x, double y);
    // Both points lifted from the fixed height, then BuildLink between them.
    void LinkBetweenPoints(const Cxy<double>& p, const Cxy<double>& q);
    // A link along one horizontal arc about the centre; raised where the
    // cutter, cut along the arc at its heights, would come into the model.
    void BuildHelixLink(const Cxyz<double>& start, const Cxyz<double>& centre,
                        const Cxyz<double>& end, bool clockwise);
    // The two end nodes into an empty path.
    void StartPath();
    // Where the link starts and ends, for StartPath.
    void SetEndPoints(const Cxyz<double>& start, const Cxyz<double>& end);
    const Cxyz<double>& StartPoint() const { return m_startPoint; }
    const Cxyz<double>& EndPoint() const { return m_endPoint; }
    double PathLength(Node first, Node last) const;

    // Connect routines. ConnectPoints: the two points, StartPath, curls of
    // the linker's radii, length and arc check. ConnectWithCurls and
    // Retract work on a path that holds the two end nodes.
    void ConnectPoints(const Cxyz<double>& start, const Cxyz<double>& end);
    void ConnectWithCurls(double curlOverRadius, double curlDownRadius);
    // Whether SplitForClearZones gives the middle of the path between the
    // lead nodes the clearance cutter, which the rapids take.
    bool SplitsClearZones() const;
    void SplitForClearZones();
    // Up from the start to the height, across and down to the end; the
    // height of a one-level link between the raised ends when not given.
    // The descent is rapid down to DescentStopHeight and feeds below it.
    void Retract(bool heightGiven, double height);
    // A lead-out from the previous cut and a lead-in into the next, each
    // built on a temporary move of this one's settings, joined around a
    // curl connect or a retract. Either frag may be null.
    void ConnectWithLeads(CFragQueries* previous, CFragQueries* next, bool noArcOut, bool noArcIn,
                          bool searchOut, bool searchIn);
    void RetractWithLeads(CFragQueries* previous, CFragQueries* next, bool noArcOut, bool noArcIn,
                          bool searchOut, bool searchIn, bool heightGiven, double height);
    // Whether the join had to lift the lead-out or the lead-in over what it
    // met: the lead then climbs over and comes back down to where the link
    // goes on, and the plain lead is the way out of or into that cut.
    bool LeadOutRaised() const { return m_leadOutRaised; }
    bool LeadInRaised() const { return m_leadInRaised; }

    // Vertical leads: the point where the link proper begins (after the
    // lead-out of the previous cut) or ends (before the lead-in into the
    // next one). frag may be null; noArc asks for no lead arc; search
    // allows the overlap search of a lead arc that is not clear.
    Cxyz<double> LeadOut(CFragQueries* frag, bool noArc, bool search)
    {
        return Lead(frag, noArc, search, true);
    }
    Cxyz<double> LeadIn(CFragQueries* frag, bool noArc, bool search)
    {
        return Lead(frag, noArc, search, false);
    }
    Cxyz<double> Lead(CFragQueries* frag, bool noArc, bool search, bool startSide);
    // The caller rolls an untrimmed lead on a closed cut along the loop up
    // to the lead's far end itself; without it the path joins the loop's
    // end to the far end straight.
    void RollClosedLeads() { m_closedLeadsRolled = true; }
    // startSide: the lead-out, else the lead-in (as in the lead arc fitting
    // below).
    Cxyz<double> BuildLead(CFragQueries* frag, double radius, bool noArc, bool search,
                           bool startSide);
    // One node toward the cut of the side's lead: back along the path for
    // the lead-out, forward for the lead-in; end() past the path's end.
    Node TowardCut(Node node, bool startSide);
    // The vertical quarter arc of a side's lead at its cut node (false, and
    // no arc, for a zero radius or a cut with no direction but vertical);
    // the side's lead node becomes the arc's link end.
    bool InsertQuarterArc(double radius, bool startSide);
    bool InsertLeadOutArc(double radius) { return InsertQuarterArc(radius, true); }
    bool InsertLeadInArc(double radius) { return InsertQuarterArc(radius, false); }
    // The direction of a cut that leaves or enters the node vertically, a
    // being that vertical direction; vertical still when none other is found.
    Cxyz<double> VerticalCutDirection(Node node, Cxyz<double> a, bool startSide);

    // Lead arc fitting. startSide: the lead-out at m_startNode, else the
    // lead-in at m_endNode. The lead node is the node where the lead ends
    // on the link side; the searches move it.
    bool TestLeadArc(Node& lead, CFragQueries* cut, bool startSide, bool allowSearch);
    bool SearchLeadArc(Node& lead, CFragQueries* cut, double radius, double limit, bool startSide,
                       bool allowSearch);
    bool FindBetterArc(Node& lead, double radius, double limit, bool startSide);
    // joinedStraight: the linker will not cut the arc along the cut but join
    // the cut's end to the arc's far end by a straight move. That move, or on
    // a closed cut the level move from over the cut's end to the far end, is
    // checked: a fit whose move would cut into the model is refused.
    bool FitLeadArc(Node& lead, double radius, bool startSide, bool joinedStraight = false);
    // Where the protected surfaces stand for the stock earlier plans leave:
    // whether the lead from the side's cut end to the lead node, or the
    // pieces given (each from its first point to its last, about its centre
    // in a vertical plane where it has one), goes into that stock by more
    // than the links' slack. A finishing comes to its cut through air or
    // what was cut; false without protected surfaces.
    struct SLeadPiece
    {
        Cxyz<double> from{}, to{};
        const Cxyz<double>* centre = nullptr;
        // About a centre in the level plane: +1 anticlockwise, -1 clockwise.
        int turn = 0;
    };
    bool LeadGoesThroughStock(Node lead, bool startSide);
    // The same of a link that stays down between two cuts, along its path.
    // Such a link goes through the block the earlier plans left, where a
    // retract would not.
    bool LinkGoesThroughStock();
    // How far that stock stands above the tip at the point, as a link's
    // drop onto it measures it (0 without protected surfaces); whether a
    // piece goes into it anywhere by more than the slack; the pieces of the
    // path from first to last, centres holding their arcs' centres.
    double StockRise(const Cxyz<double>& p);
    bool PiecesGoThroughStock(const std::vector<SLeadPiece>& pieces);
    std::vector<SLeadPiece> PathPieces(Node first, Node last, std::vector<Cxyz<double>>& centres);
    // The piece of the cut next to the link into the path: at least the
    // length and three nodes, the whole frag when it is closed.
    std::int32_t CopyCutPiece(CFragQueries& cut, bool startSide, double minimumLength,
                              double heightOffset);
    Node VerticalLeadPoint(double height, bool startSide);
    void RemoveLeadInterior(bool startSide);
    void RemoveDuplicatePoints();
    bool IsLeadArcOnly(Node lead, bool startSide);

    // What one side's lead arc settled on. trim: the path length from the
    // cut's end to the arc's tangent point (negated on the lead-out side).
    struct SLeadResult
    {
        double trim = 0;
        double overlap = 0;
        double reach = 0;
        std::int32_t laps = 0;
        CEntityKey cut = kNoEntity;  // the frag whose piece was copied
    };
    SLeadResult LeadOutResult() const;
    SLeadResult LeadInResult() const;
    Node LeadOutNode() const { return m_leadOutNode; }
    Node LeadInNode() const { return m_leadInNode; }
    // Overlap trials made by FindBetterArc on this move, its temporaries
    // included.
    std::int64_t ArcTrials() const { return m_arcTrials; }
    const SSettings& Settings() const { return m_settings; }
    // A tightening, smoothing or arc join of this move stopped at a guard
    // limit instead of by its own rule.
    bool TighteningCapped() const { return m_tighteningCapped; }

    // The most overlap trials of one lead arc search.
    static constexpr std::int32_t kMaxArcTrials = 10000;
    // The overlap search never resolves finer than this fraction of the
    // lead radius, whatever LinkTrimMinOverlapDiff says.
    static constexpr double kMinOverlapResolution = 1.0 / 64;
    // The most lifts of one curl climb.
    static constexpr std::int32_t kMaxClimbSteps = 999;

    // Tightening and smoothing.
    void TightenPath(Node first, Node last);
    bool IsShortPath(Node first, Node last);
    std::int32_t AddSmoothingArcs(Node first, Node last, double radius);
    void JoinAdjacentArcs(Node first, Node last);
    void StraightenSmallArcs(Node first, Node last);

    // Wandering.
    Cxyz<double> WanderDirection(const CSCutLConnect& element) const;
    void ChooseWanderedPath(Node start, Node end);
    std::pair<double, double> AverageDirectDistances(Node start, Node end) const;
    std::pair<double, double> LargestTurnCosines(Node start, Node end);
    std::pair<double, double> RaisedPathLengths(Node start, Node end) const;
    void UndoWandering(Node start, Node end);

    // The most halvings of one wander search before it may be abandoned.
    static constexpr std::int32_t kWanderHalvings = 1000;
    // The most steps one tightening may take, whatever its counters say.
    static constexpr std::int64_t kMaxTightenSteps =
        4 * static_cast<std::int64_t>(kMaxPathNodes) * 100;

private:
    // Where the clearance cutter, grown by the end clearance, stands on the
    // surfaces over the end point; the end's own height when that is higher.
    double DescentStopHeight();

    void SetUpSurfaceRamp();
    bool CheckInputs(const Cxyz<double>& start, const Cxyz<double>& end);

    // Tightening steps.
    bool IsSupportingPoint(Node a, Node b, Node c, Cxyz<double>& tangent, double& t);
    void FreeDipPoint(Node first, Node& a, Node& b, Node& c);
    void TrimArcAtCorner(Node first, Node& a, Node& b, Node& c, const Cxyz<double>& tangent,
                         double t, std::int32_t& back, std::int32_t& front, bool arcBefore);
    Node ArcToCorner(Node p, Node c, Node q);
    // Moving the arc's end to the tangent point shortens the arc from its
    // other end by at least the minimum arc angle.
    bool ShrinksArc(const Cxyz<double>& centre, const Cxyz<double>& far, const Cxyz<double>& end,
                    const Cxyz<double>& tangent) const;
    void RemoveFreedPoints(Node first, Node last);
    void RaiseFreeRun(Node p, Node q);
    // The point before the node, free points stepped over, never before floor.
    Node PreviousPoint(Node node, Node floor);
    Node StopNode(Node last);
    void MoveTripleOn(Node& a, Node& b, Node& c);
    bool FitSmoothingArc(bool forward, Node corner, Node rangeEnd, const Cxyz<double>& centre,
                         double radius, Cxyz<double>& far, Cxyz<double>& metTangent, bool& metArc,
                         bool& coincident, Node& endNode);
    // Whether the smoothing arc from one end about the centre to the other
    // keeps the cutter out of the model and lies in a vertical plane, as it
    // is written; forward: the arc starts at the corner.
    bool SmoothingArcClear(const Cxyz<double>& from, const Cxyz<double>& centre,
                           const Cxyz<double>& to, bool forward, std::int32_t choice);
    void RemoveArcJoint(Node& a, Node& b, Node& c);

protected:
    // Both lead nodes, set.
    void SetLeadNodes(Node leadOut, Node leadIn)
    {
        m_leadOutNode = leadOut;
        m_leadInNode = leadIn;
        m_hasLeadOutNode = true;
        m_hasLeadInNode = true;
    }

    // Curls.
    struct SCurls
    {
        double ro = 0, rd = 0;
        Cxyz<double> co{}, a1{}, cd{}, b1{};
    };
    static SCurls CurlArcs(const Cxyz<double>& s, const Cxyz<double>& e, double rOver,
                           double rDown);
    bool ClimbCurl(std::int32_t choice, const Cxyz<double>& centre, const Cxyz<double>& arcStart,
                   Cxyz<double>& farEnd, TArray<Cxyz<double>>& climb);
    void InsertCurls(const SCurls& curls);
    // Lead-joined connections: the two temporaries, a curl connect or a
    // retract between their lead points, then the join.
    void BuildWithLeads(CFragQueries* previous, CFragQueries* next, bool noArcOut, bool noArcIn,
                        bool searchOut, bool searchIn, bool retract, bool heightGiven,
                        double height);
    void JoinLeads(CLinkMovementConnect& out, CLinkMovementConnect& in);

    // Lead arc fitting steps.
    struct SArcFit
    {
        double trim = 0, reach = 0, correction = 0;
        Cxyz<double> tangent{}, first{}, second{}, centre{};
        std::int32_t laps = 0;
        bool found = false;
    };
    // No arc: both ends at the anchor and the anchor raised by the radius.
    static SArcFit NoArcFit(const Cxyz<double>& anchor, double radius, bool startSide);
    SArcFit ArcFitToPath(PathWalker& walker, double radius, double overlap, bool startSide);
    SArcFit ClosedCutArcFit(PathWalker& walker, double offset, double radius, bool startSide,
                            bool level);
    std::pair<Cxyz<double>, Cxyz<double>> ClosedCutStartPoints(PathWalker& walker, double radius,
                                                               bool startSide);
    void InsertLeadArc(Node& lead, const Cxyz<double>& a, const Cxyz<double>& c,
                       const Cxyz<double>& b, bool startSide);
    bool ValidateLeadArc(Node& lead, const Cxyz<double>& a, const Cxyz<double>& c,
                         const Cxyz<double>& b, bool startSide);
    void StoreLeadResult(bool startSide, double trim, double overlap, double reach,
                         std::int32_t laps);
    double LeadRise(CFragQueries* frag, bool noArc, bool leadOut);

private:
    // The rails' points at a parameter, as DirectPosition blends them.
    struct SRailPoints
    {
        double t = 0;
        Cxyz<double> start{}, end{};
    };
    const SRailPoints& RailPointsAt(double t) const;

    CFragQueriesHolder m_startRail;
    CFragQueriesHolder m_endRail;
    static constexpr std::size_t kRailPointsKept = 8;
    mutable std::array<SRailPoints, kRailPointsKept> m_railPoints{};
    mutable std::size_t m_nextRailPoint = 0;
    mutable std::size_t m_railPointCount = 0;
    bool m_rampFromClosed = false;
    bool m_rampToClosed = false;
    Cxyz<double> m_startPoint{};
    Cxyz<double> m_endPoint{};
    TArray<Cxyz<double>> m_rampControls;
    double m_wanderRatioLo;
    double m_wanderRatioHi;
    double m_clearSurfaceWithin;
    double m_minThinningTolerance;
    double m_minArcAngle;
    Node m_leadOutNode;
    bool m_hasLeadOutNode = false;
    Node m_leadInNode;
    bool m_hasLeadInNode = false;
    bool m_leadOutRaised = false, m_leadInRaised = false;
    // Set from the curl connect's lift until the next path: its middle
    // will go at rapid, and a rapid stands LinkClearSurfaceBy over the
    // surfaces, where the stock of an earlier plan may stand.
    bool m_rapidMiddle = false;
    bool m_startCutClosed = false, m_endCutClosed = false;
    bool m_startCutLevel = false, m_endCutLevel = false;
    double m_startCutLength = -1, m_endCutLength = -1;
    double m_leadOutTrim = 0, m_leadInTrim = 0, m_leadOutOverlap = 0, m_leadInOverlap = 0;
    double m_trimMinOverlapDiff;
    CEntityKey m_leadOutCut = kNoEntity, m_leadInCut = kNoEntity;
    bool m_closedLeadsRolled = false;
    double m_leadInReach = 0, m_leadOutReach = 0;
    std::int32_t m_leadOutLaps = 0, m_leadInLaps = 0;
    double m_smoothingRadius;
    double m_minSmoothingAngle;
    float m_leadRadiusFactor;
    SSettings m_settings;
    std::int64_t m_arcTrials = 0;
    bool m_tighteningCapped = false;
};

// The upper common tangent of two circles over their centres in the link's
// vertical plane (the plane of s and e when the centres stand one above the
// other): a1 on the first circle (co, ro), b1 on the second (cd, rd).
void CurlTangentPoints(const Cxyz<double>& s, const Cxyz<double>& co, double ro,
                       const Cxyz<double>& e, const Cxyz<double>& cd, double rd, Cxyz<double>& a1,
                       Cxyz<double>& b1);

// The Bezier curve of the control points at t; exactly the first point at 0
// and the last at 1.
Cxyz<double> EvaluateBezier(TArray<Cxyz<double>> controls, double t);
