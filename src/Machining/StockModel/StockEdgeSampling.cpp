/*
 * Decides where a stock grid needs extra samples between its nodes and stores them.
 * SampleStockEdges walks the nodes row by row and hands the edges that end at each one to
 * SampleStockEdge, which halves an edge while StockPointsAgree rejects neighbouring points and
 * keeps only the samples at breaks and along longer height changes. The kept samples go to the
 * node at the edge's high end. A second pass, which has to wait until the lists are in the model,
 * gives an index beyond the lists to corners that own no samples but whose cell is not plain.
 */
#include "Machining/StockModel/StockEdgeSampling.h"

#include <cmath>
#include <cstdlib>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Machining/StockModel/StockModelMessages.h"
#include "Machining/StockModel/StockRing.h"

namespace {
constexpr std::int32_t kEdgeEnd = 65536;
constexpr std::int32_t kHead = 0;  // the working list's head, which stands for the second node

// One candidate of the working list, ordered by fraction; the head holds
// no sample.
struct SCandidate
{
    SStockEdgeSample sample;
    std::int32_t fraction = kEdgeEnd;
    // Links are indices, as push_back may move the elements. They form a ring through the head:
    // its next is the first candidate and its prev the last.
    std::int32_t prev = kHead;
    std::int32_t next = kHead;
};

bool Agree(const SStockEdgeSample& l, const SStockEdgeSample& r, const SStockEdgeLimits& limits)
{
    return StockPointsAgree(l.Z, l.TopZ, l.Attribute, r.Z, r.TopZ, r.Attribute, limits);
}

SStockEdgeSample AsSample(const SStockNode& node)
{
    SStockEdgeSample s;
    s.Z = node.Z;
    s.TopZ = node.TopZ;
    s.Attribute = node.Attribute;
    return s;
}

}  // namespace

// The squared chord between (1, 0) and (cos, sin), scaled by 128 squared: a right angle gives
// 16384 * (1 + 1) = 32768. An angle of 0 gives 0, which lets only identical packed normals agree.
std::int32_t StockNormalChangeLimit(double angle)
{
    const double c = std::cos(angle) - 1, s = std::sin(angle);
    return static_cast<std::int32_t>(128.0 * 128.0 * (c * c + s * s));
}

bool StockPointsAgree(float lowZ, float lowTopZ, const SampleAttribute& low, float highZ,
                      float highTopZ, const SampleAttribute& high, const SStockEdgeLimits& limits)
{
    if (low.ToolClass() != high.ToolClass())
        return false;
    // Two points without stock have no surface to compare, so heights and normals do not count.
    if (low.ToolClass() == NoStockClass)
        return true;
    std::int32_t normal = 0;
    for (int k = 0; k < 3; ++k) {
        const std::int32_t d = std::int32_t{low.normal[k]} - std::int32_t{high.normal[k]};
        normal += d * d;
    }
    // Each Z is set against the other point's TopZ, so a step is caught in both directions: with
    // shaftStep 0.4, a low TopZ of 1.0 and a high Z of 1.5 disagree even when verticalStep would
    // allow it.
    return highZ - lowTopZ <= limits.shaftStep && lowZ - highTopZ <= limits.shaftStep &&
           normal <= limits.normalLimit && std::fabs(lowZ - highZ) <= limits.verticalStep;
}

float StockEdgePosition(float a, float b, std::int32_t fraction)
{
    // The weighted sum of two equal floats could round to a neighbouring value.
    if (a == b)
        return a;
    const float t = static_cast<float>(fraction) / static_cast<float>(kEdgeEnd);
    return (1 - t) * a + t * b;
}

