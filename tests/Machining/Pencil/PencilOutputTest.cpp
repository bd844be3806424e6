#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilFixtures.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Support/LogCapture.h"

namespace {
const double kGrooveTip = 5 * (std::sqrt(2.0) - 1);

// The planes z = |y| with a ball of radius 5, and an owner whose range
// checks can be told to refuse.
class CGrooveOwner : public CMeshPencilOwner
{
public:
    using CMeshPencilOwner::CMeshPencilOwner;
    bool NodeInRange(const CSCutLB&) override
    {
        ++rangeChecks;
        return inRange;
    }
    bool inRange = true;
    int rangeChecks = 0;
};

struct SGroove
{
    SGroove() : boundary(5, -9, 45, 11), owner(VGrooveFacets(-10, 60, 30), boundary, 5, 5, 0, -10)
    {
        net.BuildWeave(17.5f, 0, owner, 0, -1);
    }
    // A chain of drops along the valley at the given x, with its owner set.
    PencilChain& ValleyChain(const std::vector<float>& xs)
    {
        PencilChain& chain = net.chains.emplace_back();
        chain.owner = &net;
        for (float x : xs)
            chain.push_back(
                {net.DropNode(net, x, -0.01f), net.DropNode(net, x, 0.01f), false, nullptr});
        return chain;
    }
    SPencilBoundary boundary;
    CGrooveOwner owner;
    FullPencilNet net;
    SPencilLimits limits;
};

std::vector<PipePoint> PassPoints(const CPipeThinPass& pass)
{
    std::vector<PipePoint> points;
    for (const CThinSeg& seg : pass.segs)
        for (const CCurveSegBase& piece : seg.pieces) {
            if (points.empty())
                points.push_back(piece.Start());
            points.push_back(piece.End());
        }
    return points;
}

std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

double XYDistance(const PipePoint& a, const PipePoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A plateau at z = 8 for x <= 0 over a floor at z = 0, the wall between
// them taller than the ball's radius of 5: a ball rolling off the edge
// stands on it until x = 5, its tip at 3, and then drops 3 to the floor.
struct SWall
{
    static constexpr double kRadius = 5;
    static constexpr double kTop = 8;

    SWall() : boundary(-10, -9, 20, 11), owner(Facets(), boundary, kRadius, kRadius, 0, -10)
    {
        net.BuildWeave(17.5f, 0, owner, 0, -1);
    }
    static PencilMesh Facets()
    {
        PencilMesh mesh(3);
        AddQuad(mesh[0], {-20, -10, 8}, {0, -10, 8}, {0, 10, 8}, {-20, 10, 8});
        AddQuad(mesh[1], {0, -10, 8}, {0, -10, 0}, {0, 10, 0}, {0, 10, 8});
        AddQuad(mesh[2], {0, -10, 0}, {20, -10, 0}, {20, 10, 0}, {0, 10, 0});
        return mesh;
    }
    // How far the ball with its tip at p reaches into the part.
    static double Depth(double x, double tipZ)
    {
        const double cz = tipZ + kRadius;
        const double toBlock = x <= 0 ? cz - kTop : cz <= kTop ? x : std::hypot(x, cz - kTop);
        return kRadius - std::min(toBlock, cz);
    }
    SPencilBoundary boundary;
    CMeshPencilOwner owner;
    FullPencilNet net;
    SPencilLimits limits;
};
}  // namespace

// Two drops less than the least spacing apart, one on the edge and one on
// the floor past the wall: the step test keeps the chord between them, which
// cuts the edge unless it is halved until it keeps the tolerance.
TEST(PencilOutput, AChordOffTheTopOfAWallIsHalvedUntilItKeepsTheTolerance)
{
    // Unhalved, these chords cut 0.013 to 0.016 into the edge.
    for (const auto& [from, to] : {std::pair{4.985f, 5.004f}, {4.982f, 5.001f}, {5.004f, 4.985f}}) {
        SWall wall;
        const SampleSpacingTest step = wall.owner.StepTest(wall.limits);
        PencilChain& chain = wall.net.chains.emplace_back();
        chain.owner = &wall.net;
        for (float x : {from, to})
            chain.push_back({wall.net.DropNode(wall.net, x, 0), nullptr, false, nullptr});
        const float edge = std::max(chain.front().nodeA->tip.z, chain.back().nodeA->tip.z);
        const float foot = std::min(chain.front().nodeA->tip.z, chain.back().nodeA->tip.z);
        ASSERT_GT(edge, 3.3f);
        ASSERT_LT(foot, 0.01f);
        CPipeThinToolpath toolpath(CPipeThinSettings{}, CPipeThinSettings{});
        wall.net.WritePencilPaths(toolpath, chain, 0, step, false);
        const std::vector<PipePoint> points = PassPoints(toolpath.passes.front());
        ASSERT_GE(points.size(), 2u);
        double deepest = 0;
        for (std::size_t k = 1; k < points.size(); ++k)
            for (int i = 0; i <= 400; ++i) {
                const double t = i / 400.0;
                const PipePoint& a = points[k - 1];
                const PipePoint& b = points[k];
                deepest =
                    std::max(deepest, SWall::Depth(a.x + t * (b.x - a.x), a.z + t * (b.z - a.z)));
            }
        EXPECT_LE(deepest, wall.limits.tolerance) << "from " << from << " to " << to;
    }
}

TEST(PencilOutput, VGrooveChainIsOnePassOfKind25AlongTheValley)
{
    SGroove groove;
    LiveWorkUnit unit;
    const SampleSpacingTest step = groove.owner.StepTest(groove.limits);
    ASSERT_TRUE(groove.net.Build(groove.owner.BiTangentTest(groove.limits), step, unit));
    ASSERT_EQ(groove.net.chains.size(), 1u);
    CPipeThinToolpath toolpath(CPipeThinSettings{}, CPipeThinSettings{});
    groove.net.WritePencilPaths(toolpath, groove.net.chains.front(), 0.5f, step, false);
    ASSERT_EQ(toolpath.passes.size(), 1u);
    EXPECT_EQ(toolpath.passKinds, std::vector<std::int32_t>{25});
    const std::vector<PipePoint> points = PassPoints(toolpath.passes.front());
    ASSERT_GT(points.size(), 2u);
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_LE(std::abs(points[k].y), groove.limits.minimum);
        EXPECT_NEAR(points[k].z, kGrooveTip + 0.5, groove.limits.tolerance);
        if (k > 0) {
            EXPECT_LE(XYDistance(points[k - 1], points[k]), groove.limits.maxStep + 1e-6);
        }
    }
}

