/*
 * Evens out the contact lines of a fillet by moving the two contact points of its sections, and
 * removes sections where the fillet doubles back on itself. SmoothFillet runs the arc length step
 * first; for a fillet that is not shallow, the marks it leaves keep those sections out of the
 * straightening that follows, while a shallow one has each contact line fitted to a spline
 * instead. Contacts are replaced by rebuilding a section in place, and its parameter s is saved
 * and put back each time because later steps look sections up by it. The fold removers change the
 * number of sections, so they finish each pass by reparametrising the fillet.
 */
#include "Machining/RestFinishing/FilletSmoothing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace {
constexpr double kPi = 3.14159265358979323846;
// A section plane within this of vertical counts as vertical.
constexpr double kVerticalPlane = 0.001;
// Planes within 10 degrees of each other.
constexpr double kPlaneCosine = 0.9848;

// Gives a vector of length one, except that a zero vector comes back as zero instead of dividing
// by zero.
FilletPoint Unit(const FilletPoint& p)
{
    const double length = Length(p);
    return p / (length == 0 ? 1.0 : length);
}

double ArcLength(const CFilletSection& section)
{
    return section.arc.SweepAngle() * section.Radius();
}

// A rotation about the axis through a centre, applied to points.
class CAxisTurn
{
public:
    // Builds the rotation matrix once from axis and angle, so one object can turn many points. The
    // axis may have any length but zero, as it is normalised here.
    CAxisTurn(const FilletPoint& centre, const FilletPoint& axis, double angle) : m_centre(centre)
    {
        const FilletPoint k = Unit(axis);
        const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
        m_rows = {{{t * k.x * k.x + c, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y},
                   {t * k.x * k.y + s * k.z, t * k.y * k.y + c, t * k.y * k.z - s * k.x},
                   {t * k.x * k.z - s * k.y, t * k.y * k.z + s * k.x, t * k.z * k.z + c}}};
    }
    FilletPoint operator()(const FilletPoint& p) const
    {
        const FilletPoint d = p - m_centre;
        return m_centre + FilletPoint{m_rows[0][0] * d.x + m_rows[0][1] * d.y + m_rows[0][2] * d.z,
                                      m_rows[1][0] * d.x + m_rows[1][1] * d.y + m_rows[1][2] * d.z,
                                      m_rows[2][0] * d.x + m_rows[2][1] * d.y + m_rows[2][2] * d.z};
    }

private:
    FilletPoint m_centre;
    std::array<std::array<double, 3>, 3> m_rows{};
};