// Walks the segments from left to right, e being the right end of the current one. A midpoint
// becomes the new e, so the left half is settled before the right: 32768 first, then 16384 if the
// left half still disagrees. A settled segment moves e to its successor, and the head ends the
// walk.
std::int32_t SampleStockEdge(std::vector<SStockEdgeSample>& out, const SStockNode& first, float a,
                             const SStockNode& second, float b, const SStockEdgeLimits& limits,
                             const StockSampleMaker& make)
{
    const SStockEdgeSample nodeA = AsSample(first);
    const SStockEdgeSample nodeB = AsSample(second);
    std::vector<SCandidate> list(1);  // the head
    // out may already hold samples of other edges, so the count and the look at out.back() start
    // from here.
    const std::size_t before = out.size();
    // Only candidates are appended, never the end nodes, so the fraction lies in 1 to 65535 and
    // fits 16 bits.
    const auto append = [&](const SCandidate& c, std::uint8_t toNext, std::uint8_t fromPrevious) {
        SStockEdgeSample s = c.sample;
        s.Fraction = static_cast<std::uint16_t>(c.fraction);
        s.CrossingToNext = toNext;
        s.CrossingFromPrevious = fromPrevious;
        out.push_back(s);
    };
    std::int32_t e = kHead;
    std::int32_t p = -1;  // the last stored point: -1 for the first node
    for (;;) {
        const std::int32_t l = list[static_cast<std::size_t>(e)].prev;  // kHead: the first node
        const SStockEdgeSample& left =
            l == kHead ? nodeA : list[static_cast<std::size_t>(l)].sample;
        const std::int32_t fl = l == kHead ? 0 : list[static_cast<std::size_t>(l)].fraction;
        const SStockEdgeSample& right =
            e == kHead ? nodeB : list[static_cast<std::size_t>(e)].sample;
        const std::int32_t fr = e == kHead ? kEdgeEnd : list[static_cast<std::size_t>(e)].fraction;
        if (!Agree(left, right, limits)) {
            const float pl = StockEdgePosition(a, b, fl), pr = StockEdgePosition(a, b, fr);
            const std::int32_t fm = fl / 2 + fr / 2;
            const float pm = StockEdgePosition(a, b, fm);
            // Even fractions make fm the exact middle; 0 and 1 have none between them. The float
            // tests stop earlier, where the midpoint rounds onto an end.
            if (pr - pl > limits.horizontalStep && fl % 2 == 0 && fr % 2 == 0 && pm != pl &&
                pm != pr) {
                SCandidate c;
                c.sample = make(pm);
                c.fraction = fm;
                c.prev = l;
                c.next = e;
                const auto index = static_cast<std::int32_t>(list.size());
                // This may move the elements that left and right refer to; neither is used again
                // before the next turn binds them anew.
                list.push_back(c);
                list[static_cast<std::size_t>(l)].next = index;
                list[static_cast<std::size_t>(e)].prev = index;
                e = index;
                continue;
            }
            // A break that cannot be split further.
            if (l != kHead) {
                // The left point may already be stored, as the right side of the previous break or
                // as a drift sample; then it only gets its flag.
                if (out.size() == before || out.back().Fraction != fl) {
                    append(list[static_cast<std::size_t>(l)], 0, 0);
                    p = l;
                }
                out.back().CrossingToNext = 1;
            }
            if (e != kHead) {
                append(list[static_cast<std::size_t>(e)], 0, 1);
                p = e;
            }
        }
        // Drift: the stored points may not wander more than V apart.
        const SStockEdgeSample& last = p == -1 ? nodeA : list[static_cast<std::size_t>(p)].sample;
        // Stores the candidate nearest the middle height: from 10 to 13 with a limit of 2 the
        // target is 11.5. Right after the right side of a break was stored the difference is 0,
        // and with no candidate in between nothing is added.
        if (std::fabs(last.Z - right.Z) > limits.verticalStep) {
            const float target = last.Z == right.Z ? last.Z : (last.Z + right.Z) * 0.5f;
            std::int32_t best = -1;
            float bestDistance = 0;
            std::int32_t k = p == -1 ? list[kHead].next : list[static_cast<std::size_t>(p)].next;
            for (; k != e && k != kHead; k = list[static_cast<std::size_t>(k)].next) {
                const float d = std::fabs(list[static_cast<std::size_t>(k)].sample.Z - target);
                if (best == -1 || d < bestDistance) {
                    best = k;
                    bestDistance = d;
                }
            }
            if (best != -1) {
                append(list[static_cast<std::size_t>(best)], 0, 0);
                p = best;
            }
        }
        if (e == kHead)
            break;
        e = list[static_cast<std::size_t>(e)].next;
    }
    return static_cast<std::int32_t>(out.size() - before);
}

