/*
 * Turns traced chains into toolpath passes. WritePencilPaths closes a looped chain, then either
 * probes its chords, or refines it by the spacing test and joins its corners, or, when lowest is
 * set, leaves its items as they are; after that it writes the points in order. Refinement and
 * probing insert dropped nodes into the chain itself, so the caller's chain grows. ExtendChainEnds
 * is a separate, lighter step that adds end corners without refining. An item takes its place from
 * its crossing if it has one, otherwise from its nodes.
 */
#include <cstdint>
#include <iterator>

#include "Core/FloatCompare.h"
#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilOutput.h"
#include "Machining/Pencil/PencilSamples.h"
#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
using ItemIt = TList<PencilChainItem>::iterator;

bool IsLooped(const PencilChain& chain)
{
    return chain.startId != -1 && chain.startId == chain.endId;
}

// Items A, B, C with equal ids other than -1 become A, B, C, A, so the closing leg from C to A is
// refined and written like the others. The ids stay as they are, so each further call appends the
// front item again.
void CloseLoop(PencilChain& chain)
{
    if (IsLooped(chain) && !chain.empty())
        chain.push_back(chain.front());
}

const CSCutL& NodeASide(const PencilChainItem& item)
{
    // Both sides of a crossing are stored in a fixed order; swapped tells that the item's A side
    // is the second.
    return item.swapped ? item.crossing->second : item.crossing->first;
}

// Where the item's point is written (before the offset), as the chord
// test takes it.
SSpacingSample WrittenSample(const PencilChainItem& item)
{
    if (item.crossing != nullptr)
        return NodeASide(item);
    const CSCutLB& node = *item.nodeA;
    return {{node.tip.x, node.tip.y, node.tip.z}, node.contact};
}

PencilChainItem CornerItem(CSCutLB* corner)
{
    // The corner stands on both sides, so code that reads nodeB finds the same point there.
    return {corner, corner, false, nullptr};
}

// Whether the corner stands apart from the end item's node by more than the
// tolerance, heights raised by the offset alike.
bool CornerStandsOff(const CSCutLB& corner, const CSCutLB& node, float offset, double tolerance)
{
    const double dx = double(corner.tip.x) - node.tip.x;
    const double dy = double(corner.tip.y) - node.tip.y;
    const double dz = (double(corner.tip.z) + offset) - (double(node.tip.z) + offset);
    // Compares squares, and a distance equal to the tolerance does not count: offsets of 3 and 4
    // in plan give 25, which is not above a tolerance of 5 squared.
    return dx * dx + dy * dy + dz * dz > tolerance * tolerance;
}
}  // namespace

// The offset raises only the height, and lowest has no effect on an item with a crossing. With
// node heights 2 and 1.5 and an offset of 0.5, lowest gives 2.0 from nodeB, otherwise the result
// is 2.5 from nodeA. Equal heights take nodeB.
Cxyz<float> PencilChainItem::Position(float offset, bool lowest) const
{
    if (crossing != nullptr) {
        const CSCutL& at = NodeASide(*this);
        return {static_cast<float>(at.position.x), static_cast<float>(at.position.y),
                static_cast<float>(at.position.z + offset)};
    }
    if (nodeA == nullptr)
        return {0, 0, 0};
    const CSCutLB* node = nodeA;
    if (lowest && nodeB != nullptr && !(nodeA->tip.z < nodeB->tip.z))
        node = nodeB;
    return {node->tip.x, node->tip.y, node->tip.z + offset};
}

// Without flag, the A side of one item is tested against the A side of the other, and B against B;
// with flag, the sides are paired crosswise. Unless both items have crossings, both need a nodeA.
bool ItemsNeedSplit(const SampleSpacingTest& test, const CCutter& cutter, const PencilChainItem& a,
                    const PencilChainItem& b, bool flag)
{
    if (a.crossing != nullptr && b.crossing != nullptr) {
        const PencilCrossing& p = *a.crossing;
        const PencilCrossing& q = *b.crossing;
        const bool same = a.swapped == b.swapped;
        // The stored order must be undone first: with flag false and only b swapped, a's A side is
        // first and b's is second, so first is paired with second.
        if (flag == same)
            return test.NeedsSplit(p.first, q.second) || test.NeedsSplit(p.second, q.first);
        return test.NeedsSplit(p.first, q.first) || test.NeedsSplit(p.second, q.second);
    }
    // Refined items have no nodeB: they stand for both sides.
    const CSCutLB& aa = *a.nodeA;
    const CSCutLB& ab = a.nodeB != nullptr ? *a.nodeB : aa;
    const CSCutLB& ba = *b.nodeA;
    const CSCutLB& bb = b.nodeB != nullptr ? *b.nodeB : ba;
    if (flag)
        return NodesNeedSplit(test, cutter, ab, ba, aa, bb) ||
               NodesNeedSplit(test, cutter, bb, aa, ba, ab);
    return NodesNeedSplit(test, cutter, aa, ba, ab, bb) ||
           NodesNeedSplit(test, cutter, ab, bb, aa, ba);
}

