#include "Machining/FragOrder/LinkMovementConnect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "Core/MathConstants.h"
#include "Geometry/ArcSpan2D.h"
#include "Machining/FragOrder/LinkMoveFixture.h"
#include "Machining/Pencil/PencilFixtures.h"
#include "Support/FailureText.h"

namespace {
using Node = CLinkMovementBase::Node;
using Settings = CLinkMovementConnect::SSettings;

double Radians(double degrees)
{
    return degrees * Pi / 180;
}

std::vector<LinkFacet> Floor()
{
    std::vector<LinkFacet> facets;
    AddFloor(facets, -20, -40, 120, 40);
    return facets;
}

// The floor with a block 10 high across the whole width, x in [40, 60].
std::vector<LinkFacet> FloorWithBlock()
{
    std::vector<LinkFacet> facets = Floor();
    AddBlock(facets, 40, -40, 60, 40, 10);
    return facets;
}

// A point of the path at p for the machining cutter.
CSCutLConnect Element(const Cxyz<double>& p, std::uint8_t flags = 0)
{
    CSCutLConnect element;
    element.SetPosition(p);
    element.kindFlags = flags;
    element.cutterChoice = 0;
    return element;
}

Node Add(CLinkMovementBase& move, const Cxyz<double>& p, std::uint8_t flags = 0)
{
    return move.InsertElementBefore(move.end(), Element(p, flags), 0, 0);
}

// The path of a one-piece link from `from` to `to`, its piece raised where
// it would cut the model as the linker raises a link's pieces; whether it
// was into raised.
std::vector<CSCutLConnect> RaisedPiecePath(ILinkMoveLinker& linker, SLinkModel& model,
                                           const Cxyz<double>& from, const Cxyz<double>& to,
                                           bool* raised = nullptr)
{
    OrderedFragEntry style;
    style.kind = 1;
    CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, &style, Settings{});
    Add(move, from);
    Add(move, to);
    move.RaiseCuttingPieces(move.begin(), std::prev(move.end()));
    if (raised)
        *raised = move.Raised();
    return PathNodes(move);
}

std::vector<std::string> WarningsOf(SLinkModel& model)
{
    std::vector<std::string> warnings;
    for (const auto& line : model.window.Lines())
        if (line.level == kLogWarning)
            warnings.push_back(line.text);
    return warnings;
}

// The hand figure of a link over the block: up by the end clearance, along
// the tangent onto the rounded envelope of the block's edge (a quarter
// circle of the ball's radius about the edge's height less the radius,
// raised by the middle's clearance), across the top and down again.
double BlockLinkLength(double endClearance, double middleClearance, double r)
{
    const double px = 0, pz = endClearance;
    const double cx = 40, cz = 10 - r + middleClearance;
    const double d = std::hypot(cx - px, cz - pz);
    const double tangent = std::sqrt(d * d - r * r);
    const double theta = std::atan2(pz - cz, px - cx) - std::acos(r / d);
    const double wrapped = theta < 0 ? theta + TwoPi : theta;
    const double arc = (wrapped - Pi / 2) * r;
    return 2 * endClearance + 2 * (tangent + arc) + 20;
}
}  // namespace

TEST(CLinkMovementConnect, LinkOverABlockTopsOutByStyle)
{
    SLinkModel model(FloorWithBlock(), 5);
    // The chords between the path's points on the rounded edge lie this
    // far inside it at most: within the tolerance, no piece climbs.
    model.spacing.chordTolerance = 0.01;
    CTestLinker linker(model);
    struct Case
    {
        std::int32_t style;
        double top;
        double middleClearance;
    };
    for (const Case& c : {Case{1, 10, 0}, Case{2, 12, 2}}) {
        SCOPED_TRACE(c.style);
        OrderedFragEntry style;
        style.kind = c.style;
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 2, &style, Settings{});
        move.BuildLink({0, 0, 0}, {100, 0, 0}, true);
        ASSERT_FALSE(move.Failed());
        double top = -1e9;
        for (const CSCutLConnect& n : PathNodes(move)) {
            ASSERT_FALSE(n.IsArcCentre());
            top = std::max(top, n.z);
            const double allowance = n.cutterChoice == 0 ? 0 : 2;
            EXPECT_GE(n.z, model.Tip(n.x, n.y) + allowance - 1e-6) << n.x << " " << n.y;
        }
        EXPECT_NEAR(top, c.top, 1e-6);
        EXPECT_NEAR(move.TopHeight(), c.top, 1e-6);
        EXPECT_TRUE(move.Raised());
        // The climb meets the envelope at a drop, up to a drop spacing past
        // the tangent point: a little longer than the hand figure.
        EXPECT_NEAR(move.LinkLength(), BlockLinkLength(2, c.middleClearance, 5), 0.1);
    }
}

