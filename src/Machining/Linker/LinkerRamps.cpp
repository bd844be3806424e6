#include "Machining/Linker/LinkerRamps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/FragOrder/LeadRampWriters.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

Cxy<double> Xy(const Cxyz<double>& p)
{
    return {p.x, p.y};
}

SHelixEntry HelixEntry(const Cxy<double>& start, const Cxyz<double>& end, const Cxy<double>& centre,
                       double radius, bool sense, double top)
{
    SHelixEntry helix;
    helix.startX = start.x;
    helix.startY = start.y;
    helix.endX = end.x;
    helix.endY = end.y;
    helix.centreX = centre.x;
    helix.centreY = centre.y;
    helix.radius = radius;
    helix.sense = sense ? 1 : 0;
    helix.topHeight = top;
    helix.bottomHeight = end.z;
    return helix;
}
}  // namespace

std::int32_t ProfileRampSteps(double top, double level, double dropPerStep)
{
    if (dropPerStep <= 0)
        return 1;
    return std::max<std::int32_t>(1, static_cast<std::int32_t>((top - level) / dropPerStep + 1));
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

CEntityKey CLinkerEngine::WriteEntryRamp(CEntityKey frag, double top, bool helixOnly,
                                         SHelixEntry& helix, bool& isHelix)
{
    CFragQueriesHolder queries(Database(), frag, kIdentity, 0);
    const double level = queries->GetPlanarHeight();
    Cxy<double> centre;
    double radius = 0;
    bool sense = true;
    isHelix = !m_settings->ProfileRampStyleIs0 && FitEntryHelix(frag, centre, radius, sense);
    if (isHelix) {
        const Cxyz<double> entry = queries->GetFragStartPoint();
        helix = HelixEntry(Xy(entry), {entry.x, entry.y, level}, centre, radius, sense, top);
        return BuildHelixEntry(helix, m_settings->DropPerHelixRevolution);
    }
    if (helixOnly)
        return kNoEntity;
    return BuildProfileRamp(*queries.Get(), top,
                            ProfileRampSteps(top, level, m_settings->ProfileRampDropPerStep),
                            false);
}

CEntityKey CLinkerEngine::RampIntoFirstFrag(CEntityKey frag, const OrderedFragEntry& link,
                                            LiveWorkUnit& unit)
{
    {
        CFragQueriesHolder queries(Database(), frag, kIdentity, 0);
        if (m_settings->PassesKind != 8 && !queries->GetFrag().closed)
            return LinkFirstFrag(frag, link, unit);
    }
    SHelixEntry helix;
    bool isHelix = false;
    const CEntityKey ramp = WriteEntryRamp(frag, RampTopHeight(frag, link), false, helix, isHelix);
    if (ramp == kNoEntity)
        return LinkFirstFrag(frag, link, unit);
    OrderedFragEntry entry = link;
    entry.leadInFrag = kNoEntity;
    const CEntityKey entered = LinkFirstFrag(ramp, entry, unit);
    if (entered != kNoEntity)
        EmitFrag(entered, unit);
    return frag;
}

CEntityKey CLinkerEngine::RampIntoClosedFrag(CEntityKey pending, CEntityKey next,
                                             const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    CFragQueriesHolder from(Database(), pending, kIdentity, 0);
    CFragQueriesHolder to(Database(), next, kIdentity, 0);
    if (m_settings->LinkForceRetractRampMotion || !InAdjacentToolpaths(*from.Get(), *to.Get()))
        return RetractAndRamp(pending, next, link, unit);
    // Within the pocket the tool stays down: a stay-down link to the top of
    // the ramp, which starts at the pending frag's level. The ramp is
    // written only once the link is kept, so that nothing is left over.
    const double top = from->GetPlanarHeight();
    const double level = to->GetPlanarHeight();
    Cxy<double> centre;
    double radius = 0;
    bool sense = true;
    const bool fits =
        !m_settings->ProfileRampStyleIs0 && FitEntryHelix(next, centre, radius, sense);
    const std::int32_t steps = ProfileRampSteps(top, level, m_settings->ProfileRampDropPerStep);
    FragPosition rampStart = to->GetFragStartPosition();
    if (!fits) {
        std::vector<SRampPosition> positions;
        ProfileRampPositions(*to.Get(), steps, m_settings->ProfileRampScanForward, positions,
                             false);
        if (positions.empty())
            return RetractAndRamp(pending, next, link, unit);
        rampStart = positions.front().position;
    }
    EntityList keys(false);
    Cxy<double> end = Xy(rampStart.point);
    const double signedRadius = sense ? radius : -radius;
    if (!LinkAlongSurface(pending, from->GetFragEndPosition(), next, rampStart, keys, end, false,
                          fits, centre, signedRadius, sense))
        return RetractAndRamp(pending, next, link, unit);
    CEntityKey ramp = kNoEntity;
    if (fits) {
        const Cxyz<double> entry = to->GetFragStartPoint();
        const SHelixEntry helix =
            HelixEntry(end, {entry.x, entry.y, level}, centre, radius, sense, top);
        ramp = BuildHelixEntry(helix, m_settings->DropPerHelixRevolution);
    } else {
        ramp = BuildProfileRamp(*to.Get(), top, steps, false);
    }
    EmitFrag(pending, unit);
    AddOutputFrags(keys, unit);
    EmitFrag(ramp, unit);
    return next;
}

CEntityKey CLinkerEngine::RetractAndRamp(CEntityKey pending, CEntityKey next,
                                         const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    SHelixEntry helix;
    bool isHelix = false;
    const CEntityKey ramp = WriteEntryRamp(next, RampTopHeight(next, link), false, helix, isHelix);
    OrderedFragEntry pair = link;
    pair.kind = 2;
    CEntityKey current = pending;
    if (ramp == kNoEntity)
        return LinkFragPair(current, next, pair, true, unit);
    // The connection reaches the top of the ramp; the ramp cuts its way down
    // to the frag, which the next step cuts.
    const CEntityKey entered = LinkFragPair(current, ramp, pair, true, unit);
    EmitFrag(entered, unit);
    return next;
}

CEntityKey CLinkerEngine::LinkBySurfaceOrRamp(CEntityKey pending, CEntityKey next,
                                              const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    bool open = false;
    FragPosition exit;
    FragPosition entry;
    {
        CFragQueriesHolder from(Database(), pending, kIdentity, 0);
        CFragQueriesHolder to(Database(), next, kIdentity, 0);
        open = !to->GetFrag().closed;
        exit = from->GetFragEndPosition();
        entry = to->GetFragStartPosition();
    }
    OrderedFragEntry pair = link;
    pair.kind = 2;
    if (link.kind == 4) {
        EntityList keys(false);
        Cxy<double> end;
        const bool stayed = LinkAlongSurface(pending, exit, next, entry, keys, end, false, false,
                                             {0, 0}, -1, false);
        if (stayed || open) {
            EmitFrag(pending, unit);
            AddOutputFrags(keys, unit);
            if (stayed)
                return next;
            CEntityKey current = pending;
            return LinkFragPair(current, next, pair, false, unit);
        }
        // A closed frag out of reach is ramped into after a retract.
        OrderedFragEntry ramp = link;
        ramp.kind = 5;
        return RetractAndRamp(pending, next, ramp, unit);
    }
    if (open) {
        CEntityKey current = pending;
        return LinkFragPair(current, next, pair, true, unit);
    }
    return RampIntoClosedFrag(pending, next, link, unit);
}
