#include "Voronoi/CornerRound.h"

#include <algorithm>

namespace {

bool SamePlace(const Cxy<double>& a, const XoiVertex* v)
{
    return a.x == v->X && a.y == v->Y;
}

// Whether the smooth ray at a corner of the site ends at v: there the
// site's offset and its neighbour's meet tangentially.
bool SmoothRayTo(const XoiVertex* corner, const XoiVertex* v)
{
    const XoiEdge* e = corner ? corner->E3 : nullptr;
    return e && e->Kind == kXoiSmoothRay && e->End == v;
}

double Clamped(double p)
{
    if (!(p >= 0))
        return 0;
    return std::min(p, 1.0);
}

}  // namespace

CornerRound::CornerRound(const XoiEdge* e, std::int32_t i, double g)
    : Edge(e), Clearance(g), Centre(e->Eval(g)), LeftIndex(i), LeftSite(e->Left), RightIndex(i),
      RightSite(e->Right)
{
    LeftParam = LeftSite->Parameter(Centre);
    RightParam = RightSite->Parameter(Centre);
    if (e->Kind == kXoiSmoothRay) {
        LeftParam = 1.0;
        RightParam = 0;
    }
    LeftTangent = RightTangent = Centre;
}

void CornerRound::SetClearance(double g, double a, double maxRadius)
{
    if (maxRadius != -1)
        a = std::min(a, g + maxRadius);
    if (a >= Clearance)
        Clearance = a;
    if (Clearance == Edge->End->Clearance)
        Centre = Edge->End->Position();
    else if (Clearance == Edge->Start->Clearance)
        Centre = Edge->Start->Position();
    else
        Centre = Edge->Eval(Clearance);
    Radius = Clearance - g;
    LeftParam = LeftSite->Parameter(Centre);
    RightParam = RightSite->Parameter(Centre);
    if (SamePlace(Centre, Edge->End)) {
        if (SmoothRayTo(LeftSite->StartCorner, Edge->End))
            LeftParam = 0;
        if (SmoothRayTo(RightSite->EndCorner, Edge->End))
            RightParam = 1.0;
    } else if (SamePlace(Centre, Edge->Start)) {
        if (SmoothRayTo(LeftSite->EndCorner, Edge->Start))
            LeftParam = 1.0;
        if (SmoothRayTo(RightSite->StartCorner, Edge->Start))
            RightParam = 0;
    }
    if (Radius != 0) {
        LeftParam = Clamped(LeftParam);
        RightParam = Clamped(RightParam);
        LeftTangent = LeftSite->OffsetPoint(g, LeftParam);
        RightTangent = RightSite->OffsetPoint(g, RightParam);
    } else {
        LeftTangent = RightTangent = Centre;
    }
}

void CornerRound::Size(const CornerRound& prev, const CornerRound& next, double g, double limit,
                       double maxRadius, double epsilon)
{
    double c1 = Edge->NeighbourLimit(next.RightTangent, prev.LeftTangent, epsilon);
    if (c1 == -1)
        c1 = Clearance;
    const double c2 = Edge->DepthLimit(Centre, g, limit, g);
    SetClearance(g, std::min(c1, c2), maxRadius);
}
