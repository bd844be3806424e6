#include <cmath>

#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerHorizontalLeads.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

// The frag's unit direction in plan at the position; +X when it runs
// straight up or down.
Cxyz<double> PlanDirection(const CFragQueries& frag, const FragPosition& at)
{
    const Cxyz<double> d = frag.EvaluateFragPosition(at, true);
    const double length = std::hypot(d.x, d.y);
    return length > 0 ? Cxyz<double>{d.x / length, d.y / length, 0} : Cxyz<double>{1, 0, 0};
}

Cxyz<double> Raised(const Cxyz<double>& p, double dz)
{
    return {p.x, p.y, p.z + dz};
}
}  // namespace

bool CLinkerEngine::AlongCurveLeftSide() const
{
    const SLinkerSettings& s = *m_settings;
    return s.MachineAlongCurveSide == 1 ||
           (s.MachineAlongCurveSide == 0 && s.MachineAlongCurveCutterComp == 1);
}

void CLinkerEngine::MakeAlongCurveLeads(CEntityKey leave, CEntityKey enter, EntityList& outSet,
                                        EntityList& inSet, Cxyz<double>& leadOutEnd,
                                        Cxyz<double>& leadInStart)
{
    const SLinkerSettings& s = *m_settings;
    const bool left = AlongCurveLeftSide();
    const bool comp = s.MachineAlongCurveCutterComp != 0;
    const double c = comp ? s.MachineAlongCurveCutterCompLength : 0;
    const double h = s.LinkRampHeightOffset;
    const auto sideNormal = [left](const Cxyz<double>& d) {
        return left ? Cxyz<double>{-d.y, d.x, 0} : Cxyz<double>{d.y, -d.x, 0};
    };
    // Compensation turns right of the curve into a clockwise arc.
    const bool clockwise = !left;
    // A lead arc that would cut into the model beside the curve is left out:
    // the lead then comes along the curve, straight or by its vertical arc,
    // which the cut itself keeps clear, and a vertical arc that is not clear
    // either leaves the tool to come straight down or go straight up.
    const auto arcClear = [&](const Cxyz<double>& e, const Cxyz<double>& k, const Cxyz<double>& p,
                              double radius, bool leadIn) {
        SHorizontalLeadSide side;
        side.point = e;
        side.centre = {k.x, k.y};
        side.radius = radius;
        side.sense = clockwise;
        return !IsLeadArcBlocked(side, leadIn, {p.x, p.y}, e.z);
    };

    if (leave != kNoEntity) {
        CFragQueriesHolder frag(Database(), leave, kIdentity, 0);
        const FragPosition& exit = frag->GetFragEndPosition();
        const Cxyz<double> e = exit.point;
        const Cxyz<double> d = PlanDirection(*frag.Get(), exit);
        const Cxyz<double> n = sideNormal(d);
        const double ro = s.HorizontalLeadOutRadius;
        const Cxyz<double> k = e + n * ro;
        const bool arc = ro > 0 && arcClear(e, k, k + d * ro, ro, false);
        const Cxyz<double> p = arc ? k + d * ro : e;
        const Cxyz<double> w = arc ? n : d;
        const Cxyz<double> shift = w * c;
        const double rise = s.LinkVerticalLeadOutRadius;
        const bool up = rise > 0 && !IsVerticalArcBlocked(p + shift, Raised(p + shift, rise),
                                                          Raised(p + shift, rise) + w * rise);
        const double vo = up ? rise : 0;
        const Cxyz<double> centre = Raised(p + shift, vo);
        const Cxyz<double> q = vo > 0 ? centre + w * vo : p + shift;
        leadOutEnd = h > 0 ? Raised(q, h) : q;
        if (arc || vo > 0 || h > 0) {
            CPipeThinToolpath lead = MakeToolpath(m_context->firstThinning);
            lead.StartPass(e, true, CPipeThinToolpath::kGeneralPassKind, false);
            if (arc)
                lead.AddArcPoint(p, {k.x, k.y}, ro, clockwise, true, true);
            if (comp && (arc || vo > 0))
                lead.AddPoint(p + shift, true);
            if (vo > 0)
                lead.AddVerticalArcPoint(q, centre, vo, false);
            if (h > 0)
                lead.AddPoint(leadOutEnd, true);
            lead.EndChain();
            WriteLinkPieces(lead, kTypeTessToolpathRampUp, outSet);
        }
    }

    if (enter != kNoEntity) {
        CFragQueriesHolder frag(Database(), enter, kIdentity, 0);
        const FragPosition& entry = frag->GetFragStartPosition();
        const Cxyz<double> e = entry.point;
        const Cxyz<double> d = PlanDirection(*frag.Get(), entry);
        const Cxyz<double> n = sideNormal(d);
        const double ri = s.HorizontalLeadInRadius;
        const Cxyz<double> k = e + n * ri;
        const bool arc = ri > 0 && arcClear(e, k, k - d * ri, ri, true);
        const Cxyz<double> p = arc ? k - d * ri : e;
        // The vertical arc comes in along w and the compensation run lies
        // on the other side, along w'.
        const Cxyz<double> w = arc ? n * -1.0 : d;
        const Cxyz<double> away = arc ? n : d * -1.0;
        const Cxyz<double> shift = away * c;
        const double drop = s.LinkVerticalLeadInRadius;
        const bool down = drop > 0 && !IsVerticalArcBlocked(Raised(p + shift, drop) - w * drop,
                                                            Raised(p + shift, drop), p + shift);
        const double vi = down ? drop : 0;
        const Cxyz<double> centre = Raised(p + shift, vi);
        const Cxyz<double> start = vi > 0 ? centre - w * vi : p + shift;
        leadInStart = h > 0 ? Raised(start, h) : start;
        if (arc || vi > 0 || h > 0) {
            CPipeThinToolpath lead = MakeToolpath(m_context->firstThinning);
            lead.StartPass(leadInStart, true, CPipeThinToolpath::kGeneralPassKind, false);
            if (h > 0)
                lead.AddPoint(start, true);
            if (vi > 0)
                lead.AddVerticalArcPoint(p + shift, centre, vi, false);
            if (comp && (arc || vi > 0))
                lead.AddPoint(p, true);
            if (arc)
                lead.AddArcPoint(e, {k.x, k.y}, ri, clockwise, true, true);
            lead.EndChain();
            WriteLinkPieces(lead, kTypeTessToolpathRampDown, inSet);
        }
    }
}
