#include "Machining/Linker/LinkMovementWriter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
// Below this cosine between the two radii a vertical arc turns by more than
// about 135 degrees, too far for one arc move.
constexpr double kHalfTurnCosine = -0.707;
// A top less than this above an arc's ends is not worth a point of its own
// (mm): it is below what a posted program resolves.
constexpr double kLeastTopRise = 1e-4;
// Turns below this are taken as straight (radians).
constexpr double kLeastChordTurn = 1e-3;

// The centre and end of the vertical arc that starts at from; false when
// the move after from is no such arc.
bool VerticalArcAfter(const CLinkMovementBase& move, CLinkMovementBase::Node from,
                      CLinkMovementBase::Node& centre, CLinkMovementBase::Node& end)
{
    if (from == move.end())
        return false;
    centre = std::next(from);
    if (centre == move.end() || !centre->IsVerticalCentre())
        return false;
    end = std::next(centre);
    return end != move.end();
}

// How far inside a vertical arc the chords lie that a post cuts it by
// where it writes no arc of that plane, unless its program asks for finer
// ones (mm).
constexpr double kPostArcChordSag = 0.01;

// A point of the path put in beside an arc's end: its cutter and settings,
// none of the end's marks of kind, wander or place along the path.
CSCutLConnect PlainPointLike(const CSCutLConnect& end)
{
    CSCutLConnect point = end;
    point.kindFlags = 0;
    point.wanderFlags = 0;
    point.wanderOffset = {};
    point.pathParameter = -1;
    return point;
}

// The chords to write in place of the vertical arc after from, where one
// of those a post would cut it by comes into the model and the arc beside
// it keeps clear: a chord runs inside its arc, towards the centre, and a
// curl that drops into a corner or rises off a wall has the model there
// within a post's sag. Empty when the post's chords do no worse than the
// arc, or the arc is none ArcChordEnds cuts.
std::vector<Cxyz<double>> ChordsInPlaceOfArc(CLinkMovementBase& move, CLinkMovementBase::Node from)
{
    const CSCutLConnect& centre = *std::next(from);
    CSCutLConnect start = PlainPointLike(*from), end = start;
    for (const Cxyz<double>& q : ArcChordEnds(move, from, kPostArcChordSag)) {
        end.SetPosition(q);
        if (!move.StraightPieceClear(start, end) && move.ArcPieceClear(start, centre, end))
            return ArcChordEnds(move, from, kArcChordSag);
        start.SetPosition(q);
    }
    return {};
}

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
            const std::vector<Cxyz<double>> chords = n->IsVerticalCentre()
                                                         ? ChordsInPlaceOfArc(move, prev)
                                                         : std::vector<Cxyz<double>>{};
            if (!chords.empty()) {
                for (const Cxyz<double>& q : chords)
                    toolpath.AddPoint(q, true);
            } else if (n->IsVerticalCentre()) {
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

CLinkMovementBase::Node SplitArcAtTop(CLinkMovementBase& move, CLinkMovementBase::Node from)
{
    using Node = CLinkMovementBase::Node;
    Node centre, end;
    if (!VerticalArcAfter(move, from, centre, end))
        return move.end();
    const Cxyz<double> c = centre->Position();
    const Cxyz<double> a = from->Position() - c, b = end->Position() - c;
    const double r = Length(b), ra = Length(a);
    if (r <= 0 || ra <= 0)
        return move.end();
    const Cxyz<double> top{c.x, c.y, c.z + r};
    if (top.z < from->z + kLeastTopRise || top.z < end->z + kLeastTopRise)
        return move.end();
    bool overTop = false;
    if (Dot(a, b) < kHalfTurnCosine * ra * r) {
        // A turn past 135 degrees goes through the point over or under the
        // centre, as its sense says.
        overTop = centre->IsOver();
    } else {
        // A lesser turn takes the short way: over the top when its ends lie
        // on either side of the centre in plan and the way between them
        // passes above it.
        const double hx = b.x - a.x, hy = b.y - a.y;
        const double ah = a.x * hx + a.y * hy, bh = b.x * hx + b.y * hy;
        if (ah < 0 && bh > 0) {
            const double t = ah / (ah - bh);
            overTop = a.z * (1 - t) + b.z * t > 0;
        }
    }
    if (!overTop)
        return move.end();
    CSCutLConnect point = PlainPointLike(*end);
    point.SetPosition(top);
    const Node topNode = move.InsertElementBefore(end, point, 0, end->cutterChoice);
    move.InsertElementBefore(end, *centre, 0, centre->cutterChoice);
    return topNode;
}

std::vector<Cxyz<double>> VerticalArcChordEnds(const Cxyz<double>& start, const Cxyz<double>& c,
                                               const Cxyz<double>& e, double sag)
{
    std::vector<Cxyz<double>> ends;
    const Cxyz<double> a = start - c, b = e - c;
    const double r = Length(b), ra = Length(a);
    if (r <= 0 || ra <= 0 || Dot(a, b) < kHalfTurnCosine * ra * r)
        return ends;
    // A chord of turn w lies r (1 - cos(w / 2)) inside its arc.
    const double turn = std::acos(std::clamp(Dot(a, b) / (ra * r), -1.0, 1.0));
    const double chordTurn = 2 * std::acos(std::max(0.0, 1 - sag / r));
    const int chords =
        std::max(1, static_cast<int>(std::ceil(turn / std::max(chordTurn, kLeastChordTurn))));
    const double sine = std::sin(turn);
    for (int k = 1; k < chords; ++k) {
        const double t = static_cast<double>(k) / chords;
        const Cxyz<double> v = sine > kLeastChordTurn
                                   ? a * (std::sin((1 - t) * turn) / (sine * ra)) +
                                         b * (std::sin(t * turn) / (sine * r))
                                   : a / ra * (1 - t) + b / r * t;
        const double length = Length(v);
        if (length > 0)
            ends.push_back(c + v * (r / length));
    }
    ends.push_back(e);
    return ends;
}

std::vector<Cxyz<double>> ArcChordEnds(const CLinkMovementBase& move, CLinkMovementBase::Node from,
                                       double sag)
{
    using Node = CLinkMovementBase::Node;
    Node centre, end;
    if (!VerticalArcAfter(move, from, centre, end))
        return {};
    return VerticalArcChordEnds(from->Position(), centre->Position(), end->Position(), sag);
}

void AddRapidVerticalArc(CPipeThinToolpath& toolpath, const Cxyz<double>& end,
                         const Cxyz<double>& centre, bool over)
{
    const std::vector<Cxyz<double>> ends =
        VerticalArcChordEnds(toolpath.lastPoint, centre, end, kArcChordSag);
    if (ends.empty()) {
        toolpath.AddVerticalArcPoint(end, centre, Length(end - centre), over);
        return;
    }
    for (const Cxyz<double>& q : ends)
        toolpath.AddPoint(q, true);
}

std::vector<CLinkMovementBase::Node> ReplaceArcByChords(CLinkMovementBase& move,
                                                        CLinkMovementBase::Node from, double sag)
{
    using Node = CLinkMovementBase::Node;
    std::vector<Node> added;
    const std::vector<Cxyz<double>> ends = ArcChordEnds(move, from, sag);
    if (ends.empty())
        return added;
    const Node centre = std::next(from);
    const Node end = std::next(centre);
    CSCutLConnect point = PlainPointLike(*end);
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
        point.SetPosition(ends[k]);
        added.push_back(move.InsertElementBefore(end, point, 0, end->cutterChoice));
    }
    move.RemoveNode(centre);
    return added;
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
