#include "Machining/Linker/LinkerHorizontalLeads.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <numbers>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Machining/FragOrder/LeadRampWriters.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Linker/LinkMovementWriter.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerLeadArcs.h"
#include "Machining/Linker/LinkerMessages.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
// A blocked lead-out arc is shortened at most this many times, each time by
// a sixth of its first sweep.
constexpr int kLeadOutRetries = 6;

Cxy<double> Xy(const Cxyz<double>& p)
{
    return {p.x, p.y};
}

Cxyz<double> At(const Cxy<double>& p, double z)
{
    return {p.x, p.y, z};
}

bool SameXy(const Cxy<double>& a, const Cxy<double>& b)
{
    return a.x == b.x && a.y == b.y;
}

Cxy<double> UnitXy(const Cxyz<double>& d)
{
    const double length = std::hypot(d.x, d.y);
    return length > 0 ? Cxy<double>{d.x / length, d.y / length} : Cxy<double>{1, 0};
}

// The unit tangent of the circle at the point in the sense.
Cxy<double> CircleTangent(const Cxy<double>& centre, const Cxy<double>& point, bool sense)
{
    const Cxy<double> r = point - centre;
    const double length = Length(r);
    if (length == 0)
        return {1, 0};
    return sense ? Cxy<double>{r.y / length, -r.x / length}
                 : Cxy<double>{-r.y / length, r.x / length};
}

double AngleAbout(const Cxy<double>& centre, const Cxy<double>& point)
{
    double angle = std::atan2(point.y - centre.y, point.x - centre.x);
    if (angle < 0)
        angle += kTwoPi;
    return angle;
}

double Wrapped(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}

// The squared distance of p from the segment ab in 3-D.
double SegmentDistanceSquared3D(const Cxyz<double>& p, const Cxyz<double>& a, const Cxyz<double>& b)
{
    const Cxyz<double> ab = b - a;
    const double ll = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    double t = 0;
    if (ll > 0)
        t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y + (p.z - a.z) * ab.z) / ll, 0.0,
                       1.0);
    const Cxyz<double> q = a + ab * t;
    const Cxyz<double> d = p - q;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

SHorizontalLeadSide CLinkerEngine::HorizontalLeadSide(CEntityKey key, CFragQueries& frag,
                                                      const FragPosition& at, double radius,
                                                      bool leadIn)
{
    SHorizontalLeadSide side;
    side.frag = key;
    side.point = at.point;
    side.radius = radius;
    Cxyz<double> centre;
    std::int32_t turn = 0;
    side.search = ChooseLeadArcCentre(frag, at, radius, centre, turn);
    side.centre = Xy(centre);
    side.sense = turn == 1;
    if (frag.IsPlanar()) {
        side.rampAngle = leadIn ? m_settings->MaxRampAngle : m_settings->LiftAngle;
    } else {
        // A 3-D frag leaves along its own slope (and is entered along its
        // reversed one), never steeper than a quarter turn's half.
        Cxyz<double> d = frag.EvaluateFragPosition(at, true);
        if (leadIn)
            d = d * -1.0;
        const double across = std::hypot(d.x, d.y);
        constexpr double kLeadAngleLimit = kPi / 4;
        const double angle =
            across > 0 ? std::atan(d.z / across) : (d.z < 0 ? -kLeadAngleLimit : kLeadAngleLimit);
        side.rampAngle = std::clamp(angle, -kLeadAngleLimit, kLeadAngleLimit);
    }
    return side;
}

bool CLinkerEngine::IsVerticalArcBlocked(const Cxyz<double>& start, const Cxyz<double>& centre,
                                         const Cxyz<double>& end)
{
    const Cxyz<double> d = start - centre;
    const double r2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const double ceiling = centre.z - 1.1 * std::sqrt(r2);
    const std::int32_t kind = m_settings->PassesKind;
    const OrderedFragEntry style{kKindPlainLink};
    ILinkMoveLinker& linker = m_host->MoveLinker();
    const LevelRegionList* regions =
        kind == PassesKind::HorizontalArea || kind == PassesKind::CoreRoughing ? nullptr
                                                                               : RegionsForMoves();
    CLinkMovementConnect probe(linker, regions, &linker.SpacingTest(), kChoiceClearance,
                               m_context->secondHeight, &style, ceiling, -1.0, true);
    probe.LinkBetweenPoints(Xy(start), Xy(end));
    for (auto node = probe.begin(); node != probe.end(); ++node) {
        auto next = std::next(node);
        if (node->z >= centre.z)
            return true;
        if (next == probe.end())
            break;
        if (SegmentDistanceSquared3D(centre, node->Position(), next->Position()) < r2)
            return true;
    }
    return false;
}

void CLinkerEngine::AppendSurfaceLink(CPipeThinToolpath& toolpath, const Cxyz<double>& from,
                                      const Cxyz<double>& to)
{
    const OrderedFragEntry style{kKindPlainLink};
    std::unique_ptr<CLinkMovementConnect> move = MakeMovement(style, 0, false);
    MoveConnectDirect(*move, from, to);
    if (move->empty())
        return;
    toolpath.StartPass(move->StartNode()->Position(), true, CPipeThinToolpath::kGeneralPassKind,
                       true);
    AppendMovement(toolpath, *move, move->StartNode(), move->EndNode());
    toolpath.EndChain();
}

