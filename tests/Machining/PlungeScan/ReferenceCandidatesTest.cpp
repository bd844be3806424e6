#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/IntervalList.h"
#include "Geometry/MsArray.h"
#include "Machining/PlungeScan/ReferenceCandidates.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/RawRowsFixture.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"

namespace {
using P = Cxyz<double>;

// Passes stacked up a wavy wall, as an offset reference is, its cells
// sorted by height (no identifiers), with long slanted rungs that cross many
// cells.
SRawRows Wall()
{
    SRawRows rows;
    rows.identifiers = false;
    constexpr int kLevels = 6, kPoints = 700;
    for (int level = 0; level < kLevels; ++level) {
        std::vector<P> loop;
        for (int k = 0; k < kPoints; ++k) {
            const double a = 2 * M_PI * k / kPoints;
            const double radius = 20 - 0.3 * level + 0.4 * std::sin(9 * a);
            loop.push_back(
                {radius * std::cos(a), radius * std::sin(a), 0.5 * level + 0.3 * std::sin(4 * a)});
        }
        rows.AddLoop(loop);
    }
    for (int k = 0; k < 4; ++k) {
        const double a = M_PI * k / 2 + 0.3;
        rows.AddRow({CGridVal(rows.Add({-24 * std::cos(a), -24 * std::sin(a), -1})),
                     CGridVal(rows.Add({24 * std::cos(a), 24 * std::sin(a), 4}))});
    }
    return rows;
}

IntervalList ByCells(ToolBoxSet& set, const P& a, const P& b, double r, double zfac)
{
    IntervalList out;
    MeasureRadSegs3D m(a, b, r, zfac, &out);
    VisitToolBoxSet(set, m);
    return out;
}

IntervalList ByList(CReferenceCandidates& list, ToolBoxSet& set, const P& a, const P& b, double r,
                    double zfac)
{
    IntervalList out;
    MeasureRadSegs3D m(a, b, r, zfac, &out);
    list.MeasureCapsule(set, m);
    return out;
}
}  // namespace

// A gap beside the wall bisected again and again, as its refinement does,
// the samples' heights anywhere: every capsule query over the list gathered
// for the first gives the intervals of the walk over the cells, bit for bit,
// at cell sizes below and above the reach, heights scaled or not, and on
// across the next gaps that the list does not hold.
TEST(CReferenceCandidates, BisectedGapsMeasureAsTheCellsDo)
{
    SRawRows wall = Wall();
    std::mt19937 random(2087);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), across(-2.5, 2.5), z(-2, 5),
        part(0, 1), step(-0.4, 0.4);
    constexpr double kOffset = 1.3;
    std::size_t found = 0;
    for (const float size : {0.5f, 1.0f, 5.0f}) {
        ToolBoxSet& set = wall.Set(size);
        ASSERT_TRUE(set.built);
        for (const double zfac : {1.0, 3.0}) {
            CReferenceCandidates list;
            for (int gap = 0; gap < 300; ++gap) {
                SCOPED_TRACE(testing::Message()
                             << "size " << size << " zfac " << zfac << " gap " << gap);
                const double a = angle(random), d = 19 + across(random);
                P p{d * std::cos(a), d * std::sin(a), z(random)};
                P n{p.x + step(random), p.y + step(random), z(random)};
                for (int split = 0; split < 8; ++split) {
                    const IntervalList cells = ByCells(set, p, n, kOffset, zfac);
                    const IntervalList listed = ByList(list, set, p, n, kOffset, zfac);
                    ASSERT_EQ(listed.size(), cells.size());
                    for (std::size_t i = 0; i < cells.size(); ++i) {
                        EXPECT_EQ(listed[i].low, cells[i].low);
                        EXPECT_EQ(listed[i].high, cells[i].high);
                    }
                    found += cells.empty() ? 0 : 1;
                    const double t = part(random);
                    const P s{p.x + t * (n.x - p.x), p.y + t * (n.y - p.y), z(random)};
                    (part(random) < 0.5 ? n : p) = s;
                }
            }
        }
    }
    EXPECT_GT(found, 1000u) << "most gaps lie within reach of the wall";
}
