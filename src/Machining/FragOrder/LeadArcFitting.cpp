#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

#include "Geometry/ArcSpan2D.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/FragOrderTables.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/FragOrder/PathWalker.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"

namespace {
// How often an arc fit may run round a closed cut before it gives up: a
// loop much shorter than the lead radius never yields a tangent point.
constexpr std::int32_t kMaxFitWraps = 3;
// How far a closed cut may reach into a lead circle before it counts (mm).
constexpr double kFitClearance = 1e-6;
// Pieces shorter than this across the arc's plane are not compared (mm).
constexpr double kMinFitLineLength = 1e-10;
// The probes of one piece of a lead against the stock, its far end among
// them: a lead's pieces are no longer than a few lead radii, and the drops
// of a cutter a probe apart overlap.
constexpr int kStockProbesPerPiece = 8;

double XYDistance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

Cxy<double> XYUnit(const Cxyz<double>& v)
{
    const double length = std::hypot(v.x, v.y);
    if (length == 0)
        return {0, 0};
    return {v.x / length, v.y / length};
}

// The arc piece under the walker in list order: the list runs from the
// centre's previous node to its next, in the sense of the centre's bit.
ArcSpan2D WalkerArc(const PathWalker& walker)
{
    const PathWalker::Node c = walker.Current();
    const Cxyz<double> s = std::prev(c)->Position();
    const Cxyz<double> e = std::next(c)->Position();
    const double r = std::hypot(s.x - c->x, s.y - c->y);
    return {c->x, c->y, r, s.x, s.y, e.x, e.y, c->IsClockwise()};
}

bool HorizontalPiece(const PathWalker& walker)
{
    return walker.IsArc() && walker.Current()->IsHorizontalCentre();
}

// The XY length of the walker's piece: the arc's sweep times its radius for
// a horizontal arc, the chord otherwise.
double PieceXYLength(const PathWalker& walker)
{
    if (HorizontalPiece(walker)) {
        const ArcSpan2D arc = WalkerArc(walker);
        return arc.SweepAngle() * arc.radius;
    }
    return XYDistance(walker.SegmentStart(), walker.SegmentEnd());
}

// The point at the fraction of the walker's piece, in walking order.
Cxyz<double> PointOnPiece(const PathWalker& walker, double fraction)
{
    const Cxyz<double>& s = walker.SegmentStart();
    const Cxyz<double>& e = walker.SegmentEnd();
    const double z = s.z + fraction * (e.z - s.z);
    if (HorizontalPiece(walker)) {
        const ArcSpan2D arc = WalkerArc(walker);
        const Cxy<double> p = arc.PointAtParameter(walker.Backwards() ? 1 - fraction : fraction);
        return {p.x, p.y, z};
    }
    return {s.x + fraction * (e.x - s.x), s.y + fraction * (e.y - s.y), z};
}

// The XY direction of the walker's piece at its start, in walking order.
Cxy<double> PieceDirection(const PathWalker& walker)
{
    if (HorizontalPiece(walker)) {
        const Cxyz<double>& s = walker.SegmentStart();
        const Cxyz<double> v = s - walker.Centre();
        // The turn in walking order: the list's sense, inverted backwards.
        const bool clockwise = walker.Current()->IsClockwise() != walker.Backwards();
        return XYUnit(clockwise ? Cxyz<double>{v.y, -v.x, 0} : Cxyz<double>{-v.y, v.x, 0});
    }
    return XYUnit(walker.SegmentEnd() - walker.SegmentStart());
}
}  // namespace

CLinkMovementConnect::SArcFit CLinkMovementConnect::NoArcFit(const Cxyz<double>& anchor,
                                                             double radius, bool startSide)
{
    SArcFit none;
    const Cxyz<double> up = anchor + Cxyz<double>{0, 0, radius};
    none.first = startSide ? anchor : up;
    none.second = startSide ? up : anchor;
    none.centre = anchor;
    none.tangent = anchor;
    return none;
}

// --- copying the cut ---

