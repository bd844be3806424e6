#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/Quaternion.h"
#include "Machining/FragOrder/LeadRampWriters.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Linker/LinkMovementWriter.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerHorizontalLeads.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

bool IsRampType(std::int32_t type)
{
    return type == kTypeTessToolpathRampUp || type == kTypeTessToolpathRampDown;
}

bool IsLinkType(std::int32_t type)
{
    return type == kTypeTessToolpathRapid || type == kTypeTessToolpathRapidBreak ||
           IsRampType(type);
}

}  // namespace

bool WithdrawsTrim(const SLeadRead& lead, bool closed, double planLength, double maxTrim)
{
    return !closed && lead.replacement == kNoEntity &&
           (lead.trim > maxTrim || lead.trim >= planLength);
}

// --- shared services ---

CEntityKey CLinkerEngine::TrimFrag(CEntityKey frag, double length, bool atStart)
{
    CFragQueriesHolder queries(Database(), frag, kIdentity, 0);
    if (queries->GetFrag().closed || length == 0)
        return frag;
    const FragPosition from = queries->GetFragStartPosition();
    const FragPosition to = queries->GetFragEndPosition();
    double distance = atStart ? std::fabs(length) : -std::fabs(length);
    Cxyz<double> axis;
    const FragPosition cut = queries->OffsetFragPosition(atStart ? from : to, distance, axis);
    // A trim that walks off the far end would leave nothing of the cut.
    if (distance != 0)
        return frag;
    CEntityKey out = kNoEntity;
    if (atStart)
        CreateToolpathFragRange(out, Database(), frag, cut, to, queries->GetFrag().reversed, false);
    else
        CreateToolpathFragRange(out, Database(), frag, from, cut, queries->GetFrag().reversed,
                                false);
    return out;
}

bool CLinkerEngine::ChooseLeadArcCentre(const CFragQueries& frag, const FragPosition& position,
                                        double radius, Cxyz<double>& centre, std::int32_t& side)
{
    const Cxyz<double> direction = frag.EvaluateFragPosition(position, true);
    const Cxyz<double>& p = position.point;
    const std::int32_t kind = m_settings->PassesKind;
    const bool profileLike = IsProfilePassesKind(kind);
    if (profileLike) {
        const CPassBoundaries boundaries(Database(), frag.GetFrag().toolpathKey);
        const SLeadSide chosen =
            ChooseLeadSide(boundaries, m_settings->SideTolerance, p, direction, radius);
        centre = {chosen.point.x, chosen.point.y, p.z};
        side = chosen.side;
        return !chosen.clear || m_settings->ToolDiffersFromSource || m_settings->TrimToSurfaces;
    }
    const double across = std::hypot(direction.x, direction.y);
    const Cxyz<double> normal = across > 0
                                    ? Cxyz<double>{-direction.y / across, direction.x / across, 0}
                                    : Cxyz<double>{0, 1, 0};
    const Cxyz<double> left = p + normal * radius;
    const Cxyz<double> right = p - normal * radius;
    const OrderedFragEntry style{kKindPlainLink};
    std::unique_ptr<CLinkMovementConnect> leftProbe = MakeProbe(style);
    leftProbe->LinkBetweenPoints({p.x, p.y}, {left.x, left.y});
    if (!leftProbe->Raised()) {
        centre = left;
        side = 0;
        return true;
    }
    std::unique_ptr<CLinkMovementConnect> rightProbe = MakeProbe(style);
    rightProbe->LinkBetweenPoints({p.x, p.y}, {right.x, right.y});
    const bool takeLeft = rightProbe->Raised() && leftProbe->TopHeight() < rightProbe->TopHeight();
    centre = takeLeft ? left : right;
    side = takeLeft ? 0 : 1;
    return true;
}

