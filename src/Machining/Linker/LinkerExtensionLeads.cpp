/*
 * Builds leads that run on from a frag's end, or back from its start, towards the nearest
 * extension boundary point. Both sides are worked out from the frag outwards, then probed, and a
 * piece that collides is shortened or dropped. What remains of a turning arc, a straight run, a
 * vertical arc and a rise is written as link pieces. A lead-in is written in the opposite order,
 * so that it ends on the frag.
 */
#include <algorithm>
#include <cmath>

#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerLeadArcs.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};
// The run towards the boundary is tried at this many tenths of its length
// and then at none.
constexpr int kRunTries = 10;
// A rise off an extension lead is never less than this (mm).
constexpr double kMinExtensionRise = 1.0;

Cxy<double> Unit(const Cxy<double>& v)
{
    const double length = Length(v);
    return length > 0 ? v * (1 / length) : Cxy<double>{0, 0};
}

Cxyz<double> At(const Cxy<double>& p, double z)
{
    return {p.x, p.y, z};
}
}  // namespace

// Returns the shape of the lead: 0 for no boundary point, 1 for a straight run, 2 for an arc
// alone, 3 for an arc and then a run. The direction a points away from the cut, so a lead-in
// passes its cutting direction reversed.
std::int32_t CLinkerEngine::FindExtensionTarget(const Cxy<double>& e, const Cxy<double>& a,
                                                double radius, SExtensionTarget& target)
{
    if (!m_host->NearestExtensionBoundaryPoint(e, target.target))
        return 0;
    target.arcEnd = e;
    target.direction = Unit(target.target - e);
    const Cxy<double>& u = target.direction;
    // With a smoothing angle of 60 degrees the circle is used when the boundary lies within 60
    // degrees of straight back: a = (1, 0) and u = (-1, 0) give 1 > 0.5. A zero radius rules the
    // circle out.
    if (radius != 0 && -(a.x * u.x + a.y * u.y) > std::cos(m_settings->LinkMinSmoothingAngle)) {
        // The boundary lies back over the frag: turn round on a circle first.
        target.side = a.y * u.x - a.x * u.y > 0;
        // The centre lies on the boundary's side of a: for a = (1, 0) and a boundary to the right,
        // side is true, m is (0, -1) and the turn is clockwise.
        const Cxy<double> m = target.side ? Cxy<double>{a.y, -a.x} : Cxy<double>{-a.y, a.x};
        target.centre = e + m * radius;
        target.arcEnd = TangentPointFromPoint(target.target, e, target.centre, radius, target.side);
        if (target.arcEnd.x != e.x || target.arcEnd.y != e.y) {
            target.direction = Unit(target.target - target.arcEnd);
            return 3;
        }
        // The boundary lies within the circle: the arc turns until it meets
        // the boundary's nearest point and the run stays on the circle.
        const Cxy<double> towards = target.centre + Unit(target.target - target.centre) * radius;
        Cxy<double> nearest = towards;
        m_host->NearestExtensionBoundaryPoint(towards, nearest);
        target.arcEnd = target.centre + Unit(nearest - target.centre) * radius;
        // No run is left once the target is the arc's end; the direction becomes the circle's
        // tangent there, for the vertical arc to carry on along.
        target.target = target.arcEnd;
        const Cxy<double> r = Unit(target.arcEnd - target.centre);
        target.direction = target.side ? Cxy<double>{r.y, -r.x} : Cxy<double>{-r.y, r.x};
        return 2;
    }
    return 1;
}