// The candidate of the contact turned about the section's axis by steps of
// angle, count each way (and the contact itself when asked) nearest to the
// target; the first met wins a tie.
template <class Distance>
FilletPoint NearestTurn(const CFilletSection& section, const FilletPoint& contact, double angle,
                        int count, bool withContact, Distance distance)
{
    // Without the contact as a candidate the best distance starts at the largest double, so the
    // first turned point replaces it however far away it is. With it, a turned point must be
    // strictly nearer to win.
    FilletPoint best = contact;
    double bestDistance = withContact ? distance(contact) : std::numeric_limits<double>::max();
    for (const double sign : {1.0, -1.0}) {
        const CAxisTurn turn(section.Centre(), section.w, sign * angle);
        FilletPoint p = contact;
        for (int k = 0; k < count; ++k) {
            // Each step turns the previous result, so candidate k lies at k + 1 times the angle.
            // The positive direction is tried first and therefore wins ties between the two sides.
            p = turn(p);
            const double d = distance(p);
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
    }
    return best;
}

double SquaredDistanceToSegment(const FilletPoint& p, const FilletPoint& a, const FilletPoint& b)
{
    const FilletPoint ab = b - a;
    const double length = LengthSquared(ab);
    // The foot of the perpendicular is held to the segment's ends, and a segment of no length
    // counts as its point a. With a = (0,0,0), b = (10,0,0) and p = (13,4,0), f is 1.3 cut to 1,
    // and the result is 9 + 16 = 25.
    const double f = length == 0 ? 0 : std::clamp(Dot(p - a, ab) / length, 0.0, 1.0);
    return LengthSquared(p - (a + ab * f));
}

// Rebuilds the section with new contacts when their plane stays its own.
void RebuildIfMatching(CFilletSection& section, const FilletPoint& a, const FilletPoint& b,
                       double radius, double tolerance)
{
    const FilletPoint c = section.Centre();
    if (!section.MatchesTriple(a, c, b, tolerance))
        return;
    // Build is not given s, so the old value is restored to keep the section's place along the
    // fillet.
    const double s = section.s;
    section.Build(a, c, b, radius);
    section.s = s;
}

// Gives the other sections of the run the median's contact heights and its horizontal distances
// from centre to contact. Each section keeps its own centre and its own horizontal directions, so
// only the profile is shared, not the position.
void AlignRun(CFillet& fillet, const std::vector<std::size_t>& run, std::size_t median)
{
    const CFilletSection& m = fillet.sections[median];
    const double lambda = ArcLength(m);
    const FilletPoint cm = m.Centre(), am = m.PointAt(0), bm = m.PointAt(1);
    const double gA = std::hypot(am.x - cm.x, am.y - cm.y);
    const double gB = std::hypot(bm.x - cm.x, bm.y - cm.y);
    const double radius = m.Radius();
    const auto moved = [](const FilletPoint& c, const FilletPoint& p, double g, double z) {
        // Only the horizontal direction from centre to contact is used. A contact straight above
        // or below its centre has none, so the new one stays on the vertical through the centre.
        const FilletPoint d = Unit({p.x - c.x, p.y - c.y, 0});
        return FilletPoint{c.x + g * d.x, c.y + g * d.y, z};
    };
    for (const std::size_t k : run) {
        if (k == median)
            continue;
        CFilletSection& section = fillet.sections[k];
        // The length test works one way: a section more than 0.02 shorter than the median is left
        // alone, while a longer one is still aligned.
        if (std::fabs(section.w.z) > kVerticalPlane || lambda - ArcLength(section) > 0.02)
            continue;
        const FilletPoint c = section.Centre();
        RebuildIfMatching(section, moved(c, section.PointAt(0), gA, am.z),
                          moved(c, section.PointAt(1), gB, bm.z), radius, radius);
    }
}

// The direction the Z axis takes under the section's orientation angles.
FilletPoint OrientationDirection(const FilletPoint& w)
{
    // For a unit w the two angles lead back to w itself: (1, 0, 0) gives a = 0 and b = 90 degrees,
    // and so (1, 0, 0) again. Close to the Y axis atan2 would turn on tiny values, so b is fixed
    // at 0 there.
    const double a = -std::asin(std::clamp(w.y, -1.0, 1.0));
    const double b = std::fabs(w.x) < 0.001 && std::fabs(w.z) < 0.001 ? 0.0 : std::atan2(w.x, w.z);
    return {std::cos(a) * std::sin(b), -std::sin(a), std::cos(a) * std::cos(b)};
}
}  // namespace

void SmoothFillet(CFillet& fillet, double x, bool shallow)
{
    // One mark for each section, set by the arc length step and read by the straightening, which
    // is why the two must run in this order.
    std::vector<bool> marks(fillet.sections.size(), false);
    RegulariseArcLengths(fillet, x, marks);
    if (!shallow) {
        StraightenContactRuns(fillet, x, marks);
        return;
    }
    SmoothContactLine(fillet, true);
    SmoothContactLine(fillet, false);
}

