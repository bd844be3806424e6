#include <algorithm>
#include <cmath>

#include "Core/EntityTypeNumbers.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {
// The least rise of such a lead-out (mm).
constexpr double kLeastLevelRise = 1.0;

bool IsVertical(const Cxyz<double>& a)
{
    return a.x == 0 && a.y == 0;
}

// The tangent of a horizontal arc at the point p on it, in the list's
// direction of the arc (the sense of the centre's bit).
Cxyz<double> ArcTangent(const CSCutLConnect& centre, const Cxyz<double>& p)
{
    const double vx = p.x - centre.x, vy = p.y - centre.y;
    const Cxyz<double> t =
        centre.IsClockwise() ? Cxyz<double>{vy, -vx, 0} : Cxyz<double>{-vy, vx, 0};
    const double length = std::hypot(t.x, t.y);
    return length == 0 ? t : t / length;
}

// The centre and far point of a vertical quarter arc of radius r that
// leaves p along the direction a and turns upwards: the centre lies r from
// p square to a in a's vertical plane, the far point r ahead of the centre
// at its height.
void QuarterArc(const Cxyz<double>& p, const Cxyz<double>& a, double r, Cxyz<double>& centre,
                Cxyz<double>& far)
{
    const double length = Length(a);
    const double xy = std::hypot(a.x, a.y);
    const Cxyz<double> h{a.x / xy, a.y / xy, 0};
    const double sine = a.z / length, cosine = xy / length;
    const Cxyz<double> up{-sine * h.x, -sine * h.y, cosine};
    centre = p + up * r;
    far = centre + h * r;
}
}  // namespace

bool CLinkMovementConnect::InsertQuarterArc(double radius, bool startSide)
{
    const Node node = startSide ? m_startNode : m_endNode;
    Node& lead = startSide ? m_leadOutNode : m_leadInNode;
    lead = node;
    if (radius == 0 || node == end())
        return false;
    // The direction away from the cut at the node: the cut's own on the
    // lead-out, the next cut's taken backwards on the lead-in.
    const Node cut = TowardCut(node, startSide);
    Cxyz<double> a{};
    if (cut != end() && cut->IsHorizontalCentre()) {
        const Cxyz<double> tangent = ArcTangent(*cut, node->Position());
        a = startSide ? tangent : -tangent;
    } else if (cut != end()) {
        a = node->Position() - cut->Position();
    }
    if (IsVertical(a))
        a = VerticalCutDirection(node, a, startSide);
    if (IsVertical(a))
        return false;
    Cxyz<double> centre, far;
    QuarterArc(node->Position(), a, radius, centre, far);
    // The arc goes on the link side of the node, in path order: after the
    // cut's end it rises from it, before the next cut's start it comes down
    // to it.
    if (startSide) {
        const Node after = std::next(node);
        const std::int32_t choice = after != end() ? after->cutterChoice : node->cutterChoice;
        InsertElementBefore(after, FreshElement(centre), kKindArcUnder, choice);
        lead = InsertElementBefore(after, FreshElement(far), kKindPoint, choice);
    } else {
        lead = InsertElementBefore(node, FreshElement(far), kKindPoint, node->cutterChoice);
        InsertElementBefore(node, FreshElement(centre), kKindArcUnder, node->cutterChoice);
    }
    return true;
}

Cxyz<double> CLinkMovementConnect::VerticalCutDirection(Node node, Cxyz<double> a, bool startSide)
{
    // The two sides look back differently, and the leads of the programs
    // posted so far rest on it: the lead-out asks only the path's first
    // node, the far end of the copied cut, and gives up when that too lies
    // straight above or below; the lead-in asks each node from the path's
    // last back towards the node until one does not.
    if (startSide)
        return node->Position() - front().Position();
    for (Node n = std::prev(end()); IsVertical(a) && n != node; --n)
        a = node->Position() - n->Position();
    return a;
}

CLinkMovementBase::Node CLinkMovementConnect::TowardCut(Node node, bool startSide)
{
    if (startSide)
        return node == begin() ? end() : std::prev(node);
    return std::next(node);
}