std::int32_t CLinkMovementConnect::CopyCutPiece(CFragQueries& cut, bool startSide,
                                                double minimumLength, double heightOffset)
{
    const double length = cut.GetCachedFragLength();
    const bool closed = cut.GetFrag().closed;
    if (startSide) {
        m_startCutLength = length;
        m_startCutClosed = closed;
        m_startCutLevel = cut.IsFlat();
    } else {
        m_endCutLength = length;
        m_endCutClosed = closed;
        m_endCutLevel = cut.IsFlat();
    }
    std::int32_t count = 0;
    const auto add = [&](const Cxyz<double>& p, std::int32_t kind) {
        CSCutLConnect element = FreshElement({p.x, p.y, p.z + heightOffset});
        element.pathParameter = startSide ? 0.0f : 1.0f;
        InsertElementBefore(startSide ? begin() : end(), element, kind, m_startChoice);
        ++count;
    };
    // Walked away from the link: from the cut's end on the lead-out side,
    // from its start on the lead-in side.
    CFragIterator walk(cut, startSide);
    double walked = 0;
    bool any = false;
    Cxyz<double> last{};
    do {
        if (!walk.loaded)
            continue;
        if (!(closed || walked < minimumLength || count < 3) || count >= kMaxPathNodes)
            break;
        add(walk.start, kKindPoint);
        const bool horizontal = IsHelicalKind(walk.kind);
        if (IsAnyArcKind(walk.kind)) {
            std::int32_t kind = kKindArcUnder;
            if (horizontal) {
                // The path stores the sense in its own order, which runs
                // against the walk on the lead-out side.
                const bool clockwise = walk.IsHelixSegment() != startSide;
                kind = clockwise ? kKindClockwiseCentre : kKindAnticlockwiseCentre;
            } else {
                kind = walk.IsVerticalArcOfKind6() ? kKindArcOver : kKindArcUnder;
            }
            add(walk.centre, kind);
        }
        if (horizontal) {
            const ArcSpan2D arc{walk.centre.x, walk.centre.y, walk.radius, walk.start.x,
                                walk.start.y,  walk.end.x,    walk.end.y,  walk.IsHelixSegment()};
            walked += arc.SweepAngle() * walk.radius;
        } else {
            walked += XYDistance(walk.start, walk.end);
        }
        last = walk.end;
        any = true;
    } while (walk.Next());
    if (any)
        add(last, kKindPoint);
    return count;
}

// --- small steps ---

CLinkMovementBase::Node CLinkMovementConnect::VerticalLeadPoint(double height, bool startSide)
{
    if (startSide) {
        const Node after = std::next(m_startNode);
        const std::int32_t choice =
            after != end() ? after->cutterChoice : m_startNode->cutterChoice;
        const Node node = InsertElementBefore(
            after, FreshElement(m_startNode->Position() + Cxyz<double>{0, 0, height}), kKindPoint,
            choice);
        m_leadOutReach = m_leadOutOverlap = m_leadOutTrim = 0;
        return node;
    }
    const Node node = InsertElementBefore(
        m_endNode, FreshElement(m_endNode->Position() + Cxyz<double>{0, 0, height}), kKindPoint,
        m_endNode->cutterChoice);
    m_leadInReach = m_leadInOverlap = m_leadInTrim = 0;
    return node;
}

void CLinkMovementConnect::RemoveLeadInterior(bool startSide)
{
    if (startSide) {
        if (m_startNode == end() || !m_hasLeadInNode || m_leadInNode == m_startNode)
            return;
        RemoveNodes(std::next(m_startNode), m_leadInNode);
        return;
    }
    if (m_endNode == end() || !m_hasLeadOutNode || m_leadOutNode == m_endNode)
        return;
    RemoveNodes(std::next(m_leadOutNode), m_endNode);
}

void CLinkMovementConnect::RemoveDuplicatePoints()
{
    for (Node p = begin(); p != end();) {
        Node q = std::next(p);
        if (q == end())
            break;
        if (p->IsArcCentre() || q->IsArcCentre() || !(p->Position() == q->Position())) {
            p = q;
            continue;
        }
        if (CanRemovePoint(q)) {
            RemoveNode(q);
            continue;
        }
        if (CanRemovePoint(p)) {
            RemoveNode(p);
            p = q;
            continue;
        }
        // Both are held: q goes and whatever held it holds p.
        for (Node* field : {&m_leadOutNode, &m_leadInNode, &m_startNode, &m_endNode})
            if (*field == q)
                *field = p;
        RemoveNode(q);
    }
}

bool CLinkMovementConnect::IsLeadArcOnly(Node lead, bool startSide)
{
    const Node anchor = startSide ? m_startNode : m_endNode;
    const Node from = startSide ? m_startNode : lead;
    const Node to = startSide ? lead : m_endNode;
    // The highest point from one end of the lead to the other; the first
    // arc met ends the scan with the higher of its two ends, so that only
    // the lead's own arc is weighed, never what lies beyond it.
    Node highest = end();
    const auto higher = [&](Node n) {
        if (highest == end() || n->z > highest->z)
            highest = n;
    };
    for (Node n = from; n != end(); ++n) {
        if (n->IsArcCentre()) {
            const Node after = std::next(n);
            if (n == begin() || after == end())
                return false;
            highest = std::prev(n);
            higher(after);
            break;
        }
        higher(n);
        if (n == to)
            break;
    }
    if (highest != lead)
        return false;
    const Node centre = startSide ? (lead == begin() ? end() : std::prev(lead)) : std::next(lead);
    if (centre == end() || !centre->IsVerticalCentre())
        return false;
    const Node beyond =
        startSide ? (centre == begin() ? end() : std::prev(centre)) : std::next(centre);
    return beyond != end() && beyond->Position() == anchor->Position();
}

