#include "Machining/Linker/LinkerRamps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Database/EntityStore.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/LeadRampWriters.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/Tools/Cutter.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};
// A ramp raised over the stock on its path is looked at again this often
// at most: each time its longer path may meet stock higher still.
constexpr std::int32_t kRampStockRounds = 8;
// mm: the closest the stock is probed along a ramp, however small the cutter.
constexpr double kMinRampProbeSpacing = 0.01;

// The flats that feel the cutter's outer part: their radius as a share of
// the cutter's, and how many stand round its rim, close enough that
// neighbours overlap.
constexpr double kOuterProbeShare = 0.25;
constexpr int kOuterProbes = 12;

bool SameXyF(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return static_cast<float>(a.x) == static_cast<float>(b.x) &&
           static_cast<float>(a.y) == static_cast<float>(b.y);
}

// The kind 5 record of a record: its height, nothing else.
OrderedFragEntry RampRecord(const OrderedFragEntry& link)
{
    OrderedFragEntry ramp{5};
    ramp.height = link.height;
    return ramp;
}
}  // namespace

std::int32_t ProfileRampSteps(double top, double level, double dropPerStep)
{
    if (dropPerStep <= 0)
        return 1;
    return std::max<std::int32_t>(1, static_cast<std::int32_t>((top - level) / dropPerStep + 1));
}

SProfileRampRecord CLinkerEngine::CollectRampOverStock(const CFragQueries& frag, double topHeight,
                                                       bool otherFrag)
{
    const double level = frag.GetPlanarHeight();
    const double drop = m_settings->ProfileRampDropPerStep;
    SProfileRampRecord ramp =
        CollectProfileRamp(frag, ProfileRampSteps(topHeight, level, drop), topHeight, otherFrag);
    // The level above says where the ramp may start only where that level
    // cut: where it did not reach, the block an earlier plan left stands
    // higher along the ramp's path, and a ramp started below it would feed
    // its whole depth in one pass. Started on it, each step of the ramp
    // takes no more than its drop. A higher top gives more steps and a
    // longer path, which may meet higher stock in turn.
    for (std::int32_t round = 0; round < kRampStockRounds && !ramp.positions.empty(); ++round) {
        const double standing = StockTopAlongRamp(frag, ramp);
        if (!(standing > ramp.topHeight))
            break;
        ramp = CollectProfileRamp(frag, ProfileRampSteps(standing, level, drop), standing,
                                  otherFrag, RampSpanOverStock(frag, standing));
    }
    return ramp;
}

double CLinkerEngine::RampSpanOverStock(const CFragQueries& frag, double top)
{
    // To and fro along an open pass, the ramp comes back to each place one
    // to-and-fro later, lower by what that to-and-fro dropped: down a stand
    // of stock deeper than the level along a long pass, each visit would
    // take more than the level does. The ramp turns short of the pass's end
    // where it would, each to-and-fro dropping no more than the level's
    // depth.
    const double none = std::numeric_limits<double>::infinity();
    const double level = frag.GetPlanarHeight();
    const double depth = LevelHeightAbove(frag) - level;
    const double drop = m_settings->ProfileRampDropPerStep;
    const double step = m_settings->ProfileRampScanForward;
    if (frag.GetFrag().closed || !(depth > 0) || !(drop > 0) || !(step > 0) ||
        !(top - level > depth))
        return none;
    const double span = 0.5 * depth * step / drop;
    const double length = frag.GetFragLength();
    const double walk = ProfileRampSteps(top, level, drop) * step;
    if (!(walk > length) || !(length > span) || !(span >= step))
        return none;
    return span;
}