double CLinkerEngine::BuildFullLead(CEntityKey frag, const OrderedFragEntry& link,
                                    CPipeThinToolpath& toolpath, Cxyz<double>& point,
                                    bool noTrimSearch, bool leadIn)
{
    CFragQueriesHolder queries(Database(), frag, kIdentity, 0);
    const bool closed = queries->GetFrag().closed;
    const bool trimming = !m_settings->TrimmingStyleIs0 && m_settings->LinkMaxAllowedTrimming > 0 &&
                          !closed && !IsClearingPassesKind(m_settings->PassesKind);
    const bool search = trimming && !noTrimSearch && queries->GetCachedFragLength() > 0;
    OrderedFragEntry style = link;
    std::unique_ptr<CLinkMovementConnect> move;
    SLeadRead lead;
    const auto make = [&](bool searching) {
        move = MakeMovement(style, 0, false);
        point = leadIn ? MoveLeadIn(*move, *queries.Get(), searching)
                       : MoveLeadOut(*move, *queries.Get(), searching);
        lead = leadIn ? MoveLeadInResult(*move, frag) : MoveLeadOutResult(*move, frag);
    };
    make(search);
    // A lead whose trim is not allowed, or asked not to trim, leaves the cut
    // whole. So does one whose trim takes more than the limit or the whole
    // cut, as a vertical lead's does: down a wall the stretch it trims may
    // be short in plan and run far down, through what the cut left of it.
    bool trims = trimming && !noTrimSearch;
    if (search && WithdrawsTrim(lead, closed, queries->GetFragPlanLength(),
                                m_settings->LinkMaxAllowedTrimming)) {
        make(false);
        trims = false;
    }
    const auto write = [&](CPipeThinToolpath& into) {
        const double trimmed = trims ? lead.trim : 0;
        if (leadIn)
            AppendLeadMovement(into, *move);
        double answer = 0;
        if (lead.replacement != kNoEntity) {
            AppendFragLead(into, lead.replacement, *move, lead.trim, lead.rise, lead.reach,
                           lead.laps, leadIn, 0);
        } else if (trimmed != 0) {
            AppendFragLead(into, frag, *move, trimmed, lead.rise, lead.reach, lead.laps, leadIn, 0);
            answer = trimmed;
        }
        if (!leadIn)
            AppendLeadMovement(into, *move);
        return answer;
    };
    // The stretch a trim takes is cut again as part of the lead, at the
    // lead's feed: where that stretch lies under the stock an earlier plan
    // left, as where the cut climbs out of a gap the roughing never
    // entered, the lead would feed through it, and the cut is left whole.
    if (trims && lead.trim != 0 && lead.replacement == kNoEntity &&
        m_host->MoveLinker().ProtectedBoxSet()) {
        CPipeThinToolpath probe = MakeToolpath(m_context->firstThinning);
        write(probe);
        if (WrittenLeadGoesThroughStock(probe)) {
            make(false);
            trims = false;
        }
    }
    return write(toolpath);
}

bool CLinkerEngine::TrimmedStretchGoesThroughStock(CEntityKey frag, CLinkMovementConnect& move,
                                                   const SLeadRead& lead, bool leadIn)
{
    if (lead.trim == 0 || lead.replacement != kNoEntity || !m_host->MoveLinker().ProtectedBoxSet())
        return false;
    CPipeThinToolpath probe = MakeToolpath(m_context->firstThinning);
    AppendFragLead(probe, frag, move, lead.trim, lead.rise, lead.reach, lead.laps, leadIn, 0);
    return WrittenLeadGoesThroughStock(probe);
}

bool CLinkerEngine::ReplacementLeadGoesThroughStock(CLinkMovementConnect& move,
                                                    const SLeadRead& lead, bool leadIn)
{
    if (lead.replacement == kNoEntity || !m_host->MoveLinker().ProtectedBoxSet())
        return false;
    CPipeThinToolpath probe = MakeToolpath(m_context->firstThinning);
    AppendFragLead(probe, lead.replacement, move, lead.trim, lead.rise, lead.reach, lead.laps,
                   leadIn, 0);
    return LeadPiecesGoThroughStock(probe);
}

