/*
 * Cuts a pencil chain into pieces that lean one way, leaving side B as the higher one.
 * SplitIntoPieces rejects a poor chain through IsDiscardable, finds ranges without gaps, places
 * breaks where the height difference from Climb changes sign by more than a tolerance, and lets
 * TakePiece move a stretch of items into a new chain. Items are spliced out, so the source is used
 * up on the way. A state value tells TakePiece and its caller how neighbouring pieces are joined.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilOutput.h"
#include "Machining/ToolBoxSet/ContactPoint.h"

namespace {
using ItemIt = PencilChain::iterator;

// The lower limit of a convex piece: 0.9 as the single-precision value.
constexpr double kConvexShare = static_cast<double>(0.9f);

const CSCutLB& SideB(const PencilChainItem& item)
{
    return item.nodeB != nullptr ? *item.nodeB : *item.nodeA;
}

Cxyz<float> NormalDifference(const PencilChainItem& item, const CCutter& cutter)
{
    const Cxyz<float> na = DecodeContactNormal(item.nodeA->contact, cutter);
    const Cxyz<float> nb = DecodeContactNormal(SideB(item).contact, cutter);
    return {na.x - nb.x, na.y - nb.y, na.z - nb.z};
}

void SwapEnds(PencilChain& chain)
{
    std::swap(chain.startId, chain.endId);
    std::swap(chain.startKind, chain.endKind);
    std::swap(chain.startCorner, chain.endCorner);
}

struct SBreak
{
    ItemIt item;
    bool up;
};
}  // namespace

// Contact height on side A less that on side B, so a positive result means A is higher. An item
// without a node B gives zero.
double PencilChain::Climb(const PencilChainItem& item, const CCutter& cutter)
{
    const float a =
        item.nodeA->tip.z + static_cast<float>(DecodeContactPoint(item.nodeA->contact, cutter).z);
    const CSCutLB& nb = SideB(item);
    const float b = nb.tip.z + static_cast<float>(DecodeContactPoint(nb.contact, cutter).z);
    return static_cast<double>(a - b);
}

void PencilChain::SpliceItems(iterator position, PencilChain& source, iterator first, iterator last)
{
    splice(position, source, first, last);
}

// The incoming state is 0 for the last piece of a range, 1 when another follows and 4 for a
// climb-changing piece. Coming back as 3, it tells the caller that an extra item now waits in the
// source just before endPosition.
void PencilChain::TakePiece(PencilChain& source, iterator first, iterator endPosition, bool climb,
                            bool keepStart, bool keepEnd, std::int32_t& state, double a)
{
    const CCutter& cutter = source.owner->Net().Owner()->PencilDropCutter();
    owner = source.owner;
    if (keepStart) {
        startId = source.startId;
        startKind = source.startKind;
        startCorner = source.startCorner;
    } else {
        startId = -1;
        startKind = 2;
        startCorner = nullptr;
    }
    if (keepEnd) {
        endId = source.endId;
        endKind = source.endKind;
        endCorner = source.endCorner;
    } else {
        endId = -1;
        endKind = 2;
        endCorner = nullptr;
    }
    SpliceItems(end(), source, first, endPosition);
    // Joins this piece to the next. If the next item leans the other way by a or more, a copy of
    // the last item goes into the source for a separate joining piece; otherwise a copy of the
    // next item is appended here. Both copies are made before the sides are swapped below.
    if (state == 1 && endPosition != source.end()) {
        const double u = Climb(*endPosition, cutter);
        if (!empty() && ((!climb && u >= a) || (climb && u <= -a))) {
            source.insert(endPosition, back());
            state = 3;
        } else {
            push_back(*endPosition);
            state = 2;
        }
    } else if (state == 4) {
        if (endPosition != source.end())
            push_back(*endPosition);
        if (!empty()) {
            // The two items lean opposite ways. Swapping the first after an up piece, or the
            // second after a down piece, puts B higher in both.
            PencilChainItem& item = climb ? front() : back();
            std::swap(item.nodeA, item.nodeB);
        }
        return;
    }
    // A down piece already has B higher, so it is reversed instead; an up piece keeps its
    // direction and swaps sides. The higher side thus ends up on the same hand of travel.
    if (!climb) {
        reverse();
        SwapEnds(*this);
        return;
    }
    for (PencilChainItem& item : *this) {
        std::swap(item.nodeA, item.nodeB);
        item.swapped = !item.swapped;
    }
}

bool PencilChain::IsDiscardable(double a, const CCutter& cutter, double b, double minimumLength,
                                bool side, bool flat) const
{
    if (empty())
        return true;
    std::int32_t significant = 0;
    for (const PencilChainItem& item : *this) {
        const Cxyz<float> d = NormalDifference(item, cutter);
        if (double(d.x * d.x + d.y * d.y + d.z * d.z) > b * b)
            ++significant;
    }
    double total = 0, convex = 0;
    for (auto it = std::next(begin()); it != end(); ++it) {
        const PencilChainItem& previous = *std::prev(it);
        const PencilChainItem& current = *it;
        const CSCutLB& from = SideB(previous);
        const CSCutLB& to = *current.nodeA;
        const float dx = to.tip.x - from.tip.x, dy = to.tip.y - from.tip.y;
        const double h = std::sqrt(dx * dx + dy * dy);
        if (h == 0)
            continue;
        total += h;
        const Cxyz<float> u = NormalDifference(previous, cutter);
        const Cxyz<float> v = NormalDifference(current, cutter);
        // A stretch left out here still counts in the total, so it lowers the convex share.
        if (flat) {
            const bool level = u.x == 0 && u.y == 0 && v.x == 0 && v.y == 0;
            if (level || std::fabs(double(SideB(current).tip.z) - previous.nodeA->tip.z) > a) {
                if (std::fabs(double(to.tip.z) - from.tip.z) > a)
                    ++significant;
                continue;
            }
        }
        // (ex, ey) is the perpendicular to the right of the step when side is set, else to the
        // left: a step of (1, 0) gives (0, -1) or (0, 1). Pieces pass true because TakePiece has
        // turned their sides or their direction.
        const double ex = side ? dy : -dy;
        const double ey = side ? -dx : dx;
        if (ex * u.x + ey * u.y <= 0 && ex * v.x + ey * v.y <= 0)
            convex += h;
    }
    if (significant <= 2)
        return true;
    if (minimumLength != -1 && !(total > minimumLength))
        return true;
    if (convex > kConvexShare * total) {
        CLogFilePtr(kLogInformation | kLogKernelCategory, GetThreadLogContext())
            .AppendText("Discarding convex pencil piece of length ")
            .AppendDouble(total)
            .AppendText(", convex part length ")
            .AppendDouble(convex);
        return true;
    }
    return false;
}

void PencilChain::SplitIntoPieces(TList<PencilChain>& out, double a, double b, double minimumLength,
                                  bool flat, bool overthickness, const SampleSpacingTest& stepTest)
{
    const CCutter& cutter = owner->Net().Owner()->PencilDropCutter();
    if (IsDiscardable(a, cutter, b, -1, false, flat))
        return;

    std::vector<std::pair<ItemIt, ItemIt>> ranges;
    if (!overthickness) {
        ranges.emplace_back(begin(), end());
    } else {
        const auto gap = [&](ItemIt it) {
            return ItemsNeedSplit(stepTest, cutter, *it, *std::next(it), false);
        };
        // A range needs at least two items with no gap between them; isolated ones stay behind in
        // the source. Items 1 to 5 with gaps after 1 and 3 give the ranges 2-3 and 4-5.
        ItemIt position = begin();
        while (position != end()) {
            while (std::next(position) != end() && gap(position))
                ++position;
            if (std::next(position) == end())
                break;
            ItemIt last = std::next(position);
            while (std::next(last) != end() && !gap(last))
                ++last;
            ranges.emplace_back(position, std::next(last));
            position = std::next(last);
        }
    }

    const ItemIt chainFirst = begin();
    bool firstRange = true;
    for (const auto& [first, rangeEnd] : ranges) {
        std::vector<SBreak> breaks;
        double largest = 0;
        for (ItemIt it = first; it != rangeEnd; ++it) {
            const double u = Climb(*it, cutter);
            if (std::fabs(u) > std::fabs(largest))
                largest = u;
            // Climbs within the tolerance stay with the run before them. With a = 0.1, the climbs
            // 0.5, 0.05, -0.02, -0.4 give an up break at item 1 and a down break at item 4.
            if (u > a && (breaks.empty() || !breaks.back().up))
                breaks.push_back({it, true});
            else if (u < -a && (breaks.empty() || breaks.back().up))
                breaks.push_back({it, false});
        }
        // Moves a break back to where items least contradict their piece. In the example above, a
        // down piece starting at item 3 has an error of 0, against 0.05 at item 2 and 0.5 at item
        // 1, so the break moves to item 3. Going backwards keeps both ends of a stretch as first
        // found.
        for (std::size_t i = breaks.size() >= 2 ? breaks.size() - 1 : 0; i-- > 0;) {
            const ItemIt from = breaks[i].item;
            const ItemIt to = breaks[i + 1].item;
            const auto wrongWay = [&](double u, bool up) { return up ? -u : u; };
            ItemIt best = to;
            double bestW = 0;
            for (ItemIt c = from; c != to; ++c) {
                double w = 0;
                bool before = true;
                for (ItemIt x = from; x != to; ++x) {
                    if (x == c)
                        before = false;
                    const bool up = before ? breaks[i].up : breaks[i + 1].up;
                    w = std::max(w, wrongWay(Climb(*x, cutter), up));
                }
                if (best == to || w < bestW) {
                    best = c;
                    bestW = w;
                }
            }
            // The item at from leans beyond a, so a break placed on it fails this limit and the
            // piece before cannot become empty.
            if (best != to && bestW < a)
                breaks[i + 1].item = best;
        }
        bool climb = largest >= 0;
        if (!breaks.empty()) {
            // Items ahead of the first break join the first piece. Directions alternate from
            // there, which is why flipping climb is enough.
            breaks.front().item = first;
            climb = breaks.front().up;
        } else {
            breaks.push_back({first, climb});
        }
        for (std::size_t k = 0; k < breaks.size(); ++k) {
            const ItemIt start = breaks[k].item;
            const bool lastPiece = k + 1 == breaks.size();
            const ItemIt pieceEnd = lastPiece ? rangeEnd : breaks[k + 1].item;
            // The source's end data passes on only to a piece that reaches that end; isolated
            // items skipped there leave a cut instead.
            const bool keepStart = firstRange && k == 0 && start == chainFirst;
            const bool keepEnd = pieceEnd == end();
            std::int32_t state = lastPiece ? 0 : 1;
            PencilChain& piece = out.emplace_back();
            piece.TakePiece(*this, start, pieceEnd, climb, keepStart, keepEnd, state, a);
            if (piece.IsDiscardable(a, cutter, b, minimumLength, true, flat))
                out.pop_back();
            // Takes the inserted copy out of the source again, even if the piece before it was
            // discarded. pieceEnd is a real item here, as state 3 does not arise at the source's
            // end.
            if (state == 3) {
                state = 4;
                PencilChain& changing = out.emplace_back();
                changing.TakePiece(*this, std::prev(pieceEnd), pieceEnd, climb, false, false, state,
                                   a);
                char text[96];
                std::snprintf(text, sizeof text, "%.6f, %.6f", double(pieceEnd->nodeA->tip.x),
                              double(pieceEnd->nodeA->tip.y));
                CLogFilePtr(kLogInformation | kLogKernelCategory, GetThreadLogContext())
                    .AppendText("Inserting vertical climb-changing pioece at ")
                    .AppendText(text);
            }
            climb = !climb;
        }
        firstRange = false;
    }
}