bool CLinkerEngine::IsLeadArcBlocked(const SHorizontalLeadSide& side, bool leadIn,
                                     const Cxy<double>& tangent, double tangentHeight)
{
    // The arc is a cut at the frag's own level: the machining cutter and
    // the stock it leaves judge it, not the links' clearance cutter, which
    // no arc beside the wall the frag has just cut could ever clear.
    const OrderedFragEntry style{kKindPlainLink};
    const double ceiling = std::min(side.point.z, m_baseHeight);
    ILinkMoveLinker& linker = m_host->MoveLinker();
    const auto probe = [&] {
        return std::make_unique<CLinkMovementConnect>(
            linker, RegionsForMoves(), &linker.SpacingTest(), kChoiceMachining,
            m_context->firstHeight, &style, ceiling, -1.0, true);
    };
    const std::unique_ptr<CLinkMovementConnect> first = probe();
    if (first->HeightAt(tangent.x, tangent.y) > tangentHeight)
        return true;
    // A lead-in runs from the tangent point round to the frag: the same arc
    // walked from the frag is turned the other way.
    const bool sense = leadIn ? !side.sense : side.sense;
    const Cxyz<double> a = side.point;
    const Cxyz<double> b = At(tangent, tangentHeight);
    const Cxyz<double> c = At(side.centre, side.point.z);
    const Cxy<double> r = Xy(a) - side.centre;
    const Cxy<double> q = tangent - side.centre;
    const double cross = r.x * q.y - r.y * q.x;
    if (sense ? cross <= 0 : cross >= 0) {
        first->BuildHelixLink(a, c, b, sense);
        return first->Raised();
    }
    // Past a half turn the arc is probed in two pieces through the point
    // opposite the frag point, there at the height the written arc has:
    // its height goes with the angle swept, and a ramped arc's half turn
    // next to the frag point is not half of its rise.
    const Cxy<double> opposite = side.centre - r;
    if (first->HeightAt(opposite.x, opposite.y) > side.point.z ||
        first->HeightAt(tangent.x, tangent.y) > side.point.z)
        return true;
    const double fromPoint = AngleAbout(side.centre, Xy(a));
    const double toTangent = AngleAbout(side.centre, tangent);
    double sweep = Wrapped(sense ? fromPoint - toTangent : toTangent - fromPoint);
    // The cross product has put the tangent point past a half turn: where
    // it lies nearly in the frag point's direction from the centre, the two
    // angles may round to one, or a hair the other way, which is a whole
    // turn, not none.
    if (sweep < kPi / 2)
        sweep += kTwoPi;
    const Cxyz<double> middle = At(opposite, a.z + (b.z - a.z) * std::min(1.0, kPi / sweep));
    first->BuildHelixLink(a, c, middle, sense);
    if (first->Raised())
        return true;
    const std::unique_ptr<CLinkMovementConnect> rest = probe();
    rest->BuildHelixLink(middle, c, b, sense);
    return rest->Raised();
}

bool CLinkerEngine::IsLeadCircleBlocked(const SHorizontalLeadSide& side)
{
    // The cutter dropped on the model rests no higher over a point for
    // being higher itself: the whole circle clear at the frag's height,
    // every turn of a helix down to it above that height is clear too. The
    // circle is judged in thirds, each the short way round.
    const OrderedFragEntry style{kKindPlainLink};
    const double ceiling = std::min(side.point.z, m_baseHeight);
    ILinkMoveLinker& linker = m_host->MoveLinker();
    const Cxyz<double> c = At(side.centre, side.point.z);
    const double start = AngleAbout(side.centre, Xy(side.point));
    const double turn = side.sense ? -kTwoPi / 3 : kTwoPi / 3;
    Cxyz<double> from = side.point;
    for (int third = 1; third <= 3; ++third) {
        const double angle = start + turn * third;
        const Cxyz<double> to =
            third == 3
                ? side.point
                : At(side.centre + Cxy<double>{std::cos(angle), std::sin(angle)} * side.radius,
                     side.point.z);
        CLinkMovementConnect probe(linker, RegionsForMoves(), &linker.SpacingTest(),
                                   kChoiceMachining, m_context->firstHeight, &style, ceiling, -1.0,
                                   true);
        probe.BuildHelixLink(from, c, to, side.sense);
        if (probe.Raised())
            return true;
        from = to;
    }
    return false;
}

