/*
 * Decides whether two neighbouring samples need another one between them, and how far along a
 * segment the next sample should go. SampleSpacingTest holds the limits, with -1 for one that is
 * off, and points to the cutter whose radii and contact codes the tests read. Each split test
 * first refuses pairs within the minimum spacing in XY, then tries its limits in turn until one is
 * broken. Distances and cusp heights are compared squared. StepForCusp goes the other way, from
 * the cusp limit to a step, and NextSampleFraction turns that step into a fraction of the segment.
 */
#include "Machining/ToolBoxSet/SampleSpacing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/Tools/Cutter.h"

namespace {
constexpr double kOff = -1;
// The steepness test's sine square never exceeds this (sin of about 23.6
// degrees, as a single-precision value): steeper limits test no wider band.
constexpr double kMaxSteepnessSinSquared = 0.16000000476837162;
// The spacing never drops below this share of the maximum spacing.
constexpr double kLeastShareOfMaximum = 0.07999999821186066;
// Samples are placed a little inside the spacing so that rounding never
// leaves a pair just over it.
constexpr double kSpacingMargin = 0.9800000190734863;

// An exact comparison: only -1 turns a limit off, and 0 is a limit in force.
bool On(double limit)
{
    return limit != kOff;
}

double Square(double x)
{
    return x * x;
}

double NormalDistanceSquared(const Cxyz<float>& na, const Cxyz<float>& nb)
{
    return Square(double(na.x) - nb.x) + Square(double(na.y) - nb.y) + Square(double(na.z) - nb.z);
}

double NormalDistanceSquared(const SCutterContact& a, const SCutterContact& b,
                             const CCutter& cutter)
{
    return NormalDistanceSquared(DecodeContactNormal(a, cutter), DecodeContactNormal(b, cutter));
}

// The two contacts to the bit.
bool SameContact(const SCutterContact& a, const SCutterContact& b)
{
    return a.code == b.code && std::memcmp(&a.direction, &b.direction, sizeof a.direction) == 0;
}

template <class P> double XYDistanceSquared(const P& a, const P& b)
{
    // Height is left out, so samples straight above each other are at distance zero.
    return Square(double(a.x) - b.x) + Square(double(a.y) - b.y);
}
}  // namespace

// The cutter is kept by pointer and must outlive the test.
SampleSpacingTest::SampleSpacingTest(double minimum, double maximum, double normal, double zStep,
                                     const CCutter& c, double steepnessAngle, double contactLimit)
    : minimumSpacing(minimum), maximumSpacing(maximum), normalLimit(normal), maximumZStep(zStep),
      profileFilter(c.tipClass != 0 ? 1 : 0), cutter(&c)
{
    RequireContactCodeCutter(c);
    if (steepnessAngle != kOff) {
        steepnessCos = std::cos(steepnessAngle);
        steepnessSinSquared = std::min(1 - steepnessCos * steepnessCos, kMaxSteepnessSinSquared);
        contactDistanceLimit = contactLimit;
        // An off limit has to be carried over as it is: squaring -1 would give 1, a limit in
        // force.
        contactDistanceSquared = contactLimit == kOff ? kOff : contactLimit * contactLimit;
    }
}

// A chord of 6 in a circle of radius 5 gives 5 - sqrt(25 - 9) = 1.
double ChordSagitta(double chord, double radius)
{
    const double half = chord / 2;
    // A chord as long as the diameter or a radius of zero counts as unbounded, and the negated
    // comparisons send NaN the same way.
    if (!(radius > 0) || !(half < radius))
        return std::numeric_limits<double>::infinity();
    return radius - std::sqrt(radius * radius - half * half);
}

