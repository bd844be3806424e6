/*
 * Checks CSurfaceTrimmer against contact rules that depend on x, so that the expected ends of the
 * kept pieces can be worked out by hand. A pass is built either as a frag in a database or as bare
 * points with a grid. A trimmer then gets its settings and a contact object through Setup and is
 * asked to trim. Setup takes the contact by pointer, so the tests declare the contact before the
 * trimmer and it outlives it. Interval steps such as JoinRuns, Extend, Merge and Complement are
 * also called on their own, without a trimmer.
 */
#include "plans/Stepover/SurfaceTrimmer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/MachiningBaseFixture.h"

namespace {
// A block 10 wide (x in [-5, 5]) under a ball of radius 5: the cutter
// touches it while its centre line is within 5 of the block's sides.
class CBlockContact final : public ISurfaceContact
{
public:
    // The comparison is strict, so a reach of 0 or below touches nothing, not even at x = 0. A
    // reach of 100 covers the whole of a pass from -30 to 30.
    explicit CBlockContact(double reach) : m_reach(reach) {}
    bool InContact(const Cxyz<double>& p, int /*mode*/) override { return std::abs(p.x) < m_reach; }

private:
    double m_reach;
};

// Contact inside any of the x ranges.
class CRangesContact final : public ISurfaceContact
{
public:
    explicit CRangesContact(std::vector<std::pair<double, double>> ranges) : m_ranges(ranges) {}
    bool InContact(const Cxyz<double>& p, int /*mode*/) override
    {
        // Both ends of a range are excluded, and an empty list of ranges means no contact
        // anywhere.
        for (const auto& [low, high] : m_ranges)
            if (p.x > low && p.x < high)
                return true;
        return false;
    }

private:
    std::vector<std::pair<double, double>> m_ranges;
};

STestPass Line(double x0, double x1, double step)
{
    STestPass pass;
    // The 1e-9 lets the last point through when repeated adding of step lands slightly above x1.
    // From -30 to 30 with step 1 this gives 61 points.
    for (double x = x0; x <= x1 + 1e-9; x += step) {
        // The size is read before the point is added, so the code is the index of the point that
        // follows.
        pass.codes.push_back(pass.points.size());
        pass.points.push_back({static_cast<float>(x), 0, 0});
    }
    return pass;
}

SSurfaceTrimSettings Settings(bool keepExterior = false)
{
    SSurfaceTrimSettings s;
    // The tolerance of 0.1 is also the margin the tests allow when they compare piece ends.
    // Changing it here means changing those margins too.
    s.resolution = 0.5;
    s.tolerance = 0.1;
    s.keepExterior = keepExterior;
    return s;
}

struct SFrag
{
    SFrag(CEntityDatabase& database, CEntityKey key)
        : holder(database, key, IdentityOrientation(), 0), frag(*holder.Get())
    {
    }
    // Must stay declared before frag: members are initialised in the order of declaration, and
    // frag is built from what the holder hands out.
    CFragQueriesHolder holder;
    CTrimmedFrag frag;
};

// A raw pass grid over its own points: x from 0 to length, or a closed
// square loop of the side.
struct SRawPass
{
    explicit SRawPass(double length, bool closedSquare = false) : points(false, 0, 0, 0)
    {
        std::vector<CGridVal> values;
        if (closedSquare) {
            const float s = static_cast<float>(length);
            for (const Cxyz<float> p : {Cxyz<float>{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}})
                Append(p, values);
            // The loop is closed by repeating code 0 instead of storing the first point twice:
            // four points, five codes. A side of 25 thus gives a length of 4 x 25 = 100, closing
            // side included.
            values.push_back(CGridVal::FromCode(0));
        } else {
            // Points lie 1 apart and a fraction of the length is dropped. A length of 40 gives 41
            // points, at x = 0 to 40.
            for (int i = 0; i <= static_cast<int>(length); ++i)
                Append({static_cast<float>(i), 0, 0}, values);
        }
        grid = TGridC(values.data(), values.size());
        // Set after the assignment above, which replaces the whole grid and would undo an earlier
        // flag.
        grid.closed = closedSquare;
    }
    void Append(const Cxyz<float>& p, std::vector<CGridVal>& values)
    {
        // As in Line, the code has to be taken before the point is appended, or it would name the
        // point after it.
        values.push_back(CGridVal::FromCode(points.PointCount()));
        points.AppendPoint(p);
    }
    CTrimmedFrag Frag() const { return CTrimmedFrag(FMsArray(points), FGridC(grid), 0); }
    TMsArray points;
    TGridC grid;
};

// Keeps the lengths along the frag beside the positions found at them, so that the two
// descriptions of an interval agree. It expects from <= to and does not build pieces over a seam.
FragInterval Between(const CTrimmedFrag& frag, double from, double to)
{
    return {frag.At(from), frag.At(to), from, to};
}
}  // namespace

