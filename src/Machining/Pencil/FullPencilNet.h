#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "Core/HeapContainers.h"
#include "Core/EntityKey.h"
#include "Core/Quaternion.h"
#include "Machining/Fibre/FibreInterval.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Pencil/PencilChain.h"
#include "Machining/Pencil/PencilClusterDrop.h"
#include "Machining/Pencil/PencilEdgeList.h"

class CCutter;
class CEntityDatabase;
class CPipeThinToolpath;
class CThreadHeap;
class EntityList;
class EvaBoxSet;
struct FilletJunctionEnd;
struct PencilFilletPiece;
class FullPencilNet;
class LiveWorkUnit;
class PencilQuadSuper;
class SampleSpacingTest;
class ToolBoxSet;

// What a pencil net reads of the plan that owns it: the tool box set the
// weave is laid over, the triangle box set of every drop, the drop cutter
// (grown by the pencil overthickness), the plan's own cutter that locates
// crossings, whether the overthickness is zero, and the checks of output
// points. The pencil passes, rest finishing, theoretical rest and fillet
// surface evaluators implement it; it outlives the net's build.
class IPencilNetOwner
{
public:
    virtual ToolBoxSet& PencilToolBoxSet() = 0;
    virtual EvaBoxSet& PencilSurfaces() = 0;
    virtual const CCutter& PencilDropCutter() const = 0;
    virtual const CCutter& PencilCutter() const = 0;
    virtual bool PencilOverthicknessIsZero() const = 0;
    // The output checks of written passes: at or above 0 the location is
    // in range (and may be moved), and whether a node lies in range.
    virtual std::int32_t AdjustContactPoint(CSCutL& location) = 0;
    virtual bool NodeInRange(const CSCutLB& node) = 0;

protected:
    ~IPencilNetOwner() = default;
};

// The relative margin a drop floor keeps below the heights it is made of.
inline constexpr double kPencilFloorMargin = 1e-5;

// The highest tip, at or above baseZ, that the cutter at (x, y) rests at on
// the contact point of one of the nodes near, less the margin: a height the
// drop there reaches at least, as each contact lies on the model. Nodes out
// of the cutter's reach set nothing.
double PencilDropFloor(const CCutter& cutter, float x, float y,
                       std::initializer_list<const CSCutLB*> near, double baseZ);
// The same for every point of the plan box [low, high] at once: the floor
// of its corner farthest from each contact.
double PencilRegionFloor(const CCutter& cutter, const double (&low)[2], const double (&high)[2],
                         std::initializer_list<const CSCutLB*> near, double baseZ);

// One quad of the pencil net: the net itself (kind 1), a live (2) or inert
// (3) top-level quad, or a quarter of a split quad (4 lower-left, 5
// lower-right, 6 upper-right, 7 upper-left). Corners and neighbours in the
// order lower-left/below, lower-right/right, upper-right/above,
// upper-left/left. A quad owns its top and right edge lists; the samples and
// crossings they point to belong to the net's pools. A net holds millions
// of quads, and every byte of one costs a megabyte or more: no virtual
// table, the four children side by side behind one pointer, and what the
// four share (their top-level quad, their serials) kept once in their block.
class PencilQuad
{
public:
    enum Corner
    {
        kLowerLeft,
        kLowerRight,
        kUpperRight,
        kUpperLeft
    };
    enum Side
    {
        kBelow,
        kRight,
        kAbove,
        kLeft
    };

    PencilQuad() = default;
    // Moves serve only the grid's one sizing, before any quad points at another.
    PencilQuad(PencilQuad&&) = default;
    PencilQuad& operator=(PencilQuad&&) = default;
    PencilQuad(const PencilQuad&) = delete;
    PencilQuad& operator=(const PencilQuad&) = delete;
    ~PencilQuad() = default;

    bool IsLeaf() const { return firstChild == nullptr; }
    bool IsInert() const { return kind == 3; }
    // The child at that corner of a split quad.
    PencilQuad* Child(std::int32_t corner) const { return firstChild + corner; }
    FullPencilNet& Net() const;
    // The top-level quad this one lies in (itself for the net and the
    // grid's quads), and its number in the order of the splits (-1 for
    // those).
    PencilQuadSuper* Super() const;
    std::int32_t Serial() const;