namespace {
// The chord from a to b in the vertical plane along the XY direction, and
// the angles by which the path leaves a above it (alpha) and comes into b
// from above it (beta), by the tangents the contact normals give.
struct SChordTangents
{
    double length, chordAngle, alpha, beta;
};

// The XY direction must have length one, or run and the tangent angles come out on the wrong
// scale.
SChordTangents ChordTangents(const Cxyz<double>& a, const Cxyz<double>& b,
                             const Cxyz<float>& normalA, const Cxyz<float>& normalB,
                             const Cxy<double>& along)
{
    const double run = (b.x - a.x) * along.x + (b.y - a.y) * along.y;
    const double rise = b.z - a.z;
    const double chordAngle = std::atan2(rise, run);
    // The tangent of the path is normal to the contact normal's part in the
    // plane; a normal facing down is taken as level, its tangent vertical.
    const auto tangentAngle = [&](const Cxyz<float>& n) {
        // A normal of (-0.6, 0, 0.8) with the path along +X gives atan2(0.6, 0.8), a path climbing
        // at about 36.9 degrees.
        return std::atan2(-(n.x * along.x + n.y * along.y), std::max(double(n.z), 0.0));
    };
    return {std::hypot(run, rise), chordAngle, tangentAngle(normalA) - chordAngle,
            chordAngle - tangentAngle(normalB)};
}

// The height over the chord of the triangle that lines leaving its ends at
// these angles make.
double TriangleHeight(double length, double alpha, double beta)
{
    // A path that leaves or arrives at or below the chord makes no triangle above it.
    if (!(alpha > 0 && beta > 0))
        return 0;
    // From a half turn on the two lines never meet above the chord, and the sine below would be
    // zero or negative.
    if (alpha + beta >= std::numbers::pi)
        return std::numeric_limits<double>::infinity();
    // A chord of 2 with 45 degrees at both ends gives 2 x 0.5 / 1 = 1.
    return length * std::sin(alpha) * std::sin(beta) / std::sin(alpha + beta);
}
}  // namespace

// Gives 0 unless the path is above the chord at both ends; TurningTangentBulge also covers the
// case of one end only.
double TangentBulge(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<float>& normalA,
                    const Cxyz<float>& normalB, const Cxy<double>& along)
{
    const SChordTangents t = ChordTangents(a, b, normalA, normalB, along);
    return TriangleHeight(t.length, t.alpha, t.beta);
}

double TurningTangentBulge(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<float>& normalA,
                           const Cxyz<float>& normalB, const Cxy<double>& along)
{
    const SChordTangents t = ChordTangents(a, b, normalA, normalB, along);
    if (!(t.alpha > 0) && !(t.beta > 0))
        return 0;
    // Up from a, down into b: the verticals on the side the path rises to.
    constexpr double kUpright = std::numbers::pi / 2;
    // The end whose tangent is not above the chord gets a vertical instead. On a level chord of 2
    // with alpha at 45 degrees and beta negative, beta becomes 90 degrees and the height is 2: the
    // path climbs until it is over b, then drops.
    return TriangleHeight(t.length, t.alpha > 0 ? t.alpha : kUpright - t.chordAngle,
                          t.beta > 0 ? t.beta : t.chordAngle + kUpright);
}

bool SampleSpacingTest::ChordMayGouge(const SSpacingSample& a, const SSpacingSample& b,
                                      bool mayTurn) const
{
    if (!On(chordTolerance))
        return false;
    const double dxy = std::sqrt(XYDistanceSquared(a.position, b.position));
    // Leaving here on a short XY distance also keeps the division by dxy below away from zero.
    if (!(dxy > chordTolerance))
        return false;
    const Cxyz<double> d = b.position - a.position;
    // A chord whose sagitta on the corner radius is within tolerance needs no normals decoded.
    // With a corner radius of zero the sagitta is infinite, so the tangents decide.
    if (ChordSagitta(std::sqrt(dxy * dxy + d.z * d.z), cutter->cornerRadius) <= chordTolerance)
        return false;
    const Cxy<double> along{d.x / dxy, d.y / dxy};
    const auto bulge = mayTurn ? &TurningTangentBulge : &TangentBulge;
    return bulge(a.position, b.position, DecodeContactNormal(a.contact, *cutter),
                 DecodeContactNormal(b.contact, *cutter), along) > chordTolerance;
}

