/*
 * Turns each chain of cutter positions into a fillet piece: cross-sections, the ranges of them
 * worth keeping and the cap outlines at open ends. CollectFilletPieces makes one piece per chain
 * and notes the ends that meet in junctions; Build fills a piece in a fixed order, since ranges
 * need the section values, the loop test needs the ranges and the caps need both. The LiesBetween
 * tests read the sections' records, which Build leaves empty, so these must be filled before the
 * tests mean anything.
 */
#include "Machining/Pencil/PencilFillet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Geometry/PointFunctions.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/Tools/Cutter.h"

namespace {
Cxyz<double> Widen(const Cxyz<float>& v)
{
    return {v.x, v.y, v.z};
}

Cxy<double> XY(const Cxyz<double>& v)
{
    return {v.x, v.y};
}

// fmod keeps the sign of a, so a negative rest gets one turn added: -pi/2 becomes 3pi/2.
double TurnAngle(double a)
{
    const double turn = 2 * std::numbers::pi;
    a = std::fmod(a, turn);
    return a < 0 ? a + turn : a;
}

// An item with one node serves as both sides of its section, whose centres, contacts and normals
// then coincide.
const CSCutLB& NodeB(const PencilChainItem& item)
{
    return item.nodeB != nullptr ? *item.nodeB : *item.nodeA;
}

// The pseudo-angle of the direction from s's record i to o's, both moved
// by their lower centres.
double TowardsAngle(const PencilFilletSection& s, const PencilFilletSection& o, std::size_t i)
{
    const Cxyz<double> from = s.records[i].position + s.LowerCentre();
    const Cxyz<double> to = o.records[i].position + o.LowerCentre();
    return PseudoAngle(XY(to - from));
}

bool ExactlyOne(std::initializer_list<bool> tests)
{
    int n = 0;
    for (bool t : tests)
        n += t ? 1 : 0;
    return n == 1;
}
}  // namespace