bool CLinkerEngine::SearchLeadTrim(SHorizontalLeadSide& side, bool leadIn, const Cxy<double>* other,
                                   Cxy<double>& tangent, double& tangentHeight, bool link3D,
                                   bool& blocked)
{
    if (SameXy(tangent, Xy(side.point))) {
        blocked = false;
        return false;
    }
    const SLinkerSettings& s = *m_settings;
    CFragQueriesHolder frag(Database(), side.frag, kIdentity, 0);
    const bool closed = frag->GetFrag().closed;
    const double fragLength = frag->GetCachedFragLength();
    const double limit = std::min(fragLength, s.LinkMaxAllowedTrimming);
    // A trim leaves some of the cut: one that took all of it would put the
    // lead at the cut's start, while the cut, which a trim may not use up,
    // is written whole and joined to its lead by a feed back along it.
    const auto leavesCut = [&](double trim) { return trim < fragLength; };
    double step = 0;
    if ((s.TrimmingStyleIs1 || s.TrimmingStyleIs2) && !closed && side.trims)
        step = std::min({0.1 * s.LinkMaxAllowedTrimming, 0.1, s.LinkMaxAllowedTrimming});
    const double slope = std::tan(side.rampAngle);
    const SHorizontalLeadSide before = side;
    const Cxy<double> tangentBefore = tangent;
    const double heightBefore = tangentHeight;
    const bool blockedBefore = blocked;
    // Without the other side the tangent point keeps its place round the
    // circle from the frag point: the sweep between them in the side's sense
    // (from the tangent point for a lead-in, to it for a lead-out).
    const double fromPoint = AngleAbout(side.centre, Xy(side.point));
    const double toTangent = AngleAbout(side.centre, tangent);
    const double sweep =
        Wrapped((side.sense != leadIn) ? fromPoint - toTangent : toTangent - fromPoint);

    double length = std::fabs(side.trimmed);
    bool searchOn = side.search;
    // Re-places the side that far along its frag from its end (lead-out) or
    // start (lead-in); false when the centre choice ends the search.
    const auto replace = [&](double at) {
        double distance = leadIn ? at : -at;
        Cxyz<double> axis;
        const FragPosition from =
            leadIn ? frag->GetFragStartPosition() : frag->GetFragEndPosition();
        const FragPosition position = frag->OffsetFragPosition(from, distance, axis);
        Cxyz<double> centre;
        std::int32_t turn = 0;
        searchOn = ChooseLeadArcCentre(*frag.Get(), position, side.radius, centre, turn);
        side.point = link3D ? position.point : At(Xy(position.point), side.point.z);
        side.centre = Xy(centre);
        side.sense = turn == 1;
        if (other) {
            tangent =
                TangentPointFromPoint(*other, Xy(side.point), side.centre, side.radius, side.sense);
        } else {
            const double angle =
                AngleAbout(side.centre, Xy(side.point)) + ((side.sense != leadIn) ? -sweep : sweep);
            tangent = side.centre + Cxy<double>{std::cos(angle), std::sin(angle)} * side.radius;
        }
        if (link3D)
            tangentHeight =
                side.point.z +
                (leadIn ? RampedArcRise(slope, tangent, side.centre, Xy(side.point), side.sense)
                        : RampedArcRise(slope, Xy(side.point), side.centre, tangent, side.sense));
        return searchOn;
    };
    if (length > 0 && step > 0) {
        const double grown = std::min(length + step, s.LinkMaxAllowedTrimming);
        if (grown != length && leavesCut(grown)) {
            length = grown;
            if (!replace(length)) {
                side.trimmed = leadIn ? length : -length;
                blocked = false;
                return false;
            }
        }
    }
    bool arcBlocked = true;
    // Each round moves the side on by a step, so the limit bounds them.
    const int rounds = step > 0 ? static_cast<int>(limit / step) + 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        arcBlocked = IsLeadArcBlocked(side, leadIn, tangent, tangentHeight);
        if (!arcBlocked || step == 0)
            break;
        if (length + step > limit || !leavesCut(length + step))
            break;
        length += step;
        if (!replace(length)) {
            arcBlocked = false;
            break;
        }
    }
    if (arcBlocked) {
        // The trim bought nothing: back to where the search began, also when
        // that arc was clear, so that a side reported clear is never one
        // whose arc was last seen colliding.
        blocked = blockedBefore;
        side = before;
        tangent = tangentBefore;
        tangentHeight = heightBefore;
        return searchOn && step > 0;
    }
    blocked = false;
    side.trimmed = leadIn ? length : -length;
    return searchOn && step > 0;
}

bool CLinkerEngine::BuildRampAlongPass(const CFragQueries& frag, double top, double slope,
                                       SProfileRampRecord& ramp, Cxy<double>& direction)
{
    ramp = SProfileRampRecord{};
    const double fall = top - frag.GetFragStartPoint().z;
    if (!(slope > 0) || !(fall > 0))
        return false;
    const CToolpathFrag& held = frag.GetFrag();
    if (held.closed) {
        // Backwards from the start lies the loop's own end.
        ramp.flag = ProfileRampPositions(frag, 1, fall / slope, ramp.positions, true);
    } else {
        // An open frag ramps down the stretch of its pass before its start,
        // which the cut is known to clear; a pass too short before it gives
        // no ramp, so the ramp is never steeper than its slope. An open frag
        // of a closed pass would have to cross the seam: it gets none.
        CFragIterator pass(Database(), held.toolpathKey, held.passIndex);
        if (pass.GetGrid().closed)
            return false;
        const FragPosition& entry = frag.GetFragStartPosition();
        const FragPosition& limit = held.reversed ? pass.walkEnd : pass.walkStart;
        CFragIterator before(frag, entry, limit, !held.reversed);
        double left = fall / slope;
        Cxyz<double> axis;
        const FragPosition topPosition = FindFragPositionAtDistance(before, left, axis);
        if (left > 0)
            return false;
        ramp.positions = {{topPosition, 0}, {entry, 1}};
        ramp.flag = true;
    }
    if (ramp.positions.size() < 2) {
        ramp.positions.clear();
        return false;
    }
    ramp.topHeight = top;
    direction = UnitXy(frag.EvaluateFragPosition(ramp.positions.front().position, true));
    return true;
}