// Tests neighbouring pairs from first up to last, where last is the final item of the range and
// not one past it. After an insertion c stays put, so the nearer half is tested next and the walk
// moves on only when a pair passes: a leg from 0 to 8 gets 4, then 2 if 0 to 4 still fails. This
// relies on insertion leaving the list's iterators valid.
std::int32_t FullPencilNet::RefinePencilPath(PencilChain& chain, ItemIt first, ItemIt last,
                                             const SampleSpacingTest& stepTest, bool log)
{
    const CCutter& cutter = m_owner->PencilDropCutter();
    std::int32_t inserted = 0;
    ItemIt c = first;
    while (c != last && c != chain.end()) {
        const ItemIt d = std::next(c);
        if (d == chain.end())
            break;
        if (c->nodeA == nullptr || d->nodeA == nullptr) {
            c = d;
            continue;
        }
        const CSCutLB& p = *c->nodeA;
        const CSCutLB& q = *d->nodeA;
        float x0 = p.tip.x, y0 = p.tip.y, x1 = q.tip.x, y1 = q.tip.y;
        const bool stepSplit = NodesNeedSplit(stepTest, cutter, p, q, p, q);
        if (!stepSplit) {
            // The step test stops at the least spacing, where a chord from
            // the top edge of a wall down to its foot still cuts into the
            // edge: the chord as written is halved on until it cannot gouge,
            // at the latest once it is no longer in plan than the tolerance.
            // Such halvings are expected at a fine tolerance and go unlogged.
            const SSpacingSample a = WrittenSample(*c);
            const SSpacingSample b = WrittenSample(*d);
            if (!stepTest.ChordMayGouge(a, b, true)) {
                c = d;
                continue;
            }
            x0 = static_cast<float>(a.position.x);
            y0 = static_cast<float>(a.position.y);
            x1 = static_cast<float>(b.position.x);
            y1 = static_cast<float>(b.position.y);
        }
        float x = x0, y = y0;
        // Points that count as equal keep the start position, which the next test takes as nothing
        // left to halve.
        if (!(EqualFloats(x0, x1) && EqualFloats(y0, y1))) {
            x = (x0 + x1) * 0.5f;
            y = (y0 + y1) * 0.5f;
        }
        if ((x == x0 && y == y0) || (x == x1 && y == y1)) {
            // Nothing left to halve in single precision: the pair stays.
            c = d;
            continue;
        }
        chain.insert(d, PencilChainItem{DropNode(*this, x, y, {&p, &q}), nullptr, false, nullptr});
        // The returned count therefore leaves out points added by the chord test.
        if (stepSplit)
            ++inserted;
    }
    if (inserted > 0 && log)
        CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadLogContext())
            .AppendText("Unexpected points required in pencilpath ")
            .AppendInt(inserted);
    return inserted;
}

// Drops the cutter at the middle of each chord and keeps the node if it lands higher than the
// chord there by more than the tolerance. Each insertion leaves c in place, so the first half is
// probed next; halving ends once a piece is no longer in plan than the tolerance.
void FullPencilNet::ProbeChords(PencilChain& chain, const SampleSpacingTest& stepTest)
{
    const double tolerance = stepTest.chordTolerance;
    if (!(tolerance > 0))
        return;
    const auto written = [](const PencilChainItem& item) {
        return item.crossing != nullptr || item.nodeA != nullptr;
    };
    ItemIt c = chain.begin();
    while (c != chain.end()) {
        const ItemIt d = std::next(c);
        if (d == chain.end())
            break;
        if (!written(*c) || !written(*d)) {
            c = d;
            continue;
        }
        const SSpacingSample a = WrittenSample(*c);
        const SSpacingSample b = WrittenSample(*d);
        if (!(std::hypot(b.position.x - a.position.x, b.position.y - a.position.y) > tolerance)) {
            c = d;
            continue;
        }
        const auto x = static_cast<float>((a.position.x + b.position.x) * 0.5);
        const auto y = static_cast<float>((a.position.y + b.position.y) * 0.5);
        CSCutLB* node = DropNode(*this, x, y);
        // With ends at heights 1 and 3 and a tolerance of 0.01, a drop to 2.05 is inserted and one
        // to 2.005 is not.
        if (!(double(node->tip.z) > (a.position.z + b.position.z) * 0.5 + tolerance)) {
            c = d;
            continue;
        }
        chain.insert(d, PencilChainItem{node, nullptr, false, nullptr});
    }
}

