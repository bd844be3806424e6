#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Database/EntityStore.h"
#include "Machining/FragOrder/LeadRampWriters.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Linker/LinkMovementWriter.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerHorizontalLeads.h"
#include "Machining/Linker/LinkerLeadArcs.h"
#include "Machining/Linker/LinkerRamps.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

bool IsLinkPieceType(std::int32_t type)
{
    return type == kTypeTessToolpathRapid || type == kTypeTessToolpathRapidBreak ||
           type == kTypeTessToolpathMill || type == kTypeTessToolpathRampUp ||
           type == kTypeTessToolpathRampDown;
}

double DistanceSquared(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const Cxyz<double> d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
}  // namespace

// --- the ramp frag ---

CEntityKey CLinkerEngine::ChooseRampProfile(CEntityKey fragKey, CEntityKey leaving,
                                            double minimumDiameter)
{
    CEntityKey chosen = fragKey;
    FragPosition at;
    bool closed = false;
    FragPosition ownStart;
    {
        CFragQueriesHolder frag(Database(), fragKey, kIdentity, 0);
        const FragPosition start = frag->GetFragStartPosition();
        at = start;
        closed = frag->GetFrag().closed;
        ownStart = start;
        if (frag->GetDiameter() < minimumDiameter) {
            if (m_rampGroup.IsEmpty() || !m_rampGroup.Contains(fragKey)) {
                m_rampGroup.Clear();
                const auto found =
                    m_toolpathFrags.find(GetEffectiveToolpathKey(Database(), frag->GetFrag()));
                if (found != m_toolpathFrags.end())
                    m_rampGroup = found->second;
            }
            struct SCandidate
            {
                SFragDist dist;
                bool closed = false;
                double diameter = -1;
                FragPosition start;
            };
            std::vector<SCandidate> candidates;
            for (const CEntityKey key : m_rampGroup.Elements()) {
                if (key == fragKey || key == leaving)
                    continue;
                CFragQueriesHolder candidate(Database(), key, kIdentity, 0);
                SCandidate c;
                c.dist.FragKey = key;
                c.dist.NearestPosition = candidate->FindNearestFragPosition(start.point, true);
                c.dist.DistanceSq = DistanceSquared(c.dist.NearestPosition.point, start.point);
                c.closed = candidate->GetFrag().closed;
                c.diameter = candidate->GetDiameter();
                c.start = candidate->GetFragStartPosition();
                candidates.push_back(c);
            }
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const SCandidate& a, const SCandidate& b) {
                                 return a.dist.DistanceSq < b.dist.DistanceSq;
                             });
            // A candidate's turn has come when every frag before it in the
            // cutting set is cut or is of its own group: the first frag that
            // is neither bounds the candidates that may be ramped on.
            std::unordered_set<CEntityKey> passed(m_retired.Elements().begin(),
                                                  m_retired.Elements().end());
            passed.insert(m_rampGroup.Elements().begin(), m_rampGroup.Elements().end());
            const std::vector<CEntityKey>& order = m_frags.Elements();
            std::size_t bound = 0;
            while (bound < order.size() && passed.count(order[bound]) != 0)
                ++bound;
            const auto available = [&](CEntityKey key) {
                const auto place = std::find(order.begin(), order.end(), key);
                return static_cast<std::size_t>(place - order.begin()) <= bound;
            };
            const SCandidate* pick = nullptr;
            for (const SCandidate& c : candidates)
                if (c.closed && c.diameter >= minimumDiameter && available(c.dist.FragKey)) {
                    pick = &c;
                    break;
                }
            if (pick == nullptr)
                for (const SCandidate& c : candidates)
                    if (c.diameter >= minimumDiameter && available(c.dist.FragKey)) {
                        pick = &c;
                        break;
                    }
            if (pick == nullptr && !candidates.empty()) {
                // Nothing wide enough: the farthest candidate when it is a
                // closed profile whose turn has come, else the nearest open
                // one whose turn has come, else the frag itself.
                const SCandidate& last = candidates.back();
                if (available(last.dist.FragKey)) {
                    if (last.closed) {
                        pick = &last;
                    } else {
                        const auto open =
                            std::find_if(candidates.begin(), candidates.end(),
                                         [](const SCandidate& c) { return !c.closed; });
                        if (open != candidates.end() && available(open->dist.FragKey))
                            pick = &*open;
                    }
                }
            }
            if (pick != nullptr) {
                chosen = pick->dist.FragKey;
                at = pick->dist.NearestPosition;
                closed = pick->closed;
                ownStart = pick->start;
            }
        }
    }
    if (chosen == leaving)
        return fragKey;
    // A closed profile is entered where it is nearest: a copy of it that
    // starts and ends there, the profile itself left as it is.
    if (closed && !SameFragPosition(at, ownStart)) {
        CEntityKey copy = kNoEntity;
        CreateFragAtPosition(copy, Database(), chosen, at);
        return copy;
    }
    return chosen;
}