// The limit is the length of the normals' difference, not an angle. Callers check that it is on
// first, as -1 squared would pass for a limit of 1.
bool SampleSpacingTest::NormalsDiffer(const SSpacingSample& a, const SSpacingSample& b) const
{
    return NormalDistanceSquared(a.contact, b.contact, *cutter) > Square(normalLimit);
}

bool SampleSpacingTest::NeedsSplit(const SSpacingSample& a, const SSpacingSample& b) const
{
    const double dxy2 = XYDistanceSquared(a.position, b.position);
    const double dz = std::abs(a.position.z - b.position.z);
    // Comes before every limit, so repeated splitting ends once the samples are this close,
    // whatever else still differs.
    if (!(dxy2 > Square(minimumSpacing)))
        return false;
    if (On(maximumSpacing) && dxy2 > Square(maximumSpacing))
        return true;
    if (On(maximumZStep) && dz > maximumZStep)
        return true;
    if (On(normalLimit) && NormalsDiffer(a, b))
        return true;
    // CuspHeight takes the XY distance squared but the height difference plain, and returns the
    // height squared.
    return On(cuspLimit) && CuspHeight(dxy2, dz) > Square(cuspLimit);
}

bool SampleSpacingTest::NeedsProfileSplit(const SHzpos& p, const SHzpos& q, bool range, double zlo,
                                          double zhi) const
{
    const double d2 = XYDistanceSquared(p, q);
    if (!(d2 > Square(minimumSpacing)))
        return false;
    const auto inRange = [&](const SHzpos& h) { return h.normal.z >= zlo && h.normal.z <= zhi; };
    // Splits where the normal's Z enters or leaves the range, so the place of the change is
    // narrowed down to the minimum spacing. Both range ends count as inside.
    if (range && inRange(p) != inRange(q))
        return true;
    if (On(normalLimit) && NormalDistanceSquared(p.normal, q.normal) > Square(normalLimit))
        return true;
    // A cusp limit of zero asks for the finest sampling: each pair beyond the minimum spacing is
    // split.
    if (cuspLimit == 0)
        return true;
    if (On(maximumSpacing) && d2 > Square(maximumSpacing))
        return true;
    return On(cuspLimit) && CuspHeight(d2, 0) > Square(cuspLimit);
}

namespace {
// The contact normals of a pair of samples, decoded on first use: the
// contact tests of a pair read them several times over, and a pair that
// the profile filter settles needs neither.
class SPairNormals
{
public:
    // Holds references only, so it must not outlive the samples or the cutter.
    SPairNormals(const SSpacingSampleF& a, const SSpacingSampleF& b, const CCutter& cutter)
        : m_a(a), m_b(b), m_cutter(cutter)
    {
    }

    const Cxyz<float>& A()
    {
        Decode();
        return m_na;
    }

    const Cxyz<float>& B()
    {
        Decode();
        return m_nb;
    }

private:
    void Decode()
    {
        // Both normals are decoded together, so A and B may be called in any order and as often as
        // needed.
        if (m_decoded)
            return;
        m_na = DecodeContactNormal(m_a.contact, m_cutter);
        m_nb = DecodeContactNormal(m_b.contact, m_cutter);
        m_decoded = true;
    }