CLinkerEngine::SEndLead CLinkerEngine::EndLead(CEntityKey key, CFragQueries& frag, bool leadIn)
{
    SEndLead lead;
    lead.at = leadIn ? frag.GetFragStartPosition() : frag.GetFragEndPosition();
    lead.point = lead.at.point;
    const CToolpathFrag& held = frag.GetFrag();
    const std::int32_t type = held.toolpathType;
    const std::int32_t kind = m_settings->PassesKind;
    // A ramp down the pass enters it and a vertical lead leaves it: a lead of
    // another kind written beside them would be joined to the cut by a jump
    // back along it.
    if (m_context->LinkRampDownToPasses) {
        lead.vertical = true;
        return lead;
    }
    if (kind == PassesKind::AlongCurve && !IsRampType(type)) {
        Cxyz<double> unused;
        if (leadIn)
            MakeAlongCurveLeads(kNoEntity, key, lead.keys, lead.keys, unused, lead.point);
        else
            MakeAlongCurveLeads(key, kNoEntity, lead.keys, lead.keys, lead.point, unused);
        return lead;
    }
    if (TakesExtensionLead(frag, lead.at.point)) {
        Cxyz<double> unused;
        const bool made =
            leadIn ? MakeExtensionLeads(kNoEntity, key, lead.keys, lead.keys, unused, lead.point)
                   : MakeExtensionLeads(key, kNoEntity, lead.keys, lead.keys, lead.point, unused);
        if (made)
            return lead;
    }
    const double horizontalRadius =
        leadIn ? m_settings->HorizontalLeadInRadius : m_settings->HorizontalLeadOutRadius;
    if (!IsLinkType(type) && horizontalRadius > 0) {
        SHorizontalLeadSide none;
        SHorizontalLeadSide side = HorizontalLeadSide(key, frag, lead.at, horizontalRadius, leadIn);
        const OrderedFragEntry style{kKindFragPair};
        Cxyz<double> unused;
        lead.vertical =
            leadIn
                ? BuildHorizontalLeads(lead.keys, lead.keys, none, side, style, unused, lead.point)
                : BuildHorizontalLeads(lead.keys, lead.keys, side, none, style, lead.point, unused);
        // The lead's search may have moved where it meets the frag along
        // it: the frag is cut from there, not again from its end.
        if (!lead.vertical)
            lead.trim = side.trimmed;
        return lead;
    }
    lead.vertical = true;
    return lead;
}

void CLinkerEngine::RampDownInto(CEntityKey key, CFragQueries& frag, const OrderedFragEntry& link,
                                 EntityList& keys, Cxyz<double>& leadStart)
{
    const double drop = m_settings->ProfileRampDropPerStep;
    std::int32_t steps = 1;
    if (drop > 0)
        steps = std::max<std::int32_t>(
            1, 1 + static_cast<std::int32_t>(m_settings->LinkRampHeightOffset / drop));
    std::vector<SRampPosition> positions;
    const bool flag =
        ProfileRampPositions(frag, steps, m_settings->ProfileRampScanForward, positions, false);
    if (positions.empty())
        return;
    const double top = positions.front().position.point.z + m_settings->LinkRampHeightOffset;
    CPipeThinToolpath ramp = MakeToolpath(SThinningBlock{});
    if (frag.GetFrag().closed)
        WriteClosedProfileRamp(ramp, frag, positions, top);
    else
        WriteOpenProfileRamp(ramp, frag, positions, top, flag);
    if (WrittenLeadGoesThroughStock(ramp)) {
        // The ramp runs along the pass ahead of its start, over stock the
        // start need not meet: where the pass goes on under more of the
        // block, or along a wall's stock, the ramp feeds through it. The
        // plain lead onto the start takes its place, the frag cut whole.
        CPipeThinToolpath lead = MakeToolpath(m_context->firstThinning);
        const Cxyz<double> start = frag.GetFragStartPoint();
        BuildLeadIn(key, link, lead, start, start, leadStart, true, true);
        WriteLinkPieces(lead, kTypeTessToolpathRampDown, keys);
        return;
    }
    CEntityKey rampFrag = WriteLinkToolpath(ramp, kTypeTessToolpathRampDown);
    if (rampFrag == kNoEntity)
        return;
    CFragQueriesHolder rampQueries(Database(), rampFrag, kIdentity, 0);
    const Cxyz<double> start = rampQueries->GetFragStartPoint();
    const double g = BuildLeadIn(rampFrag, link, ramp, start, start, leadStart, false, true);
    if (g != 0)
        rampFrag = TrimFrag(rampFrag, g, true);
    // The lead-in, then the ramp cut on its way down; the frag itself is
    // cut after them, once.
    WriteLinkPieces(ramp, kTypeTessToolpathRampDown, keys);
    keys.Add(rampFrag);
}