void CLinkMovementConnect::StoreLeadResult(bool startSide, double trim, double overlap,
                                           double reach, std::int32_t laps)
{
    if (startSide) {
        m_leadOutTrim = trim;
        m_leadOutOverlap = overlap;
        m_leadOutReach = reach;
        m_leadOutLaps = laps;
    } else {
        m_leadInTrim = trim;
        m_leadInOverlap = overlap;
        m_leadInReach = reach;
        m_leadInLaps = laps;
    }
}

// --- the arc fit ---

CLinkMovementConnect::SArcFit CLinkMovementConnect::ArcFitToPath(PathWalker& walker, double radius,
                                                                 double overlap, bool startSide)
{
    SArcFit fit;
    const Cxyz<double> anchor = walker.AnchorPoint();
    const auto fallback = [&] { return NoArcFit(anchor, radius, startSide); };
    if (!(radius > 0) || empty())
        return fallback();
    // A closed cut copied whole ends where it starts: the walk may go round.
    const Node farNode = startSide ? begin() : std::prev(end());
    const bool loop = farNode->Position() == anchor;
    walker.Reset();
    double along = overlap;  // XY, from the anchor, with the overlap's head start
    double walked = 0;       // 3D
    Cxy<double> direction{0, 0};
    std::int32_t laps = 0;
    double needed = radius;
    double rise = 0, pieceXY = 0, piece3D = 0;
    for (std::int64_t guard = 0;; ++guard) {
        if (guard > 4 * static_cast<std::int64_t>(kMaxPathNodes) * (kMaxFitWraps + 1))
            return fallback();
        const Cxyz<double>& s = walker.SegmentStart();
        const Cxyz<double>& e = walker.SegmentEnd();
        rise = e.z - s.z;
        pieceXY = PieceXYLength(walker);
        piece3D = std::sqrt(rise * rise + pieceXY * pieceXY);
        if (pieceXY > 0 && direction.x == 0 && direction.y == 0)
            direction = PieceDirection(walker);
        needed = rise == 0 || piece3D == 0 ? radius : radius + radius * rise / piece3D;
        if (pieceXY > 0 && along + pieceXY >= needed)
            break;
        along += pieceXY;
        walked += piece3D;
        if (walker.Advance())
            continue;
        if (!loop || laps >= kMaxFitWraps)
            return fallback();
        ++laps;
        walker.Reset();
    }
    if (needed - along < 0) {
        // The overlap passes the tangent point: no arc of this overlap is
        // tangent to the cut on the link side of the anchor.
        fit = fallback();
        fit.trim = -1;
        return fit;
    }
    const double fraction = (needed - along) / pieceXY;
    fit.tangent = PointOnPiece(walker, fraction);
    walked += fraction * piece3D;
    fit.trim = walked;
    fit.laps = laps;
    const double zc =
        rise == 0 ? fit.tangent.z + radius : fit.tangent.z + pieceXY * radius / piece3D;
    // The far end above the anchor, on the circle.
    const double inward = radius - overlap;
    const Cxyz<double> far{anchor.x, anchor.y,
                           zc - std::sqrt(std::max(0.0, radius * radius - inward * inward))};
    if (far.z < anchor.z) {
        // Below the cut's end the far end would cut into what the cut left.
        fit = fallback();
        fit.trim = -1;
        return fit;
    }
    fit.centre = {far.x + inward * direction.x, far.y + inward * direction.y, zc};
    fit.found = true;
    if (overlap == 0) {
        fit.first = far;
        fit.second = far;
        return fit;
    }
    const Cxyz<double> top{fit.centre.x - radius * direction.x, fit.centre.y - radius * direction.y,
                           zc};
    fit.first = startSide ? far : top;
    fit.second = startSide ? top : far;
    return fit;
}