    const SSpacingSampleF& m_a;
    const SSpacingSampleF& m_b;
    const CCutter& m_cutter;
    bool m_decoded = false;
    Cxyz<float> m_na, m_nb;
};

bool ContactsDifferWith(const SampleSpacingTest& test, const SSpacingSampleF& a,
                        const SSpacingSampleF& b, SPairNormals& normals)
{
    if (test.profileFilter != -1) {
        for (const SSpacingSampleF* sample : {&a, &b}) {
            const std::uint32_t code = sample->contact.code;
            const std::int32_t s = ContactSegment(code);
            if (s == 0)
                continue;
            // Segment 0 passes under either filter. Filter 1 also lets segment 1 through, flagged
            // contacts only with keepFlagged set; one sample outside this settles the pair as not
            // differing. So segments 0 and 1 go on to the tests below, while 0 and 2 stop here.
            if (!(test.profileFilter == 1 && s == 1 &&
                  (test.keepFlagged != 0 || !ContactFlag(code))))
                return false;
        }
    }
    const double dz = std::abs(double(a.position.z) - b.position.z);
    // The same code and direction decode to the same normal and point, which
    // differ by nothing: only the flat's height step is left to tell. A
    // third of the net's neighbours share their contact.
    if (SameContact(a.contact, b.contact))
        return test.cutter->kind == kCutterFlat && On(test.maximumZStep) && dz > test.maximumZStep;
    if (On(test.normalLimit) &&
        NormalDistanceSquared(normals.A(), normals.B()) > Square(test.normalLimit))
        return true;
    if (test.cutter->kind == kCutterFlat && On(test.maximumZStep) && dz > test.maximumZStep)
        return true;
    if (!On(test.steepnessCos))
        return false;
    // A larger Z means a flatter contact, so up means no steeper than the limit angle. A pair with
    // one contact on each side is split, two steep ones are not, and two flat ones go on to the
    // contact distance.
    const bool upA = normals.A().z >= test.steepnessCos;
    const bool upB = normals.B().z >= test.steepnessCos;
    if (upA != upB)
        return true;
    if (!upA)
        return false;
    if (!On(test.contactDistanceSquared))
        return false;
    // The points are decoded from contact and cutter alone, so the distance between the sample
    // positions plays no part.
    const Cxyz<double> pa = DecodeContactPoint(a.contact, *test.cutter);
    const Cxyz<double> pb = DecodeContactPoint(b.contact, *test.cutter);
    return LengthSquared(pa - pb) > test.contactDistanceSquared;
}
}  // namespace

// Applies no minimum spacing, unlike NeedsSplitContacts, which runs the same contact tests after
// its distance check.
bool SampleSpacingTest::ContactsDiffer(const SSpacingSampleF& a, const SSpacingSampleF& b) const
{
    SPairNormals normals(a, b, *cutter);
    return ContactsDifferWith(*this, a, b, normals);
}

bool SampleSpacingTest::NeedsSplitContacts(const SSpacingSampleF& a, const SSpacingSampleF& b) const
{
    const double dxy2 = XYDistanceSquared(a.position, b.position);
    const double dz = std::abs(double(a.position.z) - b.position.z);
    if (!(dxy2 > Square(minimumSpacing)))
        return false;
    // Shared with the contact tests, so the steepness part below does not decode again.
    SPairNormals normals(a, b, *cutter);
    if (ContactsDifferWith(*this, a, b, normals))
        return true;
    if (On(steepnessCos)) {
        const Cxyz<float>& na = normals.A();
        const Cxyz<float>& nb = normals.B();
        if (na.z < steepnessCos && nb.z < steepnessCos) {
            // The XY normals between the two: one passing near upright
            // means the contact swept over a flat between the samples.
            float px = na.x, py = na.y;
            bool between = true;
            const float ex = nb.x - na.x, ey = nb.y - na.y;
            if (ex != 0 || ey != 0) {
                // Finds the point nearest to upright on the line between the two XY normals. From
                // (0.6, 0.1) to (-0.6, 0.1), t is 0.72 / 1.44 = 0.5 and the point is (0, 0.1),
                // square 0.01. That is below the sine square of a 10 degree limit, 0.03, so the
                // pair is split.
                const float t = -(na.x * ex + na.y * ey) / (ex * ex + ey * ey);
                between = t >= 0 && t <= 1;
                px = na.x + t * ex;
                py = na.y + t * ey;
            }
            if (between && double(px) * px + double(py) * py < steepnessSinSquared)
                return true;
        }
    }
    if (On(maximumSpacing) && dxy2 > Square(maximumSpacing))
        return true;
    if (On(maximumZStep) && dz > maximumZStep)
        return true;
    return On(cuspLimit) && CuspHeight(dxy2, dz) > Square(cuspLimit);
}

