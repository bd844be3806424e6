#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

#include "Core/LiveWorkUnit.h"
#include "Core/Quaternion.h"
#include "Machining/FragOrder/LeadRampWriters.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Linker/LinkMovementWriter.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/PassPreProcessor.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};
// A rapid stops at least kLeastFeedIn above the lowest point of the feed
// over its first kFeedInLength.
constexpr double kFeedInLength = 2.0;  // mm
// How closely the rapid down onto a hole finds the lowest height at which
// it still stands clear.
constexpr double kDrillingStopResolution = 0.01;  // mm
// A drilling cycle's post sees the points of the links between holes, not
// which of their moves are rapids: where the tool must feed all the way
// between a hole's start and the height the link crosses at, the rapid
// goes on this much below the crossing over the hole, down or up, so that
// the feed starts or ends at a point of its own and the cycle's retract
// plane stays there. A rapid straight down onto or up from the start has
// the crossing alone over the hole. The crossing stands clear by a rapid's
// margin, far more than this.
constexpr double kDrillingRapidMark = 0.001;  // mm

void AddKey(EntityList& keys, CEntityKey key)
{
    if (key == kNoEntity)
        return;
    if (keys.IsSorted())
        keys.InsertSorted(key);
    else
        keys.Add(key);
}
}  // namespace

bool CLinkerEngine::FragIsRapid(CEntityKey frag) const
{
    CEntityHolderR<CToolpathFrag> held(&Database(), frag);
    return IsRapidType(held->toolpathType);
}

double CLinkerEngine::PendingFragLength() const
{
    if (m_pending == kNoEntity)
        return 0;
    CFragQueriesHolder frag(Database(), m_pending, kIdentity, 0);
    if (IsRapidType(frag->GetFrag().toolpathType))
        return 0;
    return frag->GetCachedFragLength();
}

void CLinkerEngine::EmitFrag(CEntityKey key, LiveWorkUnit& unit)
{
    if (key == kNoEntity) {
        unit.SetProgress(1.0f);
        return;
    }
    CFragQueriesHolder frag(Database(), key, kIdentity, 0);
    const CToolpathFrag& held = frag->GetFrag();
    // A point would leave a move of nothing in the toolpath.
    if (IsPointFrag(*frag.Get())) {
        unit.SetProgress(1.0f);
        return;
    }
    if (!IsRapidType(held.toolpathType))
        m_linkedLength += frag->GetCachedFragLength();
    AddKey(m_batch, key);
    if (++m_pendingCount > m_flushLimit)
        FlushOutput(unit);
    unit.SetProgress(1.0f);
}

void CLinkerEngine::FlushOutput(LiveWorkUnit& unit)
{
    if (!m_batch.IsEmpty())
        m_host->OutputLinkedFrags(m_batch, unit);
    m_batch.Clear();
    m_pendingCount = 0;
}

void CLinkerEngine::RetireFrag(const CFragQueries& frag)
{
    const CToolpathFrag& held = frag.GetFrag();
    m_retired.Add(held.GetKey());
    const std::int32_t kind = m_settings->PassesKind;
    if (!IsRoughingKind(kind) && kind != PassesKind::HorizontalArea)
        return;
    const CEntityKey toolpath = GetEffectiveToolpathKey(Database(), held);
    const auto found = m_toolpathFragsLeft.find(toolpath);
    if (found == m_toolpathFragsLeft.end())
        return;
    EntityList& left = found->second;
    if (left.IsSorted())
        left.RemoveSorted(held.GetKey());
    else
        left.RemoveUnsorted(held.GetKey());
    if (!left.IsEmpty())
        return;
    if (m_levels.cachedKey != toolpath) {
        m_levels.cachedKey = toolpath;
        m_levels.cachedIndex = m_levels.orderedKeys.IndexOf(toolpath);
    }
    const std::int64_t index = m_levels.cachedIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= m_levels.levels.size())
        return;
    m_levels.levels[static_cast<std::size_t>(index)].finished = true;
    if (static_cast<std::size_t>(index) < m_regions.regions.size())
        m_regions.regions[static_cast<std::size_t>(index)].machined = true;
}