// Groups neighbouring inner sections whose arc length and heights stay close to those of the
// group's first section, and aligns a group to its median when its arc lengths spread by more than
// x. Comparing with the first section instead of the previous one keeps a slow drift from
// stretching a group without end.
void RegulariseArcLengths(CFillet& fillet, double x, std::vector<bool>& marks)
{
    const std::size_t n = fillet.sections.size();
    if (n < 3)
        return;
    marks.resize(n, false);
    const double e = 10 * x;
    struct SRun
    {
        double lambda = 0, cz = 0, az = 0, bz = 0;
        double smallest = 0, largest = 0;
        // Keyed by arc length, so walking it yields the sections from shortest to longest arc and
        // the middle entry is the median.
        std::multimap<double, std::size_t> members;
    };
    SRun run;
    // The opening run has zero for all its reference values. Section 1 usually differs from them
    // and starts a run of its own, and a run holding section 0 alone is ignored by judge.
    run.members.emplace(0.0, 0);
    const auto judge = [&](SRun& ended, bool final) {
        if (ended.members.size() < 3 || !(ended.largest - ended.smallest > x))
            return;
        std::vector<std::size_t> sections;
        for (const auto& [lambda, k] : ended.members)
            sections.push_back(k);
        for (const std::size_t k : sections)
            marks[k] = true;
        // The last run is aligned from three sections up, but a run ended by a later section needs
        // four; with three it is only marked. For four arcs of 3.0, 3.1, 3.2 and 3.3 the index 4 /
        // 2 picks 3.2.
        if (ended.members.size() >= (final ? 3u : 4u))
            AlignRun(fillet, sections, sections[sections.size() / 2]);
    };
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const CFilletSection& section = fillet.sections[i];
        const double lambda = ArcLength(section);
        const FilletPoint c = section.Centre(), a = section.PointAt(0), b = section.PointAt(1);
        const bool ends = marks[i] || std::fabs(lambda - run.lambda) >= e ||
                          std::fabs(c.z - run.cz) >= x || std::fabs(a.z - run.az) >= e ||
                          std::fabs(b.z - run.bz) >= e || std::fabs(section.w.z) > kVerticalPlane;
        if (ends) {
            judge(run, false);
            // The new run takes its reference values from this section but starts with no members;
            // the section is added just below, as for a run that goes on.
            run = SRun{lambda, c.z, a.z, b.z, lambda, lambda, {}};
        }
        run.members.emplace(lambda, i);
        run.smallest = std::min(run.smallest, lambda);
        run.largest = std::max(run.largest, lambda);
    }
    // No section follows to end the last run, so it has to be judged here.
    judge(run, true);
}

// Collects runs of neighbouring unmarked sections whose planes turn little from one to the next,
// and passes those of three or more to FitContactLines. The first and last sections of the fillet
// are not visited by the loop.
void StraightenContactRuns(CFillet& fillet, double x, const std::vector<bool>& marks)
{
    const std::size_t n = fillet.sections.size();
    if (n < 3)
        return;
    const double e = 10 * x, g = 150 * x;
    struct SRun
    {
        bool open = true;
        std::size_t first = 0, last = 0;
        FilletPoint startCentre{0, 0, 0};
        double smallest = 0, largest = 0;
    };
    SRun run;
    FilletPoint previous{0, 0, 1};  // the Z axis under the angles (0, 0, 0)
    const auto judge = [&](const SRun& ended) {
        if (!ended.open || ended.last < ended.first + 2)
            return;
        // Compact means that the run's end centres lie less than 150 x apart and its arc lengths
        // spread by less than 10 x. FitContactLines picks its line differently for such a run.
        const bool compact = Length(fillet.sections[ended.last].Centre() - ended.startCentre) < g &&
                             ended.largest - ended.smallest < e;
        FitContactLines(fillet, ended.first, ended.last, compact, x);
    };
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const CFilletSection& section = fillet.sections[i];
        const FilletPoint direction = OrientationDirection(section.w);
        const double lambda = ArcLength(section);
        const double d = Dot(direction, previous);
        previous = direction;
        if (marks[i]) {
            judge(run);
            // A closed run is ignored by judge and makes the next unmarked section start a new
            // one, so no run reaches across a marked section.
            run.open = false;
            continue;
        }
        // The span is taken before this section is added. A run of five or six sections grows only
        // while its arc lengths spread by less than e, and at seven (span 6) it ends regardless,
        // which matches the limit in FitContactLines.
        const std::size_t span = run.last - run.first;
        const bool ends = !run.open || !(d > 1 - 0.01 && d < 1 + 0.01) ||
                          (span > 3 && (span > 5 || run.largest - run.smallest >= e));
        if (ends) {
            judge(run);
            run = SRun{true, i, i, section.Centre(), lambda, lambda};
            continue;
        }
        run.last = i;
        run.smallest = std::min(run.smallest, lambda);
        run.largest = std::max(run.largest, lambda);
    }
    judge(run);
}