void IntGrid::Resize(std::int32_t width, std::int32_t height)
{
    columns = width;
    rows = height;
    // Slots are addressed as column + row * width. Only slots added here start at 0; older ones
    // keep their codes.
    indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

// Keeps a pointer to source, so the chain must outlive the section. Equal centre heights count A
// as the lower one.
PencilFilletSection::PencilFilletSection(const PencilChainItem& source, double cornerRadius,
                                         const CCutter& cutter)
    : item(&source)
{
    const CSCutLB& a = *source.nodeA;
    const CSCutLB& b = NodeB(source);
    const float r = static_cast<float>(cornerRadius);
    centreA = {a.tip.x, a.tip.y, double(a.tip.z + r)};
    centreB = {b.tip.x, b.tip.y, double(b.tip.z + r)};
    contactA = DecodeContactPoint(a.contact, cutter);
    contactB = DecodeContactPoint(b.contact, cutter);
    // The decoded normals are turned round to point into the part; the test for straight down in
    // BuildEndCap relies on this sign.
    normalA = -Widen(DecodeContactNormal(a.contact, cutter));
    normalB = -Widen(DecodeContactNormal(b.contact, cutter));
    aLower = centreA.z <= centreB.z;
    steep = std::fabs(centreA.z - centreB.z) > kFilletSteepStep;
}

// Samples the contact curve finely, then picks points at even 3D length along it. The first and
// last points are the contacts themselves, not computed ones, so the outline ends exactly on them.
void PencilFilletSection::BuildEndCap(TArray<Cxy<double>>& out, const CCutter& cutter,
                                      std::int32_t facetCount) const
{
    // Fewer than one facet would leave no outline to resample into.
    const std::int32_t facets = std::max(facetCount, 1);
    const Cxyz<double> down{0, 0, -1};
    // A normal exactly straight down does not tell where on a flat bottom the contact lies, so the
    // samples then run straight between the two known contacts.
    const bool flat = normalA == down || normalB == down;
    Cxyz<double> m = (normalA + normalB) * 0.5;
    const double ml = Length(m);
    m = ml == 0 ? Cxyz<double>{0, 0, 1} : m / ml;
    // Measuring from the reversed mean normal puts both angles around pi, so the blend does not
    // cross the jump from 2pi to 0. Normals (-0.6, 0, -0.8) and (0.6, 0, -0.8) give about 3.79 and
    // 2.50, and halfway, at pi, the direction is straight down. Opposite or equal normals leave a
    // zero vector, for which a fixed axis stands in.
    const Cxyz<double> e2 = -m;
    const Cxyz<double> change = normalB - normalA;
    Cxyz<double> e1 = change - e2 * Dot(change, e2);
    const double el = Length(e1);
    e1 = el == 0 ? Cxyz<double>{1, 0, 0} : e1 / el;
    const double angleA = TurnAngle(std::atan2(Dot(e1, normalA), Dot(e2, normalA)));
    const double angleB = TurnAngle(std::atan2(Dot(e1, normalB), Dot(e2, normalB)));

    const double R = cutter.radius, r = cutter.cornerRadius;
    const bool slope = cutter.HasFlatBulge();
    const std::int32_t samples = 2 * facets + 2;
    TArray<Cxyz<double>> points;
    TArray<double> lengths;
    points.reserve(static_cast<std::size_t>(samples));
    lengths.reserve(static_cast<std::size_t>(samples));
    points.push_back(contactA);
    lengths.push_back(0);
    const bool sameContact = contactA.x == contactB.x && contactA.y == contactB.y;
    for (std::int32_t i = 1; i < samples; ++i) {
        const double J = double(i) / (samples - 1);
        const bool last = i == samples - 1;
        Cxy<double> p{};
        double k = 0;
        if (flat || last) {
            p = sameContact ? XY(contactA) : XY(contactA) * (1 - J) + XY(contactB) * J;
            k = Length(p);
        } else {
            const double angle = angleA == angleB ? angleA : angleA * (1 - J) + angleB * J;
            const Cxyz<double> v = e2 * std::cos(angle) + e1 * std::sin(angle);
            const double P = std::sqrt(v.x * v.x + v.y * v.y);
            // Away from the bulge the contact lies r * P outside the corner circle of radius R -
            // r: with R 5, r 1 and P 0.6 its radius is 4.6. Directions closer to straight down
            // than the join touch the bulge, where the offset is simply the direction times the
            // bulge radius.
            if (!slope || P >= -(cutter.bulgeJoinSlope * v.z)) {
                const double scale = (R - r) / (P == 0 ? 1.0 : P) + r;
                p = {v.x * scale, v.y * scale};
                k = r * P + (R - r);
            } else {
                p = {v.x * cutter.bulgeRadius, v.y * cutter.bulgeRadius};
                k = cutter.bulgeRadius * P;
            }
        }
        const double z = last ? contactB.z : cutter.HeightAtRadiusSquared(k * k) - r;
        const Cxyz<double> point{p.x, p.y, z};
        lengths.push_back(lengths.back() + Length(point - points.back()));
        points.push_back(point);
    }

    out.clear();
    out.reserve(static_cast<std::size_t>(facets) + 1);
    out.push_back(XY(contactA));
    const double total = lengths.back();
    std::size_t step = 1;
    // A total length of 8 with 4 facets asks for points at 2, 4 and 6. The targets only grow, so
    // step need not go back; a span of no length takes its start point.
    for (std::int32_t l = 1; l < facets; ++l) {
        const double at = total * l / facets;
        while (step + 1 < lengths.size() && lengths[step] < at)
            ++step;
        const double span = lengths[step] - lengths[step - 1];
        const double t = span > 0 ? (at - lengths[step - 1]) / span : 0;
        out.push_back(XY(points[step - 1]) * (1 - t) + XY(points[step]) * t);
    }
    out.push_back(XY(contactB));
}

bool PencilFilletSection::LiesBetween(const PencilFilletSection& other) const
{
    const std::size_t n = std::min(records.size(), other.records.size());
    if (records.size() <= 2)
        return true;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Cxyz<double>& at = records[i].position;
        const double d = PseudoAngle(XY(records[i + 1].position - at));
        const double e = PseudoAngle(XY(records[i - 1].position - at));
        const double h = TowardsAngle(*this, other, i);
        // Exactly one comparison holds when the angles, going up round the circle, come in the
        // order d, e, h. With d 0 and e 2, h 3 passes and h 1 fails. Counting makes the result
        // independent of where the angles wrap.
        if (!ExactlyOne({d<h, d> e, e > h}))
            return false;
    }
    return true;
}

bool PencilFilletSection::LiesBetweenTwo(const PencilFilletSection& first,
                                         const PencilFilletSection& second) const
{
    const std::size_t n = std::min({records.size(), first.records.size(), second.records.size()});
    if (records.size() <= 2)
        return true;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Cxyz<double>& at = records[i].position;
        const double d = PseudoAngle(XY(records[i + 1].position - at));
        const double e = PseudoAngle(XY(records[i - 1].position - at));
        const double l = TowardsAngle(*this, second, i);
        const double o = TowardsAngle(*this, first, i);
        // Exactly one holds when the angles, going down round the circle, come as d, l, e, o,
        // which puts the two neighbours on opposite sides of the outline. With d 0 and e 2, l 3
        // and o 1 pass; swapped, three comparisons hold and the test fails.
        if (!ExactlyOne({d<l, d> o, e<o, e> l}))
            return false;
    }
    return true;
}