    // Splits this leaf; the answer of the last inner-edge sampling.
    bool Subdivide(const SampleSpacingTest& biTangent);
    // Mode 0 scan, 1 recount reopening closed crossings, -1 chaining (open
    // crossings only); the number of records. A scan or a recount keeps the
    // sides that held any (crossingSides); chaining with sidesKept reads no
    // other side.
    std::int32_t CollectCrossings(PencilCrossingVectors& vectors, std::int32_t mode,
                                  bool sidesKept = false);
    // The open crossings of the first side, in the order below, right,
    // above, left, that has any, the other sides left empty: all a chain
    // reads of a quad it passes through. With sidesKept, only the sides its
    // last scan found crossings on are read.
    void CollectExitCrossings(PencilCrossingVectors& vectors, bool sidesKept = false);
    // The crossings of one side into its vector; whether there were any.
    bool CollectSideCrossings(PencilCrossingVectors& vectors, Side side, std::int32_t mode);
    void CollectEdgeCrossings(PencilQuad& owner, PencilCrossingVector& out, PencilEdgeNode* low,
                              PencilEdgeNode* high, bool side, PencilQuad* far, bool rightEdge,
                              std::int32_t mode);
    void CollectNeighbourEdgeCrossings(PencilCrossingVector& out, bool leftSide, std::int32_t mode);
    // The quad owning the edge on that side and this quad's interval of it;
    // null when no ancestor has a neighbour there.
    PencilQuad* FindAncestorEdge(bool leftSide, PencilEdgeNode*& low, PencilEdgeNode*& high,
                                 bool& side);
    // The first neighbour on that side climbing through the parents.
    PencilQuad* FirstNeighbourUp(Side side) const;
    // The corner whose contact point lies lowest; null without corners.
    CSCutLB* LowestCorner(const CCutter& cutter) const;

    void MergeRightEdge();
    void MergeTopEdge();
    void ClearLeftBackLinks();
    void ClearBelowBackLinks();

    // What the climbs through the parents and the collection of crossings
    // read of every quad they pass comes first, within 64 bytes.
    PencilQuad* parent = nullptr;
    PencilQuad* neighbours[4] = {nullptr, nullptr, nullptr, nullptr};
    PencilEdgeNode* topRoot = kNoNode;
    PencilEdgeNode* rightRoot = kNoNode;
    std::int8_t kind = 1;
    // In its top-level quad's pending set.
    bool pendingMark = false;
    // Queued only for edge changes that left it the crossings it was last
    // scanned with (QueueQuad's unchanged).
    bool pendingUnchanged = false;
    // The sides (bit 1 << Side) its last scan or recount found open
    // crossings on. Every later crossing on its edges queues it for a scan
    // again, and a chain only closes them: until a recount reopens closed
    // ones, no other side holds an open crossing.
    std::uint8_t crossingSides = 0x0F;
    std::int32_t crossingCount = 0;
    // The four children of a split, in corner order; null in a leaf.
    PencilQuad* firstChild = nullptr;
    CSCutLB* corners[4] = {nullptr, nullptr, nullptr, nullptr};
    PencilEdgeList topList;
    PencilEdgeList rightList;
};

// The four quads one split makes, in corner order, the block of the split
// made next in the same top-level quad, that quad, and the first child's
// serial, the others' following in corner order.
struct PencilQuadBlock
{
    PencilQuad quads[4];
    PencilQuadBlock* next = nullptr;
    PencilQuadSuper* super = nullptr;
    std::int32_t serial = -1;
};
static_assert(std::is_standard_layout_v<PencilQuadBlock>,
              "a child finds its block from its own address");

namespace PencilQuadDetail {
// The block of a split's child (kind 4 to 7), the first child's address.
inline const PencilQuadBlock& BlockOf(const PencilQuad& child)
{
    return *reinterpret_cast<const PencilQuadBlock*>(&child - (child.kind - 4));
}
}  // namespace PencilQuadDetail

inline std::int32_t PencilQuad::Serial() const
{
    return kind >= 4 ? PencilQuadDetail::BlockOf(*this).serial + (kind - 4) : -1;
}

// The quads a top-level quad was split into, block by block in the order
// of the splits. The blocks' storage belongs to the net's pool; the quads
// are destroyed with this list.
class PencilSubQuads
{
public:
    // For range loops: the quads in order of their splits.
    template <class Quad> class Iterator
    {
    public:
        Iterator() = default;
        Iterator(PencilQuadBlock* block, std::int32_t index) : m_block(block), m_index(index) {}
        Quad& operator*() const { return m_block->quads[m_index]; }
        Quad* operator->() const { return &m_block->quads[m_index]; }
        Iterator& operator++()
        {
            if (++m_index == 4) {
                m_block = m_block->next;
                m_index = 0;
            }
            return *this;
        }
        bool operator==(const Iterator& other) const
        {
            return m_block == other.m_block && m_index == other.m_index;
        }

    private:
        PencilQuadBlock* m_block = nullptr;
        std::int32_t m_index = 0;
    };
    using iterator = Iterator<PencilQuad>;
    using const_iterator = Iterator<const PencilQuad>;