// For each side, tries the segment between every pair of contacts in the run and sums the squared
// distances of all the run's contacts to it. The contacts of a side whose chosen sum exceeds x are
// then turned along their own circles towards that segment.
void FitContactLines(CFillet& fillet, std::size_t first, std::size_t last, bool compact, double x)
{
    // Accepts three to seven sections that lie inside the list; any other range leaves the fillet
    // unchanged.
    if (last < first + 2 || last > first + 6 || last >= fillet.sections.size())
        return;
    const std::size_t length = last - first + 1;
    std::vector<std::pair<std::size_t, std::size_t>> candidates;
    // Three sections give the pairs (1,0), (2,0) and (2,1); seven give 21.
    for (std::size_t k = 1; k < length; ++k)
        for (std::size_t j = 0; j < k; ++j)
            candidates.emplace_back(k, j);
    const auto contact = [&](std::size_t k, double t) {
        return fillet.sections[first + k].PointAt(t);
    };
    struct SChoice
    {
        std::size_t index = 0;
        double sum = 0;
        bool set = false;
    };
    SChoice chosen[2];
    for (int side = 0; side < 2; ++side) {
        const double t = side;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const FilletPoint a = contact(candidates[c].first, t);
            const FilletPoint b = contact(candidates[c].second, t);
            double sum = 0;
            for (std::size_t k = 0; k < length; ++k)
                sum += SquaredDistanceToSegment(contact(k, t), a, b);
            SChoice& best = chosen[side];
            // A compact run takes the pair with the largest sum, any other run the one with the
            // smallest. The strict comparison keeps the first pair on a tie.
            if (!best.set || (compact ? sum > best.sum : sum < best.sum))
                best = {c, sum, true};
        }
    }
    // Each side is judged alone: with x = 0.01, a sum of 0.008 leaves that side's contacts where
    // they are even if the other side moves.
    const bool moveA = chosen[0].sum > x, moveB = chosen[1].sum > x;
    if (!moveA && !moveB)
        return;
    // Returns the end points by value. They must be taken before the loop below, which rebuilds
    // the very sections they come from.
    const auto segment = [&](int side) {
        const auto& pair = candidates[chosen[side].index];
        return std::pair{contact(pair.first, side), contact(pair.second, side)};
    };
    // Plain pairs, not bindings: the lambdas below capture them.
    const auto segA = segment(0);
    const auto segB = segment(1);
    for (std::size_t k = first; k <= last; ++k) {
        CFilletSection& section = fillet.sections[k];
        const double r = section.Radius();
        // Steps of 0.01 along the corner circle.
        const double step = r > 0 ? 0.01 / r : 0;
        // The present contact is not among the candidates, so a side being moved shifts by 0.01 to
        // 0.2 along the arc. With a radius of zero the step is zero and the contact stays.
        FilletPoint a = section.PointAt(0), b = section.PointAt(1);
        if (moveA)
            a = NearestTurn(section, a, step, 20, false, [&](const FilletPoint& p) {
                return SquaredDistanceToSegment(p, segA.first, segA.second);
            });
        if (moveB)
            b = NearestTurn(section, b, step, 20, false, [&](const FilletPoint& p) {
                return SquaredDistanceToSegment(p, segB.first, segB.second);
            });
        RebuildIfMatching(section, a, b, r, r);
    }
}