double CLinkerEngine::StockTopAlongRamp(const CFragQueries& frag, const SProfileRampRecord& ramp)
{
    EvaBoxSet* stock = m_host->MoveLinker().ProtectedBoxSet();
    if (stock == nullptr || ramp.positions.empty())
        return ramp.topHeight;
    CPipeThinToolpath written = MakeToolpath(m_context->firstThinning);
    if (frag.GetFrag().closed)
        WriteClosedProfileRamp(written, frag, ramp.positions, ramp.topHeight);
    else
        WriteOpenProfileRamp(written, frag, ramp.positions, ramp.topHeight, ramp.flag);
    // The stock model is the earlier plans' alone: beside the path it still
    // holds the walls' stock that this plan's levels above have cut, and
    // the whole cutter dropped there would lift the ramp up the wall. A
    // flat of half the cutter's radius feels only what stands over the
    // middle of the path, the block a level above left uncut.
    CCutter cutter;
    cutter.InitFromRadii(0.5 * m_host->MoveLinker().MachiningCutter().radius, 0);
    // Probes no farther apart than the probe's radius, whose drops overlap.
    const double spacing = std::max(cutter.radius, kMinRampProbeSpacing);
    // The cutter's outer part is felt by small flats about the middle one,
    // each believed only where no cut this plan has linked came within the
    // cutter's radius of it: there the stock model holds what stands,
    // a column of the block the levels' passes went round. The cutter
    // stands on what one of them feels no lower than by its own height at
    // its rim.
    const CCutter& machining = m_host->MoveLinker().MachiningCutter();
    CCutter outer;
    outer.InitFromRadii(kOuterProbeShare * machining.radius, 0);
    const double ring = machining.radius - outer.radius;
    const double rimHeight = machining.HeightAtRadiusSquared(machining.radius * machining.radius);
    double top = ramp.topHeight;
    const auto probe = [&](const Cxyz<double>& p) {
        const double standing = stock->DropCutter(p.x, p.y, ramp.topHeight, cutter).tip.z;
        if (standing > top)
            top = std::max(top, std::min(standing, StockCeilingAt(p.x, p.y, cutter.radius)));
        if (!(outer.radius > 0))
            return;
        // The whole cutter stands no lower than any of them feels: where it
        // meets nothing above the top, neither do they.
        const double whole = stock->DropCutter(p.x, p.y, ramp.topHeight, machining).tip.z;
        if (!(whole > top))
            return;
        if (NoLinkedCutNear(p.x, p.y, machining.radius)) {
            top = whole;
            return;
        }
        for (const auto& [c, s] : RimDirections<kOuterProbes>()) {
            const double x = p.x + ring * c, y = p.y + ring * s;
            const double felt = stock->DropCutter(x, y, ramp.topHeight, outer).tip.z - rimHeight;
            if (felt > top && NoLinkedCutNear(x, y, outer.radius))
                top = felt;
        }
    };
    for (const CPipeThinPass& pass : written.passes)
        for (const CThinSeg& seg : pass.segs)
            for (const CCurveSegBase& piece : seg.pieces) {
                if (piece.kind != CCurveSegBase::kStraight && piece.kind != CCurveSegBase::kArc)
                    continue;
                probe(piece.Start());
                const auto inner =
                    static_cast<std::int32_t>(std::ceil(std::max(piece.Length(), 0.0) / spacing));
                for (std::int32_t k = 1; k < inner; ++k)
                    probe(piece.PointAt(static_cast<double>(k) / inner));
                probe(piece.End());
            }
    return top;
}

double CLinkerEngine::RampTopHeight(CEntityKey frag, const OrderedFragEntry& link)
{
    CFragQueriesHolder queries(Database(), frag, kIdentity, 0);
    // A record without its height ramps from where a ramp into the frag
    // starts, never from below the frag.
    if (link.height > queries->GetPlanarHeight())
        return link.height;
    return std::max(RampStartHeight(frag), queries->GetPlanarHeight());
}

bool CLinkerEngine::OpenForLinking(const CFragQueries& frag) const
{
    const CToolpathFrag& held = frag.GetFrag();
    if (held.closed)
        return false;
    if (m_settings->PassesKind != PassesKind::ZigZagRoughing)
        return true;
    CEntityHolderR<CTessLinearBase> toolpath(&Database(),
                                             GetEffectiveToolpathKey(Database(), held));
    if (held.passIndex >= toolpath->passes.size())
        return false;
    const std::int32_t kind = toolpath->passes[held.passIndex].passKind;
    return kind == 30 || kind == 31;
}