// The middle of a connect, past the clear zone at each end, goes at rapid:
// whatever the style, it stands the middle's clearance over the model, or
// the stock an earlier plan left there would meet a rapid. The plain style
// lifts no other link by it.
TEST(CLinkMovementConnect, RapidMiddleOfAConnectStandsItsClearanceOverTheModel)
{
    SLinkModel model(FloorWithBlock(), 5);
    model.spacing.chordTolerance = 0.01;
    CTestLinker linker(model);
    for (const std::int32_t kind : {1, 2}) {
        SCOPED_TRACE(kind);
        OrderedFragEntry style;
        style.kind = kind;
        Settings settings;
        settings.clearSurfaceWithin = 2;
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 2, &style, settings);
        move.ConnectPoints({0, 0, 0}, {100, 0, 0});
        ASSERT_FALSE(move.Failed());
        // The zone's edges, 2 along from each end, are where the path
        // changes cutter on its climb: the pieces between the rapid's other
        // points are tested.
        const auto lifted = [](const CSCutLConnect& n) {
            return n.cutterChoice == kChoiceClearance && std::abs(n.x - 2) > 1e-6 &&
                   std::abs(n.x - 98) > 1e-6;
        };
        const std::vector<CSCutLConnect> nodes = LinkNodes(move);
        std::size_t rapid = 0;
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
            const CSCutLConnect &a = nodes[i], &b = nodes[i + 1];
            ASSERT_FALSE(b.IsArcCentre());
            if (!lifted(a) || !lifted(b))
                continue;
            ++rapid;
            for (double t = 0; t <= 1; t += 1.0 / 64) {
                const Cxyz<double> p = a.Position() + (b.Position() - a.Position()) * t;
                EXPECT_GE(p.z, model.Tip(p.x, p.y) + 2 - 0.02) << p.x << " " << p.z;
            }
        }
        EXPECT_GT(rapid, 0u);
        EXPECT_NEAR(move.TopHeight(), 12, 1e-6);
        if (kind == 1) {
            CLinkMovementConnect plain(linker, nullptr, &model.spacing, 0, 2, &style, settings);
            plain.BuildLink({0, 0, 0}, {100, 0, 0}, true);
            EXPECT_NEAR(plain.TopHeight(), 10, 1e-6);
        }
    }
}

// A straight piece whose ends clear the block may still cut its edge or
// pass through it between them: the piece climbs at its start, crosses at
// the height that clears the block under its whole length and comes down
// at its end. A piece over everything stays as it is.
TEST(CLinkMovementConnect, PiecesThatWouldCutTheModelClimbOverIt)
{
    SLinkModel model(FloorWithBlock(), 5);
    model.spacing.chordTolerance = 0.002;
    CTestLinker linker(model);
    struct Case
    {
        const char* what;
        Cxyz<double> from, to;
        bool raised;
    };
    const Case cases[] = {
        {"up across the block's edge", {30, 0, 3}, {45, 0, 12}, true},
        {"down across the block's edge", {45, 0, 12}, {30, 0, 3}, true},
        {"level through the block", {30, 0, 2}, {70, 0, 2}, true},
        {"high over the block", {30, 0, 20}, {70, 0, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool raised = false;
        const std::vector<CSCutLConnect> nodes =
            RaisedPiecePath(linker, model, c.from, c.to, &raised);
        ASSERT_GE(nodes.size(), 2u);
        EXPECT_EQ(nodes.front().Position(), c.from);
        EXPECT_EQ(nodes.back().Position(), c.to);
        EXPECT_EQ(raised, c.raised);
        if (!c.raised) {
            EXPECT_EQ(nodes.size(), 2u);
        }
        // Brute force along every piece: the ball never below its tip
        // height over the model by more than the chord tolerance.
        double worst = 1e9;
        Cxyz<double> at{};
        for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
            ASSERT_FALSE(nodes[k + 1].IsArcCentre());
            const Cxyz<double> a = nodes[k].Position(), b = nodes[k + 1].Position();
            for (int step = 0; step <= 1000; ++step) {
                const Cxyz<double> p = a + (b - a) * (step / 1000.0);
                const double over = p.z - model.Tip(p.x, p.y);
                if (over < worst) {
                    worst = over;
                    at = p;
                }
            }
        }
        EXPECT_GE(worst, -0.0025) << "at " << at.x << " " << at.y << " " << at.z;
    }
}

TEST(CLinkMovementConnect, LinkOverABareFloorIsItsTwoEnds)
{
    SLinkModel model(Floor(), 5);
    CTestLinker linker(model);
    OrderedFragEntry style;
    style.kind = 1;
    CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, &style, Settings{});
    move.BuildLink({0, 0, 0}, {100, 0, 0}, true);
    EXPECT_EQ(move.size(), 2u);
    EXPECT_EQ(move.PointCount(), 2);
    EXPECT_NEAR(move.LinkLength(), 100, 1e-9);
    EXPECT_FALSE(move.Failed());
}

TEST(CLinkMovementConnect, DirectPathOfASurfaceRamp)
{
    SLinkModel model(Floor(), 5);
    CTestLinker linker(model);
    {
        SCOPED_TRACE("open ramp frags, no rails: the Bezier curve between the cuts");
        const std::vector<CEntityKey> frags =
            model.FragsOf({{{{-10, 0, 0}, {0, 0, 0}}}, {{{100, 5, 0}, {110, 5, 0}}}});
        OrderedFragEntry style;
        style.kind = 3;
        style.previous = frags[0];
        style.next = frags[1];
        const CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, &style, Settings{});
        const Cxyz<double> from = move.DirectPosition(0), to = move.DirectPosition(1);
        EXPECT_EQ(from, (Cxyz<double>{0, 0, 0}));
        EXPECT_EQ(to, (Cxyz<double>{100, 5, 0}));
        // The tangents leave and reach the cuts along their direction.
        const Cxyz<double> early = move.DirectPosition(0.01);
        EXPECT_LT(std::abs(early.y), 0.01 * early.x);
    }
    {
        SCOPED_TRACE("closed ramp frags, smooth blend: 2 t^2 (1.5 - t) between the ends");
        const std::vector<CEntityKey> frags =
            model.FragsOf({{{{-10, 0, 0}, {0, 0, 0}, {0, -10, 0}}, true},
                           {{{100, 0, 0}, {110, 0, 0}, {110, 10, 0}}, true}});
        OrderedFragEntry style;
        style.kind = 3;
        style.previous = frags[0];
        style.next = frags[1];
        Settings settings;
        settings.smoothBlend = true;
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, &style, settings);
        move.BuildLink({0, 0, 0}, {100, 0, 0}, true);
        EXPECT_NEAR(move.DirectPosition(0.25).x, 15.625, 1e-9);
        EXPECT_NEAR(move.DirectPosition(0.5).x, 50, 1e-9);
        EXPECT_NEAR(move.DirectPosition(1).x, 100, 1e-9);
    }
}