// --- retract to a ramp or helix ---

EntityList CLinkerEngine::RetractToProfileRamp(CEntityKey a, CEntityKey b, bool otherFrag,
                                               const OrderedFragEntry& link, CEntityKey& ramp,
                                               bool emit, LiveWorkUnit& unit)
{
    CFragQueriesHolder to(Database(), b, kIdentity, 0);
    const double level = to->GetPlanarHeight();
    const SProfileRampRecord record =
        CollectRampOverStock(*to.Get(), RampTopHeight(b, link), otherFrag);
    const double top = record.topHeight;
    const FragPosition start =
        record.positions.empty() ? to->GetFragStartPosition() : record.positions.front().position;
    EntityList keys(false);
    if (to->GetFrag().closed) {
        keys = LinkIntoFragAt(a, b, start, top - level, link, emit);
    } else {
        const Cxyz<double> target{start.point.x, start.point.y, start.point.z + top - level};
        keys = LinkToPoint(a, target, link, emit, unit);
    }
    ramp = BuildProfileRamp(*to.Get(), record);
    return keys;
}

void CLinkerEngine::RetractToHelix(CEntityKey a, CEntityKey b, const OrderedFragEntry& link,
                                   SHelixEntry& helix, CEntityKey& key, bool emit,
                                   LiveWorkUnit& unit)
{
    Cxyz<double> entry;
    double level = 0;
    {
        CFragQueriesHolder to(Database(), b, kIdentity, 0);
        entry = to->GetFragStartPoint();
        level = to->GetPlanarHeight();
    }
    const double top = RampTopHeight(b, link);
    LinkToHelixStart(a, {entry.x, entry.y, top}, {helix.centreX, helix.centreY}, helix.radius,
                     helix.sense != 0, link, emit, unit);
    helix.startX = helix.endX = entry.x;
    helix.startY = helix.endY = entry.y;
    helix.topHeight = top;
    helix.bottomHeight = level;
    key = BuildHelixEntry(helix, m_settings->DropPerHelixRevolution);
}

// --- the connections of ramp entries ---