TEST(PencilOutput, LoopedChainRepeatsItsFirstPointAndLowestFlagWritesTheLowerNode)
{
    SGroove groove;
    PencilChain& chain = groove.net.chains.emplace_back();
    chain.owner = &groove.net;
    chain.startId = chain.endId = 7;
    // Triangle of drops on the two walls: nodeB lies lower than nodeA.
    for (float x : {10.f, 20.f, 15.f})
        chain.push_back({groove.net.DropNode(groove.net, x, -3),
                         groove.net.DropNode(groove.net, x, 1), false, nullptr});
    groove.owner.inRange = false;
    CPipeThinToolpath toolpath(CPipeThinSettings{}, CPipeThinSettings{});
    groove.net.WritePencilPaths(toolpath, chain, 0, groove.owner.StepTest(groove.limits), true);
    EXPECT_EQ(groove.owner.rangeChecks, 0) << "every point is in range";
    const std::vector<PipePoint> points = PassPoints(toolpath.passes.front());
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points.front(), points.back());
    for (const PipePoint& p : points)
        EXPECT_FLOAT_EQ(static_cast<float>(p.y), 1.0f);
    for (const CThinSeg& seg : toolpath.passes.front().segs)
        for (const CCurveSegBase& piece : seg.pieces)
            EXPECT_EQ(piece.signal, 1);
}