CEntityKey CLinkerEngine::WriteLinkToolpath(CPipeThinToolpath& toolpath, std::int32_t type)
{
    EntityList keys(false);
    WriteLinkPieces(toolpath, type, keys);
    return keys.IsEmpty() ? kNoEntity : keys.Elements().front();
}

void CLinkerEngine::EmitLinkPieces(CPipeThinToolpath& toolpath, std::int32_t type,
                                   LiveWorkUnit& unit)
{
    EntityList keys(false);
    WriteLinkPieces(toolpath, type, keys);
    AddOutputFrags(keys, unit);
    if (keys.IsEmpty())
        unit.SetProgress(1.0f);
}

void CLinkerEngine::WriteLinkPieces(CPipeThinToolpath& toolpath, std::int32_t type,
                                    EntityList& keys)
{
    if (toolpath.passes.empty())
        return;
    EntityList written(false);
    CEntityKey key = kNoEntity;
    LiveWorkUnit unit;
    toolpath.WriteToolpath(key, Database(), written, nullptr, type, unit, 0);
    toolpath.Clear();
    for (const CEntityKey frag : written.Elements())
        AddKey(keys, frag);
}

bool CLinkerEngine::MoveStandsClear(CLinkMovementConnect& move, CLinkMovementBase::Node from,
                                    CLinkMovementBase::Node to)
{
    if (std::next(from) == to)
        return RapidStandsClear(from->Position(), to->Position());
    // A vertical arc, the one kind a link's path curls by: its chords.
    const std::vector<Cxyz<double>> ends = ArcChordEnds(move, from, kArcChordSag);
    if (ends.empty() || std::next(from, 2) != to)
        return false;
    Cxyz<double> last = from->Position();
    for (const Cxyz<double>& q : ends) {
        if (!RapidStandsClear(last, q))
            return false;
        last = q;
    }
    return true;
}

