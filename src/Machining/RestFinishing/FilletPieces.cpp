#include "Machining/RestFinishing/FilletPieces.h"

#include <algorithm>
#include <cmath>

#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/ToolBoxSet/ContactPoint.h"

namespace {
// A plane of a candidate triple within this cosine of the section's plane
// (10 degrees) describes the same section.
constexpr double kPlaneCosine = 0.9848;

FilletPoint Unit(const FilletPoint& p)
{
    const double length = Length(p);
    return p / (length == 0 ? 1.0 : length);
}

FilletPoint PlaneNormal(const FilletPoint& a, const FilletPoint& c, const FilletPoint& b)
{
    const FilletPoint u = Unit(b - a);
    const FilletPoint v = Unit(c - (a + b) * 0.5);
    return Unit(Cross(v, u));
}

FilletPoint AsDouble(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

FilletPoint Lerp(const FilletPoint& a, const FilletPoint& b, double f)
{
    return a + (b - a) * f;
}

bool InUnitRange(double value)
{
    return value >= 0 && value <= 1;
}

// The point at s between the two sections that bracket it, each section's
// point given by pick; nothing for fewer than two sections or s outside
// [0, 1].
template <class Pick>
std::optional<FilletPoint> Interpolate(const FilletSections& sections, double s, Pick pick)
{
    if (sections.size() < 2 || !InUnitRange(s))
        return std::nullopt;
    // The first section from the second on whose parameter reaches s, or the
    // last; the parameters rise along the fillet.
    const auto found =
        std::partition_point(sections.begin() + 1, sections.end() - 1,
                             [s](const CFilletSection& section) { return section.s < s; });
    const auto k = static_cast<std::size_t>(found - sections.begin());
    const CFilletSection& low = sections[k - 1];
    const CFilletSection& high = sections[k];
    const FilletPoint a = pick(low);
    if (low.Centre() == high.Centre() || high.s == low.s)
        return a;
    return Lerp(a, pick(high), (s - low.s) / (high.s - low.s));
}

// The item's position as the chain names it.
FilletPoint ItemPosition(const PencilChainItem& item)
{
    return AsDouble(item.Position(0, false));
}
}  // namespace

void CFilletSection::Build(const FilletPoint& a, const FilletPoint& c, const FilletPoint& b,
                           double radius)
{
    u = Unit(b - a);
    v = Unit(c - (a + b) * 0.5);
    w = Unit(Cross(v, u));
    arc = {Dot(c, u), Dot(c, v), radius, Dot(a, u), Dot(a, v), Dot(b, u), Dot(b, v), false};
    wOffset = Dot(c, w);
}

CFilletSection CFilletSection::FromPencilItem(const PencilChainItem& item, const CCutter& cutter,
                                              const FilletPoint& direction)
{
    const FilletPoint p = ItemPosition(item);
    const auto contact = [&](const CSCutLB* node) {
        return node == nullptr ? p : p + DecodeContactPoint(node->contact, cutter);
    };
    const FilletPoint c1 = contact(item.nodeA);
    const FilletPoint c2 = contact(item.nodeB != nullptr ? item.nodeB : item.nodeA);
    const double r = cutter.cornerRadius;
    const FilletPoint centre = p + FilletPoint{0, 0, r};
    FilletPoint foot = c1;
    if (c1 != c2) {
        const FilletPoint chord = c2 - c1;
        const double lambda = Dot(chord, centre - c1) / LengthSquared(chord);
        foot = c1 * (1 - lambda) + c2 * lambda;
    }
    const FilletPoint side = Cross(Unit(centre - foot), Unit(direction));
    CFilletSection section;
    if (Dot(side, c1) > Dot(side, c2))
        section.Build(c1, centre, c2, r);
    else
        section.Build(c2, centre, c1, r);
    return section;
}

FilletPoint CFilletSection::PointAt(double t) const
{
    const Cxy<double> q = arc.PointAtParameter(t);
    return u * q.x + v * q.y + w * wOffset;
}

FilletPoint CFilletSection::Centre() const
{
    return u * arc.centreX + v * arc.centreY + w * wOffset;
}

bool CFilletSection::MatchesTriple(const FilletPoint& a, const FilletPoint& c, const FilletPoint& b,
                                   double tolerance) const
{
    const FilletPoint normal = PlaneNormal(a, c, b);
    return Dot(normal, w) >= kPlaneCosine && std::fabs(Dot(c, normal) - wOffset) <= tolerance / 2;
}

CFillet::CFillet(const PencilChain& chain, ItemIterator first, ItemIterator stop,
                 const CCutter& cutter, bool cyclicRun)
    : cyclic(cyclicRun)
{
    const auto after = [&](ItemIterator it) {
        ++it;
        return cyclic && it == chain.end() ? chain.begin() : it;
    };
    if (first == chain.end() || first == stop)
        return;
    ItemIterator p = first;
    ItemIterator q = after(p);
    if (q != chain.end() && q != stop) {
        const FilletPoint step = ItemPosition(*q) - ItemPosition(*p);
        if (LengthSquared(step) > 0)
            sections.push_back(CFilletSection::FromPencilItem(*p, cutter, step));
    }
    // A run never passes its first item twice, so a cyclic run whose stop
    // lies outside the chain still ends.
    for (std::size_t left = chain.size(); q != stop && q != chain.end() && left > 0; --left) {
        const FilletPoint step = ItemPosition(*q) - ItemPosition(*p);
        if (LengthSquared(step) > 0)
            sections.push_back(CFilletSection::FromPencilItem(*q, cutter, step));
        p = q;
        q = after(q);
    }
    Reparametrise();
}

CFillet::CFillet(const CFillet& a, const CFillet& b)
{
    if (!a.sections.empty())
        sections.insert(sections.end(), a.sections.begin(), a.sections.end() - 1);
    if (!b.sections.empty())
        sections.insert(sections.end(), b.sections.begin() + 1, b.sections.end());
    Reparametrise();
}

void CFillet::Close()
{
    if (sections.empty())
        return;
    const CFilletSection first = sections.front();
    sections.push_back(first);
    Reparametrise();
}

namespace {
template <class Place> double SetStations(FilletSections& sections, Place place)
{
    double length = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0)
            length += Length(place(sections[i]) - place(sections[i - 1]));
        sections[i].s = length;
    }
    if (length != 0)
        for (std::size_t i = 1; i < sections.size(); ++i)
            sections[i].s /= length;
    return length;
}