CLinkMovementConnect::SArcFit CLinkMovementConnect::ClosedCutArcFit(PathWalker& walker,
                                                                    double offset, double radius,
                                                                    bool startSide, bool level)
{
    const Cxyz<double> anchor = walker.AnchorPoint();
    const auto fallback = [&] { return NoArcFit(anchor, radius, startSide); };
    if (!(radius > 0) || !(offset >= 0) || !std::isfinite(offset) || empty())
        return fallback();
    const Node farNode = startSide ? begin() : std::prev(end());
    const bool loop = farNode->Position() == anchor;
    // One piece on, round the loop again at its last piece.
    std::int32_t laps = 0;
    const auto step = [&] {
        if (walker.Advance())
            return true;
        if (!loop || laps >= kMaxFitWraps)
            return false;
        ++laps;
        walker.Reset();
        return true;
    };
    const auto pieceLength = [&](double xy) {
        // Along an arc its sweep times its radius, else the 3D length.
        if (HorizontalPiece(walker))
            return xy;
        const double rise = walker.SegmentEnd().z - walker.SegmentStart().z;
        return std::sqrt(rise * rise + xy * xy);
    };

    // The tangent point lies the offset along the loop in XY: the distance
    // at which a circle of the radius over the anchor touches the loop's
    // first piece.
    walker.Reset();
    double along = 0, walked = 0, pieceXY = 0;
    std::int64_t pieces = 0;
    for (;;) {
        if (pieces > 4 * static_cast<std::int64_t>(kMaxPathNodes) * (kMaxFitWraps + 1))
            return fallback();
        pieceXY = PieceXYLength(walker);
        if (pieceXY > 0 && along + pieceXY >= offset)
            break;
        along += pieceXY;
        walked += pieceLength(pieceXY);
        ++pieces;
        if (!step())
            return fallback();
    }
    const double fraction = (offset - along) / pieceXY;
    SArcFit fit;
    fit.tangent = PointOnPiece(walker, fraction);
    fit.trim = walked + fraction * pieceLength(pieceXY);
    fit.laps = laps;
    // In the vertical plane of the loop's direction at the tangent point,
    // tangent to the piece there; a level loop has no slope to follow.
    Cxy<double> direction = PieceDirection(walker);
    if (HorizontalPiece(walker)) {
        const Cxyz<double> v = fit.tangent - walker.Centre();
        const bool clockwise = walker.Current()->IsClockwise() != walker.Backwards();
        direction = XYUnit(clockwise ? Cxyz<double>{v.y, -v.x, 0} : Cxyz<double>{-v.y, v.x, 0});
    }
    const double rise = level ? 0 : walker.SegmentEnd().z - walker.SegmentStart().z;
    const double slope = std::hypot(rise, pieceXY);
    const double sine = slope > 0 ? rise / slope : 0;
    const double cosine = slope > 0 ? pieceXY / slope : 1;
    fit.centre = {fit.tangent.x - radius * sine * direction.x,
                  fit.tangent.y - radius * sine * direction.y, fit.tangent.z + radius * cosine};
    // The far end stands over the anchor, where the roll of the lead along
    // the loop ends: R back from the centre along the tangent it would stand
    // off a curved loop, and the move across to it would cut what the loop
    // leaves on its convex side.
    const Cxyz<double> far{anchor.x, anchor.y, fit.centre.z};

    // The loop from the anchor to the tangent point must stay out of the
    // circle: a point of it inside, or (unless the loop is level) a piece
    // that climbs into the circle, means no arc of this radius fits.
    const double limit = radius - kFitClearance;
    const auto inside = [&](const Cxyz<double>& p) {
        const double d2 = (p.x - fit.centre.x) * (p.x - fit.centre.x) +
                          (p.y - fit.centre.y) * (p.y - fit.centre.y);
        if (!(d2 < limit * limit))
            return false;
        return p.z > fit.centre.z - std::sqrt(radius * radius - d2) + kFitClearance;
    };
    // In the arc's plane: across the direction, up from the centre.
    const auto climbsIn = [&](const Cxyz<double>& s, const Cxyz<double>& e) {
        const double su = (s.x - fit.centre.x) * direction.x + (s.y - fit.centre.y) * direction.y;
        const double eu = (e.x - fit.centre.x) * direction.x + (e.y - fit.centre.y) * direction.y;
        const double sw = s.z - fit.centre.z, ew = e.z - fit.centre.z;
        const double du = eu - su, dw = ew - sw;
        if (std::abs(du) < kMinFitLineLength)
            return false;
        const double t = std::clamp(-(su * du + sw * dw) / (du * du + dw * dw), 0.0, 1.0);
        const double u = su + t * du, w = sw + t * dw;
        return u * u + w * w < limit * limit;
    };
    if (anchor.z > far.z + kFitClearance)
        return fallback();
    walker.Reset();
    laps = 0;
    for (std::int64_t i = 0; i <= pieces; ++i) {
        const Cxyz<double> s = walker.SegmentStart();
        const Cxyz<double> e = i < pieces ? walker.SegmentEnd() : fit.tangent;
        if (inside(s) || (!level && climbsIn(s, e)))
            return fallback();
        if (i < pieces && !step())
            return fallback();
    }
    fit.laps = laps;
    fit.first = far;
    fit.second = far;
    fit.found = true;
    return fit;
}

