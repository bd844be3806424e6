#pragma once
#include <cmath>
#include <deque>
#include <vector>

#include "Machining/Pencil/PencilChain.h"
#include "Machining/RestFinishing/FilletPieces.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/Tools/Cutter.h"

// A ball reference cutter of radius r resting in a concave corner of two
// planes, each given by its unit normal out of the material.
struct SCornerItem
{
    FilletPoint centre;
    FilletPoint normalA, normalB;
};

// Pencil chains built by hand: every item has two nodes at its tip, each
// node's contact the point where the ball touches one plane.
class CHandChains
{
public:
    explicit CHandChains(double radius) { cutter.InitFromRadii(radius, radius); }

    PencilChainItem Item(const SCornerItem& at)
    {
        const double r = cutter.cornerRadius;
        const FilletPoint tip = at.centre - FilletPoint{0, 0, r};
        return {Node(tip, at.normalA), Node(tip, at.normalB), false, nullptr};
    }

    PencilChain& Chain(const std::vector<SCornerItem>& items)
    {
        PencilChain& chain = chains.emplace_back();
        for (const SCornerItem& at : items)
            chain.push_back(Item(at));
        return chain;
    }

    CCutter cutter;
    std::deque<PencilChain> chains;

private:
    CSCutLB* Node(const FilletPoint& tip, const FilletPoint& normal)
    {
        CSCutLB& node = m_nodes.emplace_back();
        node.tip = {static_cast<float>(tip.x), static_cast<float>(tip.y),
                    static_cast<float>(tip.z)};
        const double r = cutter.cornerRadius;
        const FilletPoint offset = FilletPoint{0, 0, r} - normal * r;
        EncodeContactPoint(node.contact, offset, normal, 0, true, cutter);
        return &node;
    }
    std::deque<CSCutLB> m_nodes;
};

// The corner of the floor z = 0 and the wall x = 0 (material at x < 0 and
// z < 0), travelled along +y from y0 in steps.
inline std::vector<SCornerItem> FloorWallCorner(double radius, double y0, double step, int count)
{
    std::vector<SCornerItem> items;
    for (int k = 0; k < count; ++k)
        items.push_back({{radius, y0 + k * step, radius}, {0, 0, 1}, {1, 0, 0}});
    return items;
}

inline double Distance(const FilletPoint& a, const FilletPoint& b)
{
    return Length(a - b);
}
