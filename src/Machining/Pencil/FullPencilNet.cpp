/*
 * Lays a grid of quads over the woven fibres, drops the cutter at the fibre crossings and samples
 * the quad edges between them, then scans the rows and pairs the chains found. BuildWeave has to
 * run before Build, since it sets the owner, the weave and the ranges that the later stages read.
 * The net is itself the root of the quad tree, so a walk up the parents from a grid quad ends at
 * it. Nodes, crossings and quad blocks come from pools the net owns, and freed nodes and quad
 * blocks go onto free lists for reuse.
 */
#include "Machining/Pencil/FullPencilNet.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "Core/LiveWorkUnit.h"
#include "Core/ThreadHeap.h"
#include "Core/Messages.h"
#include "Core/Exceptions.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/Tools/Cutter.h"

namespace {
// The source line the precision refusal reports.
constexpr std::int32_t kPrecisionLine = 358;

// One interval has to span the whole stretch by itself. With intervals 0 to 4 and 4 to 10, the
// stretch 2 to 6 is not covered although no gap lies in it. An empty fibre covers nothing.
bool CoveredBySingleInterval(const FibreIntervalList& fibre, float low, float high)
{
    for (const SFibreInterval& interval : fibre)
        if (interval.low <= low && interval.high >= high)
            return true;
    return false;
}
}  // namespace

// The topmost quad is cast to the net unchecked, so the quad must already be linked, through its
// parents, below a net.
FullPencilNet& PencilQuad::Net() const
{
    const PencilQuad* quad = this;
    while (quad->parent != nullptr)
        quad = quad->parent;
    return *static_cast<FullPencilNet*>(const_cast<PencilQuad*>(quad));
}

// A quad without a neighbour of its own on that side gets the one of its nearest ancestor that has
// one, which may be a coarser quad. Null means that no level up to the root has a neighbour there.
PencilQuad* PencilQuad::FirstNeighbourUp(Side side) const
{
    for (const PencilQuad* quad = this; quad != nullptr; quad = quad->parent)
        if (quad->neighbours[side] != nullptr)
            return quad->neighbours[side];
    return nullptr;
}

// Compares the heights of the contact points, not of the tips: a tip at 5 with its contact 1 above
// it (6) loses to a tip at 5.5 with its contact 0.2 above it (5.7). On a tie the earlier corner
// stays, and with no corners set the result is null.
CSCutLB* PencilQuad::LowestCorner(const CCutter& cutter) const
{
    CSCutLB* lowest = nullptr;
    float best = 0;
    for (CSCutLB* corner : corners) {
        if (corner == nullptr)
            continue;
        const float height =
            corner->tip.z + static_cast<float>(DecodeContactPoint(corner->contact, cutter).z);
        if (lowest == nullptr || height < best) {
            lowest = corner;
            best = height;
        }
    }
    return lowest;
}

// The source is left empty, so two chains never hold the same blocks.
PencilSubQuads::PencilSubQuads(PencilSubQuads&& other) noexcept
    : m_first(std::exchange(other.m_first, nullptr)), m_last(std::exchange(other.m_last, nullptr)),
      m_blocks(std::exchange(other.m_blocks, 0))
{
}

PencilSubQuads& PencilSubQuads::operator=(PencilSubQuads&& other) noexcept
{
    // On a self-move, Destroy would end the very blocks that are about to be taken over.
    if (this != &other) {
        Destroy();
        m_first = std::exchange(other.m_first, nullptr);
        m_last = std::exchange(other.m_last, nullptr);
        m_blocks = std::exchange(other.m_blocks, 0);
    }
    return *this;
}

void PencilSubQuads::PushBack(PencilQuadBlock* block)
{
    // The block may still carry a link from elsewhere; as the new last one it must end the chain.
    block->next = nullptr;
    if (m_last != nullptr)
        m_last->next = block;
    else
        m_first = block;
    m_last = block;
    ++m_blocks;
}

// Runs the destructors but does not give the storage back: that belongs to the net's pool. Use
// Release when the blocks are to be handed out again.
void PencilSubQuads::Destroy()
{
    for (PencilQuadBlock* block = m_first; block != nullptr;) {
        PencilQuadBlock* next = block->next;
        block->~PencilQuadBlock();
        block = next;
    }
    m_first = m_last = nullptr;
    m_blocks = 0;
}