void FullPencilNet::WritePencilPaths(CPipeThinToolpath& toolpath, PencilChain& chain, float offset,
                                     const SampleSpacingTest& stepTest, bool lowest)
{
    CloseLoop(chain);
    if (chain.empty())
        return;
    if (overthickness != 0 && !lowest) {
        // Spaced by the grown cutter and not refined by the step test, the
        // passes still touch the floors, and a chord between two of their
        // points can cut into a floor where the chain zig-zags along it.
        ProbeChords(chain, stepTest);
    } else if (!lowest) {
        // The corners are joined only after this pass, so that their legs are refined separately
        // and without a log entry.
        RefinePencilPath(chain, chain.begin(), std::prev(chain.end()), stepTest, true);
        if (chain.startCorner != nullptr && chain.startCorner != chain.front().nodeA) {
            chain.push_front(CornerItem(chain.startCorner));
            RefinePencilPath(chain, chain.begin(), std::next(chain.begin()), stepTest, false);
        }
        if (chain.endCorner != nullptr && chain.endCorner != chain.back().nodeA) {
            // Taken before the corner is appended, so that only the new last leg is refined.
            const ItemIt former = std::prev(chain.end());
            chain.push_back(CornerItem(chain.endCorner));
            RefinePencilPath(chain, former, std::prev(chain.end()), stepTest, false);
        }
    }
    // The first item with a position opens the pass. If there is none, no pass is started and none
    // is ended.
    bool started = false;
    std::int32_t skipped = 0;
    for (const PencilChainItem& item : chain) {
        if (item.crossing == nullptr && item.nodeA == nullptr) {
            // Written as it stands it would be a move to the origin.
            ++skipped;
            continue;
        }
        bool inRange = lowest;
        if (!lowest) {
            if (item.crossing != nullptr) {
                // A copy, since the adjustment takes a changeable point; only the sign of the
                // result is used, and the point written below comes from the item itself.
                CSCutL at = NodeASide(item);
                inRange = m_owner->AdjustContactPoint(at) >= 0;
            } else {
                inRange = m_owner->NodeInRange(*item.nodeA);
            }
        }
        const Cxyz<float> p = item.Position(offset, lowest);
        const PipePoint point{p.x, p.y, p.z};
        if (!started) {
            toolpath.StartPass(point, inRange, CPipeThinToolpath::kGeneralPassKind, false);
            started = true;
        } else {
            toolpath.AddPoint(point, inRange);
        }
    }
    if (skipped > 0)
        CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadLogContext())
            .AppendText("Pencil path items without a position left out: ")
            .AppendInt(skipped);
    if (started)
        toolpath.EndChain();
}

// Adds a corner only where it lies farther from the end node than the cusp limit, and puts no
// points between the two. With an overthickness the chain is closed but gets no corners.
void FullPencilNet::ExtendChainEnds(PencilChain& chain, float offset,
                                    const SampleSpacingTest& stepTest)
{
    CloseLoop(chain);
    if (overthickness != 0 || chain.empty())
        return;
    const double tolerance = stepTest.cuspLimit;
    CSCutLB* s = chain.startCorner;
    // An end item without a nodeA gives nothing to measure from, so its corner is left off.
    if (s != nullptr && s != chain.front().nodeA && chain.front().nodeA != nullptr &&
        CornerStandsOff(*s, *chain.front().nodeA, offset, tolerance))
        chain.push_front(CornerItem(s));
    CSCutLB* e = chain.endCorner;
    if (e != nullptr && e != chain.back().nodeA && chain.back().nodeA != nullptr &&
        CornerStandsOff(*e, *chain.back().nodeA, offset, tolerance))
        chain.push_back(CornerItem(e));
}