std::pair<Cxyz<double>, Cxyz<double>>
CLinkMovementConnect::ClosedCutStartPoints(PathWalker& walker, double radius, bool startSide)
{
    const Cxyz<double>& p = walker.SegmentStart();
    const Cxyz<double>& q = walker.SegmentEnd();
    const Cxyz<double> pq = p - q;
    const double length = Length(pq);
    const double xy = std::hypot(pq.x, pq.y);
    const Cxyz<double> u = length == 0 ? Cxyz<double>{} : pq / length;
    // The rise in walking order: a climbing piece puts the tangent point
    // further on, a falling one nearer.
    const double lift = xy == 0 ? 0 : radius * (length + (q.z - p.z)) / xy;
    const Cxyz<double> anchor = walker.AnchorPoint();
    if (!startSide)
        return {anchor + u * lift, p};
    const Cxyz<double> far = front().Position();
    return {p, far + u * lift};
}

// --- the stock earlier plans leave ---

double CLinkMovementConnect::StockRise(const Cxyz<double>& p)
{
    EvaBoxSet* guarded = m_linker->ProtectedBoxSet();
    if (!guarded)
        return 0;
    const double tip = p.z - m_startClearance;
    return std::max(0.0,
                    guarded->DropCutter(p.x, p.y, tip, m_linker->MachiningCutter()).tip.z - tip);
}

bool CLinkMovementConnect::PiecesGoThroughStock(const std::vector<SLeadPiece>& pieces)
{
    if (!m_linker->ProtectedBoxSet())
        return false;
    // The stock model is the earlier plans' alone: over a cut's end it still
    // holds what the finishing's own passes before it cut there, so the
    // depth it gives a buried end is no measure of what the end meets. A
    // lead or a stay-down link into any of it may go deeper than its cut;
    // the plain lead and the retract go no deeper.
    const double allowed = ModelSlack();
    // Probes no farther apart than the cutter's radius, whose drops overlap.
    const double spacing = std::max(m_linker->MachiningCutter().radius, kMinFitLineLength);
    for (const SLeadPiece& piece : pieces) {
        const Cxyz<double> a = piece.centre ? piece.from - *piece.centre : piece.from;
        const Cxyz<double> b = piece.centre ? piece.to - *piece.centre : piece.to;
        const double la = Length(a), lb = Length(b);
        const double angle = piece.centre && la > 0 && lb > 0
                                 ? std::acos(std::clamp(Dot(a, b) / (la * lb), -1.0, 1.0))
                                 : 0.0;
        // A level arc turns its sense's way from its first point's angle,
        // a half turn or more as readily as less.
        double from = 0, sweep = 0, radius = 0;
        if (piece.centre && piece.turn != 0) {
            from = std::atan2(a.y, a.x);
            sweep = std::atan2(b.y, b.x) - from;
            while (piece.turn * sweep < 0)
                sweep += piece.turn * 2 * std::numbers::pi;
            radius = std::hypot(a.x, a.y);
        }
        const double length =
            piece.turn != 0 ? std::abs(sweep) * radius
                            : std::max(Length(piece.to - piece.from), angle * std::max(la, lb));
        const int probes =
            std::max(kStockProbesPerPiece, static_cast<int>(std::ceil(length / spacing)));
        for (int k = 1; k <= probes; ++k) {
            const double t = static_cast<double>(k) / probes;
            Cxyz<double> q = piece.from + (piece.to - piece.from) * t;
            if (piece.centre && piece.turn != 0) {
                const double at = from + sweep * t;
                q = {piece.centre->x + radius * std::cos(at),
                     piece.centre->y + radius * std::sin(at), q.z};
            } else if (piece.centre && std::sin(angle) > 1e-6) {
                // Along an arc short of a half turn, the way its quarter arcs go.
                q = *piece.centre +
                    (a * std::sin((1 - t) * angle) + b * std::sin(t * angle)) / std::sin(angle);
            }
            if (StockRise(q) > allowed)
                return true;
        }
    }
    return false;
}

std::vector<CLinkMovementConnect::SLeadPiece>
CLinkMovementConnect::PathPieces(Node first, Node last, std::vector<Cxyz<double>>& centres)
{
    std::vector<SLeadPiece> pieces;
    centres.clear();
    centres.reserve(static_cast<std::size_t>(std::distance(first, last)) + 1);
    Node previous = first;
    for (Node n = first; n != last && n != end();) {
        ++n;
        if (n == end())
            break;
        if (n->IsArcCentre())
            continue;
        const Node between = std::next(previous);
        SLeadPiece piece{previous->Position(), n->Position()};
        if (between != n && between->IsArcCentre()) {
            centres.push_back(between->Position());
            piece.centre = &centres.back();
            if (!between->IsVerticalCentre())
                piece.turn = between->IsClockwise() ? -1 : 1;
        }
        pieces.push_back(piece);
        previous = n;
    }
    return pieces;
}

bool CLinkMovementConnect::LeadGoesThroughStock(Node lead, bool startSide)
{
    if (!m_linker->ProtectedBoxSet() || lead == end())
        return false;
    const Node anchor = startSide ? m_startNode : m_endNode;
    std::vector<Cxyz<double>> centres;
    const std::vector<SLeadPiece> pieces =
        startSide ? PathPieces(anchor, lead, centres) : PathPieces(lead, anchor, centres);
    return PiecesGoThroughStock(pieces);
}