// Expects a fresh piece, as sections and ranges are appended to. A test decides the section values
// even when u is -1, but u of -1 still keeps the whole chain as one range.
void PencilFilletPiece::Build(const PencilChain& source, double cornerRadius, ToolBoxSet& set,
                              double u, const SampleSpacingTest* test, const CCutter& cutter,
                              std::int32_t facets)
{
    chain = &source;
    for (const PencilChainItem& item : source) {
        if (item.nodeA == nullptr)
            continue;  // an item without a node has no section to give
        PencilFilletSection& s = sections.emplace_back(item, cornerRadius, cutter);
        if (test != nullptr) {
            const double w = Length(s.normalA - s.normalB) - test->normalLimit;
            double t = -1;
            if (test->contactDistanceLimit != -1 && !(test->steepnessCos > s.normalA.z) &&
                !(test->steepnessCos > s.normalB.z))
                t = Length(s.centreA - s.centreB) - test->contactDistanceLimit;
            // Positive as soon as either limit is exceeded; the distance limit counts only when it
            // is on and neither normal's z is below steepnessCos.
            s.value = std::max(w, t);
        } else if (u == -1) {
            s.value = 1;
        } else {
            const Cxyz<double>& c = s.LowerCentre();
            s.value = MeasureInteriorDistance2D(c.x, c.y, u + 1, set);
        }
    }
    const auto count = static_cast<std::int32_t>(sections.size());
    if (count == 0)
        return;
    if (u == -1) {
        ranges.emplace_back(0, count - 1);
    } else {
        struct SRun
        {
            std::int32_t first, last;
            double extreme;
        };
        TArray<SRun> runs;
        for (std::int32_t k = 0; k < count; ++k) {
            const double v = sections[static_cast<std::size_t>(k)].value;
            const bool positive = v > 0;
            if (!runs.empty() && (runs.back().extreme > 0) == positive) {
                SRun& run = runs.back();
                run.last = k;
                run.extreme = positive ? std::max(run.extreme, v) : std::min(run.extreme, v);
            } else {
                runs.push_back({k, k, v});
            }
        }
        const auto n = static_cast<std::int32_t>(runs.size());
        for (std::int32_t i = 0; i < n;) {
            // A run must exceed u to start a range, but neighbours join while they stay above -u.
            // With u 0.5 and runs of 0.8, -0.2, 0.3 and -0.9, the first starts a range, the next
            // two join and the last ends it.
            if (!(runs[static_cast<std::size_t>(i)].extreme > u)) {
                ++i;
                continue;
            }
            std::int32_t low = i, high = i;
            while (low > 0 && runs[static_cast<std::size_t>(low - 1)].extreme > -u)
                --low;
            while (high + 1 < n && runs[static_cast<std::size_t>(high + 1)].extreme > -u)
                ++high;
            const std::int32_t first = runs[static_cast<std::size_t>(low)].first;
            const std::int32_t last = runs[static_cast<std::size_t>(high)].last;
            // A single section cannot span a strip.
            if (first != last)
                ranges.emplace_back(first, last);
            i = high + 1;
        }
    }
    // Only a chain kept in full can close on itself; a closed piece gets no caps.
    loop = ranges.size() == 1 &&
           ranges.front() == std::pair<std::int32_t, std::int32_t>(0, count - 1) &&
           source.startId == source.endId && source.startKind == 2 && source.endKind == 2;
    if (!loop && !ranges.empty()) {
        startCap = ranges.front().first == 0;
        endCap = ranges.back().second == count - 1;
    }
    if (startCap)
        sections.front().BuildEndCap(startCapOutline, cutter, facets);
    if (endCap)
        sections.back().BuildEndCap(endCapOutline, cutter, facets);
}

// Reversing the end cap makes caps at chain starts and chain ends run the same way round as seen
// from a junction: of 5 points, cap[0] lands in out[4].
void PencilFilletPiece::ShiftEndCap(TArray<Cxy<double>>& out, bool end,
                                    const Cxy<double>& origin) const
{
    const TArray<Cxy<double>>& cap = end ? endCapOutline : startCapOutline;
    out.resize(cap.size());
    if (sections.empty())
        return;
    const Cxy<double> centre = XY((end ? sections.back() : sections.front()).LowerCentre());
    const std::size_t n = cap.size();
    for (std::size_t i = 0; i < n; ++i)
        out[end ? n - 1 - i : i] = cap[i] + centre - origin;
}

void FullPencilNet::CollectFilletPieces(TArray<PencilFilletPiece>& pieces,
                                        TArray<FilletJunctionEnd>& ends, double cornerRadius,
                                        ToolBoxSet& set, double epsilonInterior,
                                        const SampleSpacingTest* test, const CCutter& cutter,
                                        std::int32_t facets)
{
    for (const PencilChain& chain : chains) {
        // The index is taken before the piece is added. Chains without sections still add a piece,
        // so each index stays matched to its chain.
        const auto index = static_cast<std::int32_t>(pieces.size());
        if (chain.startKind == 3)
            ends.push_back({chain.startId, index, false});
        if (chain.endKind == 3)
            ends.push_back({chain.endId, index, true});
        pieces.emplace_back().Build(chain, cornerRadius, set, epsilonInterior, test, cutter,
                                    facets);
    }
}