void PencilSubQuads::Release(FullPencilNet& net)
{
    for (PencilQuadBlock* block = m_first; block != nullptr;) {
        // The link is read first, because releasing the block overwrites its storage with the free
        // list's own link.
        PencilQuadBlock* next = block->next;
        net.ReleaseQuadBlock(block);
        block = next;
    }
    m_first = m_last = nullptr;
    m_blocks = 0;
}

PencilQuadSuper::PencilQuadSuper() = default;

// Takes leaves that are not inert; other quads are ignored. A null super stands for the quad's
// own. The stack gets an entry only when the set reports the quad as newly inserted, so queueing a
// pending quad again does not stack it twice.
void QueueQuad(PencilQuadSuper* super, PencilQuad& quad, bool unchanged)
{
    if (quad.IsInert() || !quad.IsLeaf())
        return;
    PencilQuadSuper& target = super != nullptr ? *super : *quad.Super();
    if (target.pending.insert(&quad, unchanged))
        target.pendingStack.push_back(&quad);
}

// The stack gives the order, last in first out, and the set decides what still counts: an entry
// whose quad has left the set is skipped. The flag has a meaning only when a quad is returned.
PencilQuad* PencilQuadSuper::PopPending(bool& unchanged)
{
    while (!pendingStack.empty()) {
        PencilQuad* quad = pendingStack.back();
        pendingStack.pop_back();
        // The quad is read before the set is asked, so its storage must still exist even for an
        // entry that will be skipped.
        unchanged = quad->pendingUnchanged;
        if (pending.erase(quad) != 0)
            return quad;
    }
    return nullptr;
}

FullPencilNet::FullPencilNet()
{
    // Sets the root apart from the grid quads, which get 2 or 3.
    kind = 1;
}

FullPencilNet::~FullPencilNet()
{
    // Every quad goes before the storage of its block.
    grid.clear();
    subQuads.Release(*this);
    // The pool holds raw storage, so no destructors run here, and the size must match the one used
    // in AllocateQuadBlock.
    for (void* storage : m_quadPool)
        FreeHeapBlock(m_quadHeap, storage, kPoolBlock * sizeof(PencilQuadBlock));
    m_nodePool.Clear();
    m_crossingPool.Clear();
}

void FullPencilNet::BuildWeave(float spacing, float offset, IPencilNetOwner& owner,
                               double overthicknessIn, double crossingStepIn)
{
    m_owner = &owner;
    // Every drop of the net searches all contacts through the raw facets:
    // their corners' copies spare each facet a chain of record loads.
    owner.PencilSurfaces().KeepRawFacetCopies();
    ToolBoxSet& boundary = owner.PencilToolBoxSet();
    weave = CWeave(boundary, spacing + offset, spacing);
    overthickness = overthicknessIn;
    crossingStep = crossingStepIn;
    serialCounter = 0;
    crossingsReopened = false;
    freeNodes = nullptr;
    weave.FillFromToolBoxSet(boundary, offset, offset > 0 ? 1 : 0, true);
    weave.Weave(false);
    // Taken from the finished weave; Build tests these four ends for being finite and for
    // precision.
    xRange = {weave.xFibres.lo, weave.xFibres.hi};
    yRange = {weave.yFibres.lo, weave.yFibres.hi};
}

// Freed nodes go first; otherwise the newest pool block is used up from its end down to index 0. A
// reused node keeps its old contents apart from the cleared link, so the caller has to fill it.
CSCutLB* FullPencilNet::AllocateNode()
{
    if (freeNodes != nullptr) {
        CSCutLB* node = freeNodes;
        freeNodes = node->next;
        node->next = nullptr;
        return node;
    }
    if (m_nodesLeft == 0) {
        m_nodePool.emplace_back(kPoolBlock);
        m_nodesLeft = kPoolBlock;
    }
    return &m_nodePool.back()[--m_nodesLeft];
}

// Crossings have no free list: one handed out stays used until the pool is cleared.
PencilCrossing* FullPencilNet::AllocateCrossing()
{
    if (m_crossingsLeft == 0) {
        m_crossingPool.emplace_back(kPoolBlock);
        m_crossingsLeft = kPoolBlock;
    }
    return &m_crossingPool.back()[--m_crossingsLeft];
}

// Laid over the storage of a destroyed quad block, so the free list needs no memory of its own.
struct FullPencilNet::SFreeQuadBlock
{
    SFreeQuadBlock* next;
};

