#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "Machining/FragOrder/LinkMoveFixture.h"
#include "Machining/FragOrder/PathWalker.h"
#include "Machining/Toolpath/FragQueries.h"

namespace {
using Node = CLinkMovementBase::Node;
using Settings = CLinkMovementConnect::SSettings;

std::vector<LinkFacet> BareFloor()
{
    std::vector<LinkFacet> facets;
    AddFloor(facets, -40, -40, 80, 40);
    return facets;
}

// A straight cut along +x from x0 to x1 at height z, a point every mm.
SOrderPass StraightCut(float x0, float x1, float z = 0)
{
    SOrderPass pass;
    for (float x = x0; x <= x1 + 1e-4f; x += 1)
        pass.points.push_back({x, 0, z});
    return pass;
}

// A closed square loop of the side, starting and ending at the origin.
SOrderPass Square(float side)
{
    SOrderPass pass;
    pass.points = {{0, 0, 0}, {0, side, 0}, {-side, side, 0}, {-side, 0, 0}};
    pass.closed = true;
    return pass;
}

Node Add(CLinkMovementBase& move, const Cxyz<double>& p, std::int32_t kind = kKindPoint)
{
    CSCutLConnect element;
    element.SetPosition(p);
    return move.InsertElementBefore(move.end(), element, kind, kChoiceMachining);
}

void ExpectNear(const Cxyz<double>& a, const Cxyz<double>& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A floor model with its linker and one frag evaluator per pass made.
struct SLeadFixture
{
    explicit SLeadFixture(std::vector<LinkFacet> facets = BareFloor(), double radius = 5)
        : model(std::move(facets), radius), linker(model)
    {
    }

    CFragQueries& Cut(const std::vector<SOrderPass>& passes, std::size_t index = 0,
                      std::int32_t type = 0, std::optional<double> height = std::nullopt)
    {
        const std::vector<CEntityKey> keys = model.FragsOf(passes, type, height);
        holders.emplace_back(model.database, keys[index], Quaternion{0, 0, 0, 1}, 0);
        return *holders.back().Get();
    }

    // The minimum arc angle 5 degrees unless the settings say otherwise.
    std::unique_ptr<CLeadProbe> Move(Settings settings = {})
    {
        if (settings.minArcAngle < 0)
            settings.minArcAngle = 5 * 3.141592653589793 / 180;
        return std::make_unique<CLeadProbe>(linker, nullptr, &model.spacing, 0, 2, &style,
                                            settings);
    }

    SLinkModel model;
    CTestLinker linker;
    OrderedFragEntry style;
    std::vector<CFragQueriesHolder> holders;
};
}  // namespace

TEST(LinkLeads, LeadArcsOfAFlatStraightCut)
{
    SLeadFixture f;
    CFragQueries& cut = f.Cut({StraightCut(0, 10)});
    {
        SCOPED_TRACE("the default lead-out: centre R above the end, far point R ahead");
        auto move = f.Move();
        const Cxyz<double> out = move->LeadOut(&cut, false, false);
        ExpectNear(out, {12, 0, 2});
        const Node lead = move->LeadOutNode();
        ASSERT_TRUE(std::prev(lead)->IsVerticalCentre());
        ExpectNear(std::prev(lead)->Position(), {10, 0, 2});
        ExpectNear(move->StartNode()->Position(), {10, 0, 0});
        EXPECT_EQ(move->PointCount(), static_cast<std::int32_t>(move->size()));
    }
    {
        SCOPED_TRACE("the fit without overlap: tangent R along the cut, far end R above it");
        auto move = f.Move();
        move->CopyCutPiece(cut, true, 5, 0);
        move->SetAnchors(std::prev(move->end()), std::prev(move->end()));
        PathWalker walker(*move, true, true);
        const CLeadProbe::SArcFit fit = move->ArcFitToPath(walker, 2, 0, true);
        ASSERT_TRUE(fit.found);
        EXPECT_NEAR(fit.trim, 2, 1e-9);
        ExpectNear(fit.tangent, {8, 0, 0});
        ExpectNear(fit.centre, {8, 0, 2});
        ExpectNear(fit.first, {10, 0, 2});
    }
    {
        SCOPED_TRACE("no arc asked: the fit's far end, the trim negated on the lead-out");
        auto move = f.Move();
        const Cxyz<double> out = move->LeadOut(&cut, true, false);
        ExpectNear(out, {10, 0, 2});
        EXPECT_NEAR(move->LeadOutResult().trim, -2, 1e-9);
        EXPECT_EQ(move->size(), 1u);
    }
    {
        SCOPED_TRACE("the lead-in mirrors it: the arc comes down R behind the cut's start");
        auto move = f.Move();
        const Cxyz<double> in = move->LeadIn(&cut, false, false);
        ExpectNear(in, {-2, 0, 2});
        ExpectNear(move->EndNode()->Position(), {0, 0, 0});
    }
    {
        SCOPED_TRACE("a lead radius of 0 gives no arc: the cut's end");
        f.linker.leadOut = 0;
        auto move = f.Move();
        ExpectNear(move->LeadOut(&cut, false, false), {10, 0, 0});
        f.linker.leadOut = 2;
    }
}

TEST(LinkLeads, LeadDirectionOfArcsAndVerticalEnds)
{
    SLeadFixture f;
    const struct
    {
        const char* what;
        bool leadOut;
        std::vector<std::pair<Cxyz<double>, std::int32_t>> path;
        std::size_t anchor;
        Cxyz<double> far;
    } cases[] = {
        {"anticlockwise arc into the end: along its tangent, not its chord",
         true,
         {{{5, 0, 0}, kKindPoint}, {{0, 0, 0}, kKindAnticlockwiseCentre}, {{0, 5, 0}, kKindPoint}},
         2,
         {-2, 5, 2}},
        {"clockwise arc into the end",
         true,
         {{{-5, 0, 0}, kKindPoint}, {{0, 0, 0}, kKindClockwiseCentre}, {{0, 5, 0}, kKindPoint}},
         2,
         {2, 5, 2}},
        {"a vertical last piece takes the direction from the list's first node",
         true,
         {{{0, 0, 0}, kKindPoint}, {{10, 0, 0}, kKindPoint}, {{10, 0, 5}, kKindPoint}},
         2,
         {0, 0, 0}},
        {"a lead-in from a vertical start: the nearest node from the end that is not vertical",
         false,
         {{{0, 0, 5}, kKindPoint},
          {{0, 0, 0}, kKindPoint},
          {{10, 0, 0}, kKindPoint},
          {{0, 0, 1}, kKindPoint}},
         0,
         {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto move = f.Move();
        std::vector<Node> nodes;
        for (const auto& [p, kind] : c.path)
            nodes.push_back(Add(*move, p, kind));
        move->SetAnchors(nodes[c.anchor], nodes[c.anchor]);
        const Cxyz<double> anchor = nodes[c.anchor]->Position();
        ASSERT_TRUE(c.leadOut ? move->InsertLeadOutArc(2) : move->InsertLeadInArc(2));
        const Node lead = c.leadOut ? move->LeadOutNode() : move->LeadInNode();
        const Node centre = c.leadOut ? std::prev(lead) : std::next(lead);
        ASSERT_TRUE(centre->IsVerticalCentre());
        EXPECT_NEAR(Length(centre->Position() - anchor), 2, 1e-9);
        EXPECT_NEAR(Length(lead->Position() - centre->Position()), 2, 1e-9);
        EXPECT_EQ(lead->z, centre->z);
        if (c.far.z != 0) {
            ExpectNear(lead->Position(), c.far);
            continue;
        }
        // Vertical ends: the far point runs on along the cut's way in XY,
        // and the centre stands square to the direction used.
        const Cxyz<double> used =
            c.leadOut ? anchor - c.path.front().first : anchor - c.path[2].first;
        EXPECT_GT((lead->x - anchor.x) * used.x, 0);
        EXPECT_NEAR(Dot(centre->Position() - anchor, used), 0, 1e-9);
    }
}

TEST(LinkLeads, RiseAfterTheLead)
{
    const struct
    {
        const char* what;
        std::int32_t type;
        double levelStep, levelAbove, offset;
        double riseOut, riseIn;
    } cases[] = {
        {"area clear on a level step: a rise below 1 is 1 out, itself in", 5113, 5, 3.4, 0, 1, 0.4},
        {"area clear, the offset on top of the level above", 5113, 5, 3, 0.5, 1, 0.5},
        {"area clear at the level above: no rise", 5113, 5, 3, 0, 0, 0},
        {"no offset, no level step: no rise", 0, 0, 0, 0, 0, 0},
        {"another toolpath type: the offset", 0, 5, 9, 0.7, 0.7, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SLeadFixture f;
        CFragQueries& cut = f.Cut({StraightCut(0, 10, 3)}, 0, c.type, 3.0);
        f.linker.levelStep = c.levelStep;
        f.linker.levelAbove = c.levelAbove;
        f.linker.rampHeightOffset = c.offset;
        auto out = f.Move();
        EXPECT_NEAR(out->LeadOut(&cut, false, false).z, 5 + c.riseOut, 1e-9);
        EXPECT_EQ(out->PointCount(), static_cast<std::int32_t>(out->size()));
        auto in = f.Move();
        EXPECT_NEAR(in->LeadIn(&cut, false, false).z, 5 + c.riseIn, 1e-9);
    }
}

// A flat end's drops jump where its bottom reaches the edge of a ledge: a
// lead-out arc that climbs past the edge meets it between two probes that
// both stand clear, as fine as the arc's sag asks for them. Walked finely,
// no point of the lead lets the model deeper into the cutter than the chord
// tolerance, wherever the ledge stands along the arc.
TEST(LinkLeads, ALeadOutArcClimbingPastALedgeKeepsOffItsEdge)
{
    constexpr double kRadius = 1.8, kTolerance = 0.0075;
    for (const float edge : {13.3f, 13.35f, 13.4f, 13.5f, 13.6f}) {
        for (const float top : {0.6f, 0.8f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "ledge from x " << edge << ", " << top << " high");
            std::vector<LinkFacet> facets = BareFloor();
            AddBlock(facets, edge, -40, 30, 40, top);
            SLinkModel model(std::move(facets), kRadius, 0.5, 0.05, -1, 0);
            model.spacing.chordTolerance = kTolerance;
            CTestLinker linker(model);
            OrderedFragEntry style;
            const std::vector<CEntityKey> keys = model.FragsOf({StraightCut(0, 10)}, 0, {});
            CFragQueriesHolder cut(model.database, keys[0], Quaternion{0, 0, 0, 1}, 0);
            Settings settings;
            settings.minArcAngle = 5 * 3.141592653589793 / 180;
            CLeadProbe move(linker, nullptr, &model.spacing, 0, 2, &style, settings);
            move.LeadOut(cut.Get(), false, false);
            const auto deepest = [&](const Cxyz<double>& p) {
                return model.surfaces->DropCutter(p.x, p.y, p.z - 10, model.machining).tip.z - p.z;
            };
            double worst = -1e9;
            const std::vector<CSCutLConnect> nodes = PathNodes(move);
            for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
                const Cxyz<double> a = nodes[k].Position();
                if (nodes[k].IsArcCentre())
                    continue;
                const bool arc = nodes[k + 1].IsVerticalCentre() && k + 2 < nodes.size();
                const Cxyz<double> b = nodes[arc ? k + 2 : k + 1].Position();
                const Cxyz<double> c = nodes[k + 1].Position();
                for (int i = 0; i <= 400; ++i) {
                    const double t = i / 400.0;
                    Cxyz<double> p = a + (b - a) * t;
                    if (arc) {
                        // Back onto the arc from its chord, about its centre.
                        const Cxyz<double> d = p - c;
                        p = c + d * (Length(a - c) / Length(d));
                    }
                    worst = std::max(worst, deepest(p));
                }
            }
            EXPECT_LE(worst, kTolerance);
        }
    }
}

TEST(LinkLeads, OverlapSearchBisects)
{
    // A wall 0.5 past the cut's end, higher than any lead: every trial
    // arc's top is raised.
    std::vector<LinkFacet> walled = BareFloor();
    AddBlock(walled, 10.5, -40, 30, 40, 40);
    const struct
    {
        const char* what;
        bool wall;
        double limit, resolution;
        bool found;
        std::int64_t trials;
        double overlap;
    } cases[] = {
        {"a limit of 0 answers at once", false, 0, 0.3, false, 0, 0},
        {"all clear: b/2 then b/2 + b/4, ending when the step is below m", false, 2, 0.3, true, 2,
         1.5},
        {"all clear, finer", false, 2, 0.1, true, 4, 1.875},
        {"a resolution of 0 is floored at a share of the radius", false, 2, 0, true, 6, 1.96875},
        {"all blocked: b/2, b/4, and out once d is below m", true, 2, 0.3, false, 2, 0},
        {"all blocked, finer", true, 2, 0.1, false, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SLeadFixture f(c.wall ? walled : BareFloor());
        CFragQueries& cut = f.Cut({StraightCut(0, 10)});
        Settings settings;
        settings.trimMinOverlapDiff = c.resolution;
        auto move = f.Move(settings);
        const std::int32_t count = move->CopyCutPiece(cut, true, 5, 0);
        const Node anchor = std::prev(move->end());
        ASSERT_EQ(count, static_cast<std::int32_t>(move->size()));
        move->SetAnchors(anchor, anchor);
        ASSERT_TRUE(move->InsertLeadOutArc(2));
        Node lead = move->LeadOutNode();
        move->SetLeadNodes(lead, lead);
        move->RemoveLeadInterior(true);
        EXPECT_EQ(move->FindBetterArc(lead, 2, c.limit, true), c.found);
        EXPECT_EQ(move->ArcTrials(), c.trials);
        EXPECT_NEAR(move->LeadOutResult().overlap, c.overlap, 1e-12);
        if (!c.found)
            continue;
        // The arc stays: the path leaves the cut straight up to the arc's
        // low end and rises over its centre to the lead node.
        const Node low = move->StartNode();
        ExpectNear(low->Position(), {10, 0, 2 - std::sqrt(4 - (2 - c.overlap) * (2 - c.overlap))});
        EXPECT_TRUE(std::next(low)->IsVerticalCentre());
        ExpectNear(lead->Position(), {10 + c.overlap, 0, 2});
        EXPECT_NEAR(move->LeadOutResult().trim, -(2 - c.overlap), 1e-9);
    }
}

TEST(LinkLeads, FitOnShortOpenAndClosedCuts)
{
    const struct
    {
        const char* what;
        SOrderPass pass;
        bool fitted;
        std::int32_t laps;
    } cases[] = {
        {"an open cut shorter than the radius", StraightCut(0, 1), false, 0},
        {"a closed loop shorter than the radius: one lap round", Square(0.4f), true, 1},
        {"a loop far shorter: given up after its wraps", Square(0.1f), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SLeadFixture f;
        CFragQueries& cut = f.Cut({c.pass});
        auto move = f.Move();
        move->CopyCutPiece(cut, true, 5, 0);
        const Node anchor = std::prev(move->end());
        move->SetAnchors(anchor, anchor);
        move->SetLeadNodes(anchor, anchor);
        Node lead = anchor;
        EXPECT_EQ(move->FitLeadArc(lead, 2, true), c.fitted);
        EXPECT_EQ(move->LeadOutResult().laps, c.laps);
    }
}

// The floor z = 0 with a square pit of the half side and depth about the
// origin.
std::vector<LinkFacet> SquarePit(float half, float depth)
{
    std::vector<LinkFacet> facets;
    const float outer = 20;
    AddFloor(facets, -outer, -outer, outer, -half);
    AddFloor(facets, -outer, half, outer, outer);
    AddFloor(facets, -outer, -half, -half, half);
    AddFloor(facets, half, -half, outer, half);
    const Cxyz<float> top[4] = {
        {-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    for (int i = 0; i < 4; ++i) {
        const Cxyz<float> a = top[i], b = top[(i + 1) % 4];
        AddLinkQuad(facets, {a.x, a.y, -depth}, {b.x, b.y, -depth}, b, a);
    }
    AddLinkQuad(facets, {-half, -half, -depth}, {half, -half, -depth}, {half, half, -depth},
                {-half, half, -depth});
    return facets;
}

// A small loop round the bottom of a pit, whose default lead-out arc runs
// into the wall ahead: the arc fitted on the loop lies on its far side, and
// the linker, trimming nothing, would join the loop's end to it straight
// across the pit and through the wall behind. The lead-out rises straight
// instead; every move from the loop's end stays clear of the pit.
TEST(LinkLeads, ALeadOutJoinedStraightToItsFittedArcNeverCutsThroughTheWall)
{
    SLeadFixture f(SquarePit(1.55f, 1.5f), 1);
    SOrderPass loop;
    loop.points = {{-0.45f, -0.5f, -1.5f},
                   {0.5f, -0.5f, -1.5f},
                   {0.5f, 0.5f, -1.5f},
                   {-0.5f, 0.5f, -1.5f},
                   {-0.5f, -0.5f, -1.5f}};
    loop.closed = true;
    CFragQueries& cut = f.Cut({loop});
    auto move = f.Move();
    move->LeadOut(&cut, false, false);
    // The cut's end, then the path as the linker writes it from its start
    // node, an arc as its chord's points along the circle.
    std::vector<Cxyz<double>> moves{{-0.45, -0.5, -1.5}};
    for (auto n = move->StartNode(); n != move->end(); ++n) {
        if (!n->IsArcCentre())
            moves.push_back(n->Position());
        if (n == move->EndNode())
            break;
    }
    ASSERT_GE(moves.size(), 2u);
    double deepest = 0;
    for (std::size_t i = 0; i + 1 < moves.size(); ++i)
        for (int k = 0; k <= 200; ++k) {
            const Cxyz<double> p = moves[i] + (moves[i + 1] - moves[i]) * (k / 200.0);
            deepest = std::max(deepest, f.model.Tip(p.x, p.y) - p.z);
        }
    EXPECT_LT(deepest, 1e-3);
}

TEST(LinkLeads, ClosedCutArcsTouchAtTheStartOffsetAndKeepOutOfTheLoop)
{
    // Loops ending at the origin, walked back from there by the lead-out: 1
    // flat along +y, then as given, then round to the start.
    const auto loop = [](std::vector<Cxyz<float>> tail) {
        SOrderPass pass;
        pass.points = {{0, 0, 0}, {-6, 0, 0}, {-6, 6, 0}};
        pass.points.insert(pass.points.end(), tail.rbegin(), tail.rend());
        pass.points.push_back({0, 1, 0});
        pass.closed = true;
        return pass;
    };
    const double s = std::sqrt(0.5);
    const struct
    {
        const char* what;
        SOrderPass pass;
        bool fitted;
        double trim;
        Cxyz<double> far;
    } cases[] = {
        // The flat first piece puts the tangent point 2 along, on the climb
        // at 45 degrees, where the circle touches it; walking the climb's
        // own distance would have put it 3.41 along. The far end stands
        // over the end of the cut at the centre's height, where the lead's
        // roll along the loop ends, not out along the tangent.
        {"a climb after the first piece",
         loop({{0, 6, 5}}),
         true,
         1 + std::sqrt(2.0),
         {0, 0, 1 + 2 * s}},
        {"a level loop: the centre straight above the tangent point",
         Square(10),
         true,
         2,
         {0, 0, 2}},
        // Out along the tangent at the tangent point the far end would stand
        // 0.7 off the loop, across the corner from the cut's end.
        {"a loop that turns after its first piece: the far end over the cut's end",
         loop({{2, 3, 0}}),
         true,
         2,
         {0, 0, 2}},
        {"a bump between the end and the tangent point reaches into the circle: no arc",
         loop({{0, 1.4f, 0.6f}, {0, 1.8f, 0}, {0, 6, 0}}),
         false,
         0,
         {0, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SLeadFixture f;
        CFragQueries& cut = f.Cut({c.pass});
        auto move = f.Move();
        move->CopyCutPiece(cut, true, 5, 0);
        const Node anchor = std::prev(move->end());
        move->SetAnchors(anchor, anchor);
        move->SetLeadNodes(anchor, anchor);
        Node lead = anchor;
        ASSERT_EQ(move->FitLeadArc(lead, 2, true), c.fitted);
        EXPECT_NEAR(move->LeadOutResult().trim, c.trim, 1e-9);
        if (c.fitted)
            ExpectNear(move->StartNode()->Position(), c.far);
    }
}

TEST(LinkLeads, ALeadIsOnlyItsArcWhenItsOwnArcEndsHighest)
{
    const struct
    {
        const char* what;
        bool startSide;
        std::vector<std::pair<Cxyz<double>, std::int32_t>> nodes;  // in path order
        bool only;
    } cases[] = {
        {"the lead-out arc",
         true,
         {{{0, 0, 0}, kKindPoint}, {{2, 0, 0}, kKindArcUnder}, {{2, 0, 2}, kKindPoint}},
         true},
        {"the lead-in arc",
         false,
         {{{-2, 0, 2}, kKindPoint}, {{0, 0, 2}, kKindArcUnder}, {{0, 0, 0}, kKindPoint}},
         true},
        {"the lead-in: a spike beyond its own arc is not weighed",
         false,
         {{{-2, 0, 2}, kKindPoint},
          {{0, 0, 2}, kKindArcUnder},
          {{0, 0, 0}, kKindPoint},
          {{0, 0, 5}, kKindPoint},
          {{0, 0, 0}, kKindPoint}},
         true},
        {"the lead-out: an arc before its own ends the scan below the lead",
         true,
         {{{0, 0, 0}, kKindPoint},
          {{0.5, 0, 0}, kKindArcUnder},
          {{0.5, 0, 0.5}, kKindPoint},
          {{0, 0, 0}, kKindPoint},
          {{2, 0, 0}, kKindArcUnder},
          {{2, 0, 2}, kKindPoint}},
         false},
        {"the lead node below the cut's end",
         true,
         {{{0, 0, 3}, kKindPoint}, {{2, 0, 3}, kKindArcUnder}, {{2, 0, 1}, kKindPoint}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SLeadFixture f;
        auto move = f.Move();
        for (const auto& [p, kind] : c.nodes)
            Add(*move, p, kind);
        const Node first = move->begin(), last = std::prev(move->end());
        move->SetAnchors(first, last);
        EXPECT_EQ(move->IsLeadArcOnly(c.startSide ? last : first, c.startSide), c.only);
    }
}

TEST(LinkLeads, CopyCutPieceTakesEnoughOfTheCut)
{
    const struct
    {
        const char* what;
        SOrderPass pass;
        double minimum;
        std::int32_t nodes;
    } cases[] = {
        {"three nodes at least, then the closing point",
         {{{0, 0, 0}, {25, 0, 0}, {50, 0, 0}, {75, 0, 0}, {100, 0, 0}}},
         1,
         4},
        {"as far as the length asks", StraightCut(0, 10), 5.5, 7},
        {"a two-point cut gives what it has", {{{0, 0, 0}, {4, 0, 0}}}, 100, 2},
        {"a closed cut whole, back to its start", Square(2), 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SLeadFixture f;
        CFragQueries& cut = f.Cut({c.pass});
        for (const bool startSide : {true, false}) {
            auto move = f.Move();
            EXPECT_EQ(move->CopyCutPiece(cut, startSide, c.minimum, 0), c.nodes);
            EXPECT_EQ(move->PointCount(), c.nodes);
            // The cut's own end next to the link.
            const Cxyz<float> end = startSide ? c.pass.points.back() : c.pass.points.front();
            const Cxyz<double> near{end.x, end.y, end.z};
            const Cxyz<double> anchor =
                startSide ? move->back().Position() : move->front().Position();
            ExpectNear(anchor, c.pass.closed ? Cxyz<double>{0, 0, 0} : near, 1e-6);
        }
    }
}

namespace {
std::int32_t CentresOf(const CLinkMovementBase& move)
{
    std::int32_t centres = 0;
    for (const CSCutLConnect& n : move)
        centres += n.IsArcCentre() ? 1 : 0;
    return centres;
}
}  // namespace

TEST(LinkLeads, CurlsByLengthRadiiAndClearZone)
{
    SLeadFixture f;
    {
        SCOPED_TRACE("a link no longer than the smaller radius times the arc angle: no curls");
        f.linker.curlOver = f.linker.curlDown = 10;
        Settings settings;
        settings.minArcAngle = 0.5;
        settings.clearSurfaceWithin = 1;
        auto move = f.Move(settings);
        move->ConnectPoints({0, 0, 0}, {5, 0, 0});
        EXPECT_EQ(CentresOf(*move), 0);
        EXPECT_EQ(move->PointCount(), static_cast<std::int32_t>(move->size()));
    }
    {
        SCOPED_TRACE("no clear-surface distance: no curls whatever the radii");
        f.linker.curlOver = f.linker.curlDown = 3;
        auto move = f.Move();
        move->ConnectPoints({0, 0, 0}, {30, 0, 0});
        EXPECT_EQ(CentresOf(*move), 0);
    }
    {
        SCOPED_TRACE("with a clear-surface distance the curls go in");
        Settings settings;
        settings.clearSurfaceWithin = 1;
        auto move = f.Move(settings);
        move->ConnectPoints({0, 0, 0}, {30, 0, 0});
        EXPECT_GE(CentresOf(*move), 2);
        EXPECT_EQ(move->PointCount(), static_cast<std::int32_t>(move->size()));
    }
    {
        SCOPED_TRACE("radii over half the length shrink to it; the far end at the other's XY");
        const CLeadProbe::SCurls curls = CLeadProbe::CurlArcs({0, 0, 1}, {8, 0, 3}, 10, 2);
        EXPECT_EQ(curls.ro, 4);
        ExpectNear(curls.a1, {8, 0, 1});
        ExpectNear(curls.co, {4, 0, 1});
        EXPECT_EQ(curls.rd, 2);
        ExpectNear(curls.b1, {4, 0, 3});
    }
    {
        SCOPED_TRACE("two curls about one centre become one arc");
        Settings settings;
        settings.clearSurfaceWithin = 1;
        auto move = f.Move(settings);
        move->SetEndPoints({0, 0, 0}, {10, 0, 0});
        move->StartPath();
        CLeadProbe::SCurls curls = CLeadProbe::CurlArcs({0, 0, 0}, {10, 0, 0}, 5, 5);
        CurlTangentPoints({0, 0, 0}, curls.co, curls.ro, {10, 0, 0}, curls.cd, curls.rd, curls.a1,
                          curls.b1);
        move->InsertCurls(curls);
        ASSERT_EQ(move->size(), 3u);
        const Node centre = std::next(move->begin());
        EXPECT_TRUE(centre->IsVerticalCentre() && centre->IsOver());
        ExpectNear(centre->Position(), {5, 0, 0});
    }
}

TEST(LinkLeads, ClearZonesKeepTheEndsOnTheMachiningCutter)
{
    SLeadFixture f;
    const struct
    {
        const char* what;
        double within;
        double length;
        bool arc;              // the path starts with an arc over (5, 0, 0)
        std::int32_t centres;  // afterwards
        bool wholeArc;         // the arc's centre and end on the clearance cutter
    } cases[] = {
        {"ends 2W apart: left alone", 2, 4, false, 0, false},
        {"straight: two crossings, the middle on the clearance cutter", 2, 40, false, 0, false},
        {"a crossing within the minimum arc angle of its start moves the whole arc", 0.1, 40, true,
         1, true},
        {"a crossing well inside the arc splits it", 5, 40, true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        settings.clearSurfaceWithin = c.within;
        settings.minArcAngle = 15 * 3.141592653589793 / 180;
        auto move = f.Move(settings);
        const Node s = Add(*move, {0, 0, 0});
        if (c.arc) {
            Add(*move, {5, 0, 0}, kKindArcOver);
            Add(*move, {10, 0, 0});
        } else {
            Add(*move, {c.length / 2, 0, 0});
        }
        const Node e = Add(*move, {c.length, 0, 0});
        move->SetAnchors(s, e);
        move->SetLeadNodes(s, e);
        const std::size_t before = move->size();
        move->SplitForClearZones();
        EXPECT_EQ(CentresOf(*move), c.centres);
        if (c.within * 2 >= c.length) {
            EXPECT_EQ(move->size(), before);
            for (const CSCutLConnect& n : *move)
                EXPECT_EQ(n.cutterChoice, kChoiceMachining);
            continue;
        }
        if (c.wholeArc) {
            EXPECT_EQ(std::next(s)->cutterChoice, kChoiceClearance);
            EXPECT_EQ(std::next(s, 2)->cutterChoice, kChoiceClearance);
        }
        // Within W of either end the machining cutter, beyond it the
        // clearance cutter.
        for (const CSCutLConnect& n : *move) {
            if (n.IsArcCentre())
                continue;
            const double fromEnds = std::min(n.x, c.length - n.x);
            if (fromEnds < c.within - 1e-9) {
                EXPECT_EQ(n.cutterChoice, kChoiceMachining) << n.x;
            } else if (fromEnds > c.within + 1e-9) {
                EXPECT_EQ(n.cutterChoice, kChoiceClearance) << n.x;
            }
        }
    }
}

TEST(LinkLeads, RetractUpAcrossAndDown)
{
    SLeadFixture f;
    const struct
    {
        const char* what;
        double height;
        std::size_t nodes;
    } cases[] = {{"below both ends: no point", -5, 2},
                 {"between the ends: one point", 2, 3},
                 {"above both: up, across and down", 8, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto move = f.Move();
        move->SetEndPoints({0, 0, 0}, {20, 0, 4});
        move->StartPath();
        move->Retract(true, c.height);
        EXPECT_EQ(move->size(), c.nodes);
        EXPECT_EQ(move->PointCount(), static_cast<std::int32_t>(c.nodes));
        EXPECT_EQ(move->StartNode()->cutterChoice, kChoiceClearance);
        EXPECT_EQ(move->EndNode()->cutterChoice, kChoiceClearance);
        for (const CSCutLConnect& n : *move)
            EXPECT_LE(n.z, std::max(4.0, c.height));
    }
    {
        SCOPED_TRACE("the height found by a link over the part");
        std::vector<LinkFacet> facets = BareFloor();
        AddBlock(facets, 8, -40, 12, 40, 6);
        SLeadFixture g(facets);
        auto move = g.Move();
        move->SetEndPoints({0, 0, 0}, {20, 0, 0});
        move->StartPath();
        move->Retract(false, 0);
        // Up, across, down to the clearance over the floor by rapid, and
        // the rest of the way down with the machining cutter: the end may
        // lie in the stock the passes leave.
        ASSERT_EQ(move->size(), 5u);
        EXPECT_GE(std::next(move->begin())->z, 6 + 2 - 1e-6);
        const auto stop = std::prev(move->EndNode());
        EXPECT_NEAR(stop->x, 20, 1e-9);
        EXPECT_NEAR(stop->z, 2, 1e-6);
        EXPECT_EQ(stop->cutterChoice, kChoiceClearance);
        EXPECT_EQ(move->EndNode()->cutterChoice, kChoiceMachining);
    }
}

TEST(LinkLeads, LeadJoinedConnectionsAreOnePath)
{
    SLeadFixture f;
    f.linker.curlOver = f.linker.curlDown = 3;
    const std::vector<SOrderPass> passes = {StraightCut(0, 10), StraightCut(30, 40)};
    CFragQueries& previous = f.Cut(passes, 0);
    CFragQueries& next = f.Cut(passes, 1);
    Settings settings;
    settings.clearSurfaceWithin = 1;
    for (const bool retract : {false, true}) {
        SCOPED_TRACE(retract ? "RetractWithLeads" : "ConnectWithLeads");
        auto move = f.Move(settings);
        if (retract)
            move->RetractWithLeads(&previous, &next, false, false, true, true, true, 6);
        else
            move->ConnectWithLeads(&previous, &next, false, false, true, true);
        EXPECT_FALSE(move->Failed());
        EXPECT_EQ(move->PointCount(), static_cast<std::int32_t>(move->size()));
        EXPECT_EQ(move->StartNode(), move->begin());
        EXPECT_EQ(std::next(move->EndNode()), move->end());
        // The lead results are those of a lead built alone.
        auto out = f.Move(settings);
        auto in = f.Move(settings);
        ExpectNear(move->StartPoint(), out->LeadOut(&previous, false, true));
        ExpectNear(move->EndPoint(), in->LeadIn(&next, false, true));
        EXPECT_EQ(move->LeadOutResult().trim, out->LeadOutResult().trim);
        EXPECT_EQ(move->LeadOutResult().overlap, out->LeadOutResult().overlap);
        EXPECT_EQ(move->LeadInResult().trim, in->LeadInResult().trim);
        EXPECT_EQ(move->LeadInResult().reach, in->LeadInResult().reach);
        // From the cut's end over the lead-out, link and lead-in to the
        // next cut's start; the lead nodes are nodes of this path.
        ExpectNear(move->StartNode()->Position(), {10, 0, 0});
        ExpectNear(move->EndNode()->Position(), {30, 0, 0});
        bool outFound = false, inFound = false;
        for (Node n = move->begin(); n != move->end(); ++n) {
            outFound = outFound || n == move->LeadOutNode();
            inFound = inFound || n == move->LeadInNode();
        }
        EXPECT_TRUE(outFound);
        EXPECT_TRUE(inFound);
        ExpectNear(move->LeadInNode()->Position(), move->EndPoint());
        ExpectNear(move->LeadOutNode()->Position(), move->StartPoint());
        EXPECT_NEAR(move->LinkLength(), move->PathLength(move->StartNode(), move->EndNode()), 1e-9);
    }
}

// A lead fitted on a closed loop that is not trimmed stands over the loop's
// end, where a roll along the loop would end. Unless the caller rolls it,
// the path itself runs from the loop's end up to it, or down from it to the
// loop's start: a path that begins or ends in the air leaves the move
// between it and the cut to whatever came before, a rapid among them.
TEST(LinkLeads, AnUnrolledLeadOnALoopJoinsTheLoopsEnd)
{
    for (const bool leadOut : {true, false})
        for (const bool rolled : {false, true}) {
            SCOPED_TRACE(std::string(leadOut ? "lead-out" : "lead-in") +
                         (rolled ? ", rolled by the caller" : ""));
            SLeadFixture f;
            CFragQueries& cut = f.Cut({Square(0.4f)});
            auto move = f.Move();
            if (rolled)
                move->RollClosedLeads();
            move->CopyCutPiece(cut, leadOut, 5, 0);
            const Node anchor = leadOut ? std::prev(move->end()) : move->begin();
            move->SetAnchors(anchor, anchor);
            move->SetLeadNodes(anchor, anchor);
            Node lead = anchor;
            ASSERT_TRUE(move->FitLeadArc(lead, 2, leadOut, true));
            EXPECT_EQ((leadOut ? move->LeadOutResult() : move->LeadInResult()).laps, 1);
            ExpectNear(lead->Position(), {0, 0, 2});
            const Node end = leadOut ? move->StartNode() : move->EndNode();
            if (rolled) {
                EXPECT_EQ(end, lead);
                continue;
            }
            ExpectNear(end->Position(), {0, 0, 0});
            EXPECT_EQ(leadOut ? std::next(end) : std::prev(end), lead);
            EXPECT_EQ(move->size(), 2u);
        }
}

// A lead that cannot be kept clear (here its path needs more points than a
// link may hold, at a spacing no split can meet) leaves its cut at the cut's
// own end: the point it answers is that end, the cut is not trimmed, and the
// link between the two cuts goes up to the clearance plane, across and down,
// in place of a chord from the lead's lost arc through whatever stands there.
TEST(LinkLeads, ALeadThatCannotBeMadeClearFallsBackToARetract)
{
    SLinkModel model(BareFloor(), 5, 1e-6, 0);
    CTestLinker linker(model);
    linker.clearancePlane = 10;
    linker.curlOver = linker.curlDown = 3;
    OrderedFragEntry style;
    const std::vector<SOrderPass> passes = {StraightCut(0, 10), StraightCut(30, 40)};
    const std::vector<CEntityKey> keys = model.FragsOf(passes, 0, std::nullopt);
    CFragQueriesHolder previous(model.database, keys[0], Quaternion{0, 0, 0, 1}, 0);
    CFragQueriesHolder next(model.database, keys[1], Quaternion{0, 0, 0, 1}, 0);
    const auto make = [&] {
        Settings settings;
        settings.minArcAngle = 5 * 3.141592653589793 / 180;
        settings.clearSurfaceWithin = 1;
        return std::make_unique<CLeadProbe>(linker, nullptr, &model.spacing, 0, 2, &style,
                                            settings);
    };
    {
        SCOPED_TRACE("a lead alone");
        auto out = make();
        ExpectNear(out->LeadOut(previous.Get(), false, true), {10, 0, 0});
        EXPECT_TRUE(out->Failed());
        EXPECT_EQ(out->LeadOutResult().trim, 0);
        auto in = make();
        ExpectNear(in->LeadIn(next.Get(), false, true), {30, 0, 0});
        EXPECT_EQ(in->LeadInResult().trim, 0);
    }
    for (const bool retract : {false, true}) {
        SCOPED_TRACE(retract ? "RetractWithLeads" : "ConnectWithLeads");
        auto move = make();
        if (retract)
            move->RetractWithLeads(previous.Get(), next.Get(), false, false, true, true, true, 6);
        else
            move->ConnectWithLeads(previous.Get(), next.Get(), false, false, true, true);
        ExpectNear(move->StartNode()->Position(), {10, 0, 0});
        ExpectNear(move->EndNode()->Position(), {30, 0, 0});
        EXPECT_EQ(move->LeadOutResult().trim, 0);
        EXPECT_EQ(move->LeadInResult().trim, 0);
        // Straight up over the first cut's end and straight down over the
        // next one's start; between them only at the clearance plane.
        bool across = false;
        for (const CSCutLConnect& n : *move) {
            if (n.x != 10 && n.x != 30)
                ADD_FAILURE() << "a point off the two verticals at " << n.x << ", " << n.z;
            EXPECT_EQ(n.y, 0);
            across = across || (n.x == 30 && n.z == 10);
        }
        EXPECT_TRUE(across);
        EXPECT_EQ(move->TopHeight(), 10);
    }
}