CEntityKey CLinkerEngine::RampIntoFirstFrag(CEntityKey frag, const OrderedFragEntry& link,
                                            LiveWorkUnit& unit)
{
    {
        CFragQueriesHolder queries(Database(), frag, kIdentity, 0);
        if (m_settings->PassesKind != PassesKind::ZigZagRoughing && !queries->GetFrag().closed)
            return LinkFirstFrag(frag, link, unit);
    }
    OrderedFragEntry entry = link;
    entry.leadInFrag = kNoEntity;
    const double top = RampTopHeight(frag, link);
    SHelixEntry helix;
    Cxy<double> centre;
    double radius = 0;
    bool sense = true;
    if (!m_settings->ProfileRampStyleIs0 && FitEntryHelix(frag, centre, radius, sense)) {
        CFragQueriesHolder queries(Database(), frag, kIdentity, 0);
        const Cxyz<double> start = queries->GetFragStartPoint();
        helix.startX = helix.endX = start.x;
        helix.startY = helix.endY = start.y;
        helix.centreX = centre.x;
        helix.centreY = centre.y;
        helix.radius = radius;
        helix.sense = sense ? 1 : 0;
        helix.topHeight = top;
        helix.bottomHeight = queries->GetPlanarHeight();
        const CEntityKey written = BuildHelixEntry(helix, m_settings->DropPerHelixRevolution);
        if (written == kNoEntity)
            return LinkFirstFrag(frag, link, unit);
        const CEntityKey entered = LinkFirstFrag(written, entry, unit);
        if (entered != kNoEntity)
            EmitFrag(entered, unit);
        return frag;
    }
    // A profile ramp, on another profile when the frag's own is too small,
    // joined to the frag along the surface; on the frag itself when that
    // join cannot be made.
    CEntityKey ramp = ChooseRampProfile(frag, kNoEntity, m_settings->MinProfileRampDiameter);
    EntityList keys(false);
    if (ramp != frag)
        ramp = JoinRampProfile(ramp, frag, keys);
    CEntityKey written = kNoEntity;
    {
        CFragQueriesHolder on(Database(), ramp, kIdentity, 0);
        const SProfileRampRecord record = CollectRampOverStock(*on.Get(), top, ramp != frag);
        written = BuildProfileRamp(*on.Get(), record);
    }
    if (written == kNoEntity) {
        // Nowhere to ramp: the frag is entered as any first frag is.
        DiscardLinkPieces(keys);
        DiscardRampCopy(ramp);
        return LinkFirstFrag(frag, link, unit);
    }
    const CEntityKey entered = LinkFirstFrag(written, entry, unit);
    if (entered != kNoEntity)
        EmitFrag(entered, unit);
    AddOutputFrags(keys, unit);
    return frag;
}

CEntityKey CLinkerEngine::LinkBySurfaceOrRamp(CEntityKey pending, CEntityKey next,
                                              const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    bool open = false;
    {
        CFragQueriesHolder to(Database(), next, kIdentity, 0);
        open = OpenForLinking(*to.Get());
    }
    if (open && link.kind == kKindSurface) {
        EntityList keys(false);
        const bool stayed = LinkAlongSurface(pending, next, keys, EStayReach::kWithinLimit);
        EmitFrag(pending, unit);
        AddOutputFrags(keys, unit);
        if (stayed)
            return next;
    }
    if (open) {
        OrderedFragEntry pair = link;
        pair.kind = kKindFragPair;
        CEntityKey current = pending;
        return LinkFragPair(current, next, pair, link.kind != kKindSurface, unit);
    }
    if (link.kind == kKindSurface)
        return StayOrRampIntoClosedFrag(pending, next, link, unit);
    return RampIntoClosedFrag(pending, next, link, unit);
}

CEntityKey CLinkerEngine::StayOrRampIntoClosedFrag(CEntityKey pending, CEntityKey next,
                                                   const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    EntityList keys(false);
    if (LinkAlongSurface(pending, next, keys, EStayReach::kWithinLimit)) {
        EmitFrag(pending, unit);
        AddOutputFrags(keys, unit);
        return next;
    }
    SHelixEntry helix;
    const bool fits = FitHelixInto(next, helix);
    EmitFrag(pending, unit);
    const CEntityKey ramp =
        RampAfterSurfaceFailure(pending, next, RampRecord(link), fits, helix, unit);
    if (ramp != kNoEntity)
        EmitFrag(ramp, unit);
    return next;
}

