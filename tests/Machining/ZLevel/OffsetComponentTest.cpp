/*
 * Runs OffsetComponent on one triangular pocket and checks the passes it records: their kinds,
 * links, corner distances and smoothing arcs. CParameterFixture plays the plan out of a table;
 * SComponent builds and labels the pocket's Voronoi diagram once, and its Run hands that diagram,
 * a fresh record and the plan to OffsetComponent. Kinds and CornerDistances reduce the record to
 * plain lists for comparison. Runs on one SComponent share its diagram, and the tests assert built
 * before they call Run. The chain and link functions are tested apart, on loops and links written
 * out by hand.
 */
#include "Machining/ZLevel/OffsetComponent.h"
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/ZLevel/LevelPasses.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Voronoi/XoiTestSupport.h"

namespace {
constexpr double kOffset = 1;
// Drawn kOffset larger than the wanted shape: after the component's offset of 1 the outermost pass
// has an inradius of 10, with its corners 20 from the origin.
const Loop2 kTriangle = RegularPolygon({0, 0}, 10 + kOffset, 3);

// The plan's parameters as a table; what it does not hold reads 0 or false.
class CParameterFixture : public IOffsetComponentPlan
{
public:
    // Ids left out here, such as kParamProfileSmoothing and kParamAntiVibration, read as 0 and
    // stay off until a test stores a value for them.
    CParameterFixture()
    {
        values = {{kParamVoronoiPolyEpsilon, 1e-6},
                  {kParamRadRadialPrecision, 1e-4},
                  {kParamRadAvoidBottleneck, 0.5},
                  {kParamMinOffset, 2},
                  {kParamRadExtra, 2},
                  {kParamThinOffsetCurveTolerance, 0.01},
                  {kParamProfileSmoothingMaxRadius, 1}};
        settings.tolerance = 0.01;
    }
    // Kept apart from values, so a test can give a parameter a number and still have the plan deny
    // that it is declared.
    bool DeclaresParameter(std::int32_t id) const override { return declared.count(id) != 0; }
    double RealParameter(std::int32_t id) const override
    {
        const auto it = values.find(id);
        return it == values.end() ? 0 : it->second;
    }
    bool BoolParameter(std::int32_t id) const override { return RealParameter(id) != 0; }
    double EngineValue(std::int32_t id) const override { return RealParameter(id); }
    bool ZigZag() const override { return zigZag; }
    CPipeThinToolpath& OutputPasses() override { return output; }
    const CPipeThinSettings& OutputSettings() const override { return settings; }

    std::map<std::int32_t, double> values;
    std::set<std::int32_t> declared;
    bool zigZag = false;
    CPipeThinToolpath output;
    CPipeThinSettings settings;
};

struct SComponent
{
    // Labelling needs a finished diagram, so it is skipped when Build fails; built then stays
    // false and Run must not be called.
    explicit SComponent(const std::vector<Loop2>& loops) : pocket(loops), voronoi(MakeDiagram())
    {
        built = pocket.Build(voronoi);
        if (built)
            LabelOffsetRegions(voronoi, kOffset);
    }
    // Each call starts with an empty record and a new work unit but reuses the labelled diagram,
    // so comparing two runs relies on the first leaving the diagram fit for the second. The 5 is
    // the height CornerDistances expects of the points.
    CLevelPasses Run(CParameterFixture& plan, std::int32_t mode)
    {
        CLevelPasses record;
        LiveWorkUnit unit;
        OffsetComponent(plan, record, voronoi, 0, kOffset, mode, 5, unit);
        return record;
    }
    SPocket pocket;
    VoiDiagram voronoi;
    bool built = false;
};

std::vector<std::int32_t> Kinds(const CLevelPasses& record)
{
    std::vector<std::int32_t> kinds;
    for (const TGridC& grid : record.passGrids)
        kinds.push_back(grid.passKind);
    return kinds;
}

// The distance of a pass's vertices from the incentre: twice the inradius
// for the corners of a triangle.
std::vector<double> CornerDistances(const CLevelPasses& record, const TGridC& grid)
{
    FGridC view(grid);
    std::vector<double> distances;
    for (std::uint64_t p = 0; p < view.count; ++p) {
        // A grid stores codes, not coordinates: the code at p yields an index into passPoints,
        // which the record's passes share.
        const Cxyz<float> q = record.passPoints.Point(GetGridPoint(view, p).PointIndex());
        distances.push_back(std::hypot(q.x, q.y));
        // ASSERT cannot be used in a function that returns a value, so a wrong height is reported
        // here and the loop goes on.
        EXPECT_EQ(q.z, 5);
    }
    return distances;
}

// Entry i lists the outer loops of loop i by index: {{}, {0}} makes loop 0 without an outer and
// loop 1 with loop 0 as its outer.
PositionOffsets LoopsWithOuters(const std::vector<std::vector<std::int32_t>>& outers)
{
    PositionOffsets loops;
    for (const auto& outer : outers) {
        PositionOffset& loop = loops.emplace_back();
        loop.Outer.assign(outer.begin(), outer.end());
    }
    return loops;
}
}  // namespace

