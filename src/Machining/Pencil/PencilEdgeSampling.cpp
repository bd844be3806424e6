/*
 * Halves the gaps of one quad edge between cutter positions and records the crossings found
 * between neighbouring samples. SampleEdge either starts the edge's tree at its midpoint or hands
 * the gap beside an existing node to RefineEdgeInterval; both feed RunIntervalStack, which
 * classifies each half and passes those with a crossing to ComputeCrossing. Nodes sit both in a
 * binary tree (root, left, right) and in a list kept in edge order, so the two must change
 * together. kNoNode at one end of a gap stands for the edge's own start or end sample.
 */
#include <cmath>

#include "Geometry/Segment3D.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilInlineStack.h"
#include "Machining/Pencil/PencilSamples.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/Tools/Cutter.h"

namespace {
// Halvings of one edge interval: far below single-precision resolution for
// any edge, and a bound on the work when a limit would never stop them.
constexpr std::int32_t kMaxBisectionDepth = 40;
// Halvings of the crossing search along its chord: beyond double
// resolution, so a step of 0 still ends.
constexpr std::int32_t kMaxCrossingHalvings = 64;

// For unit normals this is 2 - 2cos of the angle between them: 1 at 60 degrees, 2 at 90. It is
// compared with a squared limit, which saves the root.
double NormalDistanceSquared(const SCutterContact& a, const SCutterContact& b,
                             const CCutter& cutter)
{
    const Cxyz<float> na = DecodeContactNormal(a, cutter), nb = DecodeContactNormal(b, cutter);
    const double dx = double(na.x) - nb.x, dy = double(na.y) - nb.y, dz = double(na.z) - nb.z;
    return dx * dx + dy * dy + dz * dz;
}

double Dot(const Cxyz<double>& a, const Cxyz<float>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The sample offset back off the surface by the overthickness along its
// normal, keeping its contact.
CSCutL OffsetBack(const CSCutLB& node, const Cxyz<float>& n, double a)
{
    // The tip is raised by a, then moved by a against the normal. With a 0.5, a normal of (0, 0,
    // 1) gives the old height back, while (1, 0, 0) moves the point 0.5 towards -x and leaves it
    // 0.5 higher. The raised height is rounded to float before the offset comes off.
    CSCutL out;
    out.position = {node.tip.x - a * n.x, node.tip.y - a * n.y,
                    static_cast<double>(static_cast<float>(node.tip.z + a)) - a * n.z};
    out.contact = node.contact;
    return out;
}
}  // namespace

// Returns false when the edge is left as it was: a linked node whose state is not 1 blocks
// resampling, a root blocks a second first pass, and a plain edge needs no node. When low or high
// is given, side true needs a real low and side false a real high, because the gap's link is taken
// from that node.
bool PencilQuadSuper::SampleEdge(CSCutLB* start, PencilEdgeList& list, PencilEdgeNode*& root,
                                 CSCutLB* end, PencilEdgeNode* low, PencilEdgeNode* high, bool side,
                                 bool resample, const SampleSpacingTest& biTangent, bool alongY,
                                 bool netOwns)
{
    if (low != kNoNode || high != kNoNode) {
        if (resample) {
            PencilEdgeNode*& link = side ? low->right : high->left;
            if (link != kNoNode) {
                if (PencilEdgeNode::State(link) != 1)
                    return false;
                // A resample skips classification in RefineEdgeInterval, so the first pass there
                // writes a new node into this same link.
                list.Remove(link);
            }
        }
        return RefineEdgeInterval(start, list, end, low, high, side, resample, biTangent, alongY,
                                  netOwns);
    }
    if (resample) {
        if (root != kNoNode) {
            if (PencilEdgeNode::State(root) != 1)
                return false;
            list.Remove(root);
        }
    } else if (root != kNoNode) {
        return false;  // sampled before: a second pass would lose its nodes
    } else if (const PencilInterval whole = ClassifyInterval(biTangent, *start, *end);
               whole != PencilInterval::kBisect) {
        if (whole == PencilInterval::kPlain)
            return false;
        ComputeCrossing(root, *start, *end, list, kNoNode, biTangent);
        return true;
    }
    PencilQuadSuper& owner = netOwns ? Net() : *this;
    // A resample arrives here unclassified and gets its midpoint even if the whole edge would
    // count as plain.
    CSCutLB* mid = DropMidpoint(Net(), owner, *start, *start, *end, alongY);
    root = list.MakeOnly(mid);
    const PencilInterval lowHalf = ClassifyInterval(biTangent, *start, *mid);
    if (lowHalf == PencilInterval::kBisect) {
        // The start sample has no node, so the lower gap runs from kNoNode to root and hangs on
        // root->left.
        RunIntervalStack({kNoNode, root, false, 1}, start, list, end, biTangent, alongY, netOwns);
    } else if (lowHalf == PencilInterval::kCrossing) {
        ComputeCrossing(root->left, *start, *mid, list, root, biTangent);
    }
    const PencilInterval highHalf = ClassifyInterval(biTangent, *mid, *end);
    if (highHalf == PencilInterval::kBisect) {
        RunIntervalStack({root, kNoNode, true, 1}, start, list, end, biTangent, alongY, netOwns);
    } else if (highHalf == PencilInterval::kCrossing) {
        ComputeCrossing(root->right, *mid, *end, list, kNoNode, biTangent);
    }
    return true;
}

// Also returns true when the gap proves plain and nothing is added.
bool PencilQuadSuper::RefineEdgeInterval(CSCutLB* start, PencilEdgeList& list, CSCutLB* end,
                                         PencilEdgeNode* low, PencilEdgeNode* high, bool side,
                                         bool resample, const SampleSpacingTest& biTangent,
                                         bool alongY, bool netOwns)
{
    const CSCutLB& b = low == kNoNode ? *start : *low->Sample();
    const CSCutLB& c = high == kNoNode ? *end : *high->Sample();
    if (!resample) {
        const PencilInterval interval = ClassifyInterval(biTangent, b, c);
        if (interval == PencilInterval::kCrossing)
            ComputeCrossing(side ? low->right : high->left, b, c, list, high, biTangent);
        if (interval != PencilInterval::kBisect)
            return true;
    }
    RunIntervalStack({low, high, side, 1}, start, list, end, biTangent, alongY, netOwns);
    return true;
}

// Halves the first gap without asking whether it needs it; the callers decide that. An entry's
// side names the node that owns the gap's free link: low->right when true, high->left when false.
void PencilQuadSuper::RunIntervalStack(const SInterval& first, CSCutLB* start, PencilEdgeList& list,
                                       CSCutLB* end, const SampleSpacingTest& biTangent,
                                       bool alongY, bool netOwns)
{
    FullPencilNet& net = Net();
    PencilQuadSuper& owner = netOwns ? static_cast<PencilQuadSuper&>(net) : *this;
    // Each pass pushes at most its two halves, one level deeper: the stack
    // holds at most one waiting half per level, which the depth limit
    // bounds, so it never reaches the heap.
    CInlineStack<SInterval, kMaxBisectionDepth + 2> stack;
    stack.push(first);
    while (!stack.empty()) {
        const SInterval entry = stack.pop();
        const CSCutLB& b = entry.low == kNoNode ? *start : *entry.low->Sample();
        const CSCutLB& c = entry.high == kNoNode ? *end : *entry.high->Sample();
        CSCutLB* f = DropMidpoint(net, owner, *start, b, c, alongY);
        PencilEdgeNode* n;
        if (entry.side) {
            // The new node goes directly beside the node whose link it takes, which keeps the list
            // in the tree's left-to-right order.
            n = list.InsertSampleAfter(entry.low, f);
            entry.low->right = n;
        } else {
            n = list.InsertSampleBefore(entry.high, f);
            entry.high->left = n;
        }
        // Depth starts at 1, so halves made at depth 40 are 2^-40 of the first gap. If one still
        // asks for bisection there, it is only tested for a crossing, and without one its link
        // stays untouched.
        const bool deeper = entry.depth < kMaxBisectionDepth;
        const PencilInterval low = ClassifyInterval(biTangent, b, *f);
        if (low == PencilInterval::kBisect && deeper)
            stack.push({entry.low, n, false, entry.depth + 1});
        else if (low == PencilInterval::kCrossing)
            ComputeCrossing(n->left, b, *f, list, n, biTangent);
        else if (low == PencilInterval::kBisect)
            CrossingStep(n->left, b, *f, list, n, biTangent);  // at the depth limit
        const PencilInterval high = ClassifyInterval(biTangent, *f, c);
        if (high == PencilInterval::kBisect && deeper)
            stack.push({n, entry.high, true, entry.depth + 1});
        else if (high == PencilInterval::kCrossing)
            ComputeCrossing(n->right, *f, c, list, entry.high, biTangent);
        else if (high == PencilInterval::kBisect)
            CrossingStep(n->right, *f, c, list, entry.high, biTangent);
    }
}

void PencilQuadSuper::CrossingStep(PencilEdgeNode*& link, const CSCutLB& b, const CSCutLB& c,
                                   PencilEdgeList& list, PencilEdgeNode* position,
                                   const SampleSpacingTest& biTangent)
{
    if (HasCrossing(biTangent, b, c))
        ComputeCrossing(link, b, c, list, position, biTangent);
}

// Narrows the gap from b to c to a pair of positions around the crossing and stores them as one
// record, the lower side first. Cutter drops along the straight XY line between the offset samples
// halve the interval each round. position is the node at the gap's high end, or kNoNode at the
// edge's end.
void PencilQuadSuper::ComputeCrossing(PencilEdgeNode*& link, const CSCutLB& b, const CSCutLB& c,
                                      PencilEdgeList& list, PencilEdgeNode* position,
                                      const SampleSpacingTest& biTangent)
{
    FullPencilNet& net = Net();
    // Without overthickness the link gets only a marker value and the list gains nothing, so code
    // that follows links must tell kOpenNoRecord from a real node.
    if (net.overthickness == 0) {
        link = kOpenNoRecord;
        return;
    }
    IPencilNetOwner& owner = *net.Owner();
    const double a = net.overthickness;
    const CCutter& dropCutter = owner.PencilDropCutter();
    const CCutter& cutter = owner.PencilCutter();
    const CCutter& testCutter = *biTangent.cutter;
    const Cxyz<float> nB = DecodeContactNormal(b.contact, dropCutter);
    const Cxyz<float> nC = DecodeContactNormal(c.contact, dropCutter);
    const CSCutL p1 = OffsetBack(b, nB, a), p2 = OffsetBack(c, nC, a);
    const Cxyz<double> d{double(nB.x) - nC.x, double(nB.y) - nC.y, double(nB.z) - nC.z};
    CSCutL lowRecord = p1, highRecord = p2;
    const double length = std::hypot(p1.position.x - p2.position.x, p1.position.y - p2.position.y);
    // Ends with equal XY give no line to search and would divide by 0 below; the record then holds
    // the two offset ends.
    if (length != 0) {
        // The step as a share of the line: length 2 and crossingStep 0.01 give 0.005, reached
        // after 8 halvings (1/256). At 1 or more both loops are skipped and the offset ends are
        // recorded.
        const double t0 = net.crossingStep / length;
        EvaBoxSet& surfaces = owner.PencilSurfaces();
        const auto dropAt = [&](double u) {
            double x = p1.position.x, y = p1.position.y;
            if (!(p1.position.x == p2.position.x && p1.position.y == p2.position.y)) {
                x = p1.position.x * (1 - u) + p2.position.x * u;
                y = p1.position.y * (1 - u) + p2.position.y * u;
            }
            const SDropContact drop = surfaces.DropCutter(x, y, surfaces.baseZ, cutter);
            return CSCutL{drop.tip, drop.contact};
        };
        const auto mid = [](double l, double h) { return l == h ? l : (l + h) * 0.5; };
        const bool chordOn = biTangent.normalLimit != -1;
        const double limit2 = biTangent.normalLimit * biTangent.normalLimit;
        // Which side the middle differs from, when only one does and both
        // ends have moved: 1 the high side, 0 the low side, -1 no answer.
        const auto oneSided = [&](const SCutterContact& m, double lo, double hi) {
            if (!chordOn || lo == 0 || hi == 1)
                return -1;
            const bool lowDiffers =
                NormalDistanceSquared(lowRecord.contact, m, testCutter) > limit2;
            const bool highDiffers =
                NormalDistanceSquared(m, highRecord.contact, testCutter) > limit2;
            if (lowDiffers == highDiffers)
                return -1;
            return highDiffers ? 1 : 0;
        };
        double lo = 0, hi = 1;
        // d is nB - nC, so its product with a normal is positive nearer b and negative nearer c.
        // With nB (-0.6, 0, 0.8) and nC (0.6, 0, 0.8), d is (-1.2, 0, 0); a drop whose normal has
        // x -0.5 gives 0.6 and becomes the low record. Equal normals make d zero and lead to the
        // other branch.
        if (cutter.kind != kCutterFlat && Dot(d, nB) > 0 && Dot(d, nC) < 0) {
            for (std::int32_t k = 0; t0 < 1 && k < kMaxCrossingHalvings; ++k) {
                const double u = mid(lo, hi);
                const CSCutL drop = dropAt(u);
                const Cxyz<float> n = DecodeContactNormal(drop.contact, cutter);
                bool up = Dot(d, n) > 0;
                const std::int32_t sided = oneSided(drop.contact, lo, hi);
                if (sided != -1)
                    up = sided == 1;
                if (up) {
                    lowRecord = drop;
                    lo = u;
                } else {
                    highRecord = drop;
                    hi = u;
                }
                if (hi - lo <= t0)
                    break;
            }
        } else {
            // Searches by distance from the straight line between the offset ends. Each round
            // drops at the middle of both halves, keeps the half whose drop lies farther off and
            // reuses that drop as its middle: from 0 to 1, a farther drop at 0.75 leaves 0.5 to 1
            // with middle 0.75.
            double middle = 0.5;
            CSCutL m = dropAt(middle);
            for (std::int32_t k = 0; t0 < 1 && k < kMaxCrossingHalvings; ++k) {
                const double u1 = mid(middle, hi), u2 = mid(lo, middle);
                const CSCutL upper = dropAt(u1), lower = dropAt(u2);
                const double dU =
                    std::sqrt(SegmentDistanceSquared(upper.position, p1.position, p2.position));
                const double dQ =
                    std::sqrt(SegmentDistanceSquared(lower.position, p1.position, p2.position));
                bool up = dU > dQ;
                const std::int32_t sided = oneSided(m.contact, lo, hi);
                if (sided != -1)
                    up = sided == 1;
                if (up) {
                    lowRecord = m;
                    lo = middle;
                    m = upper;
                    middle = u1;
                } else {
                    highRecord = m;
                    hi = middle;
                    m = lower;
                    middle = u2;
                }
                if (hi - lo <= t0)
                    break;
            }
        }
    }
    PencilCrossing* record = net.AllocateCrossing();
    record->first = lowRecord;
    record->second = highRecord;
    link = list.Insert(position, record);
}