    PencilSubQuads() = default;
    PencilSubQuads(PencilSubQuads&& other) noexcept;
    PencilSubQuads& operator=(PencilSubQuads&& other) noexcept;
    PencilSubQuads(const PencilSubQuads&) = delete;
    PencilSubQuads& operator=(const PencilSubQuads&) = delete;
    ~PencilSubQuads() { Destroy(); }

    bool empty() const { return m_first == nullptr; }
    std::size_t size() const { return 4 * m_blocks; }
    iterator begin() { return {m_first, 0}; }
    iterator end() { return {}; }
    const_iterator begin() const { return {m_first, 0}; }
    const_iterator end() const { return {}; }

    void PushBack(PencilQuadBlock* block);
    // Destroys the quads and hands their blocks' storage to the net's pool.
    void Release(FullPencilNet& net);

private:
    // The quads destroyed, their storage left to the pool.
    void Destroy();

    PencilQuadBlock* m_first = nullptr;
    PencilQuadBlock* m_last = nullptr;
    std::size_t m_blocks = 0;
};

// The quads of one top-level quad that still await a scan. A quad only ever
// waits in its own top-level quad, so it carries its membership itself: a
// scan asks and changes it for every quad it queues and pops, which a tree
// of pointers made cost an allocation each.
class PencilPendingSet
{
public:
    // True when the quad was not in the set. A quad stays unchanged only
    // while every reason it waits for is.
    bool insert(PencilQuad* quad, bool unchanged = false)
    {
        if (quad->pendingMark) {
            quad->pendingUnchanged = quad->pendingUnchanged && unchanged;
            return false;
        }
        quad->pendingMark = true;
        quad->pendingUnchanged = unchanged;
        ++m_size;
        return true;
    }
    std::size_t erase(PencilQuad* quad)
    {
        if (!quad->pendingMark)
            return 0;
        quad->pendingMark = false;
        quad->pendingUnchanged = false;
        --m_size;
        return 1;
    }
    std::size_t count(const PencilQuad* quad) const { return quad->pendingMark ? 1 : 0; }
    bool empty() const { return m_size == 0; }
    // Every member was pushed on the stack when it came in.
    void clear(const TArray<PencilQuad*>& stack)
    {
        for (PencilQuad* quad : stack)
            erase(quad);
    }

private:
    std::size_t m_size = 0;
};

// A top-level quad of the net: it owns the quads it was split into, the
// nodes dropped inside it and the chains traced in it, and keeps the quads
// that still await a scan.
class PencilQuadSuper : public PencilQuad
{
public:
    PencilQuadSuper();
    PencilQuadSuper(PencilQuadSuper&&) = default;
    PencilQuadSuper& operator=(PencilQuadSuper&&) = default;
    ~PencilQuadSuper() = default;

    // Examines pending quads until none is left.
    bool Scan(const SampleSpacingTest& biTangent, const SampleSpacingTest& stepTest,
              LiveWorkUnit& unit);
    // The next quad of the set, taken out of it; unchanged tells whether it
    // waited only as QueueQuad's unchanged.
    PencilQuad* PopPending(bool& unchanged);

    // Samples an edge from start to end (both brackets kNoNode) or one
    // interval of it; true when it created or replaced anything.
    bool SampleEdge(CSCutLB* start, PencilEdgeList& list, PencilEdgeNode*& root, CSCutLB* end,
                    PencilEdgeNode* low, PencilEdgeNode* high, bool side, bool resample,
                    const SampleSpacingTest& biTangent, bool alongY, bool netOwns);
    bool RefineEdgeInterval(CSCutLB* start, PencilEdgeList& list, CSCutLB* end, PencilEdgeNode* low,
                            PencilEdgeNode* high, bool side, bool resample,
                            const SampleSpacingTest& biTangent, bool alongY, bool netOwns);
    void ComputeCrossing(PencilEdgeNode*& link, const CSCutLB& b, const CSCutLB& c,
                         PencilEdgeList& list, PencilEdgeNode* position,
                         const SampleSpacingTest& biTangent);

