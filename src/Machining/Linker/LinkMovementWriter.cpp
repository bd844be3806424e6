#include "Machining/Linker/LinkMovementWriter.h"

#include <cmath>
#include <iterator>

#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
// Below this cosine between the two radii a vertical arc turns by more than
// about 135 degrees, too far for one arc move.
constexpr double kHalfTurnCosine = -0.707;

}  // namespace

CLinkMovementBase::Node AppendMovement(CPipeThinToolpath& toolpath, CLinkMovementBase& move,
                                       CLinkMovementBase::Node from, CLinkMovementBase::Node to)
{
    using Node = CLinkMovementBase::Node;
    if (from == move.end())
        return from;
    const Node stop = to == move.end() ? move.end() : std::next(to);
    Node prev = from;
    for (Node n = std::next(from); n != stop && n != move.end();) {
        const Node after = std::next(n);
        if (!n->IsArcCentre() || after == move.end()) {
            toolpath.AddPoint(n->Position(), true);
            prev = n;
            n = after;
            continue;
        }
        const Cxyz<double> c = n->Position();
        const Cxyz<double> e = after->Position();
        if (e != prev->Position()) {
            if (n->IsVerticalCentre()) {
                const double r = Length(e - c);
                const bool over = n->IsOver();
                const double turn = r > 0 ? Dot(e - c, prev->Position() - c) / (r * r) : 1.0;
                if (turn < kHalfTurnCosine)
                    toolpath.AddVerticalArcPoint({c.x, c.y, over ? c.z + r : c.z - r}, c, r, over);
                toolpath.AddVerticalArcPoint(e, c, r, over);
            } else {
                const double r = std::hypot(e.x - c.x, e.y - c.y);
                toolpath.AddArcPoint(e, {c.x, c.y}, r, n->IsClockwise(), true, true);
            }
        }
        prev = after;
        if (after == to)
            break;
        n = std::next(after);
    }
    return prev;
}

void AppendWholeMovement(CPipeThinToolpath& toolpath, CLinkMovementBase& move)
{
    if (move.empty())
        return;
    toolpath.StartPass(move.begin()->Position(), true, CPipeThinToolpath::kGeneralPassKind, false);
    AppendMovement(toolpath, move, move.begin(), std::prev(move.end()));
    toolpath.EndChain();
}

void AppendLeadMovement(CPipeThinToolpath& toolpath, CLinkMovementBase& move)
{
    if (move.empty() || move.LinkLength() <= 0)
        return;
    toolpath.StartPass(move.StartNode()->Position(), true, CPipeThinToolpath::kGeneralPassKind,
                       false);
    AppendMovement(toolpath, move, move.StartNode(), move.EndNode());
    toolpath.EndChain();
}