void CLinkerEngine::AppendMovementAsToolpaths(CPipeThinToolpath& toolpath,
                                              CLinkMovementConnect& move, EntityList& keys)
{
    using Node = CLinkMovementBase::Node;
    std::vector<Node> points;
    if (move.empty())
        return;
    const Node last = move.EndNode() == move.end() ? std::prev(move.end()) : move.EndNode();
    for (Node n = move.StartNode(); n != move.end(); ++n) {
        if (!n->IsArcCentre())
            points.push_back(n);
        if (n == last)
            break;
    }
    if (points.size() < 2)
        return;
    const auto rapid = [](Node n) { return n->cutterChoice == kChoiceClearance; };
    std::size_t firstRapid = points.size();
    std::size_t lastRapid = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!rapid(points[i]))
            continue;
        firstRapid = std::min(firstRapid, i);
        lastRapid = i;
    }
    // A rapid goes round a vertical arc by its chords: the post writes an
    // arc as a feed. The chords take the arc's place after point i.
    const auto chordArcAfter = [&](std::size_t i) {
        const std::vector<Node> chords = ReplaceArcByChords(move, points[i], kArcChordSag);
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(i) + 1, chords.begin(),
                      chords.end());
        lastRapid += chords.size();
        return chords.size();
    };
    // The link's path past its last rapid move, rising on to the raised
    // start of the lead-in, stays rapid while it keeps a rapid's margin, so
    // that the rapid ends where the feed down into the next cut begins
    // rather than in the air before it. What descends stays at feed: the
    // part may still carry material there that the linker does not know of.
    // An arc over the top of its circle, a curl over a hump, climbs before
    // it falls: it is taken in two halves, so that the rapid may climb its
    // rising half and the feed after the rapid starts down from its top.
    if (firstRapid < points.size()) {
        while (lastRapid + 1 < points.size()) {
            if (const Node top = SplitArcAtTop(move, points[lastRapid]); top != move.end())
                points.insert(points.begin() + static_cast<std::ptrdiff_t>(lastRapid) + 1, top);
            const Node from = points[lastRapid], to = points[lastRapid + 1];
            if (to->Position().z < from->Position().z || !MoveStandsClear(move, from, to))
                break;
            // The rapid climbs the arc by its chords.
            if (std::next(from) != to)
                chordArcAfter(lastRapid);
            ++lastRapid;
        }
        // A rapid that would stop in the air short of the descent, the feed
        // after it going on over the model, is no rapid: the link goes at
        // feed.
        if (lastRapid + 1 < points.size() - 1 &&
            points[lastRapid + 1]->Position().z >= points[lastRapid]->Position().z)
            firstRapid = points.size();
    }
    // A rapid that rises straight up from the cut, or drops straight down
    // to the next, starts or ends only where the linking cutter stands clear
    // of the model; the tool feeds the rest.
    const auto vertical = [&](std::size_t a, std::size_t b) {
        const Cxyz<double> p = points[a]->Position(), q = points[b]->Position();
        return p.x == q.x && p.y == q.y && std::next(points[a]) == points[b];
    };
    // A stretch with any other move that comes within a rapid's margin of
    // the model or its stock goes at feed whole: a short rapid between feeds
    // would stop short of the cut. Moves at the clearance plane clear it.
    // Only a straight lift at the stretch's start and a straight drop at its
    // end are left to the linking cutter's clearance above: a path raised
    // over a lead that cut in may still dip straight down to the lead's end
    // between them and climb again. The drop is the move before the last
    // when the rule after this one feeds the last.
    const double plane = m_context->EffectiveZClearance;
    const bool lastFed = firstRapid < lastRapid && lastRapid + 1 == points.size() &&
                         points[lastRapid]->Position().z < points[lastRapid - 1]->Position().z;
    for (std::size_t i = firstRapid; i < lastRapid && firstRapid < points.size(); ++i) {
        const Cxyz<double> a = points[i]->Position(), b = points[i + 1]->Position();
        const bool drop = i > firstRapid && (i + 1 == lastRapid || (lastFed && i + 2 == lastRapid));
        if (((i == firstRapid || drop) && vertical(i, i + 1)) || (a.z >= plane && b.z >= plane))
            continue;
        const bool straight = std::next(points[i]) == points[i + 1];
        if (!straight || !RapidStandsClear(a, b))
            firstRapid = points.size();
    }
    // The movement's last move down reaches the cut, or the lead that
    // enters it: it is fed, never a rapid. A last move that rises, to the
    // raised start of a lead the caller adds, stays rapid.
    const auto at = [&](std::size_t i) { return points[i]->Position(); };
    if (firstRapid < points.size() && lastRapid + 1 == points.size() &&
        at(lastRapid).z < at(lastRapid - 1).z) {
        --lastRapid;
        if (lastRapid <= firstRapid)
            firstRapid = points.size();
    }
    // A drilling toolpath starts each hole the plan's set-up clearance above
    // where the hole is drilled from: that clearance is the hole's feed in,
    // and a second one fed down to it would cut only air. The drop onto it
    // goes at rapid as far as a rapid stands clear, all the way where it
    // does, and feeds the rest. Where the set-up clearance is less than the
    // least feed in of every approach, the rapid stops that high over the
    // hole all the same.
    const bool drilling = m_settings->PassesKind == PassesKind::DrillingCycle;
    double drillStop = -std::numeric_limits<double>::infinity();
    if (drilling && firstRapid < lastRapid && lastRapid + 2 == points.size() &&
        vertical(lastRapid, lastRapid + 1) && at(lastRapid + 1).z < at(lastRapid).z) {
        const double hole = at(lastRapid + 1).z - m_settings->DrillingSetUpClearance;
        drillStop = std::max(DrillingRapidStop(at(lastRapid), at(lastRapid + 1)),
                             std::min(hole + kLeastFeedIn, at(lastRapid).z));
        ++lastRapid;
    }
    // A rapid must stop high enough over the feed after it for the tool to
    // feed in: where that feed keeps level or climbs on, over a hump of
    // the model, the link goes at feed whole. A movement that ends sooner
    // leaves the rest of that length to the pass or lead after it, which
    // may run on level: a last drop stops kLeastFeedIn above the lowest the
    // movement reaches, as a retract link's does above its end.
    double feedInFloor = -std::numeric_limits<double>::infinity();
    if (firstRapid < points.size()) {
        // A move that runs on past kFeedInLength counts only as far down as
        // it has come there: its end may lie far below what the tool meets
        // over its first millimetres.
        const double top = points[lastRapid]->Position().z;
        double lowest = top, along = 0;
        for (std::size_t i = lastRapid; i + 1 < points.size() && along < kFeedInLength; ++i) {
            const Cxyz<double> p = points[i]->Position(), q = points[i + 1]->Position();
            const double length = Length(q - p);
            const double share = along + length > kFeedInLength && length > 0
                                     ? (kFeedInLength - along) / length
                                     : 1.0;
            along += length;
            lowest = std::min(lowest, p.z + (q.z - p.z) * share);
        }
        if (along >= kFeedInLength && top - lowest < kLeastFeedIn)
            firstRapid = points.size();
        else if (along < kFeedInLength && lastRapid + 1 < points.size())
            feedInFloor = lowest + kLeastFeedIn;
    }
    // Passes that clear an area side by side leave ridges between them on
    // their level, which the stock the linker knows of, flat at each level,
    // lacks: the rapid stops as far above the movement's end as they stand,
    // and feeds the rest. One that cannot stop there by ending its last drop
    // higher goes at feed whole.
    double ridgeFloor = -std::numeric_limits<double>::infinity();
    if (const double ridge = ClearingRidgeHeight(); ridge > 0 && firstRapid < points.size()) {
        ridgeFloor = at(points.size() - 1).z + kLeastFeedIn + ridge;
        const bool shortened = lastRapid > firstRapid + 1 && vertical(lastRapid - 1, lastRapid) &&
                               at(lastRapid - 1).z >= ridgeFloor;
        if (at(lastRapid).z < ridgeFloor && !shortened)
            firstRapid = points.size();
    }
    // The feed in's floor is kept by shortening a last straight drop only:
    // a rapid that ends over the raised start of a lead stays, the lead
    // running on down from it.
    const double rapidFloor = firstRapid < points.size() && lastRapid > firstRapid + 1 &&
                                      vertical(lastRapid - 1, lastRapid) &&
                                      at(lastRapid - 1).z >= feedInFloor
                                  ? std::max(ridgeFloor, feedInFloor)
                                  : ridgeFloor;
    // An arc left inside the stretch, where it runs over the clearance
    // plane, would be fed between two rapids: the first would stop on a feed
    // that cuts nothing, in the air.
    for (std::size_t i = firstRapid; i < lastRapid && firstRapid < points.size(); ++i)
        if (std::next(points[i]) != points[i + 1])
            i += chordArcAfter(i);
    // A rapid stretch runs from its first rapid move to its last, so that
    // feed moves between two rapid stretches stay rapid; what comes before
    // it rises from the cut, what comes after descends into the next one.
    struct SRun
    {
        std::size_t from, to;
        bool rapid;
    };
    std::vector<SRun> runs;
    if (firstRapid == points.size()) {
        runs.push_back({0, points.size() - 1, false});
    } else {
        if (firstRapid > 0)
            runs.push_back({0, firstRapid, false});
        if (lastRapid > firstRapid || runs.empty())
            runs.push_back({firstRapid, lastRapid, true});
        if (lastRapid + 1 < points.size())
            runs.push_back({lastRapid, points.size() - 1, false});
    }
    Cxyz<double> dropEnd{};
    bool dropped = false;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const SRun& run = runs[r];
        Cxyz<double> start = points[run.from]->Position();
        Cxyz<double> end = points[run.to]->Position();
        if (run.rapid && run.to > run.from) {
            if (vertical(run.from, run.from + 1)) {
                const double over = points[run.from + 1]->Position().z;
                Cxyz<double> lift = ClearPointAbove(start, over);
                if (lift != start && drilling && lift.z >= over)
                    lift.z = std::max(start.z, over - kDrillingRapidMark);
                if (lift != start) {
                    toolpath.StartPass(start, true, CPipeThinToolpath::kGeneralPassKind, false);
                    toolpath.AddPoint(lift, true);
                    toolpath.EndChain();
                    start = lift;
                }
            }
            // The lift goes out as a feed, and so does a raise the caller
            // left, with it or alone: a raise starts on the cut, against the
            // wall or floor it finished and so within any rapid's margin.
            WriteLinkPieces(toolpath, kTypeTessToolpathRampUp, keys);
            if (vertical(run.to - 1, run.to) && run.to - 1 > run.from) {
                const double above = points[run.to - 1]->Position().z;
                end = RapidStopAbove(end, above);
                end.z = std::max({end.z, std::min(rapidFloor, above), std::min(drillStop, above)});
                if (drilling && end.z >= above)
                    end.z = std::max(points[run.to]->Position().z, above - kDrillingRapidMark);
                dropped = end != points[run.to]->Position();
                dropEnd = end;
            }
        }
        // The feed after a rapid that stopped short starts where it stopped.
        const bool afterDrop = !run.rapid && dropped && r > 0 && runs[r - 1].rapid;
        toolpath.StartPass(afterDrop ? dropEnd : start, true, CPipeThinToolpath::kGeneralPassKind,
                           false);
        if (run.rapid && dropped) {
            AppendMovement(toolpath, move, points[run.from], points[run.to - 1]);
            toolpath.AddPoint(end, true);
        } else {
            if (afterDrop) {
                toolpath.AddPoint(start, true);
                dropped = false;
            }
            AppendMovement(toolpath, move, points[run.from], points[run.to]);
        }
        toolpath.EndChain();
        const bool last = r + 1 == runs.size();
        if (run.rapid || (r == 0 && !last)) {
            const std::int32_t type = run.rapid ? kTypeTessToolpathRapid : kTypeTessToolpathRampUp;
            // Each run is a frag of its own; a raise the caller left goes
            // out with a first run at feed.
            WriteLinkPieces(toolpath, type, keys);
        }
    }
    // A rapid that ends the movement still stops clear of the cut it
    // reaches: the caller writes the feed down with its own pieces.
    if (dropped) {
        toolpath.StartPass(dropEnd, true, CPipeThinToolpath::kGeneralPassKind, false);
        toolpath.AddPoint(points.back()->Position(), true);
        toolpath.EndChain();
    }
}