bool CLinkerEngine::RampGoesThroughStock(const CFragQueries& frag, const SProfileRampRecord& ramp)
{
    if (!m_host->MoveLinker().ProtectedBoxSet() || ramp.positions.empty())
        return false;
    CPipeThinToolpath written = MakeToolpath(m_context->firstThinning);
    WriteClosedProfileRamp(written, frag, ramp.positions, ramp.topHeight);
    // The ramp comes down the loop before the start, over stock the start
    // need not meet: past a roughing's boundary it would feed down through
    // block no pass has cut yet. As a lead, it keeps out of the stock model
    // but for the slack, and where it cannot, the plain lead takes its place.
    return WrittenLeadGoesThroughStock(written);
}

bool CLinkerEngine::WrittenLeadGoesThroughStock(const CPipeThinToolpath& lead)
{
    // A roughing's ramp is its way down into the block: a plunge in its
    // place would be worse.
    if (IsRoughingPassesKind(m_settings->PassesKind))
        return false;
    return LeadPiecesGoThroughStock(lead);
}

bool CLinkerEngine::LeadPiecesGoThroughStock(const CPipeThinToolpath& lead)
{
    if (!m_host->MoveLinker().ProtectedBoxSet())
        return false;
    std::vector<CLinkMovementConnect::SLeadPiece> pieces;
    std::deque<Cxyz<double>> centres;
    for (const CPipeThinPass& pass : lead.passes)
        for (const CThinSeg& seg : pass.segs)
            for (const CCurveSegBase& piece : seg.pieces) {
                if (piece.kind == CCurveSegBase::kStraight) {
                    pieces.push_back({piece.Start(), piece.End()});
                } else if (piece.kind == CCurveSegBase::kArc) {
                    centres.push_back({piece.arc.centreX, piece.arc.centreY, piece.startHeight});
                    pieces.push_back({piece.Start(), piece.End(), &centres.back(),
                                      piece.arc.clockwise ? -1 : 1});
                } else if (piece.kind == CCurveSegBase::kVerticalArc) {
                    centres.push_back(piece.points[1]);
                    pieces.push_back({piece.points[0], piece.points[2], &centres.back()});
                }
            }
    const std::unique_ptr<CLinkMovementConnect> probe =
        MakeMovement(OrderedFragEntry{kKindPlainLink}, 0, false);
    return probe->PiecesGoThroughStock(pieces);
}

double CLinkerEngine::RampStartHeight(CEntityKey fragKey)
{
    CFragQueriesHolder frag(Database(), fragKey, kIdentity, 0);
    const CToolpathFrag& held = frag->GetFrag();
    if (held.toolpathType == kTypeTessToolpathHorizontalArea)
        return frag->GetPlanarHeight() + m_settings->LinkRampHeightOffset;
    const CEntityKey toolpath = GetEffectiveToolpathKey(Database(), held);
    if (m_adjacency) {
        const EntityList& previous = m_adjacency->PreviousSet(toolpath);
        if (!previous.IsEmpty()) {
            // Every toolpath holds its level's height; only a null key or a
            // missing entity is refused.
            CEntityHolderR<CTessToolpath> level(&Database(), previous.Elements().front());
            return static_cast<float>(level->points.offset);
        }
    }
    return frag->GetFragStartPoint().z + m_settings->RampHeightOffset + m_settings->RampStep;
}

