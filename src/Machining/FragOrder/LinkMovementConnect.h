#pragma once
#include <cstdint>
#include <utility>

#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Geometry/Cxy.h"
#include "Machining/FragOrder/LinkMovementBase.h"
#include "Machining/Toolpath/FragQueries.h"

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
    // A link along one horizontal arc about the centre.
    void BuildHelixLink(const Cxyz<double>& start, const Cxyz<double>& centre,
                        const Cxyz<double>& end, bool clockwise);
    // The two end nodes into an empty path.
    void StartPath();
    double PathLength(Node first, Node last) const;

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
    void SetUpSurfaceRamp();
    bool CheckInputs(const Cxyz<double>& start, const Cxyz<double>& end);

    // Tightening steps.
    bool IsSupportingPoint(Node a, Node b, Node c, Cxyz<double>& tangent, double& t);
    void FreeDipPoint(Node first, Node& a, Node& b, Node& c);
    void TrimArcAtCorner(Node first, Node& a, Node& b, Node& c, const Cxyz<double>& tangent,
                         double t, std::int32_t& back, std::int32_t& front, bool arcBefore);
    Node ArcToCorner(Node p, Node c, Node q);
    void RemoveFreedPoints(Node first, Node last);
    void RaiseFreeRun(Node p, Node q);
    // The point before the node, free points stepped over, never before floor.
    Node PreviousPoint(Node node, Node floor);
    Node StopNode(Node last);
    void MoveTripleOn(Node& a, Node& b, Node& c);
    bool FitSmoothingArc(bool forward, Node corner, Node rangeEnd, const Cxyz<double>& centre,
                         double radius, Cxyz<double>& far, Cxyz<double>& metTangent, bool& metArc,
                         bool& coincident, Node& endNode);
    void RemoveArcJoint(Node& a, Node& b, Node& c);

    CFragQueriesHolder m_startRail;
    CFragQueriesHolder m_endRail;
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
    bool m_startCutClosed = false, m_endCutClosed = false;
    bool m_startCutLevel = false, m_endCutLevel = false;
    double m_startCutLength = -1, m_endCutLength = -1;
    double m_leadOutTrim = 0, m_leadInTrim = 0, m_leadOutOverlap = 0, m_leadInOverlap = 0;
    double m_trimMinOverlapDiff;
    CEntityKey m_leadOutCut = kNoEntity, m_leadInCut = kNoEntity;
    double m_leadInReach = 0, m_leadOutReach = 0;
    std::int32_t m_leadOutLaps = 0, m_leadInLaps = 0;
    double m_smoothingRadius;
    double m_minSmoothingAngle;
    float m_leadRadiusFactor;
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