// Cuts trimmed to a Z range on a wall, the first leaving it going straight
// down, the next coming straight up to it: tangents of the factor 5 would
// take the curve 3.75 below both ends. It goes no lower than the bottom of
// the linking's range, or than its lower end where that lies below it.
TEST(CLinkMovementConnect, ASurfaceRampKeepsAboveTheLinkingsZRange)
{
    SLinkModel model(Floor(), 5);
    const struct
    {
        const char* name;
        double ends;    // the height of both cuts' ends
        double bottom;  // the linking's
        double lowest;  // of the curve
    } cases[] = {
        {"no range", 0, -std::numeric_limits<double>::infinity(), -3.75},
        {"the range's bottom below the ends", 0, -1, -0.75},
        {"the ends below the range's bottom", -2, -1, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestLinker linker(model);
        linker.lowestLinkHeight = c.bottom;
        const auto ends = static_cast<float>(c.ends);
        const std::vector<CEntityKey> frags = model.FragsOf(
            {{{{0, 0, ends + 10}, {0, 0, ends}}}, {{{5, 0, ends}, {5, 0, ends + 10}}}});
        OrderedFragEntry style;
        style.kind = 3;
        style.previous = frags[0];
        style.next = frags[1];
        const CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, &style, Settings{});
        double lowest = std::numeric_limits<double>::infinity();
        for (int k = 0; k <= 100; ++k)
            lowest = std::min(lowest, move.DirectPosition(k / 100.0).z);
        EXPECT_NEAR(lowest, c.lowest, 1e-9);
    }
}

TEST(CLinkMovementConnect, PathLengthOfVerticalArcs)
{
    SLinkModel model(Floor(), 5);
    CTestLinker linker(model);
    struct Case
    {
        const char* name;
        Cxyz<double> s, e;
        std::uint8_t kind;
        double length;
    };
    const Cxyz<double> c{0, 0, 10};
    const Case cases[] = {
        {"ends at the centre's height on one side", {5, 0, 10}, {3, 4, 10}, 2 | 4, 0},
        {"ends at the centre's height across it", {-5, 0, 10}, {5, 0, 10}, 2 | 4, 5 * Pi},
        {"across it under the centre", {-5, 0, 10}, {5, 0, 10}, 2, 5 * Pi},
        {"a quarter over the centre", {-5, 0, 10}, {0, 0, 15}, 2 | 4, 2.5 * Pi},
        {"three quarters under the centre", {-5, 0, 10}, {0, 0, 15}, 2, 7.5 * Pi},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, nullptr, 9999, -1, true);
        const Node first = Add(move, k.s);
        Add(move, c, k.kind);
        const Node last = Add(move, k.e);
        EXPECT_NEAR(move.PathLength(first, last), k.length, 1e-9);
    }
}

TEST(CLinkMovementConnect, SmallArcsUnderTheirCentreAreStraightened)
{
    SLinkModel model(Floor(), 5);
    CTestLinker linker(model);
    Settings settings;
    settings.minArcAngle = Radians(5);
    const double h = 10 * std::sin(Radians(2)), v = 10 * std::cos(Radians(2));
    struct Case
    {
        const char* name;
        std::uint8_t kind;
        double centreZ;
        std::size_t nodes;
    };
    for (const Case& k : {Case{"4 degrees under", 2, v, 2}, Case{"4 degrees over", 2 | 4, -v, 3}}) {
        SCOPED_TRACE(k.name);
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, nullptr, settings);
        const Node first = Add(move, {-h, 0, 0});
        Add(move, {0, 0, k.centreZ}, k.kind);
        const Node last = Add(move, {h, 0, 0});
        move.RemoveSmallArcs(first, last);
        EXPECT_EQ(move.size(), k.nodes);
        EXPECT_EQ(move.PointCount(), static_cast<std::int32_t>(k.nodes));
    }
}

TEST(CLinkMovementConnect, ArcOfTwoRadiiFails)
{
    SLinkModel model(Floor(), 5);
    CTestLinker linker(model);
    CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, nullptr, Settings{});
    const Node first = Add(move, {-10, 0, 20});
    Add(move, {0, 0, 20}, 2 | 4);
    const Node last = Add(move, {10.5, 0, 20});
    EXPECT_EQ(FailureText([&] { move.RemoveSmallArcs(first, last); }),
              "Unspecified exception. [exception thrown from Machining\\LinkMovementBase, line "
              "612.]");
    bool named = false;
    for (const auto& line : model.window.Lines())
        named =
            named || (line.level == kLogError && line.text.find("0 0 20") != std::string::npos &&
                      line.text.find("10.5") != std::string::npos &&
                      line.text.find(" 10 ") != std::string::npos);
    EXPECT_TRUE(named);
}

TEST(CLinkMovementConnect, TighteningDropsDipsAndKeepsPeaks)
{
    SLinkModel model(Floor(), 5);
    CTestLinker linker(model);
    struct Case
    {
        const char* name;
        double middle;
        std::size_t nodes;
    };
    for (const Case& k :
         {Case{"below the line", -1, 2}, Case{"on the line", 0, 2}, Case{"above the line", 1, 3}}) {
        SCOPED_TRACE(k.name);
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, nullptr, Settings{});
        const Node first = Add(move, {0, 0, 0});
        Add(move, {5, 0, k.middle});
        const Node last = Add(move, {10, 0, 0});
        move.TightenPath(first, last);
        EXPECT_EQ(move.size(), k.nodes);
        EXPECT_EQ(move.PointCount(), static_cast<std::int32_t>(k.nodes));
    }
}