// Works on two sets of positions: a and b give the XY distance, while the contact samples give the
// normals and a height step of their own.
bool SampleSpacingTest::NeedsSplitOffset(const CCutter& offsetCutter, const Cxyz<float>& a,
                                         const Cxyz<float>& b, const SSpacingSampleF& contactA,
                                         const SSpacingSampleF& contactB) const
{
    const double dxy2 = XYDistanceSquared(a, b);
    if (!(dxy2 > Square(minimumSpacing)))
        return false;
    if (On(maximumZStep) &&
        std::abs(double(contactA.position.z) - contactB.position.z) > maximumZStep)
        return true;
    // Normals are decoded with the offset cutter, since the codes belong to it, while the cusp
    // below uses the test's own cutter. Equal contacts skip the decoding.
    if (On(normalLimit) && !SameContact(contactA.contact, contactB.contact) &&
        NormalDistanceSquared(contactB.contact, contactA.contact, offsetCutter) >
            Square(normalLimit))
        return true;
    if (cuspLimit == 0)
        return true;
    if (On(maximumSpacing) && dxy2 > Square(maximumSpacing))
        return true;
    const double dz = std::abs(double(a.z) - b.z);
    // The second height check is on the offset positions; the first was on the contact samples,
    // and either can exceed the step alone.
    if (On(maximumZStep) && dz > maximumZStep)
        return true;
    return On(cuspLimit) && CuspHeight(dxy2, dz) > Square(cuspLimit);
}

// Works in the vertical plane through both samples, the lower one's right corner centre at (F, 0)
// and the other's at (F + s, b). It finds the point (l, m) where the two cutter profiles meet and
// returns its squared distance from the line touching both corner circles from below. q is the
// squared XY distance and b the height difference, not negative.
double SampleSpacingTest::CuspHeight(double q, double b) const
{
    // Equal heights give zero here, which also keeps the divisors further down above zero.
    if (b == 0)
        return 0;
    const double R = cutter->radius;
    const double r = cutter->cornerRadius;
    const double F = R - r;
    const double s = std::sqrt(q);
    double D = 0;
    double e = 0;
    if (r != 0) {
        D = std::sqrt(b * b + q);
        e = r / D;
    }
    double h;
    // h is how far the upper cutter's bottom hangs below its corner centre at the lower cutter's
    // side wall, x = R. The three cases are the near corner arc, the far corner arc and the flat
    // between them.
    if (s < r) {
        h = std::sqrt(r * r - Square(r - s));
    } else if (s >= 2 * F + r) {
        const double l = r - std::max(2 * R - s, 0.0);
        const double hh = r * r - l * l;
        h = hh > 0 ? std::sqrt(hh) : 0;
    } else {
        h = r;
    }
    double m;
    double l;
    // With b at least h the profiles meet on the lower cutter's side wall, otherwise on its corner
    // arc. A corner radius of zero makes h zero, so the arc formulas are never reached then.
    if (b >= h) {
        m = b - h;
        l = R;
    } else {
        const double o = std::sqrt(r * r - Square(r - b));
        // o is how far out the lower corner arc reaches the height of the upper cutter's flat. A
        // smaller s makes the two near arcs meet, one beyond 2F + o brings in the upper cutter's
        // far arc, and in between the flat itself meets the arc.
        if (s < o) {
            const double g = std::sqrt(r * r - Square(D / 2)) / D;
            m = b / 2 - g * s;
            l = s / 2 + F + g * b;
        } else if (s > 2 * F + o) {
            const double t = s - 2 * F;
            const double T = std::sqrt(t * t + b * b);
            const double g = std::sqrt(std::max(r * r - Square(T / 2), 0.0)) / T;
            m = b / 2 - g * t;
            l = t / 2 + F + g * b;
        } else {
            m = b - r;
            l = F + o;
        }
    }
    double u = ((l - (e * b + F)) * s + (e * s + m) * b) / (s * s + b * b);
    if (!(u >= 0 && u <= 1))
        u = 0.5;
    // With R = 5, r = 0, s = 3 and b = 4 the meeting point is (5, 4), u is 16 / 25 = 0.64, and the
    // result is 2.0736 + 3.6864 = 5.76: a height of 2.4, the altitude of a 3-4-5 triangle.
    return Square(u * b - e * s - m) + Square(e * b + F + u * s - l);
}