double CLinkerEngine::DrillingRapidStop(const Cxyz<double>& top, const Cxyz<double>& start)
{
    if (RapidStandsClear(top, start))
        return start.z;
    // Clear at the top, where the link crossed at rapid, and not at the
    // hole's start: the lowest height between that still stands clear, to
    // a hundredth of a millimetre, kept on the clear side.
    double clear = top.z, blocked = start.z;
    while (clear - blocked > kDrillingStopResolution) {
        const double middle = (clear + blocked) / 2;
        if (RapidStandsClear(top, {start.x, start.y, middle}))
            clear = middle;
        else
            blocked = middle;
    }
    return clear;
}

void CLinkerEngine::BuildRetractLink(EntityList& keys, const Cxyz<double>& from,
                                     const Cxyz<double>& to)
{
    const double plane = m_context->EffectiveZClearance;
    // The link crosses at the height that clears it, never below either
    // end, so that it comes down onto the next cut from straight above.
    double c =
        std::max({m_settings->RetractStyleIs2 ? plane : ClearingHeight(from, to), from.z, to.z});
    // The link ends where a ramp or a lead starts down into the next cut,
    // which may fall too gently for the tool to feed in over its first
    // millimetres: the rapid stops high enough above that start that the
    // tool feeds down onto it, and above the ridges that passes clearing an
    // area leave between them.
    const double feedInTop = to.z + kLeastFeedIn + ClearingRidgeHeight();
    c = std::max(c, feedInTop);
    // Across at that height may still pass within a rapid's margin of the
    // stock: then the link rises to the plane.
    if (c < plane && !RapidStandsClear({from.x, from.y, c}, {to.x, to.y, c}))
        c = plane;
    // The rapid leaves the cut and reaches the next one only where the
    // linking cutter stands clear; the tool feeds the rest.
    const Cxyz<double> start = ClearPointAbove(from, c);
    Cxyz<double> end = RapidStopAbove(to, c);
    end.z = std::max(end.z, feedInTop);
    WriteFeedPiece(from, start, kTypeTessToolpathRampUp, keys);
    CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
    toolpath.StartPass(start, true, CPipeThinToolpath::kGeneralPassKind, false);
    if (c > start.z)
        toolpath.AddPoint({from.x, from.y, c}, true);
    if (c > end.z)
        toolpath.AddPoint({to.x, to.y, c}, true);
    toolpath.AddPoint(end, true);
    toolpath.EndChain();
    AddKey(keys, WriteLinkToolpath(toolpath, kTypeTessToolpathRapid));
    WriteFeedPiece(end, to, kTypeTessToolpathRampDown, keys);
}