TEST(CLinkMovementConnect, SmoothingArcsOnlyAtSharperCornersInTheirVerticalPlane)
{
    SLinkModel model(Floor(), 5);
    CTestLinker linker(model);
    const auto turned = [](double corner) {
        const double turn = Radians(180 - corner);
        return std::vector<Cxyz<double>>{
            {0, 0, 0}, {50, 0, 0}, {50 + 50 * std::cos(turn), 0, 50 * std::sin(turn)}};
    };
    // A level piece into a corner and a steep climb out of it: the arc runs
    // back from the corner in the level piece's vertical plane and meets the
    // path again on the piece before, which rises gently and stays in that
    // plane or turns off it in plan. A vertical arc off its plane would be
    // written onto it, its end moved beside the path.
    const auto climb = [](double y) {
        return std::vector<Cxyz<double>>{{44, y, 1.3}, {49, 0, 1}, {50, 0, 1}, {60, 0, 20}};
    };
    struct Case
    {
        const char* name;
        double minimum;  // degrees
        std::vector<Cxyz<double>> path;
        std::int32_t arcs;
    };
    const Case cases[] = {
        {"176 degrees", 175, turned(176), 0},
        {"170 degrees", 175, turned(170), 1},
        {"meets the path in its plane", 170, climb(0), 1},
        {"meets the path off its plane", 170, climb(0.35), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Settings settings;
        settings.minSmoothingAngle = Radians(k.minimum);
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, nullptr, settings);
        const Node first = Add(move, k.path.front());
        for (std::size_t n = 1; n + 1 < k.path.size(); ++n)
            Add(move, k.path[n]);
        const Node last = Add(move, k.path.back());
        EXPECT_EQ(move.AddSmoothingArcs(first, last, 2), k.arcs);
        EXPECT_EQ(move.PointCount(), static_cast<std::int32_t>(move.size()));
        for (Node n = std::next(move.begin()); n != move.end() && std::next(n) != move.end(); ++n) {
            if (!n->IsVerticalCentre())
                continue;
            const Node s = std::prev(n), e = std::next(n);
            const double across = (s->x - n->x) * (e->y - n->y) - (s->y - n->y) * (e->x - n->x);
            EXPECT_NEAR(across, 0, 1e-9) << "arc about " << n->x << ", " << n->y << ", " << n->z;
        }
    }
}

TEST(CLinkMovementConnect, EveryBuildEnds)
{
    {
        // Straight from end to end, the abandoned link would go through
        // whatever stands between them: it goes over the clearance plane.
        SCOPED_TRACE("a spacing no split can meet stops at the node cap");
        SLinkModel model(Floor(), 5, 1e-6, 0);
        CTestLinker linker(model);
        linker.clearancePlane = 10;
        OrderedFragEntry style;
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, &style, Settings{});
        move.BuildLink({0, 0, 0}, {100, 0, 0}, true);
        EXPECT_TRUE(move.Failed());
        EXPECT_TRUE(move.Raised());
        const std::vector<CSCutLConnect> path = PathNodes(move);
        ASSERT_EQ(path.size(), 4u);
        const Cxyz<double> expected[] = {{0, 0, 0}, {0, 0, 10}, {100, 0, 10}, {100, 0, 0}};
        for (std::size_t k = 0; k < path.size(); ++k)
            EXPECT_EQ(path[k].Position(), expected[k]) << "point " << k;
        EXPECT_EQ(move.TopHeight(), 10);
        EXPECT_EQ(WarningsOf(model).size(), 1u);
    }
    struct Case
    {
        const char* name;
        Cxyz<double> start, end;
        double clearance;
    };
    const Case cases[] = {
        {"NaN start", {NAN, 0, 0}, {100, 0, 0}, 0},
        {"infinite end", {0, 0, 0}, {100, INFINITY, 0}, 0},
        {"NaN clearance", {0, 0, 0}, {100, 0, 0}, NAN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SLinkModel model(Floor(), 5);
        CTestLinker linker(model);
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, k.clearance, nullptr,
                                  Settings{});
        move.BuildLink(k.start, k.end, true);
        EXPECT_TRUE(move.Failed());
        EXPECT_TRUE(move.Raised());
        EXPECT_EQ(move.size(), 2u);
        EXPECT_EQ(WarningsOf(model).size(), 1u);
    }
}

TEST(CLinkMovementConnect, WanderingBelowAZeroSpacingIsAbandoned)
{
    // A block beside the direct path, the path's point lifted onto it: the
    // bracket between the floor and the block never gets below the limit.
    std::vector<LinkFacet> facets = Floor();
    AddBlock(facets, 40, -40, 60, 2, 10);
    SLinkModel model(facets, 5, 0.5, -1);
    CTestLinker linker(model);
    const std::vector<CEntityKey> frags =
        model.FragsOf({{{{-10, 0, 0}, {0, 0, 0}}}, {{{100, 0, 0}, {110, 0, 0}}}});
    OrderedFragEntry style;
    style.kind = 3;
    style.previous = frags[0];
    style.next = frags[1];
    Settings settings;
    settings.wanderMidpoints = true;
    settings.wanderInitialOffset = 10;
    settings.wanderDropHeight = 100;
    CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, &style, settings);
    move.BuildLink({0, 0, 0}, {100, 0, 0}, false);
    const std::vector<std::string> warnings = WarningsOf(model);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.front().find(
                  "CLinkMovementConnect::WanderedPosition abandoned after 1001 tries at position "),
              std::string::npos)
        << warnings.front();
}