// The inradius falls by 3 a pass, 10, 7, 4, 1, which puts the corners at 20, 14, 8 and 2. A fifth
// pass would need an inradius of -2, so four is the full count.
TEST(OffsetComponent, TrianglePassesStepInwardsInAnAreaMode)
{
    SComponent triangle({kTriangle});
    ASSERT_TRUE(triangle.built);
    CParameterFixture plan;
    const CLevelPasses record = triangle.Run(plan, 2);
    EXPECT_EQ(record.toolpathType, kTypeTessToolpathAreaClear);
    ASSERT_EQ(Kinds(record), (std::vector<std::int32_t>{30, 32, 32, 32}));
    EXPECT_EQ(record.links, (std::vector<LevelLink>{{1, 0}, {2, 1}, {3, 2}}));
    EXPECT_NEAR(record.peakX, 0, 1e-4);
    EXPECT_NEAR(record.peakY, 0, 1e-4);
    for (std::size_t i = 0; i < record.passGrids.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<double> d = CornerDistances(record, record.passGrids[i]);
        // Asserted rather than expected, because the closing check below reads entry 3 of the
        // grid.
        ASSERT_EQ(d.size(), 4u);  // three corners and the closing one
        for (const double r : d)
            EXPECT_NEAR(r, 2 * (10 - 3.0 * i), 1e-3);
        // Closed: the pass ends on its first point.
        FGridC view(record.passGrids[i]);
        EXPECT_EQ(record.passPoints.Point(GetGridPoint(view, 0).PointIndex()),
                  record.passPoints.Point(GetGridPoint(view, 3).PointIndex()));
    }
    EXPECT_TRUE(plan.output.passes.empty());
}

// Modes 0 and 1 stop at the boundary pass and so have nothing to link. In mode 4 zig-zag changes
// the recorded type, while kinds and links stay the same.
TEST(OffsetComponent, KindsOfTheModes)
{
    SComponent triangle({kTriangle});
    ASSERT_TRUE(triangle.built);
    struct SCase
    {
        const char* name;
        std::int32_t mode;
        bool zigZag;
        std::int32_t type;
        std::vector<std::int32_t> kinds;
        bool links;
    } cases[] = {
        {"waterline", 0, false, kTypeTessToolpathWaterline, {30}, false},
        {"above a flat", 1, false, kTypeTessToolpathAreaClear, {30}, false},
        {"horizontal area", 4, false, kTypeTessToolpathHorizontalArea, {30, 32, 32, 32}, true},
        {"zig-zag", 4, true, kTypeTessToolpathAreaClear, {30, 32, 32, 32}, true},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        CParameterFixture plan;
        plan.zigZag = test.zigZag;
        plan.values[kParamMachHorzAreaPassOutToIn] = 1;
        const CLevelPasses record = triangle.Run(plan, test.mode);
        EXPECT_EQ(record.toolpathType, test.type);
        EXPECT_EQ(Kinds(record), test.kinds);
        // One boundary loop: no pass to cut outwards from, nothing turned.
        if (test.links)
            EXPECT_EQ(record.links, (std::vector<LevelLink>{{1, 0}, {2, 1}, {3, 2}}));
        else
            EXPECT_TRUE(record.links.empty());
    }
}

TEST(OffsetComponent, AntiVibrationChangesOnlyTheFirstStepWhenDeclared)
{
    SComponent triangle({kTriangle});
    ASSERT_TRUE(triangle.built);
    CParameterFixture plain;
    const CLevelPasses usual = triangle.Run(plain, 2);

    // Has the anti-vibration values without the declaration; equal kinds also mean an equal number
    // of passes.
    CParameterFixture undeclared;
    undeclared.values[kParamAntiVibration] = 1;
    undeclared.values[kParamAntiVibrationStepin] = 0.5;
    EXPECT_EQ(Kinds(triangle.Run(undeclared, 2)), Kinds(usual));

    // The copy carries both values over, so the declaration is the only parameter difference from
    // the plan before.
    CParameterFixture declared = undeclared;
    declared.declared.insert(kParamAntiVibration);
    const CLevelPasses stepped = triangle.Run(declared, 2);
    ASSERT_GE(stepped.passGrids.size(), 2u);
    // Pass 0 is the boundary itself; pass 1 is the first whose place depends on the step.
    EXPECT_NE(CornerDistances(stepped, stepped.passGrids[1]),
              CornerDistances(usual, usual.passGrids[1]));
}