namespace {
// A quadratic B-spline over its control points with the knots of the
// contact-line smoothing; points and parameters in single precision.
class CContactSpline
{
public:
    // Needs at least three control points. For m of them there are m + 3 knots: three at 0, three
    // at m - 2, and m - 3 between them placed by chord length.
    explicit CContactSpline(const std::vector<FilletPoint>& controls) : m_controls(controls)
    {
        const std::size_t m = controls.size();
        std::vector<double> chords(m - 1);
        double total = 0;
        for (std::size_t i = 0; i + 1 < m; ++i)
            total += chords[i] = Length(controls[i + 1] - controls[i]);
        const auto top = static_cast<float>(m - 2);
        m_knots = {0, 0, 0};
        double before = 0;
        for (std::size_t j = 1; j + 2 < m; ++j) {
            before += chords[j - 1];
            const float factor = static_cast<float>(j) / top;
            // With four controls and chords 1, 1 and 2, the top is 2 and the one inner knot has
            // share (1 + 1 * 0.5) / 4 = 0.375, so it lies at 0.75. If all controls coincide, the
            // inner knots fall to 0.
            const double share = total > 0 ? (before + chords[j] * factor) / total : 0;
            m_knots.push_back(static_cast<float>(top * share));
        }
        for (int k = 0; k < 3; ++k)
            m_knots.push_back(top);
        m_top = top;
    }

    // The point at the fillet's s.
    FilletPoint At(double s) const
    {
        // Maps s from 0..1 to the knot range; a value outside gives the curve's end point.
        const float u = std::clamp(static_cast<float>(m_top * s), 0.0f, m_top);
        // Only the three basis functions over u's knot span are non-zero;
        // the others would add nothing to the sums.
        const auto upper = u == m_top ? std::lower_bound(m_knots.begin(), m_knots.end(), u)
                                      : std::upper_bound(m_knots.begin(), m_knots.end(), u);
        // With knots 0, 0, 0, 0.75, 2, 2, 2, u = 0.5 gives span 2 and controls 0 to 2. At u = 2
        // the lower bound finds the first knot at 2, giving span 3 and controls 1 to 3.
        const auto span =
            static_cast<std::size_t>(std::max<std::ptrdiff_t>(upper - m_knots.begin() - 1, 0));
        const std::size_t first = span >= 2 ? span - 2 : 0;
        const std::size_t stop = std::min(span + 1, m_controls.size());
        // The basis functions of degrees 0 and 1 under them, each once.
        std::array<float, 5> flat{};
        // Three quadratic functions rest on four linear ones, and those on five flat ones. Entries
        // that would reach past the last knot stay zero.
        for (std::size_t k = 0; k < flat.size() && first + k + 1 < m_knots.size(); ++k)
            flat[k] = Step(first + k, u);
        std::array<float, 4> linear{};
        for (std::size_t k = 0; k < linear.size() && first + k + 2 < m_knots.size(); ++k)
            linear[k] = Raise(first + k, 1, u, flat[k], flat[k + 1]);
        float x = 0, y = 0, z = 0;
        for (std::size_t i = first; i < stop; ++i) {
            const float basis = Raise(i, 2, u, linear[i - first], linear[i - first + 1]);
            x += basis * static_cast<float>(m_controls[i].x);
            y += basis * static_cast<float>(m_controls[i].y);
            z += basis * static_cast<float>(m_controls[i].z);
        }
        return {x, y, z};
    }

private:
    // The basis function of degree 0 over the span from knot i.
    float Step(std::size_t i, float u) const
    {
        // The last non-empty span holds the last knot.
        if (u == m_top)
            return m_knots[i] < m_top && m_knots[i + 1] == m_top ? 1.0f : 0.0f;
        return m_knots[i] <= u && u < m_knots[i + 1] ? 1.0f : 0.0f;
    }

    // The basis function i of the degree from the two of one degree less
    // starting at knots i and i + 1 (Cox-de Boor).
    float Raise(std::size_t i, std::size_t degree, float u, float lower, float upper) const
    {
        float value = 0;
        const float left = m_knots[i + degree] - m_knots[i];
        // Repeated knots make this width zero; the term is then left out, which avoids dividing by
        // zero.
        if (left > 0)
            value += (u - m_knots[i]) / left * lower;
        const float right = m_knots[i + degree + 1] - m_knots[i + 1];
        if (right > 0)
            value += (m_knots[i + degree + 1] - u) / right * upper;
        return value;
    }

