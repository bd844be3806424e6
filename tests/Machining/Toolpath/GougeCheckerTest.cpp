/*
 * Tests the toolpath checker on small frags built by hand: gouges, gaps between frags, arcs with
 * unequal radii and frags of no length. The fixture makes frags in the database of a captured log,
 * gathers them into a collection and builds a checker over it. The checker then fills a list of
 * records that the test compares with worked positions and distances. Gouge checks need a triangle
 * test, which a plain collection does not supply, so the fixture puts in a flat plane.
 */
#include "Machining/Toolpath/GougeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Support/LogCapture.h"
#include "Support/TestToolpaths.h"

namespace {

// The plane z = 0: a tool lowered from below it rises to it.
class CFlatPlane final : public IGougeTest
{
public:
    std::pair<std::int32_t, double> Drop(const Cxyz<double>& p, const CCutter&, const CCutter&,
                                         double) const override
    {
        // The second value is the lift the tool needs: a point at z = -0.5 gives {1, 0.5}, one at
        // zero or above gives {0, 0}. The cutters and the last argument play no part.
        return p.z < 0 ? std::pair<std::int32_t, double>{1, -p.z} : std::pair{0, 0.0};
    }
};

SCheckerTool Tool()
{
    SCheckerTool tool;
    tool.cutter.InitFromRadii(3, 0);
    return tool;
}

struct ToolpathChecker : ::testing::Test
{
    CEntityKey Collection(const std::vector<CEntityKey>& frags)
    {
        return CreatePassesCollection(Database(), frags);
    }
    CEntityKey Line(Cxyz<float> a, Cxyz<float> b, std::int32_t type = kTypeTessToolpathMill)
    {
        return CreateTestFrag(Database(), {{a, b}, {0, 1}, {}, {}}, type);
    }
    // A checker over the collection whose gouges are tested on the plane.
    std::unique_ptr<CToolpathChecker> Checker(CEntityKey collection, SCheckerSettings settings)
    {
        auto checker = std::make_unique<CToolpathChecker>(Database(), collection, settings, Tool());
        // Replaces whatever the constructor left here. Without a triangle test CheckGouges reports
        // that it did not run, so this must come before the first check.
        checker->triangleMachining = std::make_unique<CFlatPlane>();
        return checker;
    }
    bool Logged(const std::string& text)
    {
        // Searches the whole text captured so far in this test, so a line logged by an earlier
        // checker also counts.
        const std::vector<std::string> lines = captured.window.Texts();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }
    CEntityDatabase& Database() { return captured.database; }

    SCapturedLogDatabase captured;
};
}  // namespace

TEST_F(ToolpathChecker, GougesBelowAPlaneAtEverySample)
{
    // The segment is 10 long and both its ends are sampled, so a step of 2.5 gives 10 / 2.5 + 1 =
    // 5 samples, and a step of 40 still gives 2. A limit of 0 sets no limit; a limit of 3 stops
    // the walk at the third gouge, so there are 3 drops too.
    struct SCase
    {
        const char* name;
        float height;
        double step, limit;
        std::size_t gouges;
        std::int32_t drops;
    } cases[] = {
        {"below, a quarter step", -0.5f, 2.5, 0, 5, 5},
        {"above", 0.5f, 2.5, 0, 0, 5},
        {"below, step longer than the segment", -0.5f, 40, 0, 2, 2},
        {"below, limit 3", -0.5f, 2.5, 3, 3, 3},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        const CEntityKey frag = Line({0, 0, test.height}, {10, 0, test.height});
        SCheckerSettings settings;
        settings.step = test.step;
        settings.errorLimit = test.limit;
        const auto checker = Checker(Collection({frag}), settings);
        std::list<GougeRecord> gouges;
        const SGougeCheckResult result = checker->CheckGouges(gouges, nullptr);
        EXPECT_TRUE(result.ran);
        EXPECT_EQ(gouges.size(), test.gouges);
        // The drops are counted apart from the gouges: above the plane there are still 5 drops but
        // no gouge.
        EXPECT_EQ(checker->dropCount, test.drops);
        for (const GougeRecord& g : gouges) {
            EXPECT_EQ(g.frag, frag);
            EXPECT_EQ(g.kind, GougeRecord::kTip);
        }
    }
}

TEST_F(ToolpathChecker, FiveAxisToolpathsAreReportedNotCheckedOneByOne)
{
    // The third list, one direction for each point, is what sets this frag apart from those that
    // Line makes.
    const CEntityKey fiveAxis =
        CreateTestFrag(Database(), {{{0, 0, -1}, {10, 0, -1}}, {0, 1}, {{0, 0, 1}, {0, 0, 1}}, {}},
                       kTypeTessToolpathMill);
    const CEntityKey threeAxis = Line({10, 0, -1}, {20, 0, -1});
    SCheckerSettings settings;
    // The three-axis frag is 10 long, so this step samples it at x = 10, 15 and 20, which gives
    // the three gouges expected below.
    settings.step = 5;
    const auto checker = Checker(Collection({fiveAxis, threeAxis}), settings);
    std::list<GougeRecord> gouges;
    const SGougeCheckResult result = checker->CheckGouges(gouges, nullptr);
    ASSERT_EQ(result.notChecked.size(), 1u);
    EXPECT_TRUE(Logged("CHECKER: Gouge Checker .. No Support For Five Axis Toolpaths"));
    // The three-axis frag after it is still checked.
    EXPECT_EQ(gouges.size(), 3u);
    for (const GougeRecord& g : gouges)
        EXPECT_EQ(g.frag, threeAxis);
}

