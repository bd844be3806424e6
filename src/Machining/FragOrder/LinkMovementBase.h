#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkPathNode.h"

class CCutter;
class EvaBoxSet;
class ILinkMoveLinker;
class SampleSpacingTest;
class ToolBoxSet;
struct OrderedFragEntry;
struct SDropContact;

// One pocket of a roughing level: its closed boundary with its XY extent,
// whether a cut of it has been linked, and the heights between which the
// cutter may travel inside it (mm). Where the passes' sweep is known, a
// point counts as inside only where the cutter's footprint lies in it.
struct LevelRegion
{
    ToolBoxSet* boundary = nullptr;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool machined = false;  // set by the linker
    std::uint32_t word = 0;
    float low = 0, high = 0;
    ToolBoxSet* swept = nullptr;  // the level's passes
};

// The level regions of roughing passes that the linker hands its link moves;
// the default height holds where no region does, and footprint is the
// radius the passes swept by, 0 where the regions keep no sweep. Owned by
// the linker.
struct LevelRegionList
{
    float defaultHeight = 0;
    double footprint = 0;  // mm
    std::vector<LevelRegion> regions;
};

// Where the piece under test crosses a region boundary, with that region's
// heights.
struct SLinkCrossing
{
    double t = 0;
    double low = 0, high = 0;
};

// The path a cutter flies from one cut to the next, as a list of nodes
// (points and arc centres), and the machinery that makes it safe: it raises
// points by drops onto the surfaces and protected surfaces, splits pieces
// until their points lie close enough, keeps to the level regions of
// roughing passes and cleans the path afterwards. Removed nodes wait in a
// spare list for reuse, so a link allocates only while its path is longer
// than any it had before. A path that would grow past kMaxPathNodes, or
// points and settings that are not finite, make the move fail: the path
// goes back to its two ends and the move counts as raised, so that every
// caller treats the link as blocked. Built, read and destroyed on the
// linker's thread; the linker, spacing test, regions and style record are
// the caller's and must outlive the move.
class CLinkMovementBase : public TList<CSCutLConnect>
{
public:
    using Node = TList<CSCutLConnect>::iterator;

    // The most nodes one path may hold; enough for 200 mm at 0.01 mm.
    static constexpr std::int32_t kMaxPathNodes = 20000;
    // Pieces shorter than this in XY are never split (mm).
    static constexpr double kMinSplitDistance = 0.0001;

    CLinkMovementBase(ILinkMoveLinker& linker, const LevelRegionList* regions,
                      const SampleSpacingTest* spacing, std::int32_t startChoice,
                      double startClearance, std::int32_t endChoice, double endClearance,
                      const OrderedFragEntry* linkStyle, double fixedHeight, bool wanderMidpoints,
                      double wanderInitialOffset, double directPathTolerance,
                      double wanderDropHeight, bool interpolateHeights, bool smoothBlend,
                      double minArcAngleCosine);
    ~CLinkMovementBase() override;
    CLinkMovementBase(const CLinkMovementBase&) = delete;
    CLinkMovementBase& operator=(const CLinkMovementBase&) = delete;

    virtual bool CanRemovePoint(Node node) const;
    virtual Cxyz<double> DirectPosition(double t) const;
    virtual bool IsNearEnds(double x, double y) const;
    // The middle of the path, away from its ends, will go at rapid: it is
    // lifted with the clearance cutter, whatever the style.
    virtual bool RapidMiddle() const { return false; }
    virtual void SetPoint(Node node, const CSCutLConnect& element, std::int32_t kind);
    virtual void SetPointKind(Node node, std::int32_t kind);
    // The kind bits of a point kind 1 to 9 on the element; any other kind
    // only clears them. Bit 0x01 stays.
    static void ApplyPointKind(CSCutLConnect& element, std::int32_t kind);
    virtual void WanderedPosition(const Cxyz<double>& directPoint, CSCutLConnect& element,
                                  std::int32_t choice, Node before, Node after);

    // Path editing; nodes come from and go to the spare list.
    Node InsertNodeBefore(Node position);
    Node InsertElementBefore(Node position, const CSCutLConnect& element, std::int32_t kind,
                             std::int32_t choice);
    Node AppendPoint(const CSCutLConnect& element);
    Node RemoveNodes(Node first, Node last);
    void RemoveFreePoints(Node first, Node last);
    Node RemoveNode(Node node);

    // Iteration over points (arc centres stepped over).
    void NextPoint(Node& node, bool skipFree);
    void NextThreePoints(Node node, Node& a, Node& b, Node& c, bool skipFree);
    // first and the next two points after it, free points not skipped.
    void FirstThreePoints(Node first, Node& a, Node& b, Node& c);
    bool IsSingleArc(Node a, Node b) const;