double CLinkerEngine::BuildLeadOut(CEntityKey frag, const OrderedFragEntry& link,
                                   CPipeThinToolpath& toolpath, const Cxyz<double>& fragEnd,
                                   const Cxyz<double>& centre, Cxyz<double>& leadEnd,
                                   bool noTrimSearch, bool fullMovement)
{
    if (!fullMovement) {
        toolpath.StartPass(fragEnd, true, CPipeThinToolpath::kGeneralPassKind, false);
        toolpath.AddVerticalArcPoint(leadEnd, centre, m_settings->LinkVerticalLeadOutRadius, false);
        toolpath.EndChain();
        return 0;
    }
    return BuildFullLead(frag, link, toolpath, leadEnd, noTrimSearch, false);
}

double CLinkerEngine::BuildLeadIn(CEntityKey frag, const OrderedFragEntry& link,
                                  CPipeThinToolpath& toolpath, const Cxyz<double>& fragStart,
                                  const Cxyz<double>& centre, Cxyz<double>& leadStart,
                                  bool noTrimSearch, bool fullMovement)
{
    if (!fullMovement) {
        toolpath.StartPass(leadStart, true, CPipeThinToolpath::kGeneralPassKind, false);
        toolpath.AddVerticalArcPoint(fragStart, centre, m_settings->LinkVerticalLeadInRadius,
                                     false);
        toolpath.EndChain();
        return 0;
    }
    return BuildFullLead(frag, link, toolpath, leadStart, noTrimSearch, true);
}