FilletPoint Midpoint(const CFilletSection& section)
{
    return section.PointAt(0.5);
}

FilletPoint CentreOf(const CFilletSection& section)
{
    return section.Centre();
}
}  // namespace

void CFillet::Reparametrise()
{
    total = SetStations(sections, &CentreOf);
}

double CFillet::MidpointLength() const
{
    double length = 0;
    for (std::size_t i = 1; i < sections.size(); ++i)
        length += Length(Midpoint(sections[i]) - Midpoint(sections[i - 1]));
    return length;
}

void CFillet::ReparametriseByMidpoints()
{
    total = SetStations(sections, &Midpoint);
}

std::int32_t CFillet::GetStationCount() const
{
    return static_cast<std::int32_t>(sections.size());
}

double CFillet::GetStation(std::int32_t k) const
{
    return sections.at(static_cast<std::size_t>(k)).s;
}

std::optional<FilletPoint> CFillet::GetSpinePoint(double s) const
{
    return Interpolate(sections, s, &CentreOf);
}

std::optional<FilletPoint> CFillet::GetSurfacePoint(double s, double t) const
{
    if (!InUnitRange(t))
        return std::nullopt;
    return Interpolate(sections, s,
                       [t](const CFilletSection& section) { return section.PointAt(t); });
}