TEST_F(ToolpathChecker, AnEmptyWalkOrNoTriangleTestLogsAndChecksNothing)
{
    const CEntityKey empty = Collection({});
    // Built directly and not through Checker(), so no plane is put in and the settings keep their
    // defaults.
    CToolpathChecker checker(Database(), empty, SCheckerSettings(), Tool());
    std::list<GougeRecord> gouges;
    EXPECT_FALSE(checker.CheckGouges(gouges, nullptr).ran);
    EXPECT_TRUE(Logged("CHECKER: Gouge Checker .. Supplied Toolpath Empty?"));

    // A collection has no surfaces plan behind it: no triangle test is built.
    CToolpathChecker noSurfaces(Database(), Collection({Line({0, 0, 0}, {1, 0, 0})}),
                                SCheckerSettings(), Tool());
    EXPECT_FALSE(noSurfaces.HasSurfaces());
    EXPECT_FALSE(noSurfaces.CheckGouges(gouges, nullptr).ran);
    EXPECT_TRUE(Logged("CHECKER: Gouge Checker .. Triangle Machining Class Not Constructed"));
    // The list is shared by both checkers, so this shows that neither of them added a record.
    EXPECT_TRUE(gouges.empty());
}

TEST_F(ToolpathChecker, GapsUnlessTheEarlierFragIsARapidBreak)
{
    SCheckerSettings settings;
    // Compared with squared distances: the step from x = 10 to 12 gives 4, beyond the limit, and
    // the one from 20 to 20.5 gives 0.25, within it.
    settings.gapToleranceSquared = 1;
    // Only the first frag takes this type, so the second round shows the same gap of 2 being
    // passed over because of the frag before it.
    for (const std::int32_t type : {kTypeTessToolpathMill, kTypeTessToolpathRapidBreak}) {
        SCOPED_TRACE(type);
        const CEntityKey first = Line({0, 0, 0}, {10, 0, 0}, type);
        const CEntityKey second = Line({12, 0, 0}, {20, 0, 0});
        // Within the tolerance of the second's end.
        const CEntityKey third = Line({20.5f, 0, 0}, {30, 0, 0});
        const auto checker = Checker(Collection({first, second, third}), settings);
        std::list<GapRecord> gaps;
        checker->CheckGaps(gaps);
        if (type == kTypeTessToolpathRapidBreak) {
            EXPECT_TRUE(gaps.empty());
            // The checks below read the front record, which does not exist in this round.
            continue;
        }
        ASSERT_EQ(gaps.size(), 1u);
        EXPECT_EQ(gaps.front().laterStart, (Cxyz<double>{12, 0, 0}));
        EXPECT_EQ(gaps.front().earlierEnd, (Cxyz<double>{10, 0, 0}));
        EXPECT_DOUBLE_EQ(gaps.front().distance, 2);
    }
}

TEST_F(ToolpathChecker, ArcsWhoseRadiiDisagreeAndNullFrags)
{
    // From radius 10 to radius 10.02 about the origin, flat.
    const CEntityKey arc = CreateTestFrag(
        Database(),
        {{{10, 0, 0}, {0, 0, 0}, {0, 10.02f, 0}}, {0, kAnticlockwiseArc | 1, 2}, {}, {}},
        kTypeTessToolpathMill);
    // Both ends are the same point, so the frag has a segment but no length. The arc frag in the
    // same collection must not be listed with it.
    const CEntityKey null = Line({5, 5, 0}, {5, 5, 0});
    SCheckerSettings settings;
    // The end lies 0.02 farther from the centre than the start, twice this tolerance, so the arc
    // is reported with that difference as its value.
    settings.arcRadiusTolerance = 0.01;
    const auto checker = Checker(Collection({arc, null}), settings);
    std::list<ArcRecord> arcs;
    checker->CheckArcs(arcs);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs.front().kind, ArcRecord::kRadius);
    // The points are floats and 10.02 has no exact float, hence the loose comparison.
    EXPECT_NEAR(arcs.front().value, 0.02, 1e-5);
    std::list<NullFragRecord> nulls;
    checker->CheckNullFrags(nulls);
    ASSERT_EQ(nulls.size(), 1u);
    EXPECT_EQ(nulls.front().frag, null);
    EXPECT_EQ(nulls.front().point, (Cxyz<double>{5, 5, 0}));
}