void CLinkerEngine::AppendFragLead(CPipeThinToolpath& toolpath, CEntityKey frag,
                                   CLinkMovementConnect& move, double trimmed, double rise,
                                   double reach, std::int32_t laps, bool leadIn,
                                   double heightOffset)
{
    if (move.empty())
        return;
    CFragQueriesHolder queries(Database(), frag, kIdentity, 0);
    const CToolpathFrag& held = queries->GetFrag();
    const FragPosition start = queries->GetFragStartPosition();
    const FragPosition end = queries->GetFragEndPosition();
    FragPosition a = start;
    FragPosition b = end;
    if (!held.closed) {
        double distance = leadIn ? std::fabs(trimmed) : -std::fabs(trimmed);
        Cxyz<double> axis;
        const FragPosition moved =
            queries->OffsetFragPosition(leadIn ? start : end, distance, axis);
        (leadIn ? b : a) = moved;
    }
    const auto first = move.StartNode() != move.end() ? move.StartNode() : move.begin();
    const auto last = move.EndNode() != move.end() ? move.EndNode() : std::prev(move.end());
    const CSCutLConnect& node = leadIn ? *last : *first;
    // The movement's lead arc ends over the frag's own travel start, where
    // the roll along the cut begins; a link point over the trimmed start
    // would double back along the trim, and on a climbing cut run into what
    // the cut leaves.
    const Cxyz<double> link{start.point.x, start.point.y, node.z};
    const double r =
        leadIn ? m_settings->LinkVerticalLeadInRadius : m_settings->LinkVerticalLeadOutRadius;
    double sweep = std::atan(1.0) * 2;
    if (rise < r) {
        const double root = r * r - (r - rise) * (r - rise);
        sweep = std::atan(std::sqrt(std::max(0.0, root)) / (r - rise));
    } else if (rise > r) {
        // Past a quarter turn the arc keeps rising over its centre: the
        // sweep grows as the rise goes beyond the radius, up to a half turn.
        const double over = std::min(rise - r, r);
        sweep = std::atan(1.0) * 2 + std::asin(r > 0 ? over / r : 0);
    }
    toolpath.StartPass(leadIn ? link : a.point, true, CPipeThinToolpath::kGeneralPassKind, false);
    AppendFragLeadArc(toolpath, *queries.Get(), a, b, link, r, laps, !leadIn, reach, sweep,
                      heightOffset);
    toolpath.EndChain();
}