CLinkerEngine::SRampLeaving CLinkerEngine::LeaveFragForRamp(CEntityKey a,
                                                            const OrderedFragEntry& style,
                                                            bool emit, bool intoFrag)
{
    SRampLeaving left;
    left.head = emit ? a : kNoEntity;
    CFragQueriesHolder from(Database(), a, kIdentity, 0);
    const FragPosition exit = from->GetFragEndPosition();
    left.end = exit.point;
    const SLinkerSettings& s = *m_settings;
    bool vertical = true;
    if (s.PassesKind == PassesKind::HorizontalArea &&
        from->GetFrag().toolpathType == kTypeTessToolpathHorizontalArea &&
        s.HorizontalLeadOutRadius > 0) {
        SHorizontalLeadSide side =
            HorizontalLeadSide(a, *from.Get(), exit, s.HorizontalLeadOutRadius, false);
        // A frag already output is cut whole: its lead may not trim it.
        side.search = side.search && emit;
        SHorizontalLeadSide none;
        EntityList unused(false);
        Cxyz<double> unusedStart;
        const bool nothing =
            BuildHorizontalLeads(left.leadOut, unused, side, none, style, left.end, unusedStart);
        if (side.trimmed != 0 && emit)
            left.head = TrimFrag(a, side.trimmed, false);
        vertical = intoFrag && nothing;
        if (!vertical)
            return left;
    }
    std::unique_ptr<CLinkMovementConnect> move = MakeMovement(style, 0, false);
    const bool closed = from->GetFrag().closed;
    // A closed frag's lead rolls along it below, whatever its trim.
    move->RollClosedLeads();
    left.end = MoveLeadOut(*move, *from.Get(), !intoFrag && closed);
    if (move->empty())
        left.end = exit.point;
    const SLeadRead lead = MoveLeadOutResult(*move, a);
    CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
    if (lead.replacement != kNoEntity) {
        AppendFragLead(toolpath, lead.replacement, *move, lead.trim, lead.rise, lead.reach, 0,
                       false, 0);
    } else if (lead.trim != 0 && (closed || emit)) {
        // An open frag gives up what its lead trims off it; once output it
        // keeps its length and its lead is left untrimmed.
        AppendFragLead(toolpath, a, *move, lead.trim, lead.rise, lead.reach, lead.laps, false, 0);
        if (!closed)
            left.head = TrimFrag(a, lead.trim, false);
    }
    AppendLeadMovement(toolpath, *move);
    WriteLinkPieces(toolpath, kTypeTessToolpathRampUp, left.leadOut);
    return left;
}

Cxyz<double> CLinkerEngine::RaiseToRampStart(CPipeThinToolpath& toolpath, CEntityKey a,
                                             const Cxyz<double>& end)
{
    const double h = RampStartHeight(a);
    if (end.z >= h)
        return end;
    const Cxyz<double> raised{end.x, end.y, h};
    toolpath.StartPass(end, true, CPipeThinToolpath::kGeneralPassKind, false);
    toolpath.AddPoint(raised, true);
    toolpath.EndChain();
    return raised;
}

EntityList CLinkerEngine::LinkToPoint(CEntityKey a, const Cxyz<double>& target,
                                      const OrderedFragEntry& link, bool emit, LiveWorkUnit&)
{
    OrderedFragEntry style = link;
    style.kind = kKindFragPair;
    const SRampLeaving left = LeaveFragForRamp(a, style, emit, false);
    EntityList answer(false);
    if (left.head != kNoEntity)
        answer.Add(left.head);
    for (const CEntityKey key : left.leadOut.Elements())
        answer.Add(key);
    CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
    LinkToRampTarget(toolpath, a, left.end, target, style, answer);
    WriteLinkPieces(toolpath, kTypeTessToolpathRampDown, answer);
    return answer;
}

void CLinkerEngine::LinkToRampTarget(CPipeThinToolpath& toolpath, CEntityKey a,
                                     const Cxyz<double>& end, const Cxyz<double>& target,
                                     const OrderedFragEntry& style, EntityList& keys)
{
    if (!m_settings->RetractStyleNonZero) {
        CPipeThinToolpath stay = MakeToolpath(m_context->firstThinning);
        const Cxyz<double> start = RaiseToRampStart(stay, a, end);
        std::unique_ptr<CLinkMovementConnect> move = MakeMovement(style, 0, false);
        MoveConnectDirect(*move, start, target);
        // The move is lifted over the model alone: over the stock an
        // earlier plan left, a rest roughing's link to its next ramp would
        // feed through what the plan has not cut yet.
        if (!move->LinkGoesThroughStock()) {
            toolpath = std::move(stay);
            AppendMovementAsToolpaths(toolpath, *move, keys);
            return;
        }
    }
    BuildRetractLink(keys, end, target);
}