    void Chain(const SampleSpacingTest& stepTest);
    // The crossing vectors are the callers' storage, kept from leaf to leaf;
    // sidesKept as CollectCrossings takes it.
    void ChainQuad(PencilQuad& leaf, const SampleSpacingTest& stepTest,
                   PencilCrossingVectors& vectors, PencilCrossingVectors& scratch, bool sidesKept);
    void Unchain();
    void Kill(std::int32_t& released, std::int32_t& discarded);
    void Unkill();

    PencilSubQuads subQuads;
    CSCutLB* ownedNodes = nullptr;
    bool killed = false;
    bool chained = false;
    std::pair<float, float> xRange{kUnsetRangeMin, kUnsetRangeMax};
    std::pair<float, float> yRange{kUnsetRangeMin, kUnsetRangeMax};
    PencilPendingSet pending;
    TArray<PencilQuad*> pendingStack;
    TList<PencilChain> chains;

private:
    struct SInterval
    {
        PencilEdgeNode* low;
        PencilEdgeNode* high;
        bool side;
        std::int32_t depth;
    };
    // Bisects from first down, depth first, low half before high.
    void RunIntervalStack(const SInterval& first, CSCutLB* start, PencilEdgeList& list,
                          CSCutLB* end, const SampleSpacingTest& biTangent, bool alongY,
                          bool netOwns);
    void CrossingStep(PencilEdgeNode*& link, const CSCutLB& b, const CSCutLB& c,
                      PencilEdgeList& list, PencilEdgeNode* position,
                      const SampleSpacingTest& biTangent);
};

inline PencilQuadSuper* PencilQuad::Super() const
{
    if (kind >= 4)
        return PencilQuadDetail::BlockOf(*this).super;
    return static_cast<PencilQuadSuper*>(const_cast<PencilQuad*>(this));
}

// Puts quad into the pending set of super (or of its own top-level quad
// when super is null) and on its stack when it was not there. Inert and
// split quads are never queued. Unchanged: an edge of the quad gained
// samples, yet its crossings are what its last scan found; while its
// top-level quad is neither chained nor killed, that scan's answer stands.
void QueueQuad(PencilQuadSuper* super, PencilQuad& quad, bool unchanged = false);

// The pencil net: a grid of top-level quads over a weave, sampled along its
// edges until every two-contact place is bracketed, refined, and strung into
// chains, which after the build sit in the net's own chain list. Samples,
// crossing records and quad blocks come from pools of 1,024 freed only with
// the net; a killed quad's blocks serve later splits. Built,
// used and destroyed on one worker thread, on whose private heap everything
// lives; the owner must outlive the net's use.
class FullPencilNet : public PencilQuadSuper
{
public:
    static constexpr std::size_t kPoolBlock = 1024;

    FullPencilNet();
    ~FullPencilNet();
    FullPencilNet(const FullPencilNet&) = delete;
    FullPencilNet& operator=(const FullPencilNet&) = delete;

    void BuildWeave(float spacing, float offset, IPencilNetOwner& owner, double overthickness,
                    double crossingStep);
    // The grid, its edges, the row scan and the pairing; the pairing's
    // answer. A spacing lost against the coordinates in single precision,
    // or one that is not a finite number above 0, raises "Generic algorithm
    // failure." before anything is sampled.
    bool Build(const SampleSpacingTest& biTangent, const SampleSpacingTest& stepTest,
               LiveWorkUnit& unit);

    void BuildQuadGrid(LiveWorkUnit& unit);
    bool SampleGridEdges(const SampleSpacingTest& biTangent, LiveWorkUnit& unit);
    bool ScanRows(const SampleSpacingTest& biTangent, const SampleSpacingTest& stepTest,
                  LiveWorkUnit& unit);
    bool PairChains();

    // One chain as one new pass of kind 25, every height raised by offset.
    // Items with neither record nor node are left out with a warning line.
    void WritePencilPaths(CPipeThinToolpath& toolpath, PencilChain& chain, float offset,
                          const SampleSpacingTest& stepTest, bool lowest);
    // Closes a looped chain and, without overthickness, adds its end corners
    // as items where they stand off its ends.
    void ExtendChainEnds(PencilChain& chain, float offset, const SampleSpacingTest& stepTest);
    // Drops points between first and last (both included) until the step
    // test passes every neighbouring pair and no chord between the written
    // points may gouge by more than the step test's chord tolerance; the
    // number the step test asked for.
    std::int32_t RefinePencilPath(PencilChain& chain, TList<PencilChainItem>::iterator first,
                                  TList<PencilChainItem>::iterator last,
                                  const SampleSpacingTest& stepTest, bool log);
    // With overthickness: a point dropped halfway along each chord longer
    // in plan than the step test's chord tolerance, kept where it stands
    // higher than the chord by more than that tolerance, and the halves
    // looked at again.
    void ProbeChords(PencilChain& chain, const SampleSpacingTest& stepTest);