PencilQuadBlock* FullPencilNet::AllocateQuadBlock()
{
    void* storage;
    if (m_freeQuadBlocks != nullptr) {
        storage = m_freeQuadBlocks;
        m_freeQuadBlocks = m_freeQuadBlocks->next;
    } else {
        if (m_quadBlocksLeft == 0) {
            // The heap is remembered at the first allocation, because the destructor must return
            // the storage to that same heap.
            if (m_quadHeap == nullptr)
                m_quadHeap = GetThreadHeap();
            // The slot is made before the storage is requested, so a failing push_back cannot
            // leave storage that nothing owns.
            m_quadPool.push_back(nullptr);
            m_quadPool.back() = AllocateHeapBlock(m_quadHeap, kPoolBlock * sizeof(PencilQuadBlock));
            // A net that splits at all splits thousands of times: the storage
            // is filled through.
            PrefaultPages(m_quadPool.back(), kPoolBlock * sizeof(PencilQuadBlock));
            m_quadBlocksLeft = kPoolBlock;
        }
        storage = static_cast<PencilQuadBlock*>(m_quadPool.back()) + --m_quadBlocksLeft;
    }
    return new (storage) PencilQuadBlock;
}

void FullPencilNet::ReleaseQuadBlock(PencilQuadBlock* block)
{
    // The destructor must run before the link is built over the block's bytes. The old list head
    // is read into the new link before the member is replaced.
    block->~PencilQuadBlock();
    m_freeQuadBlocks = new (static_cast<void*>(block)) SFreeQuadBlock{m_freeQuadBlocks};
}

// The free list uses the same link as an owner's list of nodes, so the node must be off its
// owner's list before it is released.
void FullPencilNet::ReleaseNode(CSCutLB* node)
{
    node->next = freeNodes;
    freeNodes = node;
}

// Nodes on the free list still count: this is the number ever taken from the pool, not the number
// in use. Two pool blocks with 10 nodes left give 2 * kPoolBlock - 10.
std::size_t FullPencilNet::NodesHandedOut() const
{
    return m_nodePool.size() * kPoolBlock - m_nodesLeft;
}

std::size_t FullPencilNet::CrossingsHandedOut() const
{
    return m_crossingPool.size() * kPoolBlock - m_crossingsLeft;
}

// Gives a height that the tip cannot go below anywhere in the box, since the cutter must clear the
// contacts already known. For a contact at (0, 0, 10) and a box from x 3 to 5 at y 0, d2 is 25; if
// the profile stands 2 high there, the bound is 8 less the margin. The highest bound wins, and
// baseZ is the least returned.
double PencilRegionFloor(const CCutter& cutter, const double (&low)[2], const double (&high)[2],
                         std::initializer_list<const CSCutLB*> near, double baseZ)
{
    double floor = baseZ;
    if (cutter.profileRadiusSquared.empty())
        return floor;
    const double reach2 = cutter.profileRadiusSquared.back();
    for (const CSCutLB* n : near) {
        if (n == nullptr)
            continue;
        const Cxyz<double> c = DecodeContactPoint(n->contact, cutter);
        const double px = n->tip.x + c.x, py = n->tip.y + c.y, pz = n->tip.z + c.z;
        // The profile only rises outwards: the box's corner farthest from
        // the contact rests lowest on it.
        const double dx = std::max(std::fabs(px - low[0]), std::fabs(px - high[0]));
        const double dy = std::max(std::fabs(py - low[1]), std::fabs(py - high[1]));
        const double d2 = dx * dx + dy * dy;
        // A contact beyond the cutter's outer radius from the farthest corner gives no bound for
        // the whole box. Written as a negation, the test also skips a distance that is not a
        // number.
        if (!(d2 <= reach2))
            continue;
        // The contact comes back from its code and the tip from single
        // precision: the margin keeps the floor under the point it stands for.
        const double z = pz - cutter.HeightAtRadiusSquared(d2);
        // The margin grows with the height, as rounding errors do, and the added 1 keeps it from
        // vanishing near zero.
        floor = std::max(floor, z - kPencilFloorMargin * (1 + std::fabs(z)));
    }
    return floor;
}

double PencilDropFloor(const CCutter& cutter, float x, float y,
                       std::initializer_list<const CSCutLB*> near, double baseZ)
{
    // A box shrunk to one point, so the farthest corner is the point itself.
    const double at[2] = {x, y};
    return PencilRegionFloor(cutter, at, at, near, baseZ);
}