TEST(SurfaceTrimmer, KeptEndsLieWithinTheToleranceOfTheContactLimits)
{
    // A pass at z = 0 across a block 10 wide under a ball of radius 5: the
    // contact runs from x = -10 to 10; keeping the exterior swaps the sides.
    for (const bool keepExterior : {false, true}) {
        SCOPED_TRACE(keepExterior ? "keep exterior" : "keep contact");
        SMachiningBaseDatabase db;
        const CEntityKey key = CreateTestFrag(db.database, Line(-30, 30, 1), kTypeTessToolpathMill);
        SFrag f(db.database, key);
        CBlockContact block(10);
        CSurfaceTrimmer trimmer;
        trimmer.Setup(Settings(keepExterior), &block);
        LiveWorkUnit unit;
        FragIntervalList out;
        const FragIntervalList kept = trimmer.TrimFrag(f.frag, &out, unit);
        // Keeping the exterior swaps which list holds the contact. Naming the lists by content
        // lets the same checks serve both runs.
        const FragIntervalList& contact = keepExterior ? out : kept;
        const FragIntervalList& clear = keepExterior ? kept : out;
        ASSERT_EQ(contact.size(), 1u);
        EXPECT_NEAR(contact[0].start.point.x, -10, 0.1);
        EXPECT_NEAR(contact[0].end.point.x, 10, 0.1);
        ASSERT_EQ(clear.size(), 2u);
        EXPECT_EQ(clear[0].start, f.frag.Start());
        // Compared for equality, not nearness: both lists must share the same end position, or a
        // sliver of the pass would be lost or appear twice.
        EXPECT_EQ(clear[0].end, contact[0].start) << "the complement meets the contact exactly";
        EXPECT_EQ(clear[1].start, contact[0].end);
        EXPECT_EQ(clear[1].end, f.frag.End());
    }
}