CEntityKey CLinkerEngine::RampAfterSurfaceFailure(CEntityKey pending, CEntityKey next,
                                                  const OrderedFragEntry& ramp, bool fits,
                                                  SHelixEntry& helix, LiveWorkUnit& unit)
{
    CEntityKey written = kNoEntity;
    if (fits) {
        RetractToHelix(pending, next, ramp, helix, written, false, unit);
        return written;
    }
    const CEntityKey profile = ChooseRampProfile(next, pending, m_settings->MinProfileRampDiameter);
    EntityList keys =
        RetractToProfileRamp(pending, profile, profile != next, ramp, written, false, unit);
    if (profile == next) {
        AddOutputFrags(keys, unit);
        return written;
    }
    if (written != kNoEntity)
        keys.Add(written);
    if (LinkAlongSurface(profile, next, keys, EStayReach::kAnyLength)) {
        AddOutputFrags(keys, unit);
        return kNoEntity;
    }
    // The ramp moves onto the frag itself; what was built for the other
    // profile is never output, and is not left behind either.
    DiscardLinkPieces(keys);
    DiscardRampCopy(profile);
    written = kNoEntity;
    AddOutputFrags(
        RetractToProfileRamp(pending, next, false, RampRecord(ramp), written, false, unit), unit);
    return written;
}

CEntityKey CLinkerEngine::RampIntoClosedFrag(CEntityKey pending, CEntityKey next,
                                             const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    bool samePocket = false;
    if (!m_settings->LinkForceRetractRampMotion) {
        CFragQueriesHolder from(Database(), pending, kIdentity, 0);
        CFragQueriesHolder to(Database(), next, kIdentity, 0);
        samePocket = InAdjacentToolpaths(*from.Get(), *to.Get());
    }
    if (samePocket)
        return RampWithinPocket(pending, next, link, unit);
    return RetractAndRamp(pending, next, link, unit);
}

CEntityKey CLinkerEngine::JoinRampProfile(CEntityKey profile, CEntityKey frag, EntityList& keys)
{
    if (LinkAlongSurface(profile, frag, keys, EStayReach::kWithinLimit))
        return profile;
    DiscardRampCopy(profile);
    keys.Clear();
    return frag;
}

CLinkerEngine::SRampEntry CLinkerEngine::ChooseRampEntry(CEntityKey pending, CEntityKey next)
{
    SRampEntry entry;
    entry.fits = FitHelixInto(next, entry.helix);
    entry.profile =
        entry.fits ? next : ChooseRampProfile(next, pending, m_settings->MinProfileRampDiameter);
    return entry;
}

CEntityKey CLinkerEngine::RetractAndRamp(CEntityKey pending, CEntityKey next,
                                         const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    auto [helix, fits, profile] = ChooseRampEntry(pending, next);
    EntityList joins(false);
    if (profile != next)
        profile = JoinRampProfile(profile, next, joins);
    CEntityKey written = kNoEntity;
    if (fits)
        RetractToHelix(pending, next, link, helix, written, true, unit);
    else
        AddOutputFrags(RetractToProfileRamp(pending, profile, profile != next, RampRecord(link),
                                            written, true, unit),
                       unit);
    if (written != kNoEntity)
        EmitFrag(written, unit);
    AddOutputFrags(joins, unit);
    return next;
}