namespace {
// A frustum block: its base [x0, x1] x [y0, y1] on the floor, its top inset
// by the run of its walls.
void AddFrustum(std::vector<LinkFacet>& facets, float x0, float y0, float x1, float y1,
                float height, float run)
{
    const Cxyz<float> b[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    const Cxyz<float> t[4] = {{x0 + run, y0 + run, height},
                              {x1 - run, y0 + run, height},
                              {x1 - run, y1 - run, height},
                              {x0 + run, y1 - run, height}};
    AddLinkQuad(facets, t[0], t[1], t[2], t[3]);
    for (int i = 0; i < 4; ++i)
        AddLinkQuad(facets, b[i], b[(i + 1) % 4], t[(i + 1) % 4], t[i]);
}

// The floor [0, 200]^2 with blocks and bumps placed by the seed.
std::vector<LinkFacet> RandomModel(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(20, 180), size(6, 24), height(2, 14);
    std::vector<LinkFacet> facets;
    AddFloor(facets, -20, -20, 220, 220);
    for (int i = 0; i < 6; ++i) {
        const float x = place(random), y = place(random), w = size(random), d = size(random);
        const float h = height(random);
        AddFrustum(facets, x, y, x + w, y + d, h, std::min({h * 0.4f, w / 3, d / 3}));
    }
    for (int i = 0; i < 6; ++i) {
        const float x = place(random), y = place(random);
        AddBump(facets, x, y, size(random) / 3, height(random) / 2);
    }
    return facets;
}

// Points every step along the pieces of the nodes: straight pieces,
// vertical arcs over or under their centres and horizontal arcs with their
// climb.
std::vector<Cxyz<double>> SampleNodes(const std::vector<CSCutLConnect>& nodes, double step)
{
    std::vector<Cxyz<double>> samples;
    for (std::size_t i = 0; i + 1 < nodes.size();) {
        const CSCutLConnect& s = nodes[i];
        samples.push_back(s.Position());
        if (!nodes[i + 1].IsArcCentre()) {
            const CSCutLConnect& e = nodes[i + 1];
            const double length = Length(e.Position() - s.Position());
            const int n = static_cast<int>(length / step) + 1;
            for (int k = 1; k < n; ++k)
                samples.push_back(s.Position() + (e.Position() - s.Position()) * (double(k) / n));
            ++i;
            continue;
        }
        const CSCutLConnect& c = nodes[i + 1];
        const CSCutLConnect& e = nodes[i + 2];
        if (c.IsVerticalCentre()) {
            Cxyz<double> h{e.x - s.x, e.y - s.y, 0};
            if (std::hypot(h.x, h.y) == 0)
                h = {s.x - c.x, s.y - c.y, 0};
            const double hl = std::hypot(h.x, h.y);
            h = hl > 0 ? h / hl : Cxyz<double>{1, 0, 0};
            const auto angle = [&](const CSCutLConnect& p) {
                return std::atan2(p.z - c.z, (p.x - c.x) * h.x + (p.y - c.y) * h.y);
            };
            const double r = Length(s.Position() - c.Position());
            const double a0 = angle(s);
            double delta = std::remainder(angle(e) - a0, TwoPi);
            const double middle = std::sin(a0 + delta / 2);
            if ((c.IsOver() && middle < 0) || (!c.IsOver() && middle > 0))
                delta += delta > 0 ? -TwoPi : TwoPi;
            const int n = static_cast<int>(std::abs(delta) * r / step) + 1;
            for (int k = 1; k < n; ++k) {
                const double a = a0 + delta * k / n;
                samples.push_back(c.Position() + h * (r * std::cos(a)) +
                                  Cxyz<double>{0, 0, r * std::sin(a)});
            }
        } else {
            const double r = std::hypot(s.x - c.x, s.y - c.y);
            const ArcSpan2D arc{c.x, c.y, r, s.x, s.y, e.x, e.y, c.IsClockwise()};
            const int n = static_cast<int>(arc.SweepAngle() * r / step) + 1;
            for (int k = 1; k < n; ++k) {
                const Cxy<double> p = arc.PointAtParameter(double(k) / n);
                samples.push_back({p.x, p.y, s.z + (e.z - s.z) * k / n});
            }
        }
        i += 2;
    }
    if (!nodes.empty())
        samples.push_back(nodes.back().Position());
    return samples;
}

std::vector<Cxyz<double>> SamplePath(const CLinkMovementBase& move, double step)
{
    return SampleNodes(PathNodes(move), step);
}

// A cut on the surface, its points at the tip heights every half mm: open,
// 6 mm along the direction ending (or, from, starting) at p; closed, a
// square of 4 mm beside p that starts and ends there.
SOrderPass SurfaceCut(const SLinkModel& model, double x, double y, double angle, bool closed,
                      bool endsThere)
{
    const auto at = [&](double px, double py) {
        return Cxyz<float>{static_cast<float>(px), static_cast<float>(py),
                           static_cast<float>(model.Tip(px, py))};
    };
    SOrderPass pass;
    const double ux = std::cos(angle), uy = std::sin(angle);
    if (!closed) {
        for (int i = 0; i <= 12; ++i) {
            const double t = endsThere ? -6 + 0.5 * i : 0.5 * i;
            pass.points.push_back(at(x + t * ux, y + t * uy));
        }
        return pass;
    }
    const double corners[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 8; ++i) {
            const double a = corners[side][0], b = corners[side][1];
            const double c = corners[(side + 1) % 4][0], d = corners[(side + 1) % 4][1];
            const double u = a + (c - a) * i / 8, v = b + (d - b) * i / 8;
            pass.points.push_back(at(x + u * ux - v * uy, y + u * uy + v * ux));
        }
    pass.closed = true;
    return pass;
}
}  // namespace

TEST(CLinkMovementConnect, RandomLinksNeverGouge)
{
    constexpr double kTolerance = 0.01;  // the fixture's machining tolerance (mm)
    int links = 0, failed = 0;
    for (const unsigned seed : {71u, 72u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Pieces at most 0.4 across and 0.4 up: their chords over a rounded
        // edge of radius 5 sag by less than the tolerance.
        SLinkModel model(RandomModel(seed), 5, 0.4, 0.05, 0.4);
        CTestLinker linker(model);
        std::mt19937 random(seed * 31);
        std::uniform_real_distribution<double> at(10, 190);
        for (int pair = 0; pair < 6; ++pair) {
            const double x0 = at(random), y0 = at(random), x1 = at(random), y1 = at(random);
            const Cxyz<double> start{x0, y0, model.Tip(x0, y0)};
            const Cxyz<double> end{x1, y1, model.Tip(x1, y1)};
            const std::vector<CEntityKey> frags = model.FragsOf(
                {{{{static_cast<float>(x0 - 5), static_cast<float>(y0),
                    static_cast<float>(start.z)},
                   {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(start.z)}}},
                 {{{static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(end.z)},
                   {static_cast<float>(x1 + 5), static_cast<float>(y1),
                    static_cast<float>(end.z)}}}});
            for (const std::int32_t style : {1, 2, 3, 0}) {
                SCOPED_TRACE(testing::Message() << "pair " << pair << " style " << style);
                OrderedFragEntry entry;
                entry.kind = style == 0 ? 1 : style;
                entry.previous = frags[0];
                entry.next = frags[1];
                Settings settings;
                settings.minArcAngle = Radians(5);
                settings.smoothingRadius = 1;
                settings.minSmoothingAngle = Radians(175);
                settings.wanderMidpoints = style == 3;
                settings.wanderInitialOffset = 3;
                settings.wanderRatios = {0.5, 2};
                settings.wanderDropHeight = 100;
                CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 2, &entry, settings);
                if (style == 0) {
                    const Cxyz<double> centre{(x0 + x1) / 2, (y0 + y1) / 2, 0};
                    const double r = std::hypot(x0 - centre.x, y0 - centre.y);
                    const Cxyz<double> far{centre.x + r * (y1 - y0) / (2 * r),
                                           centre.y - r * (x1 - x0) / (2 * r), 0};
                    const Cxyz<double> helixEnd{far.x, far.y, model.Tip(far.x, far.y)};
                    move.BuildHelixLink(start, centre, helixEnd, pair % 2 == 0);
                } else {
                    move.BuildLink(start, end, true);
                }
                ++links;
                // Tightening ends by its own rule, never at its guards.
                EXPECT_FALSE(move.TighteningCapped());
                if (move.Failed()) {
                    ++failed;
                    continue;
                }
                for (const Cxyz<double>& p : SamplePath(move, 0.05))
                    ASSERT_GE(p.z, model.Tip(p.x, p.y) - kTolerance)
                        << "at " << p.x << " " << p.y << " " << p.z;
            }
        }
    }
    // A failed link is safe but no link: the model is open enough for most.
    EXPECT_LE(failed, links / 10) << failed << " of " << links << " links failed";

    // The curl connects, retracts, leads and lead-joined connections over
    // random pairs of cuts, open and closed.
    int joined = 0, joinedFailed = 0;
    for (const unsigned seed : {73u, 74u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // The climbs of the curls put points on the part's corners, whose
        // vertical sections are circles of less than the ball's radius:
        // pieces at most 0.3 across and up keep their chords within the
        // tolerance there.
        SLinkModel model(RandomModel(seed), 5, 0.3, 0.05, 0.3);
        CTestLinker linker(model);
        linker.curlOver = linker.curlDown = 3;
        linker.rampHeightOffset = 0.5;
        std::mt19937 random(seed * 31);
        std::uniform_real_distribution<double> at(15, 185), turn(0, TwoPi);
        // Cut ends beside a rise, the cut heading at it (lead-out) or away
        // from it (lead-in), so that the lead arcs meet the part.
        const auto nearRise = [&](double& x, double& y, double& towards) {
            for (int draw = 0; draw < 50; ++draw) {
                x = at(random);
                y = at(random);
                double highest = -1e9;
                for (int k = 0; k < 16; ++k) {
                    const double a = TwoPi * k / 16;
                    const double h = model.Tip(x + 4 * std::cos(a), y + 4 * std::sin(a));
                    if (h > highest) {
                        highest = h;
                        towards = a;
                    }
                }
                if (highest > model.Tip(x, y) + 1)
                    return;
            }
        };
        for (int pair = 0; pair < 8; ++pair) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0, a0 = turn(random), a1 = turn(random);
            if (pair < 6) {
                nearRise(x0, y0, a0);
                nearRise(x1, y1, a1);
                a1 += Pi;
            } else {
                x0 = at(random), y0 = at(random), x1 = at(random), y1 = at(random);
            }
            const bool closed = pair % 2 == 1;
            const std::vector<CEntityKey> frags =
                model.FragsOf({SurfaceCut(model, x0, y0, a0, closed, true),
                               SurfaceCut(model, x1, y1, a1, closed, false)});
            const CFragQueriesHolder previous(model.database, frags[0], Quaternion{0, 0, 0, 1}, 0);
            const CFragQueriesHolder next(model.database, frags[1], Quaternion{0, 0, 0, 1}, 0);
            const Cxyz<double> start{x0, y0, model.Tip(x0, y0)};
            const Cxyz<double> end{x1, y1, model.Tip(x1, y1)};
            for (int build = 0; build < 6; ++build) {
                SCOPED_TRACE(testing::Message() << "pair " << pair << " build " << build);
                OrderedFragEntry entry;
                entry.kind = build % 2 == 0 ? 1 : 2;
                entry.leadOutFrag = frags[0];
                entry.leadInFrag = frags[1];
                Settings settings;
                settings.minArcAngle = Radians(5);
                settings.smoothingRadius = 1;
                settings.minSmoothingAngle = Radians(175);
                settings.clearSurfaceWithin = 3;
                settings.trimMinOverlapDiff = 0.05;
                CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 2, &entry, settings);
                switch (build) {
                case 0:
                    move.ConnectPoints(start, end);
                    break;
                case 1:
                    move.SetEndPoints(start, end);
                    move.StartPath();
                    move.Retract(false, 0);
                    break;
                case 2:
                    move.ConnectWithLeads(previous.Get(), next.Get(), false, false, true, true);
                    break;
                case 3:
                    move.RetractWithLeads(previous.Get(), next.Get(), false, false, true, true,
                                          false, 0);
                    break;
                case 4:
                    move.LeadOut(previous.Get(), false, true);
                    break;
                default:
                    move.LeadIn(next.Get(), false, true);
                    break;
                }
                ++joined;
                EXPECT_FALSE(move.TighteningCapped());
                if (move.Failed()) {
                    ++joinedFailed;
                    continue;
                }
                EXPECT_EQ(move.PointCount(), static_cast<std::int32_t>(move.size()));
                for (const Cxyz<double>& p : SampleNodes(LinkNodes(move), 0.05))
                    ASSERT_GE(p.z, model.Tip(p.x, p.y) - kTolerance)
                        << "at " << p.x << " " << p.y << " " << p.z;
            }
        }
    }
    EXPECT_LE(joinedFailed, joined / 10) << joinedFailed << " of " << joined << " builds failed";
}