TEST(SurfaceTrimmer, WholeFragsKeepTheirKeyOrGoWholeToTheTrimmedOut)
{
    struct SCase
    {
        const char* name;
        double reach;
        bool keepExterior;
        bool kept;
    };
    // The pass runs from -30 to 30, so a reach of 100 touches all of it and a reach of 0 none. No
    // case has a contact limit on the pass, hence nothing to cut.
    const SCase cases[] = {
        {"wholly in contact", 100, false, true},
        {"wholly clear", 0, false, false},
        {"wholly clear, keeping the exterior", 0, true, true},
        {"wholly in contact, keeping the exterior", 100, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SMachiningBaseDatabase db;
        const CEntityKey key = CreateTestFrag(db.database, Line(-30, 30, 1), kTypeTessToolpathMill);
        CBlockContact block(c.reach);
        CSurfaceTrimmer trimmer;
        trimmer.Setup(Settings(c.keepExterior), &block);
        LiveWorkUnit unit;
        EntityList keys(true);
        keys.Add(key);
        EntityList out(true);
        const EntityList kept = trimmer.TrimPassList(db.database, keys, &out, unit);
        ASSERT_EQ(kept.Size(), c.kept ? 1u : 0u);
        ASSERT_EQ(out.Size(), c.kept ? 0u : 1u);
        // The key itself must come back in whichever list receives the frag, so that references to
        // an uncut pass stay good.
        EXPECT_EQ(c.kept ? kept.Elements().front() : out.Elements().front(), key)
            << "no new frag for a whole one";
    }
}

TEST(SurfaceTrimmer, RawGridsKeepTheContactPiecesOfEachGrid)
{
    SRawPass open(40);
    SRawPass clear(40);
    CRangesContact ranges({{5, 10}, {20, 25}});
    CSurfaceTrimmer trimmer;
    trimmer.Setup(Settings(), &ranges);
    LiveWorkUnit unit;
    // The result has one entry for each grid in the same order, even for a grid without points, so
    // callers can match results to grids by index.
    std::vector<TGridC> grids{open.grid, TGridC()};
    const auto kept = trimmer.Trim(FMsArray(open.points), grids, unit);
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_EQ(kept[0].size(), 2u);
    EXPECT_NEAR(kept[0][0].first.point.x, 5, 0.1);
    EXPECT_NEAR(kept[0][1].second.point.x, 25, 0.1);
    EXPECT_TRUE(kept[1].empty()) << "an empty grid keeps nothing";
}

TEST(SurfaceTrimmer, IntervalSteps)
{
    const SRawPass open(100);
    const CTrimmedFrag line = open.Frag();
    const SRawPass square(25, true);
    const CTrimmedFrag loop = square.Frag();
    ASSERT_TRUE(loop.IsClosed());
    ASSERT_DOUBLE_EQ(loop.Length(), 100);

    // Ten fine pieces 0.2 apart, one gap of 30 in the second case.
    auto pieces = [&](double bigGapAfter) {
        // Each piece is 1 long. A bigGapAfter of -1 matches no index, so the gaps are all 0.2.
        // With 4 the fifth piece ends at 6.8 and the sixth starts at 36.8.
        FragIntervalList list;
        double x = 1;
        for (int i = 0; i < 10; ++i) {
            list.push_back(Between(line, x, x + 1));
            x += 1 + (i == bigGapAfter ? 30 : 0.2);
        }
        return list;
    };
    // Gaps of 0.2 are below the limit of 25 and vanish. The result spans ten pieces and nine gaps,
    // from 1 to 12.8.
    const FragIntervalList joined = CSurfaceTrimmer::JoinRuns(line, pieces(-1), 25, false);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_DOUBLE_EQ(joined[0].from, 1);
    EXPECT_NEAR(joined[0].to, 1 + 10 + 9 * 0.2, 1e-9);
    const FragIntervalList split = CSurfaceTrimmer::JoinRuns(line, pieces(4), 25, false);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_NEAR(split[1].from - split[0].to, 30, 1e-9) << "split at the long gap";

    // Extension 0 changes nothing; an open frag's start stays its start.
    FragIntervalList two{Between(line, 0, 10), Between(line, 30, 40)};
    const FragIntervalList same = CSurfaceTrimmer::Extend(line, two, 0);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0].start, line.Start());
    // Growing by 2 would put the first start at -2, which an open frag does not have, so it stays
    // at 0. The second piece starts at 30 - 2 = 28.
    const FragIntervalList grown = CSurfaceTrimmer::Extend(line, two, 2);
    EXPECT_EQ(grown[0].start, line.Start());
    EXPECT_DOUBLE_EQ(grown[1].from, 28);
    EXPECT_NEAR(grown[1].start.point.x, 28, 1e-6);

    // On the loop, a piece extended past the seam wraps over it.
    FragIntervalList nearEnd{Between(loop, 90, 98)};
    // The piece 90 to 98 grows to 85 to 103 on a loop 100 long, and 103 comes round to 3. An
    // interval with to below from is how a piece over the seam is written.
    const FragIntervalList wrapped = CSurfaceTrimmer::Extend(loop, nearEnd, 5);
    ASSERT_EQ(wrapped.size(), 1u);
    EXPECT_LT(wrapped[0].to, wrapped[0].from) << "the seam piece ends before it starts";
    EXPECT_NEAR(wrapped[0].to, 3, 1e-9);
    // Extended over the whole loop it becomes the whole frag.
    const FragIntervalList all = CSurfaceTrimmer::Extend(loop, nearEnd, 50);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(loop.IsWhole(all[0]));
    EXPECT_TRUE(CSurfaceTrimmer::Complement(loop, all).empty());

    // Gap merging with a join gap of 0 merges nothing; overlaps merge.
    FragIntervalList close{Between(line, 0, 10), Between(line, 10.5, 20)};
    EXPECT_EQ(CSurfaceTrimmer::Merge(line, close, 1, 0).size(), 2u);
    EXPECT_EQ(CSurfaceTrimmer::Merge(line, close, 1, 1).size(), 1u);
    FragIntervalList overlapping{Between(line, 0, 10), Between(line, 5, 20)};
    const FragIntervalList merged = CSurfaceTrimmer::Merge(line, overlapping, 0, 0);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_DOUBLE_EQ(merged[0].to, 20);

    // The complement of the loop's seam piece is what lies between its ends.
    const FragIntervalList rest = CSurfaceTrimmer::Complement(loop, wrapped);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NEAR(rest[0].from, 3, 1e-9);
    EXPECT_NEAR(rest[0].to, 85, 1e-9);
}