SStockSamplingCounts SampleStockEdges(CStockModel& model, const SStockEdgeLimits& limits,
                                      const StockGridSampleMaker& make, std::uint64_t budget,
                                      LiveWorkUnit& unit, const ILogContext* log)
{
    constexpr std::uint64_t kListBytes = sizeof(SStockSampleLists);
    constexpr std::uint64_t kSampleBytes = sizeof(SStockEdgeSample);
    const std::int32_t nx = model.XCount(), ny = model.YCount();
    std::vector<SStockSampleLists> lists;
    std::vector<SStockEdgeSample> xList, yList;
    SStockSamplingCounts counts;
    std::uint64_t bytes = 0;
    for (std::int32_t j = 0; j < ny; ++j) {
        for (std::int32_t i = 0; i < nx; ++i) {
            SStockNode& node = model.Node(i, j);
            node.SampleListIndex = -1;
            const float x = model.XSamples[static_cast<std::size_t>(i)];
            const float y = model.YSamples[static_cast<std::size_t>(j)];
            // An edge belongs to its high-end node, so node (0, 0) has none and the rest of the
            // first row and column have one each.
            if (i > 0)
                counts.samples += SampleStockEdge(
                    xList, model.Node(i - 1, j), model.XSamples[static_cast<std::size_t>(i - 1)],
                    node, x, limits, [&](float q) { return make(true, j, q, y); });
            if (j > 0)
                counts.samples += SampleStockEdge(
                    yList, model.Node(i, j - 1), model.YSamples[static_cast<std::size_t>(j - 1)],
                    node, y, limits, [&](float q) { return make(false, i, x, q); });
            if (xList.empty() && yList.empty())
                continue;
            // The total runs over the whole grid and is tested before this node's lists are added.
            bytes += kListBytes + kSampleBytes * (xList.size() + yList.size());
            if (bytes > budget)
                RaiseStockGridOverBudget(nx, ny, log);
            node.SampleListIndex = static_cast<std::int32_t>(lists.size());
            SStockSampleLists& made = lists.emplace_back();
            // The new entry's lists are empty, so the swaps also clear both buffers for the next
            // node.
            made.YEdgeSamples.swap(yList);
            made.XEdgeSamples.swap(xList);
        }
        unit.SetProgress(static_cast<float>(j + 1) / static_cast<float>(ny));
    }
    model.SampleLists = std::move(lists);
    const auto n = static_cast<std::int32_t>(model.SampleLists.size());
    model.SampleListCount = n;
    SStockCell cell;
    for (std::int32_t i = 1; i < nx; ++i)
        for (std::int32_t j = 1; j < ny; ++j) {
            SStockNode& corner = model.Node(i, j);
            // Samples on the cell's two low sides belong to nodes (i, j - 1) and (i - 1, j), so a
            // corner without lists can still need a slot. With 5 lists the slots are numbered 5, 6
            // and so on, and ListsOf answers null for them.
            if (corner.SampleListIndex != -1)
                continue;
            FillStockCell(cell, i - 1, i, j - 1, j, model);
            if (!cell.IsPlain())
                corner.SampleListIndex = model.SampleListCount++;
        }
    counts.cells = std::int64_t{nx} * ny;
    counts.lists = n;
    // The count of nodes with lists of their own is printed as it is: one
    // less would print -1 for a model without samples.
    CLogFilePtr(kLogInformation, log)
        .AppendText("Total cells: ")
        .AppendInt(static_cast<std::int32_t>(counts.cells))
        .AppendText("  Complex cells: ")
        .AppendInt(n)
        .AppendText("  Split Cells ")
        .AppendInt(model.SampleListCount)
        .AppendText("  Sharpen samples: ")
        .AppendInt(static_cast<std::int32_t>(counts.samples));
    return counts;
}