TEST(SplitLoopChains, ChainsAndMergesAndTheOutToInReversal)
{
    // Loops 0 and 2 have no outer and start chains, which 1 and 3 continue. Loop 4 has two outers,
    // so it is a merge and starts a chain of its own, continued by 5.
    const PositionOffsets loops = LoopsWithOuters({{}, {0}, {}, {2}, {1, 3}, {4}});
    std::vector<LoopChain> chains;
    std::vector<std::int32_t> merges;
    SplitLoopChains(loops, chains, merges);
    EXPECT_EQ(chains, (std::vector<LoopChain>{{0, 1}, {2, 3}, {4, 5}}));
    EXPECT_EQ(merges, (std::vector<std::int32_t>{4}));

    CLevelPasses record;
    // Pass i stands for loop i and holds no points, only its kind. Links {4, 1} and {4, 3} are the
    // two chains meeting at the merge.
    for (const std::int32_t kind : {30, 32, 31, 32, 32, 32})
        record.passGrids.emplace_back().passKind = kind;
    record.links = {{1, 0}, {3, 2}, {4, 1}, {4, 3}, {5, 4}};
    // The ranges index the links: 0, 2 and 4 are {1, 0}, {4, 1} and {5, 4}, the same three that
    // are turned below.
    EXPECT_EQ(FindChainLinkRanges(record, 0, chains, merges),
              (std::vector<LinkRange>{{0, 0}, {2, 2}, {4, 4}}));
    ReverseOutToInLinks(record, loops);
    // The turned links now lead from pass 0, of kind 30, through 1 and 4 to 5. The run that starts
    // at pass 2, of kind 31, keeps {3, 2} and {4, 3}.
    EXPECT_EQ(record.links, (std::vector<LevelLink>{{0, 1}, {3, 2}, {1, 4}, {4, 3}, {4, 5}}));

    std::vector<LoopChain> none;
    std::vector<std::int32_t> noMerges;
    SplitLoopChains(PositionOffsets(), none, noMerges);
    // Without loops the result is still one chain, {0, 0}, so an empty chain list cannot serve as
    // the sign of no loops.
    EXPECT_EQ(none, (std::vector<LoopChain>{{0, 0}}));
}

TEST(OffsetComponent, SmoothedCornersAreArcsAndPassesStillClose)
{
    SComponent triangle({kTriangle});
    ASSERT_TRUE(triangle.built);
    CParameterFixture plan;
    plan.values[kParamProfileSmoothing] = 1;
    plan.values[kParamProfileSmoothingCornerTolerance] = 0.5;
    plan.values[kParamProfileSmoothingCornerOffsetTolerance] = 0.5;
    const CLevelPasses record = triangle.Run(plan, 2);
    ASSERT_GE(record.passGrids.size(), 2u);
    for (std::size_t i = 0; i < record.passGrids.size(); ++i) {
        SCOPED_TRACE(i);
        FGridC view(record.passGrids[i]);
        std::size_t arcs = 0;
        // Starts at 1 because an arc is measured from the point stored just before its centre.
        for (std::uint64_t p = 1; p < view.count; ++p) {
            const CGridVal code = GetGridPoint(view, p);
            if (!code.IsPlanarArcCentre())
                continue;
            ++arcs;
            const Cxyz<float> centre = record.passPoints.Point(code.PointIndex());
            const Cxyz<float> from =
                record.passPoints.Point(GetGridPoint(view, p - 1).PointIndex());
            const double radius = std::hypot(from.x - centre.x, from.y - centre.y);
            if (i == 0) {
                // The radius limit is checked on the boundary pass alone; the passes further in
                // are checked for their number of arcs.
                EXPECT_LE(radius, plan.RealParameter(kParamProfileSmoothingMaxRadius) + 1e-4);
            }
        }
        if (i > 0) {
            EXPECT_EQ(arcs, 3u);  // one a corner
        }
        const Cxyz<float> first = record.passPoints.Point(GetGridPoint(view, 0).PointIndex());
        const Cxyz<float> last =
            record.passPoints.Point(GetGridPoint(view, view.count - 1).PointIndex());
        EXPECT_NEAR(first.x, last.x, 1e-5);
        EXPECT_NEAR(first.y, last.y, 1e-5);
    }
}
