#include <algorithm>
#include <cmath>
#include <iterator>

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

// The sizes of one lead of a machine-along-curve pass, in mm; a piece whose
// size is 0 is left out.
struct SAlongCurveLeadSizes
{
    double planRadius;      // the horizontal arc
    double verticalRadius;  // the vertical arc
    bool compensated;       // the controller's cutter compensation is on
    double compensation;    // the straight run it needs to take effect
    double rise;            // the lift past the vertical arc
};

// One lead, from the cut's point outward: the horizontal arc about centre
// to arcEnd, the compensation run to runEnd, the vertical arc about
// verticalCentre to verticalEnd, the rise to far. A lead-out is cut in that
// order, a lead-in the other way round.
struct SAlongCurveLead
{
    SAlongCurveLeadSizes sizes{};
    Cxyz<double> cut{}, centre{}, arcEnd{}, runEnd{}, verticalCentre{}, verticalEnd{}, far{};
    bool arc = false, run = false, vertical = false, rises = false;
};

// The lead at a pass's end (leadIn false) or start. side turns the pass's
// direction in plan toward the arc's centre. The lead-in mirrors the
// lead-out about the normal at the cut: its centre lies on the same side
// and its arc runs back along the pass.
SAlongCurveLead AlongCurveLead(const Cxyz<double>& cut, const Cxyz<double>& direction,
                               const Cxyz<double>& side, const SAlongCurveLeadSizes& sizes,
                               bool leadIn)
{
    SAlongCurveLead lead{.sizes = sizes, .cut = cut};
    const double r = sizes.planRadius;
    const double v = sizes.verticalRadius;
    const Cxyz<double> along = leadIn ? direction * -1.0 : direction;
    lead.arc = r > 0;
    lead.centre = cut + side * r;
    lead.arcEnd = lead.arc ? lead.centre + along * r : cut;
    // Past the arc the lead leaves square to the pass, else along it.
    const Cxyz<double> away = lead.arc ? side : along;
    lead.vertical = v > 0;
    lead.run = sizes.compensated && (lead.arc || lead.vertical);
    lead.runEnd = lead.arcEnd + away * sizes.compensation;
    lead.verticalCentre = Raised(lead.runEnd, v);
    lead.verticalEnd = lead.vertical ? lead.verticalCentre + away * v : lead.runEnd;
    lead.rises = sizes.rise > 0;
    lead.far = lead.rises ? Raised(lead.verticalEnd, sizes.rise) : lead.verticalEnd;
    return lead;
}

// Writes the lead's moves into toolpath, from the cut outward for a
// lead-out, from far to the cut for a lead-in; false when the lead has no
// move, the pass being left or entered at the cut itself.
bool WriteAlongCurveLead(CPipeThinToolpath& toolpath, const SAlongCurveLead& lead, bool clockwise,
                         bool leadIn)
{
    if (!lead.arc && !lead.vertical && !lead.rises)
        return false;
    enum class EPiece
    {
        kPlanArc,
        kLine,
        kVerticalArc
    };
    struct SPiece
    {
        EPiece kind;
        bool present;
        Cxyz<double> inner, outer;
    };
    const SPiece pieces[] = {
        {EPiece::kPlanArc, lead.arc, lead.cut, lead.arcEnd},
        {EPiece::kLine, lead.run, lead.arcEnd, lead.runEnd},
        {EPiece::kVerticalArc, lead.vertical, lead.runEnd, lead.verticalEnd},
        {EPiece::kLine, lead.rises, lead.verticalEnd, lead.far},
    };
    const auto add = [&](const SPiece& piece) {
        if (!piece.present)
            return;
        const Cxyz<double>& to = leadIn ? piece.inner : piece.outer;
        switch (piece.kind) {
        case EPiece::kPlanArc:
            toolpath.AddArcPoint(to, {lead.centre.x, lead.centre.y}, lead.sizes.planRadius,
                                 clockwise, true, true);
            break;
        case EPiece::kLine:
            toolpath.AddPoint(to, true);
            break;
        case EPiece::kVerticalArc:
            toolpath.AddVerticalArcPoint(to, lead.verticalCentre, lead.sizes.verticalRadius, false);
            break;
        }
    };
    toolpath.StartPass(leadIn ? lead.far : lead.cut, true, CPipeThinToolpath::kGeneralPassKind,
                       false);
    if (leadIn)
        std::for_each(std::rbegin(pieces), std::rend(pieces), add);
    else
        std::for_each(std::begin(pieces), std::end(pieces), add);
    toolpath.EndChain();
    return true;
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
    // Compensation turns right of the curve into a clockwise arc.
    const bool clockwise = !left;
    // A lead arc that would cut into the model beside the curve is left out:
    // the lead then comes along the curve, straight or by its vertical arc,
    // which the cut itself keeps clear, and a vertical arc that is not clear
    // either leaves the tool to come straight down or go straight up.
    const auto arcClear = [&](const SAlongCurveLead& l, bool leadIn) {
        SHorizontalLeadSide side;
        side.point = l.cut;
        side.centre = {l.centre.x, l.centre.y};
        side.radius = l.sizes.planRadius;
        side.sense = clockwise;
        return !IsLeadArcBlocked(side, leadIn, {l.arcEnd.x, l.arcEnd.y}, l.cut.z);
    };
    // The vertical arc as the tool runs it: up and away for a lead-out, in
    // and down for a lead-in.
    const auto verticalClear = [&](const SAlongCurveLead& l, bool leadIn) {
        return leadIn ? !IsVerticalArcBlocked(l.verticalEnd, l.verticalCentre, l.runEnd)
                      : !IsVerticalArcBlocked(l.runEnd, l.verticalCentre, l.verticalEnd);
    };
    const auto lead = [&](CEntityKey key, bool leadIn, SAlongCurveLeadSizes sizes) {
        CFragQueriesHolder frag(Database(), key, kIdentity, 0);
        const FragPosition& at = leadIn ? frag->GetFragStartPosition() : frag->GetFragEndPosition();
        const Cxyz<double> d = PlanDirection(*frag.Get(), at);
        const Cxyz<double> side = left ? Cxyz<double>{-d.y, d.x, 0} : Cxyz<double>{d.y, -d.x, 0};
        SAlongCurveLead l = AlongCurveLead(at.point, d, side, sizes, leadIn);
        if (l.arc && !arcClear(l, leadIn)) {
            sizes.planRadius = 0;
            l = AlongCurveLead(at.point, d, side, sizes, leadIn);
        }
        if (l.vertical && !verticalClear(l, leadIn)) {
            sizes.verticalRadius = 0;
            l = AlongCurveLead(at.point, d, side, sizes, leadIn);
        }
        return l;
    };

    if (leave != kNoEntity) {
        const SAlongCurveLead out = lead(leave, false,
                                         {s.HorizontalLeadOutRadius, s.LinkVerticalLeadOutRadius,
                                          comp, c, s.LinkRampHeightOffset});
        leadOutEnd = out.far;
        CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
        if (WriteAlongCurveLead(toolpath, out, clockwise, false))
            WriteLinkPieces(toolpath, kTypeTessToolpathRampUp, outSet);
    }

    if (enter != kNoEntity) {
        const SAlongCurveLead in = lead(enter, true,
                                        {s.HorizontalLeadInRadius, s.LinkVerticalLeadInRadius, comp,
                                         c, s.LinkRampHeightOffset});
        leadInStart = in.far;
        CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
        if (WriteAlongCurveLead(toolpath, in, clockwise, true))
            WriteLinkPieces(toolpath, kTypeTessToolpathRampDown, inSet);
    }
}