    std::vector<FilletPoint> m_controls;
    std::vector<float> m_knots;
    float m_top = 0;
};

// The step of the curve sampled over [low, high] nearest to the contact.
struct SCurveSample
{
    FilletPoint point;
    double distance;
    // Set when the nearest sample is at either end of the window, a sign that the curve may come
    // nearer outside it; below tells that it was the low end.
    bool atEnd;
    bool below;
};

SCurveSample NearestOnWindow(const CContactSpline& curve, double low, double high,
                             const FilletPoint& contact)
{
    SCurveSample best{curve.At(low), std::numeric_limits<double>::max(), true, true};
    // The square of the best distance: a root never falls as its square
    // rises, so a square no less than it leaves the distance no nearer,
    // and its root is not taken.
    double bestSquared = HUGE_VAL;
    constexpr int kSteps = 100;
    for (int k = 0; k <= kSteps; ++k) {
        const double s = low + (high - low) * k / kSteps;
        const FilletPoint p = curve.At(s);
        const double squared = LengthSquared(p - contact);
        if (!(squared < bestSquared))
            continue;
        const double d = std::sqrt(squared);
        // Two different squares can round to the same root, so the distance itself is compared as
        // well.
        if (d < best.distance) {
            best = {p, d, k == 0 || k == kSteps, k == 0};
            bestSquared = squared;
        }
    }
    return best;
}
}  // namespace

// Fits a spline through a thinned set of one side's contacts and turns each inner section's
// contact about its axis towards the nearest curve point. The curve is built before any section
// changes, so earlier moves do not disturb later ones. Fillets of fewer than six sections are left
// alone.
void SmoothContactLine(CFillet& fillet, bool secondContacts)
{
    const std::size_t n = fillet.sections.size();
    if (n < 6)
        return;
    const double side = secondContacts ? 1 : 0;
    std::vector<FilletPoint> controls;
    for (std::size_t o = 0;;) {
        controls.push_back(fillet.sections[o].PointAt(side));
        if (o + 1 >= n)
            break;
        std::size_t next = o + 6;
        // The next control is the first of the following five sections whose plane has turned by
        // more than about 10 degrees, or else the sixth. With 20 parallel sections the controls
        // are 0, 6, 12, 18 and 19; the last section is always one.
        for (std::size_t j = o + 1; j <= o + 5 && j < n; ++j)
            if (std::fabs(Dot(fillet.sections[j].w, fillet.sections[o].w)) < kPlaneCosine) {
                next = j;
                break;
            }
        o = std::min(next, n - 1);
    }
    // Two control points make no quadratic curve.
    if (controls.size() < 3)
        return;
    const CContactSpline curve(controls);
    // Half a degree in radians; with 50 steps each way a contact can move by at most 25 degrees.
    const double step = 0.5 * kPi / 180;
    for (std::size_t t = 1; t + 1 < n; ++t) {
        CFilletSection& section = fillet.sections[t];
        const FilletPoint contact = section.PointAt(side);
        // Away from the ends the search window reaches three sections each way, near them only
        // one. For the first sections its low end is also cut to a tenth, for example from 0.2 to
        // 0.02.
        const bool wide = t > 4 && t + 4 < n;
        double low = fillet.sections[wide ? t - 3 : t - 1].s;
        double high = fillet.sections[wide ? t + 3 : t + 1].s;
        if (t <= 4)
            low *= 0.1;
        SCurveSample sample = NearestOnWindow(curve, low, high, contact);
        // If the nearest sample sits on the window's edge and is still more than 0.3 away, the
        // search moves on in that direction, at most twice.
        for (int windows = 1; windows < 3 && sample.atEnd && sample.distance > 0.3; ++windows) {
            if (sample.below) {
                high = low - 0.001;
                low = 0.1 * low;
            } else {
                const double width = high - low;
                low = high;
                // The window moves up by its own width but not past 1: from 0.8..0.9 it goes to
                // 0.9..1.0. One that already ends at 1 becomes empty, and the check below stops
                // the search.
                high = std::min(1.0, high + width);
            }
            if (!(high > low))
                break;
            sample = NearestOnWindow(curve, low, high, contact);
        }
        const FilletPoint target = sample.point;
        // Here the contact itself is a candidate, so it stays put when no turned position is
        // nearer to the target.
        const FilletPoint moved =
            NearestTurn(section, contact, step, 50, true,
                        [&](const FilletPoint& p) { return LengthSquared(p - target); });
        const FilletPoint a = secondContacts ? section.PointAt(0) : moved;
        const FilletPoint b = secondContacts ? moved : section.PointAt(1);
        const double r = section.Radius();
        if (secondContacts && !section.MatchesTriple(a, section.Centre(), b, r))
            continue;
        const double s = section.s;
        section.Build(a, section.Centre(), b, r);
        section.s = s;
    }
}