EntityList CLinkerEngine::LinkIntoFragAt(CEntityKey a, CEntityKey b, const FragPosition& at,
                                         double rise, const OrderedFragEntry& link, bool emit)
{
    OrderedFragEntry style = link;
    style.kind = kKindFragPair;
    const SRampLeaving left = LeaveFragForRamp(a, style, emit, true);
    EntityList answer(false);
    if (left.head != kNoEntity)
        answer.Add(left.head);
    for (const CEntityKey key : left.leadOut.Elements())
        answer.Add(key);

    // The lead onto b at the position, raised to the top of the ramp that
    // starts there: a vertical arc onto the ramp's top along b's direction
    // there. (A re-seamed copy of b would be a frag of no length, which a
    // link movement gives no lead.)
    Cxyz<double> direction;
    {
        CFragQueriesHolder to(Database(), b, kIdentity, 0);
        direction = to->EvaluateFragPosition(at, true);
    }
    const double across = std::hypot(direction.x, direction.y);
    const Cxy<double> d =
        across > 0 ? Cxy<double>{direction.x / across, direction.y / across} : Cxy<double>{0, 0};
    const double radius = m_settings->LinkVerticalLeadInRadius;
    const Cxyz<double> top{at.point.x, at.point.y, at.point.z + rise};
    const Cxyz<double> centre{top.x, top.y, top.z + radius};
    Cxyz<double> leadStart =
        radius > 0 ? Cxyz<double>{top.x - d.x * radius, top.y - d.y * radius, top.z + radius} : top;
    // Beside a wall the arc, and the descent to its start, would reach into
    // the model behind the ramp's start: the arc is left out and the tool
    // feeds straight down onto the ramp's top from the arc's height, so the
    // rapid still stops as high above the part.
    const bool arc = radius > 0 && !IsVerticalArcBlocked(leadStart, centre, top);
    if (!arc)
        leadStart = centre;
    CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
    LinkToRampTarget(toolpath, a, left.end, leadStart, OrderedFragEntry{2}, answer);
    if (radius > 0) {
        toolpath.StartPass(leadStart, true, CPipeThinToolpath::kGeneralPassKind, false);
        if (arc)
            toolpath.AddVerticalArcPoint(top, centre, radius, false);
        else
            toolpath.AddPoint(top, true);
        toolpath.EndChain();
    }
    WriteLinkPieces(toolpath, kTypeTessToolpathRampDown, answer);
    return answer;
}

void CLinkerEngine::LinkToHelixStart(CEntityKey a, const Cxyz<double>& top,
                                     const Cxy<double>& centre, double radius, bool sense,
                                     const OrderedFragEntry& link, bool emit, LiveWorkUnit& unit)
{
    const double rise = m_settings->LinkVerticalLeadInRadius;
    CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
    const Cxyz<double> leadStart =
        rise > 0 ? AppendHelicalLeadIn(toolpath, top, centre, radius, sense, rise) : top;
    const CEntityKey lead = WriteLinkToolpath(toolpath, kTypeTessToolpathRampDown);
    // Without a helical lead (no lead-in radius, or a helix of no radius)
    // the helix top is reached directly.
    if (lead == kNoEntity) {
        AddOutputFrags(LinkToPoint(a, top, link, emit, unit), unit);
        return;
    }
    if (m_settings->RetractStyleNonZero) {
        OrderedFragEntry pair = link;
        pair.kind = kKindFragPair;
        CEntityKey current = a;
        EmitFrag(LinkFragPair(current, lead, pair, emit, unit), unit);
        return;
    }
    AddOutputFrags(LinkToPoint(a, leadStart, link, emit, unit), unit);
    EmitFrag(lead, unit);
}

void CLinkerEngine::DiscardLinkPieces(const EntityList& keys)
{
    std::vector<CEntityKey> erased;
    for (const CEntityKey key : keys.Elements()) {
        if (key == kNoEntity)
            continue;
        CEntityHolderR<CToolpathFrag> frag(&Database(), key);
        if (!IsLinkPieceType(frag->toolpathType))
            continue;
        erased.push_back(key);
        erased.push_back(frag->toolpathKey);
    }
    std::sort(erased.begin(), erased.end());
    erased.erase(std::unique(erased.begin(), erased.end()), erased.end());
    Database().GetEntityStore().EraseEntities(erased);
}