    // Heights.
    bool LiftPoint(CSCutLConnect& point, std::int32_t choice);
    bool RegionHeightAt(const CSCutLConnect& point, bool high, double& height);
    // Whether the cutter at the point lies wholly in what the region's
    // level swept, where the regions know its sweep.
    bool FootprintSwept(const CSCutLConnect& point, const LevelRegion& region);
    SDropContact DropClearanceCutter(const CSCutLConnect& point, double startHeight);
    bool PieceNeedsSplit(const CSCutLConnect& a, const CSCutLConnect& b);
    // Whether the cutter could come deeper into the model than the spacing
    // test's chord tolerance along the piece: by the contact normals at its
    // ends, else by a drop halfway along it; always when one end is on the
    // model and the other free of it.
    bool ChordMayGouge(const CSCutLConnect& a, const CSCutLConnect& b);
    // Whether the straight piece from a to c passes lower than the chord
    // tolerance under a point of the path between them, freed or not.
    bool PassesUnderPoints(Node a, Node c) const;
    // Whether the vertical arc from s about c to e lies farther below its
    // chord than the spacing test's chord tolerance.
    bool ArcSagsPastChordTolerance(const CSCutLConnect& s, const CSCutLConnect& c,
                                   const CSCutLConnect& e) const;
    // Whether a point of the vertical arc under its centre from s about c to
    // e, taken as close as the chord tolerance asks for, has to be lifted.
    bool UnderArcLifts(const CSCutLConnect& s, const CSCutLConnect& c, const CSCutLConnect& e);
    // Whether a straight move from a to b, cut as it stands, would bring the
    // start cutter into the model: its far end and, as link pieces are
    // split, midpoints along it wherever the spacing test or the chord
    // check asks for one.
    bool StraightCutsIn(const CSCutLConnect& a, const CSCutLConnect& b);
    void LiftPath(Node first, Node last);
    // Whether the machining cutter of the path at the height z over (x, y)
    // stands in the surfaces, or the clearance cutter in the protected
    // surfaces.
    bool CutterInModel(double x, double y, double z);
    // Whether the straight piece from a to b keeps the cutter out of the
    // model along its whole length, not only at its points.
    bool StraightPieceClear(const CSCutLConnect& a, const CSCutLConnect& b);
    // The same for the arc from s about the centre c to e.
    bool ArcPieceClear(const CSCutLConnect& s, const CSCutLConnect& c, const CSCutLConnect& e);
    // Each straight piece of the finished path that would cut into the
    // model becomes a climb above its start, a level move at the height
    // that clears the model under the whole piece, and a descent.
    void RaiseCuttingPieces(Node first, Node last);
    void RemoveRedundantPoints(Node first, Node last);
    // An arc whose two radii differ by more than 3 % raises "Unspecified
    // exception." after an error line naming it.
    void RemoveSmallArcs(Node first, Node last);

    // The choice and clearance of a new point at (x, y).
    std::int32_t ChoiceAt(double x, double y) const;
    double ClearanceOf(std::int32_t choice) const;

    // What the linker reads back.
    Node StartNode() const { return m_startNode; }
    Node EndNode() const { return m_endNode; }
    std::int32_t PointCount() const { return m_pointCount; }
    double TopHeight() const { return m_topHeight; }
    double LargestRaise() const { return m_largestRaise; }
    double LinkLength() const { return m_pathLength; }
    bool Raised() const { return m_raised; }
    // The build gave up (node cap, non-finite input): the path is its ends,
    // joined over the clearance plane where they are finite.
    bool Failed() const { return m_failed; }
    std::int32_t Style() const;

protected:
    bool RegionMode() const;
    void SplitSegment(Node s, Node n, bool wander);
    void SplitHorizontalArc(Node s, Node c, Node e);
    void LiftVerticalArc(Node s, Node c, Node e);
    void NoteRaise(double before, double after);
    // Gives the build up: the path back to its two ends, up from one to the
    // clearance plane and down onto the other, failed and raised, and a
    // warning naming the ends.
    void Fail(const char* reason);
    bool OverNodeCap() const { return m_pointCount > kMaxPathNodes; }
    bool SpanClear(const Cxyz<double>& p, const Cxyz<double>& q, std::int32_t depth);
    // How far into the model a link's check lets the cutter come: the
    // spacing test's chord tolerance (mm).
    double ModelSlack() const;
    // How far apart the drops of that check stand along a piece (mm).
    double CheckSpacing() const;
    // The whole element of a fresh node.
    static CSCutLConnect FreshElement(const Cxyz<double>& p);
    // A finished drop of the machining cutter onto the surfaces alone, from
    // startZ to tipZ at (x, y), as bounds for CutterInModel there.
    void NoteSurfacesDrop(double x, double y, double startZ, double tipZ);

    Node m_startNode;
    Node m_endNode;
    std::int32_t m_pointCount = 0;
    double m_topHeight = 0;
    double m_largestRaise = 0;
    double m_minSplitDistance = kMinSplitDistance;
    double m_minArcAngleCosine;
    const SampleSpacingTest* m_spacingTest;
    TList<CSCutLConnect> m_spareNodes;
    bool m_smoothBlend;
    ILinkMoveLinker* m_linker;
    double m_wanderDropHeight;
    const LevelRegionList* m_levelRegions;
    const OrderedFragEntry* m_linkStyle;
    const CCutter* m_startCutter;
    const CCutter* m_endCutter;
    std::int32_t m_startChoice;
    std::int32_t m_endChoice;
    double m_startClearance;
    double m_endClearance;
    bool m_interpolateHeights;
    double m_fixedHeight;
    bool m_wanderMidpoints;
    double m_wanderInitialOffset;
    double m_pathLength = 0;
    bool m_raised = false;
    double m_directPathTolerance;
    TArray<SLinkCrossing> m_crossings;  // kept by capacity between pieces
    TArray<double> m_regionCrossings;   // one region's, the same
    // What CutterInModel's answers have shown: the linker's, shared by its
    // moves, or this move's own.
    static constexpr std::size_t kModelBoundsKept = 64;
    CLinkModelBounds m_ownModelBounds{kModelBoundsKept};
    CLinkModelBounds* m_modelBounds;
    // The last answers of RegionHeightAt: the end of one piece is the start
    // of the next, and a split point is asked again as the end of its piece.
    struct SRegionQuery
    {
        double x = 0, y = 0, z = 0;
        bool high = false;
        bool known = false;
        bool inside = false;
        double height = 0;
    };
    static constexpr std::size_t kRegionQueriesKept = 2;
    std::array<SRegionQuery, kRegionQueriesKept> m_regionQueries{};
    std::size_t m_nextRegionQuery = 0;
    bool m_failed = false;
};