CSCutLB* FullPencilNet::DropNode(PencilQuadSuper& owner, float x, float y,
                                 std::initializer_list<const CSCutLB*> near)
{
    CSCutLB* node = AllocateNode();
    EvaBoxSet& surfaces = m_owner->PencilSurfaces();
    const CCutter& cutter = m_owner->PencilDropCutter();
    const bool smoothing = m_owner->PencilOverthicknessIsZero();
    // The list of the cluster the near nodes bound answers most drops; the
    // walk takes the rest. A drop from a floor below its answer ends as the
    // drop from the base does, only sooner: what the floor lets it pass over
    // stands no higher than a tip it reaches anyway, so the highest contact
    // is met all the same. A floor no contact rises above (the margin too
    // thin for a steep profile, or a node off the model) says nothing: the
    // drop is made from the base.
    if (near.size() == 0 || !clusterDrops.Drop(*node, surfaces, cutter, x, y, near)) {
        // Without near nodes the floor equals baseZ, and the first test below leads straight to
        // the drop from the base.
        const double floor = PencilDropFloor(cutter, x, y, near, surfaces.baseZ);
        if (!(floor > surfaces.baseZ) ||
            !(surfaces.DropCutterToNode(*node, x, y, floor, cutter, smoothing).tip.z >
              static_cast<float>(floor)))
            surfaces.DropCutterToNode(*node, x, y, surfaces.baseZ, cutter, smoothing);
    }
    ++dropCount;
    if (dropLog != nullptr)
        dropLog->emplace_back(x, y);
    // The node joins the list of the super that asked for it, which is how its owner finds it
    // later.
    node->next = owner.ownedNodes;
    owner.ownedNodes = node;
    return node;
}

// With nX fibres there are nX + 1 columns, the outermost being a border of zero width. For three
// fibres, column 0 runs from fibre 0 to 0, column 1 from 0 to 1, and column 3 from 2 to 2. Rows
// work alike. The order, upwards and to the right, matters: a quad takes its other corners from
// the quads below and to the left.
void FullPencilNet::BuildQuadGrid(LiveWorkUnit& unit)
{
    const std::int32_t nX = weave.xFibres.count, nY = weave.yFibres.count;
    columns = nX + 1;
    rows = nY + 1;
    grid.clear();
    // The full size is set before the loop, because quads point to neighbours that come later in
    // the grid and a growing vector would move them.
    grid.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t j = 0; j < columns; ++j) {
            PencilQuadSuper& q = GridQuad(j, i);
            const std::int32_t left = std::max(j - 1, 0), right = std::min(j, nX - 1);
            const std::int32_t lower = std::max(i - 1, 0), upper = std::min(i, nY - 1);
            q.xRange = {weave.xFibres.Position(left), weave.xFibres.Position(right)};
            q.yRange = {weave.yFibres.Position(lower), weave.yFibres.Position(upper)};
            // A quad drops its upper right corner alone, so each crossing is dropped once and the
            // quads around it share the node. The last row and column have no crossing there and
            // keep null.
            if (j < nX && i < nY)
                q.corners[kUpperRight] =
                    DropNode(*this, weave.xFibres.Position(j), weave.yFibres.Position(i));
            bool live = i > 0 && j > 0 && i < rows - 1 && j < columns - 1;
            if (live) {
                const auto [xLow, xHigh] = q.xRange;
                const auto [yLow, yHigh] = q.yRange;
                // An inner quad is left out when its four sides are each covered from end to end
                // by a single interval; one gap on one side keeps it live.
                live = !(CoveredBySingleInterval(weave.xFibres.Fibre(j - 1), yLow, yHigh) &&
                         CoveredBySingleInterval(weave.xFibres.Fibre(j), yLow, yHigh) &&
                         CoveredBySingleInterval(weave.yFibres.Fibre(i - 1), xLow, xHigh) &&
                         CoveredBySingleInterval(weave.yFibres.Fibre(i), xLow, xHigh));
            }
            PencilQuad* below = i > 0 ? &GridQuad(j, i - 1) : nullptr;
            PencilQuad* leftQuad = j > 0 ? &GridQuad(j - 1, i) : nullptr;
            q.neighbours[kBelow] = below;
            q.neighbours[kLeft] = leftQuad;
            q.neighbours[kRight] = j + 1 < columns ? &GridQuad(j + 1, i) : nullptr;
            q.neighbours[kAbove] = i + 1 < rows ? &GridQuad(j, i + 1) : nullptr;
            q.parent = this;
            q.kind = live ? 2 : 3;
            q.corners[kLowerRight] = below != nullptr ? below->corners[kUpperRight] : nullptr;
            q.corners[kUpperLeft] = leftQuad != nullptr ? leftQuad->corners[kUpperRight] : nullptr;
            q.corners[kLowerLeft] = below != nullptr      ? below->corners[kUpperLeft]
                                    : leftQuad != nullptr ? leftQuad->corners[kLowerRight]
                                                          : nullptr;
        }
        // With a single row the division would be by zero.
        if (rows != 1)
            unit.SetProgress(static_cast<float>(i) / static_cast<float>(rows - 1));
    }
}