void CLinkerEngine::LinkBetweenLeads(const Cxyz<double>& from, const Cxyz<double>& to,
                                     const OrderedFragEntry& style, LiveWorkUnit& unit)
{
    if (from == to)
        return;
    const SLinkerSettings& s = *m_settings;
    std::unique_ptr<CLinkMovementConnect> move = MakeMovement(style, 0, false);
    bool retract = s.RetractStyleNonZero;
    if (!retract) {
        MoveConnectDirect(*move, from, to);
        // As a link with its own leads: the direct move knows the model
        // alone, and where it would go through the stock an earlier plan
        // left, it retracts instead.
        if (move->LinkGoesThroughStock()) {
            retract = true;
            move = MakeMovement(style, 0, false);
        }
    }
    if (retract)
        MoveRetract(*move, from, to, s.RetractStyleIs2, m_context->EffectiveZClearance);
    CPipeThinToolpath pieces = MakeToolpath(m_context->firstThinning);
    EntityList linkKeys(false);
    if (!move->empty() && move->PathLength(move->StartNode(), move->EndNode()) > 0)
        AppendMovementAsToolpaths(pieces, *move, linkKeys);
    AddOutputFrags(linkKeys, unit);
    EmitLinkPieces(pieces, kTypeTessToolpathRampDown, unit);
}

// --- the two ends of a toolpath ---

// The entry into a toolpath and its exit trim by different rules. The
// entry trims only to minimise trimming, never to trim fully, and never on
// the clearing kinds: there the passes after the first are spaced for the
// material the first one took, so its start is cut whole. The exit may trim
// under either trimming style on every kind, as no pass is spaced by the
// stretch it leaves.
bool CLinkerEngine::EndLeadTrims(const CToolpathFrag& frag, bool leadIn) const
{
    const SLinkerSettings& s = *m_settings;
    const bool style = leadIn ? s.TrimmingStyleIs1 && !IsClearingPassesKind(s.PassesKind)
                              : s.TrimmingStyleIs1 || s.TrimmingStyleIs2;
    return style && s.LinkMaxAllowedTrimming > 0 && !frag.closed;
}

CLinkerEngine::SVerticalLead CLinkerEngine::VerticalLead(CEntityKey key, CFragQueries& frag,
                                                         const OrderedFragEntry& link, bool leadIn)
{
    // The link record, as a lead of a frag pair.
    OrderedFragEntry style = link;
    style.kind = kKindFragPair;
    const bool trimming = EndLeadTrims(frag.GetFrag(), leadIn);
    const auto lead = [&](bool search) {
        SVerticalLead made{MakeMovement(style, 0, false)};
        made.point =
            leadIn ? MoveLeadIn(*made.move, frag, search) : MoveLeadOut(*made.move, frag, search);
        made.lead = leadIn ? MoveLeadInResult(*made.move, key) : MoveLeadOutResult(*made.move, key);
        made.trims = search;
        return made;
    };
    SVerticalLead made = lead(trimming);
    if (WithdrawsTrim(made.lead, frag.GetFrag().closed, frag.GetFragPlanLength(),
                      m_settings->LinkMaxAllowedTrimming))
        made = lead(false);
    // A lead along the whole pass a trimmed piece was cut from runs on past
    // the piece, round the pass's stretches the trim dropped: where stock
    // stands there, thinner than the trim keeps, the lead rubs it with the
    // shank the whole height of what stands. The lead at the piece's own
    // end takes its place, over the stock the piece itself cuts.
    if (made.lead.replacement == kNoEntity || !m_host->MoveLinker().ProtectedBoxSet() ||
        !LeadPiecesGoThroughStock(WrittenVerticalLead(key, made, leadIn)))
        return made;
    (leadIn ? style.leadInFrag : style.leadOutFrag) = kNoEntity;
    return lead(false);
}

CPipeThinToolpath CLinkerEngine::WrittenVerticalLead(CEntityKey key, const SVerticalLead& made,
                                                     bool leadIn)
{
    CPipeThinToolpath written = MakeToolpath(m_context->firstThinning);
    if (leadIn)
        AppendLeadMovement(written, *made.move);
    AppendCutLead(written, key, made, leadIn);
    if (!leadIn)
        AppendLeadMovement(written, *made.move);
    return written;
}