TEST(SurfaceTrimmer, ContactOverTheSeamOfALoopIsOnePiece)
{
    // The square loop starts at (0, 0): contact near x = 0 covers both the
    // start and the end of the walk.
    const SRawPass square(25, true);
    // The low bound is below 0 because range ends are excluded: with 0 as the bound the left side
    // at x = 0 would not touch.
    CRangesContact ranges({{-1, 3}});
    CSurfaceTrimmer trimmer;
    trimmer.Setup(Settings(), &ranges);
    LiveWorkUnit unit;
    const FragIntervalList kept = trimmer.TrimFrag(square.Frag(), nullptr, unit);
    ASSERT_EQ(kept.size(), 1u);
    // The contact leaves the bottom side near length 3 and begins on the top side near 25 + 25 +
    // 22 = 72. A result cut at the seam would have been two pieces.
    EXPECT_LT(kept[0].to, kept[0].from);
    EXPECT_NEAR(kept[0].end.point.x, 3, 0.1);
    // It starts on the top side, runs down the left one (x = 0) and over
    // the seam at (0, 0).
    EXPECT_NEAR(kept[0].start.point.x, 3, 0.1);
    EXPECT_DOUBLE_EQ(kept[0].start.point.y, 25);
}

TEST(SurfaceTrimmer, SamplingFollowsTheResolution)
{
    // The step is 0.5: a pass of 1.5 is tested at 0, 0.5, 1 and 1.5. A pass of 0.3 is shorter than
    // one step but still has its far end tested.
    struct SCase
    {
        const char* name;
        double length;
        std::uint64_t tests;  // contact tests, no change of contact
    };
    const SCase cases[] = {
        {"shorter than the resolution: its two ends", 0.3, 2},
        {"three resolutions long: start and three steps", 1.5, 4},
        {"no length: the start alone", 0, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SMachiningBaseDatabase db;
        STestPass pass{{{0, 0, 0}, {static_cast<float>(c.length), 0, 0}}, {0, 1}, {}, {}};
        const CEntityKey key = CreateTestFrag(db.database, pass, kTypeTessToolpathMill);
        SFrag f(db.database, key);
        // A negative reach gives no contact, so there is no limit to narrow down and the count
        // holds the sampling alone.
        CBlockContact none(-1);
        CSurfaceTrimmer trimmer;
        trimmer.Setup(Settings(), &none);
        LiveWorkUnit unit;
        EXPECT_TRUE(trimmer.TrimFrag(f.frag, nullptr, unit).empty());
        EXPECT_EQ(trimmer.dropTests, c.tests);
    }
}

TEST(SurfaceTrimmer, KeepingTheExteriorRemovesANarrowContactBetweenSamples)
{
    // A contact 0.2 wide between samples 0.5 apart: keeping the exterior
    // must not keep the stretch over it.
    SRawPass open(10);
    // Samples at 5.0 and 5.5 are both clear and the rib from 5.15 to 5.35 lies between them, so
    // judging by the samples alone would keep the whole pass.
    CRangesContact rib({{5.15, 5.35}});
    CSurfaceTrimmer trimmer;
    trimmer.Setup(Settings(true), &rib);
    LiveWorkUnit unit;
    const FragIntervalList kept = trimmer.TrimFrag(open.Frag(), nullptr, unit);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NEAR(kept[0].end.point.x, 5.15, 0.1);
    EXPECT_NEAR(kept[1].start.point.x, 5.35, 0.1);
    // The margins above would let both ends sit at 5.25, where the two pieces meet. This demands a
    // real gap.
    EXPECT_LT(kept[0].end.point.x, kept[1].start.point.x) << "the rib is not kept";
}

TEST(SurfaceTrimmer, BadSettingsAndPointsAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase
    {
        const char* name;
        double resolution;
        double tolerance;
    };
    // NaN makes every ordered comparison false, so a test such as "value <= 0" does not catch it.
    // It therefore has cases of its own.
    const SCase cases[] = {
        {"resolution 0", 0, 0.1}, {"negative resolution", -1, 0.1}, {"NaN resolution", nan, 0.1},
        {"tolerance 0", 0.5, 0},  {"NaN tolerance", 0.5, nan},
    };
    CBlockContact block(10);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SSurfaceTrimSettings s = Settings();
        s.resolution = c.resolution;
        s.tolerance = c.tolerance;
        CSurfaceTrimmer trimmer;
        EXPECT_THROW(trimmer.Setup(s, &block), CException);
        // A refused Setup must leave the trimmer unusable, not half set with the bad values.
        EXPECT_FALSE(trimmer.IsSetUp());
    }
    SMachiningBaseDatabase db;
    // The bad point is in the middle, with finite points at both ends, so looking at the ends of
    // the pass is not enough to notice it.
    STestPass pass{{{0, 0, 0}, {static_cast<float>(nan), 0, 0}, {2, 0, 0}}, {0, 1, 2}, {}, {}};
    const CEntityKey key = CreateTestFrag(db.database, pass, kTypeTessToolpathMill);
    CSurfaceTrimmer trimmer;
    trimmer.Setup(Settings(), &block);
    LiveWorkUnit unit;
    EntityList keys(true);
    keys.Add(key);
    EXPECT_THROW(trimmer.TrimPassList(db.database, keys, nullptr, unit), CException);
}