bool CLinkMovementConnect::LinkGoesThroughStock()
{
    if (!m_linker->ProtectedBoxSet() || m_startNode == end() || m_endNode == end())
        return false;
    std::vector<Cxyz<double>> centres;
    return PiecesGoThroughStock(PathPieces(m_startNode, m_endNode, centres));
}

// --- trials ---

void CLinkMovementConnect::InsertLeadArc(Node& lead, const Cxyz<double>& a, const Cxyz<double>& c,
                                         const Cxyz<double>& b, bool startSide)
{
    const Node before = startSide ? std::next(m_startNode) : m_endNode;
    const std::int32_t choice =
        startSide ? (before != end() ? before->cutterChoice : m_startNode->cutterChoice)
                  : m_endNode->cutterChoice;
    const Node na = InsertElementBefore(before, FreshElement(a), kKindPoint, choice);
    InsertElementBefore(before, FreshElement(c), kKindArcUnder, choice);
    const Node nb = InsertElementBefore(before, FreshElement(b), kKindPoint, choice);
    lead = startSide ? nb : na;
}

bool CLinkMovementConnect::ValidateLeadArc(Node& lead, const Cxyz<double>& a, const Cxyz<double>& c,
                                           const Cxyz<double>& b, bool startSide)
{
    CSCutLConnect probe = *lead;
    probe.z -= m_startClearance;
    const double before = probe.z;
    const bool raised = LiftPoint(probe, m_startChoice);
    NoteRaise(before, probe.z);
    if (raised)
        return false;
    const Cxyz<double> at = lead->Position();
    if (startSide)
        LiftPath(std::next(m_startNode), lead);
    else
        LiftPath(lead, std::prev(m_endNode));
    if (m_failed)
        return false;
    RemoveFreePoints(m_startNode, m_endNode);
    if (startSide)
        JoinAdjacentArcs(m_startNode, lead);
    else
        JoinAdjacentArcs(lead, m_endNode);
    const auto at3 = [&](Node n, const Cxyz<double>& p) {
        return n != end() && n->Position() == p;
    };
    if (startSide) {
        const Node n1 = std::next(m_startNode);
        if (!at3(n1, a))
            return false;
        const Node n2 = std::next(n1);
        if (n2 == end() || !n2->IsVerticalCentre() || !(n2->Position() == c))
            return false;
        return at3(std::next(n2), at);
    }
    if (m_endNode == begin())
        return false;
    const Node n1 = std::prev(m_endNode);
    if (!at3(n1, b) || n1 == begin())
        return false;
    const Node n2 = std::prev(n1);
    if (!n2->IsVerticalCentre() || !(n2->Position() == c) || n2 == begin())
        return false;
    return at3(std::prev(n2), at);
}

bool CLinkMovementConnect::FindBetterArc(Node& lead, double radius, double limit, bool startSide)
{
    if (!(limit > 0) || !(radius > 0) || !std::isfinite(limit) || !std::isfinite(radius))
        return false;
    // LinkTrimMinOverlapDiff may be 0: without a floor the halving would run
    // to the trial cap, each trial with its lifts.
    const double resolution = std::max(m_trimMinOverlapDiff, kMinOverlapResolution * radius);
    const Node entry = lead;
    double d = limit / 2;
    double step = limit / 2;
    for (std::int32_t trial = 0; trial < kMaxArcTrials; ++trial) {
        if (d < 0 || (d > 0 && d < resolution))
            break;
        ++m_arcTrials;
        PathWalker walker(*this, startSide, startSide);
        bool success = false;
        SArcFit fit;
        if (d < limit) {
            fit = ArcFitToPath(walker, radius, d, startSide);
            (startSide ? m_leadOutReach : m_leadInReach) = fit.reach;
            if (fit.trim == 0)
                break;
            if (fit.found) {
                if (d > 0)
                    InsertLeadArc(lead, fit.first, fit.centre, fit.second, startSide);
                success = d == 0 ||
                          (ValidateLeadArc(lead, fit.first, fit.centre, fit.second, startSide) &&
                           !LeadGoesThroughStock(lead, startSide));
            }
        }
        step /= 2;
        if (success && step < resolution) {
            if (startSide) {
                m_leadOutOverlap = d - fit.correction;
                m_leadOutTrim = -fit.trim;
                m_leadOutLaps = fit.laps;
                m_startNode = std::next(m_startNode);
            } else {
                m_leadInOverlap = d - fit.correction;
                m_leadInTrim = fit.trim;
                m_leadInLaps = fit.laps;
                m_endNode = std::prev(m_endNode);
            }
            return true;
        }
        if (d > 0) {
            RemoveLeadInterior(startSide);
            lead = entry;
        }
        if (m_failed)
            break;
        d = success ? d + step : d - step;
    }
    lead = entry;
    return false;
}