// Moves one contact of each section to face the other piece: takes that piece's surface point at
// the same s, projects it into the section's plane and pushes it out to the section's circle.
// Sections for which the other piece has no point stay as they are.
void AlignEdgeToPiece(CFillet& fillet, const CFilletBase& other, bool replaceSecondContact,
                      bool useOtherStart)
{
    for (CFilletSection& section : fillet.sections) {
        const std::optional<FilletPoint> q =
            other.GetSurfacePoint(section.s, useOtherStart ? 0 : 1);
        if (!q)
            continue;
        const FilletPoint c = section.Centre();
        // Relies on w having length one. With centre (0,0,0), w = (0,0,1), radius 2 and q =
        // (3,4,5), the projection is (3,4,0) and the new contact (1.2, 1.6, 0).
        const FilletPoint inPlane = *q - section.w * Dot(*q - c, section.w);
        const FilletPoint onCircle = c + Unit(inPlane - c) * section.Radius();
        const double s = section.s;
        if (replaceSecondContact)
            section.Build(section.PointAt(0), c, onCircle, section.Radius());
        else
            section.Build(onCircle, c, section.PointAt(1), section.Radius());
        section.s = s;
    }
}

namespace {
using FoldRun = std::pair<std::size_t, std::size_t>;

// True when the arc's middle moves against its centre between section i - 1 and section i, as
// happens where sections cross. No movement counts as forward. Needs i of at least 1.
bool MovesBackwards(const FilletSections& sections, std::size_t i)
{
    return Dot(sections[i].PointAt(0.5) - sections[i - 1].PointAt(0.5),
               sections[i].Centre() - sections[i - 1].Centre()) < 0;
}

// The fold runs, merged; an open fold ends at the last section, or one
// past it when pastEnd.
std::vector<FoldRun> FindFolds(const FilletSections& sections, bool pastEnd)
{
    const std::size_t n = sections.size();
    std::vector<FoldRun> runs;
    bool open = false;
    std::size_t start = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const bool backwards = MovesBackwards(sections, i);
        if (!open && backwards) {
            open = true;
            // A run starts at the section before the first backward step and ends at the first one
            // reached by a forward step. Backward steps into 4 and 5 with a forward one into 6
            // give (3, 6).
            start = i - 1;
        } else if (open && !backwards) {
            open = false;
            if (i - start > 1)
                runs.emplace_back(start, i);
        }
    }
    if (open) {
        const std::size_t end = pastEnd ? n : n - 1;
        // A single backward step into the last section spans 1 and is dropped, unless pastEnd
        // makes it 2.
        if (end - start > 1)
            runs.emplace_back(start, end);
    }
    std::vector<FoldRun> merged;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const FoldRun run = runs[k];
        const std::size_t span = run.second - run.first;
        const bool later = k + 1 < runs.size();
        // A run joins the one before when it starts at that one's end or one later, so (2,5) and
        // (6,9) become (2,9). A run of span 2 joins only if another run follows that does not
        // start where it ends.
        const bool joins =
            !merged.empty() &&
            (span > 2 || (span == 2 && later && run.second != runs[k + 1].first)) &&
            (run.first == merged.back().second || run.first == merged.back().second + 1);
        if (joins)
            merged.back().second = run.second;
        else
            merged.push_back(run);
    }
    return merged;
}