bool CLinkerEngine::BuildHorizontalLeads(EntityList& outSet, EntityList& inSet,
                                         SHorizontalLeadSide& out, SHorizontalLeadSide& in,
                                         const OrderedFragEntry& link, Cxyz<double>& leadOutEnd,
                                         Cxyz<double>& leadInStart)
{
    const SLinkerSettings& s = *m_settings;
    const bool hasOut = out.frag != kNoEntity;
    const bool hasIn = in.frag != kNoEntity;
    if (!hasOut && !hasIn)
        return true;
    std::unique_ptr<CFragQueriesHolder> outFrag;
    std::unique_ptr<CFragQueriesHolder> inFrag;
    if (hasOut)
        outFrag = std::make_unique<CFragQueriesHolder>(Database(), out.frag, kIdentity, 0);
    if (hasIn)
        inFrag = std::make_unique<CFragQueriesHolder>(Database(), in.frag, kIdentity, 0);
    const bool link3D = !(hasOut ? (*outFrag)->IsPlanar() : (*inFrag)->IsPlanar());
    const double slopeOut = std::tan(out.rampAngle);
    const double slopeIn = std::tan(in.rampAngle);
    const Cxyz<double> outDirection =
        hasOut ? (*outFrag)->EvaluateFragPosition((*outFrag)->GetFragEndPosition(), true)
               : Cxyz<double>{1, 0, 0};
    const Cxyz<double> inDirection =
        hasIn ? (*inFrag)->EvaluateFragPosition((*inFrag)->GetFragStartPosition(), true)
              : Cxyz<double>{1, 0, 0};

    // Where the lead-in starts, and at what height.
    double h = hasIn ? in.point.z : 0;
    Cxy<double> start = hasIn ? Xy(in.point) : Cxy<double>{};
    if (hasIn) {
        if (link3D)
            h = in.point.z + kPi / 2 * in.radius * slopeIn;
        else if (in.rampAngle != 0 && in.radius != 0)
            h = RampStartHeight(in.frag);
    } else {
        const Cxy<double> d = UnitXy(outDirection);
        start = Xy(out.point) + d * (1.1 * out.radius);
    }

    // The first tangent geometry.
    Cxy<double> tangent = hasOut ? Xy(out.point) : Cxy<double>{};
    std::int32_t turns = 0;
    bool outArc = hasOut && out.radius > 0;
    const bool overlap =
        hasOut && hasIn && !link3D && Length(in.centre - out.centre) <= in.radius + out.radius;
    const bool rampedIn = hasIn && in.rampAngle > 0 && in.radius > 0;
    if (rampedIn) {
        const SHelicalLeadStart helical = HelicalLeadInStart(slopeIn, h, in.centre, Xy(in.point),
                                                             in.point.z, in.radius, in.sense);
        start = helical.start;
        turns = helical.turns;
        if (overlap && turns == 0) {
            start =
                TangentPointFromPoint(Xy(out.point), Xy(in.point), in.centre, in.radius, !in.sense);
            outArc = false;
        } else if (hasOut) {
            tangent =
                TangentPointFromPoint(start, Xy(out.point), out.centre, out.radius, out.sense);
        }
    } else if (hasOut && !hasIn) {
        const Cxy<double> r = Xy(out.point) - out.centre;
        tangent =
            out.sense ? out.centre + Cxy<double>{r.y, -r.x} : out.centre + Cxy<double>{-r.y, r.x};
    } else if (!hasOut && hasIn && in.radius > 0) {
        // The mirror of a lead-out alone: a quarter turn before the frag.
        const Cxy<double> r = Xy(in.point) - in.centre;
        start = in.sense ? in.centre + Cxy<double>{-r.y, r.x} : in.centre + Cxy<double>{r.y, -r.x};
    } else if (hasOut && hasIn) {
        const bool pairs[4][2] = {{out.sense, in.sense},
                                  {!out.sense, !in.sense},
                                  {out.sense, !in.sense},
                                  {!out.sense, in.sense}};
        int chosen = -1;
        Cxy<double> bestOut;
        Cxy<double> bestIn;
        double bestA = 0;
        double bestB = 0;
        for (int i = 0; i < 4; ++i) {
            const auto t = CommonTangentOfCircles({out.centre, out.radius}, pairs[i][0],
                                                  {in.centre, in.radius}, pairs[i][1], false);
            if (!t)
                continue;
            const double a = LengthSquared(t->onFirst - Xy(out.point));
            const double b = LengthSquared(t->onSecond - Xy(in.point));
            if (chosen < 0 || (chosen > 0 && a > bestA && b > bestB)) {
                chosen = i;
                bestOut = t->onFirst;
                bestIn = t->onSecond;
                bestA = a;
                bestB = b;
            }
            if (i == 0)
                break;
        }
        if (chosen >= 0) {
            out.sense = pairs[chosen][0];
            in.sense = pairs[chosen][1];
            tangent = bestOut;
            start = bestIn;
        } else {
            outArc = false;
            tangent = Xy(out.point);
            start = Xy(in.point);
            in.radius = 0;
        }
    }
    if (!outArc && hasOut)
        tangent = Xy(out.point);
    double tangentHeight = hasOut ? out.point.z + RampedArcRise(slopeOut, Xy(out.point), out.centre,
                                                                tangent, out.sense)
                                  : 0;
    const double retryStep =
        hasOut
            ? Wrapped(AngleAbout(out.centre, tangent) - AngleAbout(out.centre, Xy(out.point))) / 6
            : 0;

    // Where the frags meet their leads untrimmed: a side whose trimming is
    // given up goes back there, wherever its searches have moved it.
    const SHorizontalLeadSide outUntrimmed = out;
    const Cxyz<double> inUntrimmed = in.point;

    // The search rounds.
    const double rv = s.LinkVerticalLeadOutRadius;
    const double ri = s.LinkVerticalLeadInRadius;
    bool outArcBlocked = true;
    bool inArcBlocked = false;
    // Like the lead-out arc, the lead-in arc counts as blocked until a probe
    // finds it clear: a search that cannot clear it then reports it so.
    bool inArcBlockedBefore = true;
    bool inVerticalBlockedBefore = false;
    bool outVerticalBlocked = false;
    bool inVerticalBlocked = false;
    bool helicalIn = false;
    bool directJoin = false;
    bool outVanished = false;
    bool outStraightUp = false;
    SProfileRampRecord rampAlongPass;
    Cxy<double> rampDirection;
    int retries = 0;
    double trimBefore = out.trimmed;
    Cxy<double> exitDirection = UnitXy(outDirection);
    Cxy<double> entryDirection = UnitXy(inDirection);
    Cxyz<double> outCentre;
    Cxyz<double> inCentre;
    // The movement along the direct join, once one is made; it keeps a
    // pointer to its record.
    const OrderedFragEntry joinStyle{1};
    std::unique_ptr<CLinkMovementConnect> join;
    // Joins the two circles along their common tangent when the join and
    // both arcs to it are clear: the searches run again on copies of the
    // sides placed at the tangent, and only an unchanged result is taken.
    const auto tryDirectJoin = [&]() {
        // Without a lead-out arc the join leaves from the frag point itself;
        // without a lead-in arc (dropped in an earlier round) it reaches the
        // lead-in's start, not the centre of the circle it no longer has.
        const SCircle2D from =
            outArc ? SCircle2D{out.centre, out.radius} : SCircle2D{Xy(out.point), 0};
        const SCircle2D to = in.radius > 0 ? SCircle2D{in.centre, in.radius} : SCircle2D{start, 0};
        const auto t = CommonTangentOfCircles(from, out.sense, to, in.sense, true);
        if (!t)
            return false;
        const double rise = in.radius * kTwoPi * turns * slopeIn +
                            RampedArcRise(slopeIn, t->onSecond, in.centre, Xy(in.point), in.sense);
        double joinHeight = h;
        Cxy<double> a = t->onFirst;
        Cxy<double> b = t->onSecond;
        bool keepArcs = true;
        if (h > in.point.z + rise) {
            if (IsRoughingPassesKind(s.PassesKind)) {
                a = Xy(out.point);
                b = Xy(in.point);
                keepArcs = false;
            } else if (s.PassesKind == PassesKind::Waterline) {
                joinHeight = in.point.z + rise;
            }
        }
        // The surface link along the join collides: not this round.
        const auto blockedJoin = [&](const Cxyz<double>& from, const Cxyz<double>& to) {
            join = MakeMovement(joinStyle, 0, false);
            MoveConnectDirect(*join, from, to);
            return join->Raised();
        };
        join.reset();
        if (!SameXy(a, b) && blockedJoin(At(a, out.point.z), At(b, joinHeight)))
            return false;
        SHorizontalLeadSide outAt = out;
        SHorizontalLeadSide inAt = in;
        Cxy<double> joinOut = a;
        Cxy<double> joinIn = b;
        double outHeight = out.point.z;
        if (keepArcs && outArc)
            outHeight += RampedArcRise(slopeOut, Xy(out.point), out.centre, a, out.sense);
        double inHeight = joinHeight;
        if (keepArcs) {
            // Fresh searches: an arc counts as blocked until its probe is
            // clear, so a collision with the new tangent point is never
            // taken for clear. The lead-out arc is searched whatever the
            // lead-in radius, since its end has moved.
            bool outBlocked = outArc;
            bool inBlocked = in.radius > 0;
            if (outArc)
                outAt.search =
                    SearchLeadTrim(outAt, false, &joinIn, joinOut, outHeight, link3D, outBlocked);
            if (in.radius > 0)
                inAt.search =
                    SearchLeadTrim(inAt, true, &joinOut, joinIn, inHeight, link3D, inBlocked);
            if (outBlocked || inBlocked || inAt.trimmed != in.trimmed ||
                std::fabs(outAt.trimmed) > std::fabs(out.trimmed))
                return false;
        }
        const bool sameJoin = SameXy(joinOut, a) && SameXy(joinIn, b) && outHeight == out.point.z &&
                              inHeight == joinHeight;
        if (!SameXy(joinOut, joinIn) && !sameJoin &&
            blockedJoin(At(joinOut, outHeight), At(joinIn, inHeight)))
            return false;
        out = outAt;
        in = inAt;
        if (!keepArcs) {
            outArc = false;
            in.radius = 0;
        }
        tangent = joinOut;
        tangentHeight = outHeight;
        start = joinIn;
        h = inHeight;
        leadOutEnd = At(start, h);
        leadInStart = leadOutEnd;
        return true;
    };
    for (int round = 0;; ++round) {
        if (round == kMaxHorizontalLeadRounds) {
            CLogFilePtr(kLogWarning, m_context->database)
                .AppendString(MessageText(kMsgHorizontalLeadsBlocked));
            outVerticalBlocked = true;
            break;
        }
        // A side whose search has ended still has its arc judged: the arc
        // a search found blocked, or one a retry has shortened since, is no
        // clearer for not being searched again.
        if (hasOut && out.search && outArc)
            out.search =
                SearchLeadTrim(out, false, &start, tangent, tangentHeight, link3D, outArcBlocked);
        else
            outArcBlocked = hasOut && outArc && !SameXy(tangent, Xy(out.point)) &&
                            IsLeadArcBlocked(out, false, tangent, tangentHeight);
        inArcBlocked = false;
        const bool rampInUse = hasIn && in.rampAngle > 0 && !rampAlongPass.positions.empty();
        if (rampInUse)
            inArcBlocked = true;
        else if (hasIn && in.search && in.radius > 0) {
            inArcBlocked = inArcBlockedBefore;
            in.search = SearchLeadTrim(in, true, hasOut ? &tangent : nullptr, start, h, link3D,
                                       inArcBlocked);
            inArcBlockedBefore = inArcBlocked;
        } else if (hasIn && in.radius > 0 && !SameXy(start, Xy(in.point))) {
            inArcBlocked = IsLeadArcBlocked(in, true, start, h);
        }
        // A ramped lead-in of whole turns, or one whose start comes round to
        // the frag point, runs round all of its circle, not only the part
        // that its search probes.
        if (!rampInUse && !inArcBlocked && hasIn && in.radius > 0 &&
            (turns > 0 || SameXy(start, Xy(in.point))))
            inArcBlocked = IsLeadCircleBlocked(in);

        if (hasIn && (inVerticalBlockedBefore || inArcBlocked)) {
            const bool onlyVertical = inVerticalBlockedBefore && !inArcBlocked;
            if (IsRoughingPassesKind(s.PassesKind) && onlyVertical) {
                helicalIn = true;
            } else if (!link3D && in.rampAngle > 0 && !s.ToolDiffersFromSource &&
                       BuildRampAlongPass(*inFrag->Get(), h, std::tan(in.rampAngle), rampAlongPass,
                                          rampDirection) &&
                       !RampGoesThroughStock(*inFrag->Get(), rampAlongPass)) {
                // Down the next pass's own loop instead of the blocked arc.
                start = Xy(rampAlongPass.positions.front().position.point);
                in.radius = 0;
                turns = 0;
            } else {
                // Nothing to ramp down: the arc goes, and with it its trim.
                rampAlongPass.positions.clear();
                in.point = inUntrimmed;
                start = Xy((*inFrag)->GetFragStartPoint());
                h = in.point.z;
                in.radius = 0;
                turns = 0;
            }
            in.trimmed = 0;
        } else if (hasOut && hasIn && !outArcBlocked && !s.RetractStyleIs2 && !link3D &&
                   in.radius >= 0 && tryDirectJoin()) {
            directJoin = true;
            break;
        }

        exitDirection = outArc && !outArcBlocked ? CircleTangent(out.centre, tangent, out.sense)
                                                 : UnitXy(outDirection);
        if (!rampAlongPass.positions.empty())
            entryDirection = rampDirection;
        else
            entryDirection = hasIn && in.radius > 0 && !inVerticalBlockedBefore
                                 ? CircleTangent(in.centre, start, in.sense)
                                 : UnitXy(inDirection);
        if (hasOut)
            tangentHeight = out.point.z +
                            RampedArcRise(slopeOut, Xy(out.point), out.centre, tangent, out.sense);

        if (hasOut) {
            const double x = tangentHeight > out.point.z ? rv * std::sin(out.rampAngle) : 0;
            const double up = std::sqrt(std::max(0.0, rv * rv - x * x));
            outCentre = At(tangent - exitDirection * x, tangentHeight + up);
            leadOutEnd = At(Xy(outCentre) + exitDirection * rv, outCentre.z);
        }
        if (hasIn) {
            const double z = ri * std::sin(in.rampAngle);
            const double up = std::sqrt(std::max(0.0, ri * ri - z * z));
            inCentre = At(start + entryDirection * z, h + up);
            leadInStart = At(Xy(inCentre) - entryDirection * ri, inCentre.z);
        }

        outVerticalBlocked =
            hasOut && rv > 0 &&
            IsVerticalArcBlocked(At(tangent, tangentHeight), outCentre, leadOutEnd);
        inVerticalBlocked = hasIn && ri > 0 && !helicalIn &&
                            IsVerticalArcBlocked(leadInStart, inCentre, At(start, h));

        if (inVerticalBlocked && inVerticalBlockedBefore)
            break;
        if (!outVerticalBlocked) {
            if (!inVerticalBlocked)
                break;
        } else if (!inVerticalBlocked) {
            if (out.trimmed == trimBefore) {
                if (++retries >= kLeadOutRetries) {
                    out.trimmed = 0;
                    break;
                }
                const double from = AngleAbout(out.centre, Xy(out.point));
                const double was = AngleAbout(out.centre, tangent);
                const double swept = Wrapped(out.sense ? from - was : was - from);
                if (swept <= retryStep) {
                    // The plan arc is gone: the vertical lead rises from the
                    // frag point straight on.
                    outVanished = true;
                    outArc = false;
                    // Nor is the frag trimmed for it: the lead leaves from
                    // the frag's own end, not from where a search that
                    // shortened the arc had moved it, which the cut passes
                    // on its way to the end.
                    if (out.point != outUntrimmed.point) {
                        out = outUntrimmed;
                        exitDirection = UnitXy(outDirection);
                    }
                    tangent = Xy(out.point);
                    leadOutEnd = At(tangent + exitDirection * rv, out.point.z + rv);
                    out.trimmed = 0;
                    outVerticalBlocked = false;
                    // Where even that lead would cut in, as from a piece in a
                    // narrow gap, the cutter leaves the frag straight up.
                    const Cxyz<double> lift = At(tangent, out.point.z + rv);
                    if (IsVerticalArcBlocked(out.point, lift, leadOutEnd)) {
                        leadOutEnd = lift;
                        outStraightUp = true;
                    }
                    break;
                }
                const double angle = Wrapped(out.sense ? was + retryStep : was - retryStep);
                if (outArcBlocked)
                    tangent =
                        out.centre + Cxy<double>{std::cos(angle), std::sin(angle)} * out.radius;
                if (SameXy(tangent, Xy(out.point)))
                    out.search = true;
            }
        }
        inVerticalBlockedBefore = inVerticalBlocked;
        trimBefore = out.trimmed;
    }
    // A direct join leaves by the lead-out arc from where the search put it,
    // whatever the vertical lead of an earlier round met: the cut gives up
    // that trim, or it would run on past where the arc leaves it.
    if (!directJoin && (outArcBlocked || outVerticalBlocked))
        out.trimmed = 0;

    CPipeThinToolpath outPath = MakeToolpath(m_context->firstThinning);
    CPipeThinToolpath inPath = MakeToolpath(m_context->firstThinning);
    const bool outArcWritten = outArc && !outArcBlocked && !outVerticalBlocked &&
                               !SameXy(tangent, Xy(out.point)) && !outVanished;
    if (hasOut && !directJoin) {
        if (outArcWritten)
            AppendRampedArc(outPath, out.point, At(tangent, tangentHeight), out.centre, out.radius,
                            out.sense);
        if (rv > 0) {
            const bool full = outArcBlocked || outVerticalBlocked;
            if (full) {
                const double g =
                    BuildLeadOut(out.frag, link, outPath, At(tangent, tangentHeight), outCentre,
                                 leadOutEnd, !out.search || !out.trims, true);
                if (g != 0)
                    out.trimmed = g;
            } else {
                const Cxyz<double> from = outVanished ? out.point : At(tangent, tangentHeight);
                const Cxyz<double> centre =
                    outVanished ? At(Xy(out.point), out.point.z + rv) : outCentre;
                outPath.StartPass(from, true, CPipeThinToolpath::kGeneralPassKind, true);
                if (outStraightUp)
                    outPath.AddPoint(leadOutEnd, true);
                else
                    outPath.AddVerticalArcPoint(leadOutEnd, centre, rv, false);
                outPath.EndChain();
            }
        } else if (!outArcWritten) {
            // No arc and no vertical lead: the link leaves from the frag's
            // end itself, not from the end of an arc that was never cut.
            leadOutEnd = out.point;
        }
    }
    if (hasIn) {
        if (inVerticalBlocked && !rampAlongPass.positions.empty()) {
            // The full link movement leads into the frag itself, not onto a
            // ramp top: the ramp is given up with the vertical lead-in.
            rampAlongPass.positions.clear();
            in.point = inUntrimmed;
            start = Xy((*inFrag)->GetFragStartPoint());
            h = in.point.z;
        }
        if (!directJoin && ri > 0) {
            if (helicalIn) {
                leadInStart =
                    AppendHelicalLeadIn(inPath, At(start, h), in.centre, in.radius, in.sense, ri);
            } else if (inVerticalBlocked) {
                const double g = BuildLeadIn(in.frag, link, inPath, At(start, h), inCentre,
                                             leadInStart, !in.search, true);
                if (g != 0)
                    in.trimmed = g;
            } else {
                inPath.StartPass(leadInStart, true, CPipeThinToolpath::kGeneralPassKind, false);
                inPath.AddVerticalArcPoint(At(start, h), inCentre, ri, false);
                inPath.EndChain();
            }
        }
        if (directJoin) {
            // The lead-out arc goes even when the circles touch at the
            // tangent: the lead-in starts where it ends.
            if (outArc && !SameXy(tangent, Xy(out.point)))
                AppendRampedArc(inPath, out.point, At(tangent, tangentHeight), out.centre,
                                out.radius, out.sense);
            if (!SameXy(start, tangent)) {
                if (join && !join->empty())
                    AppendMovementAsToolpaths(inPath, *join, inSet);
                else
                    AppendSurfaceLink(inPath, At(tangent, tangentHeight), At(start, h));
            }
        }
        if (in.radius > 0) {
            if (turns == 0)
                AppendRampedArc(inPath, At(start, h), in.point, in.centre, in.radius, in.sense);
            else
                inPath.AddHelix(start, h, Xy(in.point), in.point.z, in.centre, in.radius, in.sense,
                                (h - in.point.z) / turns, true);
        }
        if (!rampAlongPass.positions.empty())
            WriteClosedProfileRamp(inPath, *inFrag->Get(), rampAlongPass.positions,
                                   rampAlongPass.topHeight);
    }
    if (!outPath.passes.empty())
        WriteLinkPieces(outPath, kTypeTessToolpathRampUp, outSet);
    if (!inPath.passes.empty())
        WriteLinkPieces(inPath, kTypeTessToolpathRampDown, inSet);
    return (!hasOut || outSet.IsEmpty()) && (!hasIn || inSet.IsEmpty());
}
