/*
 * Builds corner fillets from known geometry, runs the fillet smoothing functions on a copy and
 * compares it with the untouched original. The builders add seeded noise or chosen turns to the
 * contacts and call Reparametrise once the last section is in. Where nothing may move,
 * SameSections asks for exact equality; where a change is expected, tolerances, Roughness and
 * section counts judge it.
 */
#include "Machining/RestFinishing/FilletSmoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Machining/RestFinishing/FilletFixtures.h"

namespace {
constexpr double kRadius = 5;

FilletPoint Turn(const FilletPoint& v, const FilletPoint& axis, double angle)
{
    // Rodrigues, axis of unit length.
    return v * std::cos(angle) + Cross(axis, v) * std::sin(angle) +
           axis * (Dot(axis, v) * (1 - std::cos(angle)));
}

// A fillet of count sections along the unit direction from the origin, its
// contacts the directions a and b from each centre (both at right angles to
// the direction) turned about it by noise of the amplitude in radians.
CFillet NoisyFillet(int count, const FilletPoint& along, double step, const FilletPoint& a,
                    const FilletPoint& b, double noise, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> angle(-noise, noise);
    CFillet fillet;
    for (int k = 0; k < count; ++k) {
        const FilletPoint c = along * (k * step);
        CFilletSection section;
        // Both contacts turn about the fillet's own direction, so they stay at kRadius from c in
        // the plane at right angles to it. Each has its own draw: an amplitude of 0.03 moves it by
        // up to 5 * 0.03 = 0.15 along its circle.
        section.Build(c + Turn(a, along, angle(random)) * kRadius, c,
                      c + Turn(b, along, angle(random)) * kRadius, kRadius);
        fillet.sections.push_back(section);
    }
    fillet.Reparametrise();
    return fillet;
}

// The floor-wall corner along +y: A on the wall, B on the floor.
CFillet ShallowCorner(int count, double noise, unsigned seed = 7)
{
    return NoisyFillet(count, {0, 1, 0}, 1, {-1, 0, 0}, {0, 0, -1}, noise, seed);
}

// A corner rising at 76 degrees in the xz plane.
CFillet SteepCorner(int count, double noise, unsigned seed = 11)
{
    const double a = 76 * std::acos(-1.0) / 180;
    const FilletPoint along{std::cos(a), 0, std::sin(a)};
    // Two perpendicular unit vectors have a unit cross product, here about (-0.970, 0, 0.242).
    return NoisyFillet(count, along, 1, {0, 1, 0}, Cross(along, FilletPoint{0, 1, 0}), noise, seed);
}

bool SameSections(const CFillet& a, const CFillet& b)
{
    // The comparison is exact: a contact recomputed to within rounding still counts as changed.
    if (a.sections.size() != b.sections.size())
        return false;
    for (std::size_t k = 0; k < a.sections.size(); ++k) {
        const CFilletSection& p = a.sections[k];
        const CFilletSection& q = b.sections[k];
        if (p.PointAt(0) != q.PointAt(0) || p.PointAt(1) != q.PointAt(1) ||
            p.Centre() != q.Centre() || p.Radius() != q.Radius() || p.s != q.s)
            return false;
    }
    return true;
}

// How much a side's contact line bends: the squared second differences.
double Roughness(const CFillet& fillet, double t)
{
    double sum = 0;
    // Writing k + 1 < size() keeps the bound from wrapping on an empty fillet; under three
    // sections the sum is 0. Offsets of 0, 0.1, 0 give a second difference of -0.2 and add 0.04.
    for (std::size_t k = 1; k + 1 < fillet.sections.size(); ++k)
        sum += LengthSquared(fillet.sections[k - 1].PointAt(t) + fillet.sections[k + 1].PointAt(t) -
                             fillet.sections[k].PointAt(t) * 2.0);
    return sum;
}

TEST(FilletSmoothing, SmoothedSectionsKeepRadiusAndPlane)
{
    struct SCase
    {
        const char* name;
        CFillet fillet;
        bool shallow;
    };
    const SCase cases[] = {
        {"shallow", ShallowCorner(40, 0.03), true},
        {"shallow, other seed", ShallowCorner(40, 0.03, 21), true},
        {"steep", SteepCorner(40, 0.03), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFillet fillet = c.fillet;
        SmoothFillet(fillet, 0.02, c.shallow);
        ASSERT_EQ(fillet.sections.size(), c.fillet.sections.size());
        std::size_t rebuilt = 0;
        for (std::size_t k = 0; k < fillet.sections.size(); ++k) {
            SCOPED_TRACE(k);
            const CFilletSection& before = c.fillet.sections[k];
            const CFilletSection& after = fillet.sections[k];
            EXPECT_EQ(after.Radius(), before.Radius());
            EXPECT_EQ(after.s, before.s);
            EXPECT_NEAR(Length(after.Centre() - before.Centre()), 0, 1e-9);
            EXPECT_TRUE(
                before.MatchesTriple(after.PointAt(0), after.Centre(), after.PointAt(1), 1e-6));
            // Measured from the points, since an unchanged Radius() alone does not show that the
            // contacts still lie on the circle.
            EXPECT_NEAR(Length(after.PointAt(0) - after.Centre()), kRadius, 1e-6);
            EXPECT_NEAR(Length(after.PointAt(1) - after.Centre()), kRadius, 1e-6);
            // Without this count a smoother that did nothing would satisfy the checks above.
            if (after.PointAt(0) != before.PointAt(0) || after.PointAt(1) != before.PointAt(1))
                ++rebuilt;
        }
        EXPECT_GT(rebuilt, 0u) << "the noise is worth smoothing";
        if (c.shallow) {
            EXPECT_LT(Roughness(fillet, 0), Roughness(c.fillet, 0));
            EXPECT_LT(Roughness(fillet, 1), Roughness(c.fillet, 1));
        }
    }
}

TEST(FilletSmoothing, TwoSectionsAreLeftAlone)
{
    const CFillet two = ShallowCorner(2, 0.05);
    // The bound must match the cases in the switch: an operation added without raising it would
    // never run. Each pass starts from a fresh copy, so one operation cannot hide what another
    // did.
    for (int operation = 0; operation < 7; ++operation) {
        SCOPED_TRACE(operation);
        CFillet fillet = two;
        std::vector<bool> marks(2, false);
        switch (operation) {
        case 0:
            SmoothFillet(fillet, 0.02, true);
            break;
        case 1:
            SmoothFillet(fillet, 0.02, false);
            break;
        case 2:
            RemoveSectionFolds(fillet);
            break;
        case 3:
            RemoveSectionFoldsExtended(fillet);
            break;
        case 4:
            SmoothContactLine(fillet, true);
            break;
        case 5:
            FitContactLines(fillet, 0, 1, false, 0.02);
            break;
        case 6:
            RegulariseArcLengths(fillet, 0.02, marks);
            break;
        }
        EXPECT_TRUE(SameSections(fillet, two));
    }
}

TEST(FilletSmoothing, ContactLinesUnderSixSectionsOrOnOneLineStay)
{
    // Noise of 0.05 makes both lines crooked, so it is the low count that leaves them alone.
    for (const int count : {3, 5}) {
        const CFillet noisy = ShallowCorner(count, 0.05);
        CFillet fillet = noisy;
        SmoothContactLine(fillet, true);
        SmoothContactLine(fillet, false);
        EXPECT_TRUE(SameSections(fillet, noisy)) << count;
    }
    const CFillet straight = ShallowCorner(7, 0);
    // last is the index of the final section, so 2 to 6 covers runs of three to all seven
    // sections.
    for (std::size_t last = 2; last <= 6; ++last) {
        CFillet fillet = straight;
        FitContactLines(fillet, 0, last, false, 0.02);
        EXPECT_TRUE(SameSections(fillet, straight)) << last;
    }
    // Noisy contacts are fitted.
    CFillet noisy = ShallowCorner(7, 0.05);
    const CFillet before = noisy;
    FitContactLines(noisy, 0, 6, false, 0.001);
    EXPECT_FALSE(SameSections(noisy, before));
}

// A corner whose wall contact turns by the angles: the arc lengths differ
// while the planes stay vertical. A step of z in a centre breaks a run.
CFillet ArcLengthRun(const std::vector<double>& turns, const std::vector<double>& lifts)
{
    CFillet fillet;
    for (std::size_t k = 0; k < turns.size(); ++k) {
        const FilletPoint c{0, double(k), lifts[k]};
        // A positive turn lifts the wall contact and widens the arc from pi/2 to pi/2 + turn, so
        // at radius 5 a turn of 0.01 adds 0.05 to the arc length. lifts is read with the same
        // index as turns and needs as many entries.
        const FilletPoint a = Turn({-1, 0, 0}, {0, 1, 0}, turns[k]);
        CFilletSection section;
        section.Build(c + a * kRadius, c, c + FilletPoint{0, 0, -kRadius}, kRadius);
        fillet.sections.push_back(section);
    }
    fillet.Reparametrise();
    return fillet;
}

TEST(FilletSmoothing, ArcLengthRunsOfThreeAreAlignedOnlyAtTheEnd)
{
    // Section 0 opens a run of its own; the last section is never judged.
    struct SCase
    {
        const char* name;
        std::vector<double> turns, lifts;
        bool aligned;
    };
    // Turns of 0.01, -0.01 and 0.012 spread the arc lengths over 5 * 0.022 = 0.11, well past the
    // 0.02 passed in; 0.001 and -0.001 spread them over 0.01 only. Where rising centres stop the
    // run short of the end, three sections are left as they are but four are aligned.
    const SCase cases[] = {
        {"three ending the fillet", {0, 0.01, -0.01, 0.012, 0}, {0, 0, 0, 0, 0}, true},
        {"three before others", {0, 0.01, -0.01, 0.012, 0, 0, 0}, {0, 0, 0, 0, 1, 2, 3}, false},
        {"four before others",
         {0, 0.01, -0.01, 0.012, -0.008, 0, 0, 0},
         {0, 0, 0, 0, 0, 1, 2, 3},
         true},
        {"spread within the tolerance", {0, 0.001, -0.001, 0.001, 0}, {0, 0, 0, 0, 0}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CFillet before = ArcLengthRun(c.turns, c.lifts);
        CFillet fillet = before;
        std::vector<bool> marks(fillet.sections.size(), false);
        RegulariseArcLengths(fillet, 0.02, marks);
        EXPECT_EQ(!SameSections(fillet, before), c.aligned);
    }
}

TEST(FilletSmoothing, FoldsAreRemovedAndForwardFilletsOnlyReparametrised)
{
    const CFillet forward = ShallowCorner(10, 0);
    CFillet untouched = forward;
    // This station is the only difference from forward, so equality afterwards needs it set again
    // and all ten sections kept.
    untouched.sections[3].s = 0.77;
    RemoveSectionFolds(untouched);
    EXPECT_TRUE(SameSections(untouched, forward)) << "only the stations are set again";

    // Sections one apart along y whose contacts turn about the axis at right
    // angles to their middle: the arc's middle falls back by 5 sin(turn).
    struct SCase
    {
        const char* name;
        std::vector<double> turns;
        bool extended;
    };
    // A turn of -0.4 moves the middle back by 5 * sin(0.4) = 1.95, more than the spacing of 1: in
    // the first case section 4's middle lies near y = 2.05, behind section 3's at y = 3. A turn of
    // -0.9 moves it back by 3.92.
    const SCase cases[] = {
        {"one section back", {0, 0, 0, 0, -0.4, 0, 0, 0, 0}, false},
        {"a run back", {0, 0, 0, 0, -0.4, -0.9, 0, 0, 0, 0}, false},
        {"two folds", {0, 0, -0.4, 0, 0, 0, -0.4, 0, 0, 0}, false},
        {"back at the start", {0, -0.4, 0, 0, 0, 0}, false},
        {"extended, back at the end", {0, 0, 0, 0, 0, 0, -0.4}, true},
        {"extended, a fold inside", {0, 0, 0, 0, -0.4, 0, 0, 0, 0}, true},
    };
    const FilletPoint across = FilletPoint{1, 0, -1} / std::sqrt(2.0);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFillet fillet;
        for (std::size_t k = 0; k < c.turns.size(); ++k) {
            CFilletSection section;
            const FilletPoint centre{0, double(k), 0};
            // Turning both contacts by one angle keeps the arc rigid while the centres go on
            // forwards, which gives the check below its direction of travel.
            section.Build(centre + Turn({-kRadius, 0, 0}, across, c.turns[k]), centre,
                          centre + Turn({0, 0, -kRadius}, across, c.turns[k]), kRadius);
            fillet.sections.push_back(section);
        }
        fillet.Reparametrise();
        if (c.extended)
            RemoveSectionFoldsExtended(fillet);
        else
            RemoveSectionFolds(fillet);
        ASSERT_GE(fillet.sections.size(), 2u);
        EXPECT_LT(fillet.sections.size(), c.turns.size());
        // No fold may remain: between surviving neighbours the middles must not move against the
        // centres. Standing still is accepted.
        for (std::size_t k = 1; k < fillet.sections.size(); ++k) {
            const CFilletSection& p = fillet.sections[k - 1];
            const CFilletSection& q = fillet.sections[k];
            EXPECT_GE(Dot(q.PointAt(0.5) - p.PointAt(0.5), q.Centre() - p.Centre()), 0) << k;
        }
        // Whichever sections went, the stations of the rest must run from exactly 0 to exactly 1.
        EXPECT_EQ(fillet.sections.front().s, 0);
        EXPECT_EQ(fillet.sections.back().s, 1);
    }
}
}  // namespace