// Erases from first up to but not including stop. A stop past the end is cut back, and an empty
// range does nothing.
void EraseSections(FilletSections& sections, std::size_t first, std::size_t stop)
{
    stop = std::min(stop, sections.size());
    if (first < stop)
        sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(first),
                       sections.begin() + static_cast<std::ptrdiff_t>(stop));
}

// The section beyond two others on the line through them.
void Extrapolate(CFilletSection& target, const CFilletSection& near, const CFilletSection& far,
                 double radius)
{
    // Mirrors q through p: 10 and 8 give 12.
    const auto beyond = [](const FilletPoint& p, const FilletPoint& q) { return p * 2.0 - q; };
    const double s = target.s;
    target.Build(beyond(near.PointAt(0), far.PointAt(0)), beyond(near.Centre(), far.Centre()),
                 beyond(near.PointAt(1), far.PointAt(1)), radius);
    target.s = s;
}
}  // namespace

void RemoveSectionFolds(CFillet& fillet)
{
    FilletSections& sections = fillet.sections;
    // Removing sections makes new neighbours that may fold in turn, so the search repeats until no
    // fold is found or fewer than three sections remain. Each pass with a fold erases at least one
    // section, so the loop ends.
    for (bool firstPass = true; sections.size() >= 3; firstPass = false) {
        const std::vector<FoldRun> runs = FindFolds(sections, false);
        if (runs.empty()) {
            fillet.Reparametrise();
            break;
        }
        // Runs are handled from last to first, so that erasing one does not shift the indices of
        // those still to come.
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            std::size_t a = run->first;
            const std::size_t b = run->second;
            if (a == 0 && firstPass)
                a = 1;
            // A run of span 2 loses only its middle section. A longer one loses everything from a
            // up to b, which itself stays: (3, 6) removes 3, 4 and 5.
            if (b - a == 2)
                EraseSections(sections, a + 1, a + 2);
            else
                EraseSections(sections, a, b);
        }
        fillet.Reparametrise();
    }
}

// Removes folds as above but also counts one that is still open at the last section, and then
// rebuilds an end section that bordered a removed fold on the line through its two neighbours.
void RemoveSectionFoldsExtended(CFillet& fillet)
{
    FilletSections& sections = fillet.sections;
    while (sections.size() >= 3) {
        const std::vector<FoldRun> runs = FindFolds(sections, true);
        if (runs.empty()) {
            fillet.Reparametrise();
            break;
        }
        const std::size_t n = sections.size();
        bool startRemoved = false, endRemoved = false;
        const bool firstAtStart = runs.front().first == 0;
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            std::size_t a = run->first;
            std::size_t b = run->second;
            if (a == 0) {
                // The fold covers the whole fillet, so no section is left; the empty list also
                // ends the outer loop.
                if (b == n) {
                    sections.clear();
                    break;
                }
                if (b > 2)
                    startRemoved = true;
                // Section 0 is kept as an object even when the fold starts there; after a longer
                // fold it is rebuilt below from its new neighbours.
                a = 1;
            }
            if (a == 1 && b == n)
                b = n - 1;
            // The fold ends at the last section, which survives but has lost sections just before
            // it, so it may need rebuilding.
            if (a >= 2 && b == n - 1)
                endRemoved = true;
            if (b - a == 2 && !firstAtStart)
                EraseSections(sections, a + 1, a + 2);
            else
                EraseSections(sections, a, b);
        }
        const std::size_t left = sections.size();
        if (left > 2) {
            // The end is rebuilt only when the start is not, and at least three sections must
            // remain, as two of them define the line.
            if (endRemoved && !startRemoved)
                Extrapolate(sections[left - 1], sections[left - 2], sections[left - 3],
                            sections[left - 1].Radius());
            if (startRemoved)
                Extrapolate(sections[0], sections[1], sections[2], sections[1].Radius());
        }
        fillet.Reparametrise();
        // A pass that erased nothing stops here, so the loop cannot go on without the list
        // shrinking.
        if (left == n)
            break;
    }
}