TEST(CLinkMovementConnect, TighteningKeepsADipWhoseChordWouldCutIntoAWall)
{
    // A path on the floor round the corner of a block, each piece of it
    // clear of the block: the chord across the corner passes 3 from the
    // block's face, well within the ball.
    struct Case
    {
        const char* name;
        bool block;
        std::size_t nodes;
    };
    for (const Case& k : {Case{"beside a block", true, 3}, Case{"on a bare floor", false, 2}}) {
        SCOPED_TRACE(k.name);
        std::vector<LinkFacet> facets = Floor();
        if (k.block)
            AddBlock(facets, 44, 0, 46, 20, 10);
        SLinkModel model(facets, 5);
        model.spacing.chordTolerance = 0.005;
        CTestLinker linker(model);
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, nullptr, Settings{});
        const Node first = Add(move, {37, -3, 0});
        Add(move, {45, -7, 0});
        const Node last = Add(move, {53, -3, 0});
        move.TightenPath(first, last);
        EXPECT_EQ(move.size(), k.nodes);
        for (const Cxyz<double>& p : SampleNodes(PathNodes(move), 0.05))
            ASSERT_GE(p.z, model.Tip(p.x, p.y) - 0.005) << "at " << p.x << " " << p.y;
    }
}

namespace {
// The splitting steps of the base, open to the tests.
class CSplitProbe : public CLinkMovementConnect
{
public:
    using CLinkMovementConnect::CLinkMovementConnect;
    using CLinkMovementConnect::SplitSegment;
};
}  // namespace