bool CLinkMovementConnect::FitLeadArc(Node& lead, double radius, bool startSide,
                                      bool joinedStraight)
{
    if (!(radius > 0) || empty())
        return false;
    PathWalker walker(*this, startSide, startSide);
    const bool closed = startSide ? m_startCutClosed : m_endCutClosed;
    SArcFit fit;
    double trim = 0, reach = 0;
    if (closed) {
        const auto points = ClosedCutStartPoints(walker, radius, startSide);
        const double offset = XYDistance(points.first, points.second);
        fit = ClosedCutArcFit(walker, offset, radius, startSide,
                              startSide ? m_startCutLevel : m_endCutLevel);
        const double length = startSide ? m_startCutLength : m_endCutLength;
        trim = fit.trim > 0 ? -(fit.trim - fit.laps * length) : 0;
    } else {
        fit = ArcFitToPath(walker, radius, 0, startSide);
        trim = fit.trim > 0 ? fit.trim : 0;
        reach = fit.reach;
    }
    if (startSide) {
        StoreLeadResult(true, -trim, 0, reach, fit.laps);
    } else {
        StoreLeadResult(false, trim, 0, reach, fit.laps);
    }
    if (trim == 0 || !fit.found)
        return false;
    const Cxyz<double> far = startSide ? fit.first : fit.second;
    // The arc from where it meets the cut up to its far end, and the move
    // that joins its far end to the cut's end where the linker cuts no trim.
    std::vector<SLeadPiece> pieces{{fit.tangent, far, &fit.centre}};
    const Cxyz<double> cutEnd = (startSide ? m_startNode : m_endNode)->Position();
    if (joinedStraight || closed)
        pieces.push_back({joinedStraight ? cutEnd : Cxyz<double>{cutEnd.x, cutEnd.y, far.z}, far});
    if (PiecesGoThroughStock(pieces)) {
        StoreLeadResult(startSide, 0, 0, 0, 0);
        return false;
    }
    // The far end joins the cut by a straight move: from the cut's end when
    // the linker cuts no trim, else level from over the cut's end, where its
    // roll along the cut climbs to. On a closed cut the far end lies off the
    // loop, on its tangent: beside a concave wall that move runs into it.
    if (joinedStraight || closed) {
        CSCutLConnect anchor = *(startSide ? m_startNode : m_endNode);
        if (!joinedStraight)
            anchor.z = far.z;
        const CSCutLConnect farEnd = FreshElement(far);
        if (startSide ? StraightCutsIn(anchor, farEnd) : StraightCutsIn(farEnd, anchor)) {
            StoreLeadResult(startSide, 0, 0, 0, 0);
            return false;
        }
    }
    // A closed cut is never trimmed, and unless the caller rolls the lead
    // along the loop nothing joins the loop's end to the far end over it:
    // that straight move belongs to the path, or the link would start or
    // stop in the air over the cut and the move down into it be left to
    // whatever came before, a rapid among them. A lead from another frag's
    // cut is joined by the caller's lead from that frag.
    const bool ownCut = (startSide ? m_leadOutCut : m_leadInCut) == kNoEntity;
    const bool keepAnchor = joinedStraight && closed && ownCut && !m_closedLeadsRolled;
    if (startSide) {
        const Node keep = m_hasLeadInNode ? m_leadInNode : std::prev(end());
        if (keepAnchor) {
            RemoveNodes(begin(), m_startNode);
            if (keep != m_startNode)
                RemoveNodes(std::next(m_startNode), keep);
            const Node after = std::next(m_startNode);
            const std::int32_t choice = after != end() ? after->cutterChoice : keep->cutterChoice;
            lead = InsertElementBefore(after, FreshElement(far), kKindPoint, choice);
            return true;
        }
        RemoveNodes(begin(), keep);
        const Node node =
            InsertElementBefore(keep, FreshElement(far), kKindPoint, keep->cutterChoice);
        m_startNode = node;
        lead = node;
        return true;
    }
    if (keepAnchor) {
        RemoveNodes(std::next(m_endNode), end());
        const Node kept = m_hasLeadOutNode ? m_leadOutNode : begin();
        if (kept != m_endNode)
            RemoveNodes(std::next(kept), m_endNode);
        lead = InsertElementBefore(m_endNode, FreshElement(far), kKindPoint, m_startChoice);
        return true;
    }
    const Node from = m_hasLeadOutNode ? std::next(m_leadOutNode) : std::next(begin());
    RemoveNodes(from, end());
    CSCutLConnect element = FreshElement(far);
    const Node node = InsertElementBefore(end(), element, kKindPoint, m_startChoice);
    m_endNode = node;
    lead = node;
    return true;
}