TEST(SurfaceTrimmer, FinePiecesJoinWithinTheirCoarseStretch)
{
    // Mode 0 touches at x in (-8, -6), (6, 8) and (20, 22); the larger
    // cutter of mode 1 touches only for |x| < 9.
    class CTwoCutters final : public ISurfaceContact
    {
    public:
        bool InContact(const Cxyz<double>& p, int mode) override
        {
            // Mode 1 gives the coarse stretch from -9 to 9. The fine pieces at -8 to -6 and 6 to 8
            // lie in it, the one at 20 to 22 does not.
            if (mode == 1)
                return std::abs(p.x) < 9;
            const double a = std::abs(p.x);
            return (a > 6 && a < 8) || (p.x > 20 && p.x < 22);
        }
    };
    struct SCase
    {
        const char* name;
        double defragment;
        double allowance;
        std::vector<std::pair<double, double>> kept;
    };
    // The fine gaps are -6 to 6 and 8 to 20, both 12 wide: an allowance of 25 bridges them and 1
    // does not. With a defragment thickness of 0 nothing limits the joining to a coarse stretch,
    // so the result reaches 22.
    const SCase cases[] = {
        {"joined in the coarse stretch, the piece outside it dropped", 0.5, 25, {{-8, 8}}},
        {"apart when the gap is over the allowance", 0.5, 1, {{-8, -6}, {6, 8}}},
        {"no coarse pass: the whole frag is the coarse stretch", 0, 25, {{-8, 22}}},
        {"no coarse pass, no joining", 0, 0, {{-8, -6}, {6, 8}, {20, 22}}},
    };
    SMachiningBaseDatabase db;
    const CEntityKey key = CreateTestFrag(db.database, Line(-30, 30, 1), kTypeTessToolpathMill);
    SFrag f(db.database, key);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTwoCutters contact;
        SSurfaceTrimSettings s = Settings();
        s.defragmentThickness = c.defragment;
        s.fragmentAllowance = c.allowance;
        CSurfaceTrimmer trimmer;
        trimmer.Setup(s, &contact);
        LiveWorkUnit unit;
        const FragIntervalList kept = trimmer.TrimFrag(f.frag, nullptr, unit);
        ASSERT_EQ(kept.size(), c.kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_NEAR(kept[i].start.point.x, c.kept[i].first, 0.1);
            EXPECT_NEAR(kept[i].end.point.x, c.kept[i].second, 0.1);
        }
    }
}

TEST(SurfaceTrimmer, PiecesKeepWhatLiesInTheKeptStretches)
{
    SRawPass open(40);
    const CTrimmedFrag frag = open.Frag();
    CRangesContact ranges({{5, 10}, {20, 25}});
    CSurfaceTrimmer trimmer;
    trimmer.Setup(Settings(), &ranges);
    LiveWorkUnit unit;
    // The first piece ends at 15 and so holds just the contact from 5 to 10. The pair of default
    // positions stands for the whole pass.
    const std::vector<FragPositionPair> pieces{{frag.At(0), frag.At(15)},
                                               {FragPosition{}, FragPosition{}}};
    const std::vector<FragPositionPair> kept = trimmer.TrimPieces(frag, pieces, unit);
    // Pieces are trimmed separately and not merged with one another: the stretch from 5 to 10
    // comes once from each, and kept[2] is the second stretch of the whole pass.
    ASSERT_EQ(kept.size(), 3u) << "one of the first piece, both of the whole pass";
    EXPECT_NEAR(kept[0].first.point.x, 5, 0.1);
    EXPECT_NEAR(kept[0].second.point.x, 10, 0.1);
    EXPECT_NEAR(kept[2].first.point.x, 20, 0.1);
    EXPECT_NEAR(kept[2].second.point.x, 25, 0.1);
}