TEST(CLinkMovementConnect, CrossingsAtOneParameterGiveOnePoint)
{
    SLinkModel model(Floor(), 5);
    CTestLinker linker(model);
    linker.family = 2;
    // Two regions over one boundary: the piece into them crosses both at
    // its middle.
    const SPencilBoundary boundary(40, -20, 60, 20);
    LevelRegionList regions;
    regions.defaultHeight = 20;
    for (int i = 0; i < 2; ++i)
        regions.regions.push_back({boundary.set.get(), 40, 60, -20, 20, true, 0, 0, 5});
    CSplitProbe move(linker, &regions, &model.spacing, 0, 0, nullptr, Settings{});
    const Node a = Add(move, {30, 0, 20});
    const Node b = Add(move, {50, 0, 5});
    ASSERT_TRUE(move.PieceNeedsSplit(*a, *b));
    move.SplitSegment(a, b, false);
    ASSERT_EQ(move.size(), 3u);
    const CSCutLConnect& middle = *std::next(a);
    EXPECT_NEAR(middle.x, 40, 0.02);
    EXPECT_GE(middle.z, 5);
    EXPECT_TRUE(move.Raised());
}

// A pocket whose passes were trimmed short of its outline, their outer lap
// 5 inside it, as far as the cutter reaches: a point counts as cut down to
// the level only where the cutter there lies wholly in what the passes
// swept. Past the lap, and past its corners, the block stands to the top.
TEST(CLinkMovementConnect, RegionCountsCutOnlyWhereThePassesSweptTheCutter)
{
    SLinkModel model(Floor(), 5);
    CTestLinker linker(model);
    const SPencilBoundary outline(40, -20, 60, 20);
    const SPencilBoundary lap(45, -15, 55, 15);
    struct Case
    {
        const char* name;
        double x, y;
        bool swept;
    };
    const Case cases[] = {
        {"on the lap", 45, 0, true},
        {"inside the lap", 50, 3, true},
        {"on the lap's corner", 55, 15, true},
        {"past the lap's side", 44, 0, false},
        {"past the lap's corner", 55.5, 15.5, false},
        {"in the outline's corner", 41, -19, false},
    };
    for (const bool known : {true, false}) {
        LevelRegionList regions;
        regions.defaultHeight = 20;
        regions.footprint = 5;
        regions.regions.push_back(
            {outline.set.get(), 40, 60, -20, 20, true, 0, 0, 5, known ? lap.set.get() : nullptr});
        CLinkMovementConnect move(linker, &regions, &model.spacing, 0, 0, nullptr, Settings{});
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (known ? "" : ", the sweep unknown"));
            CSCutLConnect point;
            point.x = c.x, point.y = c.y, point.z = 0;
            double height = -1;
            const bool inside = move.RegionHeightAt(point, false, height);
            // Without the sweep the outline alone tells, as before.
            EXPECT_EQ(inside, c.swept || !known);
            EXPECT_EQ(height, inside ? 0 : 20);
        }
    }
}

// A link from the top of a block down past its open edge, with nothing
// below: its points past the edge hang free of the model, and a piece from
// the last point on the top to one of them must not clip the rounded edge
// between, though the drop halfway along finds nothing.
TEST(CLinkMovementConnect, LinkOffAnOpenEdgeClearsTheEdge)
{
    // The machining tolerance; the linker holds its chords to half of it.
    constexpr double kTolerance = 0.005;
    std::vector<LinkFacet> facets;
    AddBlock(facets, 0, -20, 50, 20, 10);
    SLinkModel model(facets, 1.25, 0.5, 0.01);
    model.spacing.chordTolerance = kTolerance / 2;
    CTestLinker linker(model);
    for (const double depth : {2.0, 4.0, 8.0}) {
        SCOPED_TRACE(testing::Message() << "end " << depth << " below the top");
        const Cxyz<double> start{47, 0, 10};
        const Cxyz<double> end{52.5, 1, 10 - depth};
        OrderedFragEntry style;
        style.kind = 1;
        CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, &style, Settings{});
        move.BuildLink(start, end, true);
        ASSERT_FALSE(move.Failed());
        for (const Cxyz<double>& p : SamplePath(move, 0.002))
            ASSERT_GE(p.z, model.Tip(p.x, p.y) - kTolerance - 1e-9)
                << "at " << p.x << " " << p.y << " " << p.z;
    }
}