TEST(PencilOutput, WideStepsGetDropsLoggedOnceForTheMainStretchOnly)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    SGroove groove;
    PencilChain& chain = groove.ValleyChain({10, 14});
    // The start corner far off the first item, the end corner its own node.
    chain.startCorner = groove.net.DropNode(groove.net, 6, -0.01f);
    chain.endCorner = chain.back().nodeA;
    const SampleSpacingTest step = groove.owner.StepTest(groove.limits);
    CPipeThinToolpath toolpath(CPipeThinSettings{}, CPipeThinSettings{});
    groove.net.WritePencilPaths(toolpath, chain, 0, step, false);

    const std::vector<PipePoint> points = PassPoints(toolpath.passes.front());
    EXPECT_DOUBLE_EQ(points.front().x, 6);
    EXPECT_DOUBLE_EQ(points.back().x, 14) << "the end corner is not added again";
    for (std::size_t k = 1; k < points.size(); ++k)
        EXPECT_LE(XYDistance(points[k - 1], points[k]), groove.limits.maxStep);
    // 10 to 14 halved down to steps of 1: 3 drops; as many from 6 to 10.
    const std::vector<std::string> lines =
        LinesWith(log.window.Texts(), "Unexpected points required in pencilpath ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("pencilpath 3"), std::string::npos) << lines.front();
    EXPECT_EQ(points.size(), 2u + 3u + 1u + 3u) << "the start extension is refined too";
}

TEST(PencilOutput, InRangeFlagsComeFromTheOwnerAndItemsWithoutPositionAreLeftOut)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    SGroove groove;
    PencilChain& chain = groove.ValleyChain({10, 10.5f});
    chain.insert(std::next(chain.begin()), PencilChainItem{});
    groove.owner.inRange = false;
    CPipeThinToolpath toolpath(CPipeThinSettings{}, CPipeThinSettings{});
    groove.net.WritePencilPaths(toolpath, chain, 0, groove.owner.StepTest(groove.limits), false);
    const std::vector<PipePoint> points = PassPoints(toolpath.passes.front());
    ASSERT_EQ(points.size(), 2u);
    for (const PipePoint& p : points)
        EXPECT_GT(p.x, 9) << "no move to the origin";
    EXPECT_EQ(groove.owner.rangeChecks, 2);
    EXPECT_EQ(toolpath.passes.front().segs.front().pieces.front().signal, -1);
    EXPECT_EQ(LinesWith(log.window.Texts(), "without a position").size(), 1u);
    // The item itself still answers the origin when asked.
    const Cxyz<float> origin = PencilChainItem{}.Position(3, false);
    EXPECT_EQ(origin, (Cxyz<float>{0, 0, 0}));
}

TEST(PencilOutput, ExtendChainEndsAddsOnlyCornersStandingOffAndClosesLoops)
{
    SGroove groove;
    const SampleSpacingTest step = groove.owner.StepTest(groove.limits);
    PencilChain& open = groove.ValleyChain({10, 11});
    open.startCorner = groove.net.DropNode(groove.net, 8, 0);
    open.endCorner = groove.net.DropNode(groove.net, 11, -0.01f);  // the end item's place again
    groove.net.ExtendChainEnds(open, 0, step);
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open.front().nodeA, open.startCorner);
    EXPECT_EQ(open.front().nodeB, open.startCorner);

    PencilChain& loop = groove.ValleyChain({10, 11, 12});
    loop.startId = loop.endId = 4;
    groove.net.ExtendChainEnds(loop, 0, step);
    ASSERT_EQ(loop.size(), 4u);
    EXPECT_EQ(loop.back().nodeA, loop.front().nodeA);
}
