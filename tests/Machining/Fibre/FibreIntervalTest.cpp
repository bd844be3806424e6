/*
 * Checks the interval list of one fibre: turning covered intervals into gaps, filling gaps by the
 * loop ids at their ends, and measuring squared distances to the nearest end. Covered and Fibre
 * build the input, and kExtent supplies the ends of the fibre. Invert and FillGapsById change the
 * list in place, so the table tests work on a copy of their row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Machining/Fibre/FibreInterval.h"

namespace {
constexpr std::uint32_t kNone = 0x80000000u;

// The ends get different contacts and non-zero crosses, so a test can tell which end a value came
// from and whether it was reset.
SFibreInterval Covered(float low, float high, std::int32_t lowLoop = -1, std::int32_t highLoop = -1)
{
    return {low, high, {0.5f, 0x80000011u}, {1.5f, 0x22}, 3, 4, lowLoop, highLoop};
}

FibreIntervalList Fibre(std::initializer_list<SFibreInterval> intervals)
{
    FibreIntervalList fibre;
    for (const SFibreInterval& i : intervals)
        fibre.Add(i);
    return fibre;
}

const SFibreExtent kExtent{0, 10, {0, 0x1}, {0, 0x2}};

std::vector<std::pair<float, float>> Ranges(const FibreIntervalList& fibre)
{
    std::vector<std::pair<float, float>> out;
    for (const SFibreInterval& i : fibre)
        out.emplace_back(i.low, i.high);
    return out;
}

// An interval that reaches the extent's end must leave no gap of zero length there: [0, 4] gives
// just [4, 10]. The gaps have cross 0 although the intervals had 3 and 4.
TEST(FibreIntervalList, InvertTurnsIntervalsIntoGaps)
{
    using Ranges_ = std::vector<std::pair<float, float>>;
    struct SCase
    {
        const char* name;
        FibreIntervalList fibre;
        Ranges_ gaps;
    };
    const SCase cases[] = {
        {"empty fibre", Fibre({}), {{0, 10}}},
        {"from the start", Fibre({Covered(0, 4)}), {{4, 10}}},
        {"from the start to the end", Fibre({Covered(0, 10)}), {}},
        {"to the end", Fibre({Covered(6, 10)}), {{0, 6}}},
        {"two inside", Fibre({Covered(2, 3), Covered(5, 7)}), {{0, 2}, {3, 5}, {7, 10}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        FibreIntervalList fibre = c.fibre;
        fibre.Invert(kExtent, false);
        EXPECT_EQ(Ranges(fibre), c.gaps);
        for (const SFibreInterval& gap : fibre) {
            EXPECT_EQ(gap.lowCross, 0);
            EXPECT_EQ(gap.highCross, 0);
            EXPECT_EQ(gap.lowLoop, -1);
            EXPECT_EQ(gap.highLoop, -1);
        }
    }
}

// Contacts change roles: the gap [0, 2] ends on the low contact of [2, 3], and the gap [3, 10]
// starts on its high contact. The flag decides whether bit 31 is cleared on the way.
TEST(FibreIntervalList, InvertCarriesContactsAndClearsTheirNoContactBit)
{
    FibreIntervalList fibre = Fibre({Covered(2, 3)});
    fibre.Invert(kExtent, true);
    ASSERT_EQ(fibre.size(), 2u);
    EXPECT_EQ(fibre[0].lowContact.code, 0x1u);    // the extent's start
    EXPECT_EQ(fibre[0].highContact.code, 0x11u);  // the interval's low, bit 31 off
    EXPECT_EQ(fibre[1].lowContact.code, 0x22u);
    EXPECT_EQ(fibre[1].highContact.code, 0x2u);

    FibreIntervalList kept = Fibre({Covered(2, 3)});
    kept.Invert(kExtent, false);
    EXPECT_EQ(kept[0].highContact.code, 0x80000011u);
}

// The result is the total length left open. In the second row, loop -2 keeps [0, 2] and [6, 10]
// open, 2 + 4 = 6, while 9 at both ends of [3, 5] fills that gap.
TEST(FibreIntervalList, FillGapsByIdFillsPassingGapsAndMeasuresTheRest)
{
    const std::vector<FibreLoopEntry> loops = {{7, 0}, {9, 0}};
    struct SCase
    {
        const char* name;
        FibreIntervalList fibre;
        std::int32_t firstLoop, lastLoop;
        bool byDefault;
        float open;
        std::vector<std::pair<float, float>> after;
    };
    const SCase cases[] = {
        {"listed loops fill",
         Fibre({Covered(2, 3, 7, 9), Covered(5, 6, 9, 9)}),
         7,
         9,
         false,
         0,
         {{0, 10}}},
        {"a gap bounded at the fibre end stays open",
         Fibre({Covered(2, 3, -2, 9), Covered(5, 6, 9, -2)}),
         -2,
         -2,
         false,
         6,
         {{2, 6}}},
        {"by default, unlisted loops fill", Fibre({Covered(2, 3, 7, 4)}), 8, 7, true, 7, {{0, 3}}},
        {"empty fibre bounded by its first loop", Fibre({}), 9, 9, false, 0, {{0, 10}}},
        {"empty fibre at the end", Fibre({}), -2, -2, true, 10, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        FibreIntervalList fibre = c.fibre;
        fibre.firstLoop = c.firstLoop;
        fibre.lastLoop = c.lastLoop;
        // In the third row the gap before [2, 3] has ids 8 and 7 and fills, but the gap after it
        // has 4 and 7 and stays open for 10 - 3 = 7, so it matters which end an id stands at. The
        // last row shows -2 holding a gap open even when unlisted loops fill.
        EXPECT_FLOAT_EQ(fibre.FillGapsById(loops, c.byDefault, kExtent), c.open);
        EXPECT_EQ(Ranges(fibre), c.after);
    }
    // The filled interval spans the extent, but its ends carry no contact instead of the extent's
    // 0x1 and 0x2.
    FibreIntervalList filled = Fibre({});
    filled.firstLoop = 7;
    filled.FillGapsById(loops, false, kExtent);
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(filled[0].lowContact.code, kNone);
    EXPECT_EQ(filled[0].highContact.code, kNone);
}

// The candidate is the sum plus the squared distance, and it replaces a best that is negative or
// larger. At 5.5 the gap is [3, 6], so the distance is 0.5 and the candidate 1.25, which replaces
// -1 but not 1.1. With gaps asked, a position inside an interval has distance 0.
TEST(FibreIntervalList, AddNearestGapDistance)
{
    const FibreIntervalList fibre = Fibre({Covered(2, 3), Covered(6, 7)});
    struct SCase
    {
        const char* name;
        float p;
        bool inGaps;
        double best;  // before
        double after;
    };
    const SCase cases[] = {
        {"in a gap, nearer the interval above", 5.5f, true, -1, 1 + 0.25},
        {"in the first gap, nearer the extent's start", 0.5f, true, -1, 1 + 0.25},
        {"past the last interval", 9, true, 100, 1 + 1},
        {"in an interval, gaps asked: best unchanged", 2.25f, true, 0.5, 0.5},
        {"in an interval, gaps asked: the sum alone", 2.25f, true, -1, 1},
        {"in an interval", 2.25f, false, 10, 1 + 0.0625},
        {"a larger sum keeps best", 5.5f, true, 1.1, 1.1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        double sum = 1;
        double best = c.best;
        fibre.AddNearestGapDistance(sum, kExtent, best, c.p, c.inGaps);
        EXPECT_DOUBLE_EQ(best, c.after);
    }
}

TEST(SFibreInterval, MadeRecordsAndSentinels)
{
    const SFibreInterval point{4, 4, {}, {}};
    EXPECT_EQ(point.lowCross, 0);
    EXPECT_EQ(point.lowLoop, -1);
    EXPECT_EQ(Fibre({point}).size(), 1u);
    EXPECT_TRUE(IsNoContact({0, kNone}));
    // Widening to double pins the exact float values. The minimum lies above the maximum, so an
    // unset range is reversed.
    EXPECT_EQ(static_cast<double>(kUnsetRangeMin), 99999.9921875);
    EXPECT_EQ(static_cast<double>(kUnsetRangeMax), -8.888880207560043e28);
}
}  // namespace