TEST(CLinkMovementConnect, ModelTestsAnswerAsFreshDropsWhateverWasAskedBefore)
{
    // The answers kept from earlier tests and lifts at an XY serve later
    // heights there: asked in any order, up and down across where the
    // cutter rests (exactly at it and a rounding below it too), with points
    // lifted there in between, and over more XYs than are kept, each answer
    // is the one a fresh drop gives.
    std::vector<LinkFacet> facets = FloorWithBlock();
    AddBump(facets, 70, 0, 6, 4);
    SLinkModel model(facets, 5);
    CTestLinker linker(model);
    OrderedFragEntry style;
    style.kind = 1;
    CLinkMovementConnect move(linker, nullptr, &model.spacing, 0, 0, &style, Settings{});
    std::vector<Cxy<double>> places;
    for (int i = 0; i < 150; ++i)
        places.push_back({-10 + 0.7 * i, 3 * std::sin(0.3 * i)});
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    constexpr double kBelow = -std::numeric_limits<double>::infinity();
    for (int round = 0; round < 6000; ++round) {
        const Cxy<double>& p = places[next() % places.size()];
        const double rest = model.surfaces->DropCutterPos(p.x, p.y, -100, model.machining).TipZ;
        const double offsets[] = {-1, -0.01, 0, 1e-12, 0.01, 2};
        const std::uint32_t pick = next() % (std::size(offsets) + 1);
        const double tip =
            pick < std::size(offsets) ? rest + offsets[pick] : std::nextafter(rest, kBelow);
        if (next() % 4 == 0) {
            CSCutLConnect lifted = Element({p.x, p.y, tip});
            move.LiftPoint(lifted, 0);
            ASSERT_EQ(lifted.z, std::max(tip, rest)) << "lifted at " << p.x << ", " << p.y;
            continue;
        }
        const bool fresh = model.surfaces->CutterRisesAbove(p.x, p.y, tip, model.machining);
        ASSERT_EQ(move.CutterInModel(p.x, p.y, tip), fresh)
            << "at " << p.x << ", " << p.y << ", " << tip << " (rest " << rest << ")";
    }
}

// The answers of the model tests kept for every move of a run, over two
// models at once whose links test the same points: each link comes out
// point for point as its model's own linker builds it with a table of the
// move's own, whether the table keeps the points or they take each other's
// slots.
TEST(CLinkMovementConnect, ModelTestsSharedByTheMovesOfARunChangeNoPath)
{
    class CSharingLinker : public CTestLinker
    {
    public:
        CSharingLinker(SLinkModel& model, CLinkModelBounds& shared)
            : CTestLinker(model), m_shared(shared)
        {
        }
        CLinkModelBounds* SharedModelBounds() override { return &m_shared; }

    private:
        CLinkModelBounds& m_shared;
    };
    std::vector<LinkFacet> bumps = FloorWithBlock();
    AddBump(bumps, 30, 0, 6, 8);
    AddBump(bumps, 75, 3, 5, 12);
    SLinkModel floor(Floor(), 5), bumpy(bumps, 5);
    floor.spacing.chordTolerance = bumpy.spacing.chordTolerance = 0.002;
    struct Case
    {
        const char* what;
        Cxyz<double> from, to;
    };
    const Case cases[] = {
        {"level through the bump and the block", {10, 0, 2}, {90, 0, 2}},
        {"back again, over the points tested", {90, 0, 2}, {10, 0, 2}},
        {"up across the block's edge", {30, 0, 3}, {45, 0, 12}},
        {"a slant past the bumps' sides", {10, -20, 1}, {90, 15, 2}},
        {"high over everything", {10, 0, 20}, {90, 0, 20}},
    };
    // The two ends' piece raised where it would cut the model, as the
    // linker raises a link's pieces: its first tests stand at the same
    // points over either model.
    const auto path = [](ILinkMoveLinker& linker, SLinkModel& model, const Case& c) {
        return RaisedPiecePath(linker, model, c.from, c.to);
    };
    CTestLinker ownFloor(floor), ownBumpy(bumpy);
    for (const std::size_t slots : {std::size_t{16}, std::size_t{4096}}) {
        CLinkModelBounds shared(slots);
        CSharingLinker sharingFloor(floor, shared), sharingBumpy(bumpy, shared);
        for (int round = 0; round < 2; ++round)
            for (const Case& c : cases)
                for (const bool onFloor : {true, false}) {
                    SCOPED_TRACE(std::string(c.what) + (onFloor ? ", floor" : ", bumps") +
                                 (round ? ", asked again" : "") + ", " + std::to_string(slots) +
                                 " slots");
                    SLinkModel& model = onFloor ? floor : bumpy;
                    const std::vector<CSCutLConnect> expected =
                        path(onFloor ? ownFloor : ownBumpy, model, c);
                    const std::vector<CSCutLConnect> got =
                        path(onFloor ? static_cast<ILinkMoveLinker&>(sharingFloor) : sharingBumpy,
                             model, c);
                    ASSERT_EQ(got.size(), expected.size());
                    for (std::size_t k = 0; k < got.size(); ++k) {
                        EXPECT_EQ(got[k].Position(), expected[k].Position()) << "point " << k;
                        EXPECT_EQ(got[k].kindFlags, expected[k].kindFlags) << "point " << k;
                    }
                }
    }
}