    // The fillet entities of the chains: strip surfaces (5043) along every
    // kept range and patches (5044) where three chain ends meet; out
    // receives the strips' keys united with the patches'.
    // The interior of the chains is measured over set; every surface point
    // is chopped against chopSet and the reference goes to the surfaces.
    EntityList& CreateFilletEntities(EntityList& out, CEntityDatabase& database, ToolBoxSet& set,
                                     std::int32_t facets, double epsilonInterior,
                                     const SampleSpacingTest* test, double thinTolerance,
                                     const Quaternion& rotation, double thickness,
                                     double flatBulgeFactor, ToolBoxSet& chopSet,
                                     CEntityKey reference);
    void CollectFilletPieces(TArray<PencilFilletPiece>& pieces, TArray<FilletJunctionEnd>& ends,
                             double cornerRadius, ToolBoxSet& set, double epsilonInterior,
                             const SampleSpacingTest* test, const CCutter& cutter,
                             std::int32_t facets);
    EntityList& BuildJunctionPatches(EntityList& out, CEntityDatabase& database,
                                     TArray<PencilFilletPiece>& pieces,
                                     TArray<FilletJunctionEnd>& ends, const CCutter& cutter,
                                     std::int32_t facets, const Quaternion& rotation,
                                     ToolBoxSet& chopSet, CEntityKey reference);

    // A node dropped at (x, y), owned by owner. The nodes near it, whose
    // contacts lie on the model, start the drop from the floor they set
    // (PencilDropFloor): the same node, sooner.
    CSCutLB* DropNode(PencilQuadSuper& owner, float x, float y,
                      std::initializer_list<const CSCutLB*> near = {});
    CSCutLB* AllocateNode();
    PencilCrossing* AllocateCrossing();
    // A block of four default quads, from the free list before any new one.
    PencilQuadBlock* AllocateQuadBlock();
    // Destroys the block's quads and puts its storage on the free list.
    void ReleaseQuadBlock(PencilQuadBlock* block);
    // A node back on the free list, to be handed out before any new one.
    void ReleaseNode(CSCutLB* node);

    IPencilNetOwner* Owner() const { return m_owner; }
    PencilQuadSuper& GridQuad(std::int32_t column, std::int32_t row)
    {
        return grid[static_cast<std::size_t>(column + row * columns)];
    }
    // The pools' counts, for the figures of a run.
    std::size_t NodeBlocks() const { return m_nodePool.size(); }
    std::size_t CrossingBlocks() const { return m_crossingPool.size(); }
    std::size_t NodesHandedOut() const;
    std::size_t CrossingsHandedOut() const;
    std::uint64_t dropCount = 0;
    // When set, the XY point of every drop is appended, so that the drops
    // can be timed alone.
    std::vector<std::pair<float, float>>* dropLog = nullptr;
    // The drops answered from their cluster's list.
    PencilClusterDrops clusterDrops;

    CWeave weave;
    double overthickness = 0;
    double crossingStep = -1;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    TArray<PencilQuadSuper> grid;
    std::uint32_t serialCounter = 0;
    CSCutLB* freeNodes = nullptr;
    // Set once a recount has reopened closed crossings: a quad beside the
    // recounted ones may hold open crossings on a side its last scan found
    // closed, and chains read every side from then on.
    bool crossingsReopened = false;

private:
    IPencilNetOwner* m_owner = nullptr;
    TList<TArray<CSCutLB>> m_nodePool;
    std::size_t m_nodesLeft = 0;
    TList<TArray<PencilCrossing>> m_crossingPool;
    std::size_t m_crossingsLeft = 0;
    // Raw storage for kPoolBlock quad blocks each, on the heap it came from.
    CThreadHeap* m_quadHeap = nullptr;
    TArray<void*> m_quadPool;
    std::size_t m_quadBlocksLeft = 0;
    // The storage of released blocks, linked through its first bytes.
    struct SFreeQuadBlock;
    SFreeQuadBlock* m_freeQuadBlocks = nullptr;
};