CFilletJoin::CFilletJoin(const CFillet& a, const CFillet& b) : first(&a), second(&b)
{
    if (a.sections.empty() || b.sections.empty())
        return;
    firstEnd = &a.sections.back();
    secondStart = &b.sections.front();
    const FilletPoint c1 = firstEnd->Centre();
    const FilletPoint c2 = secondStart->Centre();
    const FilletPoint h = (c2 - c1) * 0.5;
    const FilletPoint o = c1 == c2 ? c2 : (c1 + c2) * 0.5;
    const FilletPoint a1 = firstEnd->PointAt(0) + h, b1 = firstEnd->PointAt(1) + h;
    const FilletPoint a2 = secondStart->PointAt(0) - h, b2 = secondStart->PointAt(1) - h;
    const double r = firstEnd->Radius();
    CFilletSection arcA, arcB;
    arcA.Build(a1, o, a2, r);
    arcB.Build(b1, o, b2, r);
    const bool curvedA = Length(a2 - a1) >= kCurvedSide;
    const bool curvedB = Length(b2 - b1) >= kCurvedSide;
    const auto middle = [](const FilletPoint& p, const FilletPoint& q) {
        return p == q ? q : (p + q) * 0.5;
    };
    const FilletPoint midA = middle(a1, a2), midB = middle(b1, b2);
    sections.resize(kSections);
    sections[0].Build(a1, o, b1, r);
    sections[0].s = 0;
    const double step = 1.0 / 20;
    for (std::int32_t i = 1; i < kSections - 1; ++i) {
        const double f = i * step;
        CFilletSection& section = sections[static_cast<std::size_t>(i)];
        section.Build(curvedA ? arcA.PointAt(f) : midA, o, curvedB ? arcB.PointAt(f) : midB, r);
        section.s = f;
    }
    sections.back().Build(a2, o, b2, r);
    sections.back().s = 1;
}

std::int32_t CFilletJoin::GetStationCount() const
{
    return static_cast<std::int32_t>(sections.size());
}

double CFilletJoin::GetStation(std::int32_t k) const
{
    return static_cast<double>(k) / (GetStationCount() - 1);
}

std::optional<FilletPoint> CFilletJoin::GetSpinePoint(double s) const
{
    if (sections.empty() || !InUnitRange(s))
        return std::nullopt;
    return sections.front().Centre();
}

std::optional<FilletPoint> CFilletJoin::GetSurfacePoint(double s, double t) const
{
    if (!InUnitRange(t))
        return std::nullopt;
    return Interpolate(sections, s,
                       [t](const CFilletSection& section) { return section.PointAt(t); });
}

CFilletEndCap::CFilletEndCap(const CFillet& capped, bool start)
    : fillet(&capped), atStart(start), curves(), keys()
{
    if (!capped.sections.empty())
        endSection = atStart ? &capped.sections.front() : &capped.sections.back();
}

double CFilletEndCap::GetStation(std::int32_t k) const
{
    return k * (1.0 / (kStations - 1));
}

std::optional<FilletPoint> CFilletEndCap::GetSpinePoint(double s) const
{
    if (endSection == nullptr || !InUnitRange(s))
        return std::nullopt;
    return endSection->Centre();
}

std::optional<FilletPoint> CFilletEndCap::GetSurfacePoint(double s, double t) const
{
    if (endSection == nullptr || !InUnitRange(s))
        return std::nullopt;
    for (std::size_t i = 0; i < keys.size() && i < curves.size(); ++i) {
        if (keys[i] != t)
            continue;
        const FilletPoint point = EvaluateBezier(curves[i], s);
        if (rawCurves)
            return point;
        const FilletPoint centre = endSection->Centre();
        return centre + Unit(point - centre) * endSection->Radius();
    }
    return std::nullopt;
}

void CFilletEndCap::AdjustProjectionRange(std::pair<double, double>& range) const
{
    if (curves.empty())
        return;
    range.first -= range.second;
    range.second = 0;
}