bool CLinkerEngine::SVerticalLead::TrimsFrag() const
{
    return lead.replacement == kNoEntity && lead.trim != 0 && trims;
}

CEntityKey CLinkerEngine::CutByLead(CEntityKey key, const SVerticalLead& made, bool leadIn)
{
    return made.TrimsFrag() ? TrimFrag(key, made.lead.trim, leadIn) : key;
}

void CLinkerEngine::AppendCutLead(CPipeThinToolpath& toolpath, CEntityKey key,
                                  const SVerticalLead& made, bool leadIn)
{
    const SLeadRead& lead = made.lead;
    const bool replaced = lead.replacement != kNoEntity;
    if (replaced || made.TrimsFrag())
        AppendFragLead(toolpath, replaced ? lead.replacement : key, *made.move, lead.trim,
                       lead.rise, lead.reach, lead.laps, leadIn, 0);
}

CEntityKey CLinkerEngine::LinkFirstFrag(CEntityKey fragKey, const OrderedFragEntry& link,
                                        LiveWorkUnit& unit)
{
    CFragQueriesHolder frag(Database(), fragKey, kIdentity, 0);
    CPipeThinToolpath leadIn = MakeToolpath(m_context->firstThinning);
    SEndLead lead = EndLead(fragKey, *frag.Get(), true);
    CEntityKey answer = fragKey;
    // The lead settled on enters the cut where it trimmed it, with or
    // without a ramp down onto it.
    if (!lead.vertical && lead.trim != 0)
        answer = TrimFrag(fragKey, lead.trim, true);
    if (m_context->LinkRampDownToPasses) {
        RampDownInto(fragKey, *frag.Get(), link, lead.keys, lead.point);
    } else if (lead.vertical) {
        const SVerticalLead made = VerticalLead(fragKey, *frag.Get(), link, true);
        lead.point = made.point;
        answer = CutByLead(fragKey, made, true);
        leadIn = WrittenVerticalLead(fragKey, made, true);
    }
    WriteApproach(m_context->ZClearance, m_context->SafeZ, lead.point, unit);
    if (!leadIn.passes.empty())
        EmitLinkPieces(leadIn, kTypeTessToolpathRampDown, unit);
    else
        AddOutputFrags(lead.keys, unit);
    return answer;
}

void CLinkerEngine::LinkLastFrag(const OrderedFragEntry& link, bool rapidBreak, LiveWorkUnit& unit)
{
    if (m_pending == kNoEntity)
        return;
    m_pending = LinkLastFrag(m_pending, link, rapidBreak, unit);
}

CEntityKey CLinkerEngine::LinkLastFrag(CEntityKey pending, const OrderedFragEntry& link,
                                       bool rapidBreak, LiveWorkUnit& unit)
{
    CFragQueriesHolder frag(Database(), pending, kIdentity, 0);
    CPipeThinToolpath leadOut = MakeToolpath(m_context->firstThinning);
    SEndLead lead = EndLead(pending, *frag.Get(), false);
    if (m_context->LinkRampDownToPasses) {
        // A full lead-out follows from where the lead settled on ends: the
        // frag is cut by what that full lead answers.
        CPipeThinToolpath fresh = MakeToolpath(m_context->firstThinning);
        const double o = BuildLeadOut(pending, link, fresh, lead.at.point, lead.at.point,
                                      lead.point, false, true);
        WriteLinkPieces(fresh, kTypeTessToolpathRampUp, lead.keys);
        EmitFrag(o != 0 ? TrimFrag(pending, o, false) : pending, unit);
    } else if (lead.vertical) {
        const SVerticalLead made = VerticalLead(pending, *frag.Get(), link, false);
        lead.point = made.point;
        EmitFrag(CutByLead(pending, made, false), unit);
        leadOut = WrittenVerticalLead(pending, made, false);
    } else {
        EmitFrag(lead.trim != 0 ? TrimFrag(pending, lead.trim, false) : pending, unit);
    }
    if (leadOut.passes.empty())
        AddOutputFrags(lead.keys, unit);
    else
        EmitLinkPieces(leadOut, kTypeTessToolpathRampUp, unit);
    WriteFinalRetract(m_context->ZClearance, m_context->SafeZ, lead.point, rapidBreak, unit);
    return kNoEntity;
}