// c and s are the cosine and sine of the slope, and the step returned runs along the slope, not in
// XY. c must not be zero; the caller checks that.
double SampleSpacingTest::StepForCusp(double c, double s) const
{
    if (s == 0)
        return maximumSpacing;
    const double m = cuspLimit;
    const double r = cutter->cornerRadius;
    const double F = cutter->radius - r;
    // Heights over the slope at which the cutter's outline changes: up to T the corner arc, from T
    // to T2 the flat bottom, above T2 the far corner arc. On the other side the arc gives way to
    // the side wall at L.
    const double T = r * (1 - c);
    const double L = r * (1 - s);
    const double T2 = T + 2 * F * s;
    const double C = std::sqrt(std::max(r * r - Square(std::max(r - m, 0.0)), 0.0));
    const double A = (m - T) * c / s + s * r;
    const double E = c * r + (m - L) * s / c;
    const double D2 = std::sqrt(std::max(r * r - Square(std::max(r - m + 2 * F * s, 0.0)), 0.0));
    // Each result adds the reach of the two sides at the cusp height: E for the wall or C for the
    // arc on one, and C, A or D2 + 2cF on the other.
    if (m >= L) {
        if (m < T)
            return C + E;
        if (m < T2)
            return A + E;
        if (m > r + 2 * F * s)
            return E + 2 * c * F + r;
        return D2 + E + 2 * c * F;
    }
    if (m < T)
        return 2 * C;
    if (m < T2)
        return A + C;
    return D2 + C + 2 * c * F;
}

double SampleSpacingTest::NextSampleFraction(double t0, double dx, double dy, double length,
                                             const Cxyz<float>& normal) const
{
    if (length == 0)
        return 1;
    // Only the normal's part in the segment's vertical plane counts; it is scaled back to length
    // one to give the slope's cosine and sine.
    const double c = std::abs(normal.x * dx + normal.y * dy) / length;
    const double z = normal.z;
    double norm = std::sqrt(c * c + z * z);
    if (norm == 0)
        norm = 1;
    const double cz = z / norm;
    const double sz = c / norm;
    double g = minimumSpacing;
    // Stays off for a level normal, which would divide by zero in StepForCusp, and the minimum
    // spacing is used instead.
    const double w = cz != 0 ? StepForCusp(cz, sz) : kOff;
    if (cz != 0 && w != kOff) {
        double step = cz * w;
        // With cz = 0.8, sz = 0.6 and w = 2 the XY step is 1.6 and the rise 1.2; a maximum Z step
        // of 0.6 cuts the XY step to 0.8.
        if (On(maximumZStep) && maximumZStep < sz * w)
            step = cz * maximumZStep / sz;
        if (step < minimumSpacing)
            g = minimumSpacing;
        else
            g = On(maximumSpacing) ? std::min(step, maximumSpacing) : step;
    }
    if (On(maximumSpacing))
        g = std::max(g, kLeastShareOfMaximum * maximumSpacing);
    // No positive spacing (limits off or zero): the rest of the segment.
    if (!(g > 0))
        return 1;
    // The rest of the segment is shared out evenly: length 10, t0 = 0 and g = 3 give 10 / 2.94 =
    // 3.4, so n = 4 and the next sample is at 0.25.
    const double count = (1 - t0) / (g * kSpacingMargin / length);
    // Checked before the cast, since a count beyond the int range, or NaN, has no defined
    // conversion.
    if (!(count < INT_MAX))
        return std::min(t0 + (1 - t0) / INT_MAX, 1.0);
    const int n = static_cast<int>(count) + 1;
    // The rest fits in one spacing, so the segment's end comes next, exactly at 1.
    if (n <= 1)
        return 1;
    return std::min(t0 + (1 - t0) / n, 1.0);
}