// True means that a boundary point was found, not that a lead was written: with no piece kept and
// no rise due, keys gains nothing and point is the frag's own end. On false, point is left
// untouched.
bool CLinkerEngine::BuildExtensionSide(CEntityKey key, bool leadIn, EntityList& keys,
                                       Cxyz<double>& point)
{
    const SLinkerSettings& s = *m_settings;
    CFragQueriesHolder frag(Database(), key, kIdentity, 0);
    const FragPosition at = leadIn ? frag->GetFragStartPosition() : frag->GetFragEndPosition();
    const Cxyz<double> e3 = at.point;
    const double z = e3.z;
    const Cxy<double> e{e3.x, e3.y};
    const Cxyz<double> cut = frag->EvaluateFragPosition(at, true);
    const Cxy<double> d = Unit({cut.x, cut.y});
    const Cxy<double> a = leadIn ? d * -1.0 : d;
    const double rho = s.ProfileLinkRadius;
    SExtensionTarget target;
    const std::int32_t k = FindExtensionTarget(e, a, rho, target);
    if (k == 0)
        return false;
    point = e3;

    const OrderedFragEntry style{kKindPlainLink};
    ILinkMoveLinker& linker = m_host->MoveLinker();
    const auto probe = [&] {
        return std::make_unique<CLinkMovementConnect>(linker, nullptr, &linker.SpacingTest(),
                                                      kChoiceMachining, m_context->firstHeight,
                                                      &style, z, -1.0, true);
    };
    bool arcKept = false;
    if (k == 2 || k == 3) {
        // The arc is probed in the direction of travel, so a lead-in swaps its ends and its sense.
        // If the probe is raised the arc is dropped, and the run starts from the frag itself.
        auto m1 = probe();
        if (leadIn)
            m1->BuildHelixLink(At(target.arcEnd, z), At(target.centre, z), e3, !target.side);
        else
            m1->BuildHelixLink(e3, At(target.centre, z), At(target.arcEnd, z), target.side);
        arcKept = !m1->Raised();
    }
    const Cxy<double> s0 = arcKept ? target.arcEnd : e;
    const bool runWanted = k == 1 || k == 3;
    const double rv = leadIn ? s.LinkVerticalLeadInRadius : s.LinkVerticalLeadOutRadius;
    const bool arcWanted = rv > 0;

    Cxy<double> p = s0;
    bool runClear = false;
    bool verticalAccepted = false;
    Cxy<double> w;
    // The longest run that is clear together with its vertical arc is taken: of 20 mm, n = 7 keeps
    // 14 mm. At n = 0 the loop ends whatever the probes say, and a vertical arc still blocked is
    // left out.
    for (int n = kRunTries; n >= 0; --n) {
        const bool last = n == 0;
        p = s0 + (target.target - s0) * (static_cast<double>(n) / kRunTries);
        bool clear = false;
        if (runWanted && (p.x != s0.x || p.y != s0.y)) {
            auto m2 = probe();
            if (leadIn)
                m2->LinkBetweenPoints(p, s0);
            else
                m2->LinkBetweenPoints(s0, p);
            clear = !m2->Raised();
            if (!clear && !last)
                continue;
        } else if (!runWanted && !last) {
            continue;
        }
        runClear = clear;
        // The vertical arc follows on from the last piece kept, or from the frag's own direction
        // when neither arc nor run was.
        w = arcKept || runClear ? target.direction : a;
        if (arcWanted) {
            const Cxyz<double> centre = At(p, z + rv);
            const Cxyz<double> top = At(p + w * rv, z + rv);
            const bool blocked = leadIn ? IsVerticalArcBlocked(top, centre, At(p, z))
                                        : IsVerticalArcBlocked(At(p, z), centre, top);
            if (blocked && !last)
                continue;
            verticalAccepted = !blocked;
        }
        break;
    }

    const double level = frag->IsPlanar() ? frag->GetPlanarHeight() : 0;
    const double rise = s.LinkRampHeightOffset + RampStartHeight(key) - level;
    // With rv = 2, p = (10, 0), w = (1, 0) and z = 5 the quarter arc ends at (12, 0, 7).
    const Cxyz<double> lowEnd = verticalAccepted ? At(p + w * rv, z + rv) : At(p, z);
    Cxyz<double> end = lowEnd;
    if (rise > 0)
        end.z += std::max(rise, kMinExtensionRise);
    point = end;
    if (!arcKept && !runClear && !verticalAccepted && rise <= 0) {
        point = e3;
        return true;
    }

    CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
    if (!leadIn) {
        toolpath.StartPass(e3, true, CPipeThinToolpath::kGeneralPassKind, false);
        if (arcKept)
            toolpath.AddArcPoint(At(target.arcEnd, z), target.centre, rho, target.side, true, true);
        if (runClear)
            toolpath.AddPoint(At(p, z), true);
        if (verticalAccepted)
            toolpath.AddVerticalArcPoint(lowEnd, At(p, z + rv), rv, false);
        if (rise > 0)
            toolpath.AddPoint(end, true);
        toolpath.EndChain();
        WriteLinkPieces(toolpath, kTypeTessToolpathRampUp, keys);
        return true;
    }
    // The same pieces from the far end back to the frag: each is given its end nearer the frag,
    // and the plan arc turns the other way.
    toolpath.StartPass(end, true, CPipeThinToolpath::kGeneralPassKind, false);
    if (rise > 0)
        toolpath.AddPoint(lowEnd, true);
    if (verticalAccepted)
        toolpath.AddVerticalArcPoint(At(p, z), At(p, z + rv), rv, false);
    if (runClear)
        toolpath.AddPoint(At(s0, z), true);
    if (arcKept)
        toolpath.AddArcPoint(e3, target.centre, rho, !target.side, true, true);
    toolpath.EndChain();
    WriteLinkPieces(toolpath, kTypeTessToolpathRampDown, keys);
    return true;
}

bool CLinkerEngine::MakeExtensionLeads(CEntityKey leave, CEntityKey enter, EntityList& outSet,
                                       EntityList& inSet, Cxyz<double>& leadOutEnd,
                                       Cxyz<double>& leadInStart)
{
    bool made = false;
    if (leave != kNoEntity)
        made = BuildExtensionSide(leave, false, outSet, leadOutEnd);
    // The call stands before the "or", so the lead-in is built even when the lead-out has already
    // succeeded.
    if (enter != kNoEntity)
        made = BuildExtensionSide(enter, true, inSet, leadInStart) || made;
    return made;
}

bool CLinkerEngine::TakesExtensionLead(const CFragQueries& frag, const Cxyz<double>& end) const
{
    const CToolpathFrag& held = frag.GetFrag();
    return m_settings->PassesKind == PassesKind::CoreRoughing && !held.closed &&
           held.toolpathType != kTypeTessToolpathRampUp &&
           held.toolpathType != kTypeTessToolpathRampDown &&
           (!m_settings->TrimToSurfaces || m_host->NearTrimBoundary(end));
}