// --- two frags with leads between them ---

CEntityKey CLinkerEngine::LinkFragPair(CEntityKey& current, CEntityKey next,
                                       const OrderedFragEntry& link, bool emitCurrent,
                                       LiveWorkUnit& unit)
{
    CFragQueriesHolder from(Database(), current, kIdentity, 0);
    CFragQueriesHolder to(Database(), next, kIdentity, 0);
    const CToolpathFrag& out = from->GetFrag();
    const CToolpathFrag& in = to->GetFrag();
    const FragPosition exit = from->GetFragEndPosition();
    const FragPosition entry = to->GetFragStartPosition();
    if (exit.point == entry.point) {
        if (emitCurrent)
            EmitFrag(current, unit);
        return next;
    }
    const std::int32_t kind = m_settings->PassesKind;
    const SLinkerSettings& s = *m_settings;

    // Leads written here are joined by a link of their own; otherwise the
    // full link movement makes its leads.
    bool leadsWritten = false;
    EntityList outSet(false);
    EntityList inSet(false);
    Cxyz<double> outEnd = exit.point;
    Cxyz<double> inStart = entry.point;
    double outTrim = 0;
    double inTrim = 0;
    if (m_context->LinkRampDownToPasses) {
        // Out of the cut by a vertical lead, then down a ramp along the next
        // pass and into it. These leads stand alone, as at the ends of a
        // toolpath: a lead of another kind beside them would be joined to
        // the cut by a jump back along it.
        CPipeThinToolpath lead = MakeToolpath(m_context->firstThinning);
        outTrim =
            BuildLeadOut(current, link, lead, exit.point, exit.point, outEnd, !emitCurrent, true);
        WriteLinkPieces(lead, kTypeTessToolpathRampUp, outSet);
        RampDownInto(next, *to.Get(), link, inSet, inStart);
        if (emitCurrent) {
            if (outTrim != 0)
                current = TrimFrag(current, outTrim, false);
            EmitFrag(current, unit);
        }
        AddOutputFrags(outSet, unit);
        LinkBetweenLeads(outEnd, inStart, link, unit);
        AddOutputFrags(inSet, unit);
        return next;
    }
    const bool leaveBy = TakesExtensionLead(*from.Get(), exit.point);
    const bool enterBy = TakesExtensionLead(*to.Get(), entry.point);
    if (kind == PassesKind::AlongCurve && !IsRampType(out.toolpathType)) {
        MakeAlongCurveLeads(current, next, outSet, inSet, outEnd, inStart);
        leadsWritten = true;
    } else if (leaveBy || enterBy) {
        leadsWritten = MakeExtensionLeads(leaveBy ? current : kNoEntity, enterBy ? next : kNoEntity,
                                          outSet, inSet, outEnd, inStart);
        // The side without an extension lead still leaves or enters
        // vertically.
        if (leadsWritten && !leaveBy) {
            CPipeThinToolpath lead = MakeToolpath(m_context->firstThinning);
            outTrim = BuildLeadOut(current, link, lead, exit.point, exit.point, outEnd,
                                   !emitCurrent, true);
            WriteLinkPieces(lead, kTypeTessToolpathRampUp, outSet);
        }
        if (leadsWritten && !enterBy) {
            CPipeThinToolpath lead = MakeToolpath(m_context->firstThinning);
            inTrim = BuildLeadIn(next, link, lead, entry.point, entry.point, inStart, false, true);
            WriteLinkPieces(lead, kTypeTessToolpathRampDown, inSet);
        }
    }
    if (!leadsWritten) {
        const bool horizontalOut = !IsLinkType(out.toolpathType) && s.HorizontalLeadOutRadius > 0;
        const bool horizontalIn = !IsLinkType(in.toolpathType) && s.HorizontalLeadInRadius > 0;
        if (horizontalOut || horizontalIn) {
            SHorizontalLeadSide outSide;
            SHorizontalLeadSide inSide;
            if (horizontalOut) {
                outSide = HorizontalLeadSide(current, *from.Get(), exit, s.HorizontalLeadOutRadius,
                                             false);
                outSide.trims = emitCurrent;
            }
            if (horizontalIn)
                inSide = HorizontalLeadSide(next, *to.Get(), entry, s.HorizontalLeadInRadius, true);
            leadsWritten =
                !BuildHorizontalLeads(outSet, inSet, outSide, inSide, link, outEnd, inStart);
            if (leadsWritten) {
                // The side without a plan arc still leaves or enters vertically.
                if (!horizontalOut) {
                    CPipeThinToolpath lead = MakeToolpath(m_context->firstThinning);
                    outSide.trimmed = BuildLeadOut(current, link, lead, exit.point, exit.point,
                                                   outEnd, !emitCurrent, true);
                    WriteLinkPieces(lead, kTypeTessToolpathRampUp, outSet);
                }
                if (!horizontalIn) {
                    CPipeThinToolpath lead = MakeToolpath(m_context->firstThinning);
                    inSide.trimmed = BuildLeadIn(next, link, lead, entry.point, entry.point,
                                                 inStart, false, true);
                    WriteLinkPieces(lead, kTypeTessToolpathRampDown, inSet);
                }
                outTrim = outSide.trimmed;
                inTrim = inSide.trimmed;
            }
        }
    }

    CPipeThinToolpath pieces = MakeToolpath(m_context->firstThinning);
    OrderedFragEntry style = link;
    CEntityKey nextKey = next;

    if (leadsWritten) {
        // The cuts give up what the leads trimmed off them.
        if (emitCurrent) {
            if (outTrim != 0)
                current = TrimFrag(current, outTrim, false);
            EmitFrag(current, unit);
        }
        if (inTrim != 0)
            nextKey = TrimFrag(next, inTrim, true);
        AddOutputFrags(outSet, unit);
        LinkBetweenLeads(outEnd, inStart, style, unit);
        AddOutputFrags(inSet, unit);
        return nextKey;
    }

    // The full link movement with its own leads.
    // A current frag already in the output cannot be shortened any more:
    // its shortened copy would be cut a second time.
    const bool trimOutAllowed = emitCurrent && !s.TrimmingStyleIs0 &&
                                s.LinkMaxAllowedTrimming > 0 && !out.closed &&
                                !IsClearingPassesKind(kind);
    const bool trimInAllowed = !s.TrimmingStyleIs0 && s.LinkMaxAllowedTrimming > 0 && !in.closed &&
                               !IsClearingPassesKind(kind);
    const auto build = [&](bool trimOut, bool trimIn) {
        const auto make = [&](bool retract, bool noArcOut, bool noArcIn) {
            std::unique_ptr<CLinkMovementConnect> move =
                MakeMovement(style, 0, s.LinkAllowWandering);
            if (retract)
                MoveLinkFragsWithRetract(*move, *from.Get(), *to.Get(), trimOut, trimIn,
                                         s.RetractStyleIs2, m_context->EffectiveZClearance,
                                         noArcOut, noArcIn);
            else
                MoveLinkFrags(*move, *from.Get(), *to.Get(), trimOut, trimIn, noArcOut, noArcIn);
            return move;
        };
        bool retract = s.RetractStyleNonZero;
        std::unique_ptr<CLinkMovementConnect> move = make(retract, false, false);
        // A link that stays down is lifted over the model alone: where it
        // would go through the stock an earlier plan left, it retracts
        // instead, over that stock as over the model.
        if (!retract && move->LinkGoesThroughStock()) {
            retract = true;
            move = make(true, false, false);
        }
        // A lead arc that the join has to lift over what it meets would
        // climb over it and come back down to where the link goes on,
        // through what it was lifted over: that side takes the plain lead.
        if (move->LeadOutRaised() || move->LeadInRaised()) {
            const bool noArcOut = move->LeadOutRaised();
            const bool noArcIn = move->LeadInRaised();
            move = make(retract, noArcOut, noArcIn);
            // Without its arcs the link takes another way, which may cross
            // the stock the way over it did not: that one is asked again.
            if (!retract && move->LinkGoesThroughStock())
                move = make(true, noArcOut, noArcIn);
        }
        return move;
    };
    bool trimOut = trimOutAllowed;
    bool trimIn = trimInAllowed;
    std::unique_ptr<CLinkMovementConnect> move = build(trimOut, trimIn);
    SLeadRead outLead = MoveLeadOutResult(*move, current);
    SLeadRead inLead = MoveLeadInResult(*move, next);
    const auto acceptable = [&](const SLeadRead& lead, CFragQueries& frag) {
        if (frag.GetFrag().closed)
            return true;
        double length = frag.GetFragPlanLength();
        if (lead.replacement != kNoEntity) {
            CFragQueriesHolder replacement(Database(), lead.replacement, kIdentity, 0);
            length = replacement->GetFragPlanLength();
        }
        return lead.trim <= s.LinkMaxAllowedTrimming && lead.trim < length;
    };
    // A lead along the whole pass a trimmed piece was cut from runs past
    // the piece, round the stretches the trim dropped, at the lead's feed:
    // where stock stands there, as at a toolpath's ends, the lead on that
    // side is made again at the piece's own end. A lead-out along the pass
    // is written only where the cut it leaves may be trimmed.
    const bool outAlong = trimOut && ReplacementLeadGoesThroughStock(*move, outLead, false);
    const bool inAlong = ReplacementLeadGoesThroughStock(*move, inLead, true);
    if (outAlong || inAlong) {
        if (outAlong)
            style.leadOutFrag = kNoEntity;
        if (inAlong)
            style.leadInFrag = kNoEntity;
        move = build(trimOut, trimIn);
        outLead = MoveLeadOutResult(*move, current);
        inLead = MoveLeadInResult(*move, next);
    }
    const bool outOk = !trimOut || acceptable(outLead, *from.Get());
    const bool inOk = !trimIn || acceptable(inLead, *to.Get());
    if (!outOk || !inOk) {
        trimOut = trimOut && outOk;
        trimIn = trimIn && inOk;
        move = build(trimOut, trimIn);
        outLead = MoveLeadOutResult(*move, current);
        inLead = MoveLeadInResult(*move, next);
    }
    // The stretch a trim takes is cut again as part of the lead, at the
    // lead's feed, as at a toolpath's ends: where it lies under the stock an
    // earlier plan left, the lead would feed through it, deeper than the cut
    // it joins may stand, and that cut is left whole.
    const bool outThrough =
        trimOut && TrimmedStretchGoesThroughStock(current, *move, outLead, false);
    const bool inThrough = trimIn && TrimmedStretchGoesThroughStock(next, *move, inLead, true);
    if (outThrough || inThrough) {
        trimOut = trimOut && !outThrough;
        trimIn = trimIn && !inThrough;
        move = build(trimOut, trimIn);
        outLead = MoveLeadOutResult(*move, current);
        inLead = MoveLeadInResult(*move, next);
    }

    if (!trimOut || (outLead.trim == 0 && outLead.replacement == kNoEntity)) {
        if (emitCurrent)
            EmitFrag(current, unit);
    } else if (outLead.replacement != kNoEntity) {
        if (emitCurrent)
            EmitFrag(current, unit);
        AppendFragLead(pieces, outLead.replacement, *move, outLead.trim, outLead.rise,
                       outLead.reach, outLead.laps, false, 0);
    } else {
        EmitFrag(TrimFrag(current, outLead.trim, false), unit);
        AppendFragLead(pieces, current, *move, outLead.trim, outLead.rise, outLead.reach,
                       outLead.laps, false, 0);
    }
    if (!move->empty() && move->LinkLength() > 0) {
        EntityList linkKeys(false);
        AppendMovementAsToolpaths(pieces, *move, linkKeys);
        AddOutputFrags(linkKeys, unit);
        if (inLead.replacement != kNoEntity) {
            AppendFragLead(pieces, inLead.replacement, *move, inLead.trim, inLead.rise,
                           inLead.reach, inLead.laps, true, 0);
        } else if (trimIn && inLead.trim != 0) {
            nextKey = TrimFrag(next, inLead.trim, true);
            AppendFragLead(pieces, next, *move, inLead.trim, inLead.rise, inLead.reach, inLead.laps,
                           true, 0);
        }
    }
    EmitLinkPieces(pieces, kTypeTessToolpathRampDown, unit);
    return nextKey;
}