CEntityKey CLinkerEngine::RampWithinPocket(CEntityKey pending, CEntityKey next,
                                           const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    auto [helix, fits, profile] = ChooseRampEntry(pending, next);
    CFragQueriesHolder from(Database(), pending, kIdentity, 0);
    const FragPosition exit = from->GetFragEndPosition();
    const double top = from->GetPlanarHeight();
    FragPosition rampStart;
    SProfileRampRecord record;
    {
        CFragQueriesHolder to(Database(), next, kIdentity, 0);
        if (fits) {
            const Cxyz<double> entry = to->GetFragStartPoint();
            helix.topHeight = top;
            helix.endX = entry.x;
            helix.endY = entry.y;
            helix.bottomHeight = to->GetPlanarHeight();
            rampStart = to->GetFragStartPosition();
        } else {
            CFragQueriesHolder on(Database(), profile, kIdentity, 0);
            record = CollectProfileRamp(
                *on.Get(),
                ProfileRampSteps(top, on->GetPlanarHeight(), m_settings->ProfileRampDropPerStep),
                top, profile != next);
            if (!record.positions.empty())
                rampStart = record.positions.front().position;
        }
    }

    // The stay-down link into the ramp's start.
    EntityList into(false);
    bool stay = !rampStart.IsUnset();
    Cxy<double> helixStart{rampStart.point.x, rampStart.point.y};
    if (stay && SameXyF(exit.point, rampStart.point)) {
        helixStart = {exit.point.x, exit.point.y};
    } else if (stay) {
        const double distance =
            std::hypot(rampStart.point.x - exit.point.x, rampStart.point.y - exit.point.y);
        stay = false;
        if (distance <= m_settings->LinkMaxStayOnSurface) {
            CFragQueriesHolder on(Database(), profile, kIdentity, 0);
            ToolBoxSet* area = AreaBoxSet(*from.Get());
            CEntityKey written = BuildArcLineArcLink(*from.Get(), *on.Get(), helixStart, exit,
                                                     rampStart, fits ? &helix : nullptr, area);
            if (written == kNoEntity && m_settings->PassesKind == PassesKind::ZigZagRoughing &&
                m_settings->DirectionStyleIs1)
                written = BuildStraightLink(exit, rampStart, area);
            if (written != kNoEntity) {
                into.Add(written);
                stay = true;
            }
        }
    }

    // From the ramp's frag on to the frag entered, when the ramp runs on
    // another profile.
    EntityList onward(false);
    if (stay && profile != next) {
        if (!LinkAlongSurface(profile, next, onward, EStayReach::kWithinLimit)) {
            stay = false;
            DiscardLinkPieces(into);
            into.Clear();
            DiscardRampCopy(profile);
            profile = next;
        }
    }

    CEntityKey written = kNoEntity;
    if (stay) {
        if (fits) {
            helix.startX = helixStart.x;
            helix.startY = helixStart.y;
            written = BuildHelixEntry(helix, m_settings->DropPerHelixRevolution);
        } else {
            CFragQueriesHolder on(Database(), profile, kIdentity, 0);
            written = BuildProfileRamp(*on.Get(), record);
        }
        EmitFrag(pending, unit);
        AddOutputFrags(into, unit);
    } else if (fits) {
        RetractToHelix(pending, next, link, helix, written, true, unit);
    } else {
        // A ramp on another profile ends away from the frag: the way on
        // must stay inside the pocket, or the ramp is made on the frag.
        if (profile != next && onward.IsEmpty())
            profile = JoinRampProfile(profile, next, onward);
        AddOutputFrags(RetractToProfileRamp(pending, profile, profile != next, RampRecord(link),
                                            written, true, unit),
                       unit);
    }
    if (written != kNoEntity)
        EmitFrag(written, unit);
    AddOutputFrags(onward, unit);
    return next;
}

bool CLinkerEngine::FitHelixInto(CEntityKey frag, SHelixEntry& helix)
{
    helix = SHelixEntry{};
    if (m_settings->ProfileRampStyleIs0)
        return false;
    Cxy<double> centre;
    double radius = 0;
    bool sense = true;
    const bool fits = FitEntryHelix(frag, centre, radius, sense);
    helix.centreX = centre.x;
    helix.centreY = centre.y;
    helix.radius = radius;
    helix.sense = sense ? 1 : 0;
    return fits;
}

void CLinkerEngine::DiscardRampCopy(CEntityKey frag)
{
    // A re-seamed copy of a profile is no frag of the run: taken out once it
    // is not ramped on.
    if (frag == kNoEntity || m_frags.Contains(frag))
        return;
    const CEntityKey copy[] = {frag};
    Database().GetEntityStore().EraseEntities(copy);
}