bool CLinkMovementConnect::SearchLeadArc(Node& lead, CFragQueries* cut, double radius, double limit,
                                         bool startSide, bool allowSearch)
{
    if (allowSearch &&
        (FindBetterArc(lead, radius, limit, startSide) || FitLeadArc(lead, radius, startSide)))
        return true;
    const auto fitOrRise = [&] {
        // Without the search the linker cuts no trim: it joins the cut's end
        // to the fitted arc's far end straight.
        const bool fitted = FitLeadArc(lead, radius, startSide, !allowSearch);
        if (!fitted && radius != 0)
            lead = VerticalLeadPoint(radius, startSide);
        return fitted;
    };
    if (startSide ? m_startCutClosed : m_endCutClosed)
        return fitOrRise();
    const CEntityKey key =
        m_linkStyle ? (startSide ? m_linkStyle->leadOutFrag : m_linkStyle->leadInFrag) : kNoEntity;
    if (key == kNoEntity) {
        lead = VerticalLeadPoint(radius, startSide);
        return false;
    }
    // Read only here: its queries over the held entity, on the stack.
    CEntityDatabase& database = m_linker->Database();
    const CEntityHolderR<CToolpathFrag> fragEntity(&database, key);
    CFragQueries frag(database, fragEntity.Get());
    if (!startSide && (!cut || frag.GetFrag().toolpathKey != cut->GetFrag().toolpathKey)) {
        lead = m_endNode;
        return false;
    }
    // Without the search the arc's end on the style record's cut is joined
    // straight to this cut's end, across whatever the cut was trimmed by: a
    // join that runs into the model leaves the plain lead at the cut.
    if (!allowSearch) {
        const CSCutLConnect cutEnd = *(startSide ? m_startNode : m_endNode);
        CSCutLConnect recordEnd =
            FreshElement(startSide ? frag.GetFragEndPosition().point : frag.GetFragStartPoint());
        recordEnd.z = cutEnd.z;
        if (startSide ? StraightCutsIn(cutEnd, recordEnd) : StraightCutsIn(recordEnd, cutEnd)) {
            lead = VerticalLeadPoint(radius, startSide);
            return false;
        }
    }
    // The cut of the style record replaces the path, copied again in full
    // length for the fit.
    RemoveNodes(begin(), end());
    m_pointCount = 0;
    m_raised = false;
    const double length =
        m_leadRadiusFactor * (startSide ? m_linker->LeadOutRadius() : m_linker->LeadInRadius());
    const std::int32_t count = CopyCutPiece(frag, startSide, length, 0);
    if (count == 0) {
        StartPath();
        lead = startSide ? m_startNode : m_endNode;
        return false;
    }
    if (startSide) {
        m_startNode = std::next(begin(), count - 1);
        m_endNode = std::prev(end());
        m_leadInNode = m_endNode;
        m_hasLeadInNode = true;
        m_leadOutCut = key;
    } else {
        m_startNode = begin();
        m_endNode = std::prev(end(), count);
        m_leadOutNode = m_startNode;
        m_hasLeadOutNode = true;
        m_leadInCut = key;
    }
    lead = startSide ? m_startNode : m_endNode;
    return fitOrRise();
}

bool CLinkMovementConnect::TestLeadArc(Node& lead, CFragQueries* cut, bool startSide,
                                       bool allowSearch)
{
    const Node away = startSide ? (lead == begin() ? end() : std::prev(lead)) : std::next(lead);
    const Node anchor = startSide ? m_startNode : m_endNode;
    const double r = away != end() ? Length(lead->Position() - away->Position()) : 0;
    const double limit = XYDistance(lead->Position(), anchor->Position());
    const double before = lead->z;
    lead->z -= m_startClearance;
    const bool raised = LiftPoint(*lead, m_startChoice);
    lead->z += m_startClearance;
    NoteRaise(before, lead->z);
    bool clear = false;
    if (raised) {
        if (away != end() && away != anchor)
            RemoveNode(away);
        m_raised = true;
    } else {
        const bool raisedBefore = m_raised;
        m_raised = false;
        if (startSide)
            LiftPath(m_startNode, lead);
        else
            LiftPath(lead, m_endNode);
        clear = !m_raised && !m_failed && !LeadGoesThroughStock(lead, startSide);
        m_raised = m_raised || raisedBefore;
    }
    if (clear) {
        const Node first = startSide ? m_startNode : lead;
        const Node last = startSide ? lead : m_endNode;
        RemoveFreePoints(first, last);
        JoinAdjacentArcs(first, last);
        if (IsLeadArcOnly(lead, startSide))
            StoreLeadResult(startSide, 0, 0, 0, startSide ? m_leadOutLaps : m_leadInLaps);
        return true;
    }
    if (m_failed)
        return false;
    RemoveLeadInterior(startSide);
    return SearchLeadArc(lead, cut, r, limit, startSide, allowSearch);
}