Cxyz<double> CLinkMovementConnect::BuildLead(CFragQueries* frag, double radius, bool noArc,
                                             bool search, bool startSide)
{
    // The lead-out leaves from the front of the path and the lead-in enters
    // at its back: the far end of the link, which this side's lead does not
    // touch, is the other lead's node.
    Node& leadNode = startSide ? m_leadOutNode : m_leadInNode;
    Node& otherLead = startSide ? m_leadInNode : m_leadOutNode;
    const auto linkFarEnd = [&] { return startSide ? std::prev(end()) : begin(); };
    bool arc = false;
    if (noArc)
        leadNode = startSide ? m_startNode : m_endNode;
    else
        arc = InsertQuarterArc(radius, startSide);
    // The arc as placed: its far point, centre and the cut's point.
    Cxyz<double> placed[3];
    if (arc) {
        Node node = leadNode;
        for (Cxyz<double>& p : placed) {
            p = node->Position();
            node = TowardCut(node, startSide);
        }
    }
    m_hasLeadOutNode = true;
    m_hasLeadInNode = true;
    otherLead = linkFarEnd();
    const double cutLength = startSide ? m_startCutLength : m_endCutLength;
    const bool fitted = arc ? TestLeadArc(leadNode, frag, startSide, search)
                            : FitLeadArc(leadNode, cutLength > 0 ? radius : 0, startSide, !search);
    const Node lead = leadNode;
    const Node centre = TowardCut(lead, startSide);
    const bool arcKept = fitted && centre != end() && centre->IsVerticalCentre();
    const Node cut = arcKept ? TowardCut(centre, startSide) : end();
    const bool untouched =
        !arc || (arcKept && cut != end() && lead->Position() == placed[0] &&
                 centre->Position() == placed[1] && cut->Position() == placed[2]);
    const bool stillArc = !arc || arcKept;
    if ((arc || noArc) && radius > 0 && !empty()) {
        const Node far = linkFarEnd();
        const Node inward = TowardCut(far, startSide);
        const Node beside = inward == end() ? far : inward;
        const bool drop =
            (!untouched && !stillArc) || (noArc && fitted) || (!noArc && !beside->IsArcCentre());
        // The node the lead or the link starts from stays.
        if (drop && far != leadNode && far != (startSide ? m_startNode : m_endNode)) {
            RemoveNode(far);
            otherLead = linkFarEnd();
        }
    }
    return leadNode->Position();
}

double CLinkMovementConnect::LeadRise(CFragQueries* frag, bool noArc, bool leadOut)
{
    const std::int32_t type = frag ? frag->GetFrag().toolpathType : 0;
    // Toolpath types whose leads rise to the level above on level passes.
    const bool levelType = type == kTypeTessToolpathZImported ||
                           type == kTypeTessToolpathAreaClear ||
                           type == kTypeTessToolpathCoreRoughing;
    if (!noArc && frag && levelType && m_linker->LevelStep() > 0) {
        const double h = m_linker->LevelHeightAbove(*frag) + m_linker->RampHeightOffset() -
                         frag->GetPlanarHeight();
        if (!(h > 0))
            return 0;
        return leadOut ? std::max(h, kLeastLevelRise) : h;
    }
    return m_linker->RampHeightOffset();
}

Cxyz<double> CLinkMovementConnect::Lead(CFragQueries* frag, bool noArc, bool search, bool startSide)
{
    // The cut's piece lies at the front of the path for the lead-out and at
    // its back for the lead-in; the link goes on from the other end.
    Node& cutEnd = startSide ? m_startNode : m_endNode;
    Node& linkEnd = startSide ? m_endNode : m_startNode;
    const auto farEnd = [&] { return startSide ? std::prev(end()) : begin(); };
    const double radius = startSide ? m_linker->LeadOutRadius() : m_linker->LeadInRadius();
    if (frag) {
        const std::int32_t count = CopyCutPiece(*frag, startSide, m_leadRadiusFactor * radius, 0);
        if (count > 0)
            cutEnd = startSide ? std::next(begin(), count - 1) : std::prev(end(), count);
    }
    if (empty()) {
        // Nothing to lead out of or into: the link ends where it was set to.
        InsertElementBefore(end(), FreshElement(startSide ? m_startPoint : m_endPoint), kKindPoint,
                            m_startChoice);
        cutEnd = begin();
    }
    linkEnd = farEnd();
    const bool skip = noArc || !frag || frag->GetCachedFragLength() == 0;
    Cxyz<double> out = BuildLead(frag, radius, skip, search, startSide);
    if (m_failed) {
        // The lead could not be kept clear of the model. Its failure left
        // the cut's end as the whole path, and the lead node it answered is
        // gone with the rest: a link from there would run straight through
        // the part. The cut is left and entered at its own end, whole, and
        // the link rises straight from it.
        if (cutEnd != end())
            out = cutEnd->Position();
        StoreLeadResult(startSide, 0, 0, 0, 0);
        (startSide ? m_leadOutCut : m_leadInCut) = kNoEntity;
        linkEnd = farEnd();
        m_pathLength = PathLength(m_startNode, m_endNode);
        return out;
    }
    const double rise = LeadRise(frag, noArc, startSide);
    if (rise > 0) {
        out.z += rise;
        const CSCutLConnect& beside = startSide ? back() : front();
        InsertElementBefore(startSide ? end() : begin(), FreshElement(out), kKindPoint,
                            beside.cutterChoice);
    }
    linkEnd = farEnd();
    m_pathLength = PathLength(m_startNode, m_endNode);
    RemoveSmallArcs(m_startNode, m_endNode);
    return out;
}