// A quad samples its right and top edges; its left and bottom ones belong to the neighbours there,
// so a shared edge is sampled once. One live quad on either side is enough, hence the look at the
// neighbour: a quad that is not live still samples an edge for a live one.
bool FullPencilNet::SampleGridEdges(const SampleSpacingTest& biTangent, LiveWorkUnit& unit)
{
    const std::size_t size = grid.size();
    for (std::size_t index = 0; index < size; ++index) {
        PencilQuadSuper& q = grid[index];
        const auto isLive = [](const PencilQuad* quad) {
            return quad != nullptr && quad->kind == 2;
        };
        if ((q.kind == 2 || isLive(q.neighbours[kRight])) && q.corners[kLowerRight] != nullptr &&
            q.corners[kUpperRight] != nullptr)
            SampleEdge(q.corners[kLowerRight], q.rightList, q.rightRoot, q.corners[kUpperRight],
                       kNoNode, kNoNode, false, false, biTangent, true, true);
        if ((q.kind == 2 || isLive(q.neighbours[kAbove])) && q.corners[kUpperLeft] != nullptr &&
            q.corners[kUpperRight] != nullptr)
            SampleEdge(q.corners[kUpperLeft], q.topList, q.topRoot, q.corners[kUpperRight], kNoNode,
                       kNoNode, false, false, biTangent, false, true);
        unit.SetProgress(static_cast<float>(index + 1) / static_cast<float>(size));
    }
    return true;
}

bool FullPencilNet::Build(const SampleSpacingTest& biTangent, const SampleSpacingTest& stepTest,
                          LiveWorkUnit& unit)
{
    // Every value is checked for being finite before any comparison, so that
    // a not-a-number refuses the build instead of trapping or slipping by.
    const double spacings[] = {biTangent.minimumSpacing, stepTest.minimumSpacing};
    const float ends[] = {xRange.first, xRange.second, yRange.first, yRange.second};
    bool sound =
        std::all_of(std::begin(spacings), std::end(spacings),
                    [](double s) { return std::isfinite(s) && s > 0; }) &&
        std::all_of(std::begin(ends), std::end(ends), [](float e) { return std::isfinite(e); });
    if (sound) {
        float largest = 0;
        for (const float e : ends)
            largest = std::max(largest, std::abs(e));
        // Tests whether single precision can still halve the smaller spacing at three times the
        // largest coordinate. With 1000, e is 3000, where neighbouring floats lie about 0.00024
        // apart: a spacing of 0.0001 rounds away, f equals e and the build is refused, while 0.01
        // leaves a midpoint strictly between. An overflow to infinity also makes e and f equal.
        const float e = 3 * largest;
        const float s = static_cast<float>(stepTest.minimumSpacing < biTangent.minimumSpacing
                                               ? stepTest.minimumSpacing
                                               : biTangent.minimumSpacing);
        const float f = s + e;
        const float m = (f + e) * 0.5f;
        sound = !(e == f || m <= e || m >= f);
    }
    if (!sound)
        ThrowSourceLocationException("Machining\\FullPencilNet", kPrecisionLine,
                                     kMsgGenericAlgorithmFailure);
    {
        // The braces end each child unit before the next one starts on the same parent. The stages
        // must keep this order, as edges need the corners dropped by the grid.
        LiveWorkUnit child(unit, 0.2f);
        BuildQuadGrid(child);
    }
    {
        LiveWorkUnit child(unit, 0.4f);
        SampleGridEdges(biTangent, child);
    }
    {
        LiveWorkUnit child(unit, 0.9f);
        ScanRows(biTangent, stepTest, child);
    }
    // The pairing alone decides the result; what SampleGridEdges returns is not looked at.
    return PairChains();
}
