#include "Machining/Linker/LinkerEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "LinkerRunFixture.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Linker/LinkMovementWriter.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Core/MathConstants.h"
#include "Geometry/ChordCount.h"
#include "Machining/Tools/Cutter.h"
#include "Support/FailureText.h"
#include "Support/PartGougeCheck.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Linking/EvaGeneralLinkerPlan.h"
#include "plans/Linking/ZLevelLinkingPlans.h"
#include "plans/MachiningParameters/MachiningKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};
constexpr std::int32_t kCut = kTypeTestToolpath;

using Texts = std::initializer_list<std::pair<std::int32_t, const char*>>;
using TextRows = std::vector<std::pair<std::int32_t, const char*>>;

// Types of frags as the tests name them: a cut, or any link piece.
bool IsLinkPiece(std::int32_t type)
{
    return type == kTypeTessToolpathRapid || type == kTypeTessToolpathRapidBreak ||
           type == kTypeTessToolpathRampUp || type == kTypeTessToolpathRampDown;
}

// The types with every run of link pieces after a cut as one 0.
std::vector<std::int32_t> Squeezed(const std::vector<std::int32_t>& types)
{
    std::vector<std::int32_t> out;
    bool afterCut = false;
    for (const std::int32_t type : types) {
        if (!IsLinkPiece(type)) {
            afterCut = true;
            out.push_back(type);
        } else if (!afterCut) {
            out.push_back(type);
        } else if (out.back() != 0) {
            out.push_back(0);
        }
    }
    return out;
}

// A raster linking plan over lines, evaluated once so that its box sets are
// ready, and its engine prepared again over the given frags for direct use.
struct SEngineRun : SLinkerRun
{
    explicit SEngineRun(std::size_t lines = 3, Texts texts = {},
                        const std::vector<std::array<Cxyz<float>, 3>>& facets = {})
        : frags(Lines(lines))
    {
        if (!facets.empty())
            SetFacets(surfacesPlan, facets);
        linking = Linked(kTypeRasterLinkingPlan, Passes(kTypeRasterPassesPlan, frags), texts);
        linker = std::make_unique<EvaGeneralLinkerPlan>(database, linking);
        EXPECT_TRUE(linker->Evaluate(nullptr));
        engine = linker->LinkerEngine();
        engine->SetFlushLimit(100000);
        engine->Prepare(EntityList{}, nullptr);
    }

    CEntityKey Frag(const STestPass& pass, bool reversed = false)
    {
        return CreateWholePassFrag(database, CreateTestToolpath(database, pass), kCut, reversed);
    }

    std::int32_t TypeOf(CEntityKey frag)
    {
        CEntityHolderR<CToolpathFrag> held(&database, frag);
        return held->toolpathType;
    }

    CEntityKey ToolpathOf(CEntityKey frag)
    {
        CEntityHolderR<CToolpathFrag> held(&database, frag);
        return held->toolpathKey;
    }

    std::vector<std::int32_t> BatchTypes()
    {
        std::vector<std::int32_t> types;
        for (const CEntityKey key : engine->Batch().Elements())
            types.push_back(TypeOf(key));
        return types;
    }

    std::vector<CEntityKey> frags;
    CEntityKey linking = kNoEntity;
    std::unique_ptr<EvaGeneralLinkerPlan> linker;
    CLinkerEngine* engine = nullptr;
    LiveWorkUnit unit;
};

TEST(CLinkerEngine, RasterLinesAreEnteredLinkedAndLeftByTheirRetracts)
{
    struct SCase
    {
        const char* name;
        TextRows texts;
        bool squeeze;
        std::vector<std::int32_t> types;
    };
    const std::vector<SCase> cases = {
        {"vertical leads, retract style 1",
         {{LinkerParam::LinkRetractStyle, "1"},
          {LinkerParam::LinkVerticalLeadInRadius, "2"},
          {LinkerParam::LinkVerticalLeadOutRadius, "2"},
          {LinkerParam::LinkZClearance, "15"},
          {LinkerParam::LinkSafeZ, "25"}},
         true,
         {kTypeTessToolpathRapid, kTypeTessToolpathRampDown, kCut, 0, kCut, 0, kCut, 0}},
        {"cutting-length breaks",
         {{LinkerParam::EnableMaxCuttingDist, "true"},
          {LinkerParam::MaxCuttingDist, "150"},
          {LinkerParam::LinkVerticalLeadInRadius, "0"},
          {LinkerParam::LinkVerticalLeadOutRadius, "0"},
          {LinkerParam::LinkRampHeightOffset, "0"},
          {LinkerParam::LinkZClearance, "15"},
          {LinkerParam::LinkSafeZ, "25"}},
         false,
         {kTypeTessToolpathRapid, kCut, kTypeTessToolpathRapidBreak, kTypeTessToolpathRapid, kCut,
          kTypeTessToolpathRapidBreak, kTypeTessToolpathRapid, kCut, kTypeTessToolpathRapid}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SLinkerRun run;
        const std::vector<CEntityKey> lines = run.Lines(3);
        const CEntityKey linking =
            run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, lines));
        for (const auto& [id, text] : c.texts)
            run.SetText(linking, id, text);
        EvaGeneralLinkerPlan linker(run.database, linking);
        ASSERT_TRUE(linker.Evaluate(nullptr));
        const std::vector<std::int32_t> types = run.Types(linking);
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(types.back(), kTypeTessToolpathRapid);
        EXPECT_EQ(c.squeeze ? Squeezed(types) : types, c.types);

        // Each cut comes out once, in the order of the lines (every other one
        // turned round by the raster direction).
        std::vector<CEntityKey> cuts;
        for (const CEntityKey frag : run.Output(linking)) {
            CEntityHolderR<CToolpathFrag> held(&run.database, frag);
            if (held->toolpathType == kCut)
                cuts.push_back(held->toolpathKey);
        }
        std::vector<CEntityKey> wanted;
        for (const CEntityKey frag : lines) {
            CEntityHolderR<CToolpathFrag> held(&run.database, frag);
            wanted.push_back(held->toolpathKey);
        }
        EXPECT_EQ(cuts, wanted);

        // The approach rises from the first cut's start to the highest of
        // the clearance, the Safe Z and the point itself.
        CFragQueriesHolder approach(run.database, run.Output(linking).front(), kIdentity, 0);
        const Cxyz<double> top = approach->GetFragStartPoint();
        const Cxyz<double> entry = approach->GetFragEndPosition().point;
        EXPECT_DOUBLE_EQ(top.x, entry.x);
        EXPECT_DOUBLE_EQ(top.y, entry.y);
        EXPECT_DOUBLE_EQ(top.z, 25.0);
    }
}

TEST(CLinkerEngine, TheOutputDropsPointsAndCountsOnlyCuts)
{
    SEngineRun run;
    CLinkerEngine& engine = *run.engine;
    const CEntityKey point = run.Frag({{{5, 5, 10}, {5, 5, 10}}, {0, 1}, {}, {}});
    const CEntityKey cut = run.frags.front();
    CPipeThinToolpath rapid;
    rapid.StartPass({0, 0, 30}, true, CPipeThinToolpath::kGeneralPassKind, false);
    rapid.AddPoint({0, 0, 10}, true);
    rapid.EndChain();
    const CEntityKey rapidFrag = engine.WriteLinkToolpath(rapid, kTypeTessToolpathRapid);
    ASSERT_NE(rapidFrag, kNoEntity);
    EXPECT_TRUE(rapid.passes.empty()) << "writing empties the intermediate toolpath";
    EXPECT_EQ(engine.WriteLinkToolpath(rapid, kTypeTessToolpathRapid), kNoEntity);

    struct SCase
    {
        CEntityKey frag;
        std::size_t batch;
        double length;
    };
    const std::vector<SCase> cases = {
        {point, 0, 0}, {rapidFrag, 1, 0}, {cut, 2, 100}, {kNoEntity, 2, 100}};
    for (const SCase& c : cases) {
        engine.EmitFrag(c.frag, run.unit);
        EXPECT_EQ(engine.Batch().Size(), c.batch);
        EXPECT_DOUBLE_EQ(engine.LinkedCuttingLength(), c.length);
    }
    EntityList withZero(false);
    withZero.Add(kNoEntity);
    withZero.Add(cut);
    engine.AddOutputFrags(withZero, run.unit);
    EXPECT_EQ(engine.Batch().Size(), 3u);
    EXPECT_DOUBLE_EQ(engine.LinkedCuttingLength(), 200);
}

TEST(CLinkerEngine, FragsThatMeetExactlyGetNoLinkPiece)
{
    for (const std::int32_t kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        SEngineRun run;
        const CEntityKey a = run.Frag({{{0, 0, 10}, {50, 0, 10}}, {0, 1}, {}, {}});
        const CEntityKey b = run.Frag({{{50, 0, 10}, {50, 30, 10}}, {0, 1}, {}, {}});
        OrderedFragEntry link;
        link.kind = kind;
        EXPECT_EQ(run.engine->LinkNextFrag(a, b, link, run.unit), b);
        EXPECT_EQ(run.engine->Batch().Elements(), std::vector<CEntityKey>{a});
    }
}

TEST(CLinkerEngine, ALinkMovementIsWrittenRunByRun)
{
    SEngineRun run;
    CLinkerEngine& engine = *run.engine;
    const OrderedFragEntry style{1};
    struct SCase
    {
        const char* name;
        std::vector<std::int32_t> choices;
        std::vector<std::int32_t> written;
        bool leftForCaller;
    };
    const std::vector<SCase> cases = {
        {"rising, rapid, descending",
         {0, 0, 1, 1, 0, 0},
         {kTypeTessToolpathRampUp, kTypeTessToolpathRapid},
         true},
        // The last move reaches the cut: it goes at feed, left to the caller.
        {"one rapid run", {1, 1, 1}, {kTypeTessToolpathRapid}, true},
        {"feed between two rapid stretches stays rapid",
         {1, 1, 0, 1, 1},
         {kTypeTessToolpathRapid},
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLinkMovementConnect move(*run.linker, nullptr, &run.linker->SpacingTest(), 0, 0, &style,
                                  {});
        const auto n = static_cast<double>(c.choices.size());
        move.BuildLink({0, 0, 10}, {0, 0, 10}, false);
        ASSERT_EQ(move.size(), 2u);
        move.EndNode()->x = n;
        for (std::size_t i = 1; i + 1 < c.choices.size(); ++i) {
            CSCutLConnect element;
            element.x = static_cast<double>(i);
            element.z = 10 + (c.choices[i] ? 10 : static_cast<double>(i));
            move.InsertElementBefore(move.EndNode(), element, kKindPoint, c.choices[i]);
        }
        move.begin()->cutterChoice = c.choices.front();
        move.EndNode()->cutterChoice = c.choices.back();
        CPipeThinToolpath toolpath;
        EntityList keys(false);
        engine.AppendMovementAsToolpaths(toolpath, move, keys);
        std::vector<std::int32_t> written;
        for (const CEntityKey key : keys.Elements())
            written.push_back(run.TypeOf(key));
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(!toolpath.passes.empty(), c.leftForCaller);
    }
}

// A trimmed lead-in: the link movement's lead arc ends over the frag's
// start, and the lead then rolls along the cut onto the trimmed start. It
// never doubles back along the trim, and over a cut that climbs steeply it
// never comes below the cut's own line.
TEST(CLinkerEngine, ATrimmedLeadInRollsOntoItsCutFromOverItsStart)
{
    SEngineRun run(0, {{LinkerParam::LinkVerticalLeadInRadius, "3"}});
    CLinkerEngine& engine = *run.engine;
    const OrderedFragEntry style{1};
    struct SCase
    {
        const char* name;
        float climb;    // the cut's rise per unit along x
        double trim;    // 3-D length taken off the cut's start
        double arcEnd;  // height of the movement's last move, over the start
    };
    const SCase cases[] = {
        {"a level cut", 0, 1, 0.172},
        {"a cut climbing at 85 degrees", 11.43f, 0.54, 0.3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey cut = run.Frag({{{0, 0, 0}, {10, 0, 10 * c.climb}}, {0, 1}, {}, {}});
        CLinkMovementConnect move(*run.linker, nullptr, &run.linker->SpacingTest(), 0, 0, &style,
                                  {});
        move.BuildLink({-3, 0, 3}, {0, 0, c.arcEnd}, false);
        CPipeThinToolpath toolpath;
        engine.AppendFragLead(toolpath, cut, move, c.trim, 0.5, 0, 0, true, 0);
        std::vector<PipePoint> points;
        for (const CPipeThinPass& pass : toolpath.passes)
            for (const CThinSeg& seg : pass.segs)
                for (const CCurveSegBase& piece : seg.pieces)
                    for (const PipePoint& p : {piece.Start(), piece.End()})
                        points.push_back(p);
        ASSERT_FALSE(points.empty());
        EXPECT_NEAR(points.front().x, 0, 1e-9) << "the lead starts over the cut's start";
        EXPECT_NEAR(points.front().z, c.arcEnd, 1e-9);
        const double along = c.trim / std::hypot(1.0, static_cast<double>(c.climb));
        EXPECT_NEAR(points.back().x, along, 1e-6) << "and ends on the trimmed start";
        EXPECT_NEAR(points.back().z, c.climb * along, 1e-6);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PipePoint& p = points[i];
            EXPECT_GE(p.z, c.climb * p.x - 1e-6) << "below the cut at point " << i;
            if (i > 0) {
                EXPECT_GE(p.x, points[i - 1].x - 1e-9) << "back along the trim at point " << i;
            }
        }
    }
}

// The segments of the toolpath's passes by kind.
std::vector<std::int32_t> SegmentKinds(const CPipeThinToolpath& toolpath)
{
    std::vector<std::int32_t> kinds;
    for (const CPipeThinPass& pass : toolpath.passes)
        for (const CThinSeg& seg : pass.segs)
            for (const CCurveSegBase& piece : seg.pieces)
                kinds.push_back(piece.kind);
    return kinds;
}

TEST(AppendMovement, NodesBecomeStraightMovesAndArcs)
{
    SEngineRun run(0);
    const OrderedFragEntry style{1};
    constexpr std::int32_t kStraight = CCurveSegBase::kStraight;
    constexpr std::int32_t kVertical = CCurveSegBase::kVerticalArc;
    struct SNode
    {
        Cxyz<double> p;
        std::int32_t kind;
    };
    struct SCase
    {
        const char* name;
        std::vector<SNode> nodes;  // between the start (0, 0, 10) and the end
        Cxyz<double> end;
        bool endIsCentre;
        std::vector<std::int32_t> kinds;
    };
    const std::vector<SCase> cases = {
        {"a half turn over its centre in two quarters",
         {{{5, 0, 10}, kKindArcOver}},
         {10, 0, 10},
         false,
         {kVertical, kVertical}},
        {"a point at the last point adds nothing",
         {{{0, 0, 10}, kKindPoint}},
         {4, 0, 10},
         false,
         {kStraight}},
        {"a centre with no end after it is a point",
         {{{4, 0, 10}, kKindPoint}},
         {8, 0, 12},
         true,
         {kStraight, kStraight}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLinkMovementConnect move(*run.linker, nullptr, &run.linker->SpacingTest(), 0, 0, &style,
                                  {});
        move.BuildLink({0, 0, 10}, {0, 0, 10}, false);
        move.EndNode()->SetPosition(c.end);
        for (const SNode& n : c.nodes) {
            CSCutLConnect element;
            element.SetPosition(n.p);
            move.InsertElementBefore(move.EndNode(), element, n.kind, 0);
        }
        if (c.endIsCentre)
            move.SetPointKind(move.EndNode(), kKindArcOver);
        CPipeThinToolpath toolpath;
        toolpath.StartPass({0, 0, 10}, true, CPipeThinToolpath::kGeneralPassKind, false);
        const auto last = AppendMovement(toolpath, move, move.begin(), std::prev(move.end()));
        toolpath.EndChain();
        EXPECT_TRUE(last == std::prev(move.end()));
        EXPECT_EQ(SegmentKinds(toolpath), c.kinds);
    }
}

TEST(CLinkerEngine, AHomePointBelowTheSurfaceIsLeftFromAboveWithAWarning)
{
    std::vector<std::array<Cxyz<float>, 3>> floor;
    floor.push_back({Cxyz<float>{-20, -20, 0}, {120, -20, 0}, {120, 20, 0}});
    floor.push_back({Cxyz<float>{-20, -20, 0}, {120, 20, 0}, {-20, 20, 0}});
    SLinkerRun run(floor);
    const std::vector<CEntityKey> lines = run.Lines(1);
    const CEntityKey linking =
        run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, lines),
                   {{LinkerParam::LnkStartFromHomePoint, "true"},
                    {LinkerParam::LinkReturnToHomePoint, "true"},
                    {LinkerParam::LinkHomePointX, "50"},
                    {LinkerParam::LinkHomePointY, "5"},
                    {LinkerParam::LinkHomePointZ, "-5"},
                    {LinkerParam::LinkZClearance, "15"},
                    {LinkerParam::LinkSafeZ, "25"}});
    EvaGeneralLinkerPlan linker(run.database, linking);
    ASSERT_TRUE(linker.Evaluate(nullptr));
    CLinkerEngine& engine = *linker.LinkerEngine();
    EXPECT_TRUE(run.Logged("warning: Unable to find a safe path to the specified home point "
                           "(50.000000, 5.000000, -5.000000) - connection made to point "
                           "(50.000000, 5.000000, "));

    // The path starts above the home point, never at it.
    SignalPointList path;
    engine.BuildSafePath(15, 25, {0, 0, 10}, true, path);
    ASSERT_FALSE(path.empty());
    EXPECT_DOUBLE_EQ(path.front().point.x, 50);
    EXPECT_GE(path.front().point.z, 15);
    EXPECT_DOUBLE_EQ(path.back().point.z, 10);
}

// Lines 1 above a floor, with 0.5 of stock left on it: the approach's rapid
// stops the links' clearance (2, and the 0.1 of thinning) above the stock
// and the tool feeds down the rest; with no stock and a clearance of 0 the
// line's start is clear of the floor and the rapid goes all the way.
TEST(CLinkerEngine, TheApproachFeedsIntoTheStockThePassesLeave)
{
    std::vector<std::array<Cxyz<float>, 3>> floor;
    floor.push_back({Cxyz<float>{-20, -20, 9}, {120, -20, 9}, {120, 20, 9}});
    floor.push_back({Cxyz<float>{-20, -20, 9}, {120, 20, 9}, {-20, 20, 9}});
    const struct
    {
        const char* name;
        const char* stock;
        const char* clearance;
        std::vector<std::int32_t> types;
        double stop;
    } cases[] = {
        {"0.5 left, 2 clear",
         "0.5",
         "2",
         {kTypeTessToolpathRapid, kTypeTessToolpathRampDown, kCut},
         9 + 0.5 + 2 + 0.1},
        {"nothing left, 0 clear", "0", "0", {kTypeTessToolpathRapid, kCut}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SLinkerRun run(floor);
        const std::vector<CEntityKey> lines = run.Lines(1);
        const CEntityKey linking =
            run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, lines),
                       {{LinkerParam::ToolThicknessZ, c.stock},
                        {LinkerParam::LinkClearSurfaceBy, c.clearance},
                        {LinkerParam::LinkVerticalLeadInRadius, "0"},
                        {LinkerParam::LinkVerticalLeadOutRadius, "0"},
                        {LinkerParam::LinkRampHeightOffset, "0"},
                        {LinkerParam::LinkZClearance, "15"},
                        {LinkerParam::LinkSafeZ, "25"}});
        EvaGeneralLinkerPlan linker(run.database, linking);
        ASSERT_TRUE(linker.Evaluate(nullptr));
        const std::vector<std::int32_t> types = run.Types(linking);
        ASSERT_GE(types.size(), c.types.size());
        EXPECT_EQ(std::vector<std::int32_t>(types.begin(), types.begin() + c.types.size()),
                  c.types);
        CFragQueriesHolder approach(run.database, run.Output(linking).front(), kIdentity, 0);
        const Cxyz<double> top = approach->GetFragStartPoint();
        const Cxyz<double> stop = approach->GetFragEndPosition().point;
        EXPECT_DOUBLE_EQ(top.z, 25.0);
        EXPECT_NEAR(stop.z, c.stop, 1e-4);
        if (c.types.size() == 3) {
            // The feed ends at the line's start, straight under the rapid.
            CFragQueriesHolder descent(run.database, run.Output(linking)[1], kIdentity, 0);
            EXPECT_NEAR(descent->GetFragStartPoint().z, c.stop, 1e-4);
            const Cxyz<double> entry = descent->GetFragEndPosition().point;
            EXPECT_DOUBLE_EQ(entry.x, stop.x);
            EXPECT_DOUBLE_EQ(entry.y, stop.y);
            EXPECT_NEAR(entry.z, 10, 1e-6);
        }
    }
}

// A post 10 square standing 5 above the floor, its walls reaching down to
// -10, and a raster linking, retract style 1, of a flat end of radius 5 with
// flutes longer than the post is high and no holder clearance, over two
// cuts at 0 along its west and east walls, as near them as the stock the
// passes leave on walls lets them come. The post is the model, or the
// surfaces its passes plan protects over a model of a floor below it, as a
// stock model of what an earlier plan left is given.
enum class EPostIn
{
    kModel,
    kProtectedSurfaces,
};

struct SPostRun
{
    static constexpr double kRadius = 5;
    static constexpr float kHalf = 5, kTop = 5, kFoot = -10;

    // Over the post, or over the facets given in its place, its steps
    // within the linking plan's own tolerance or the one given.
    SPostRun(const char* sideStock, const char* floorStock,
             const std::vector<std::array<Cxyz<float>, 3>>& facets = PostFacets(),
             const char* tolerance = nullptr, EPostIn in = EPostIn::kModel)
        : side(std::stod(sideStock)), floor(std::stod(floorStock)),
          run(in == EPostIn::kModel ? facets : FloorFacets())
    {
        for (const auto& f : facets)
            part.push_back(
                {{f[0].x, f[0].y, f[0].z}, {f[1].x, f[1].y, f[1].z}, {f[2].x, f[2].y, f[2].z}});
        const auto x = static_cast<float>(kHalf + kRadius + side);
        std::vector<CEntityKey> cuts;
        for (const STestPass& pass : {STestPass{{{-x, -3, 0}, {-x, 3, 0}}, {0, 1}, {}, 0.0},
                                      STestPass{{{x, 3, 0}, {x, -3, 0}}, {0, 1}, {}, 0.0}}) {
            const CEntityKey toolpath = CreateTestToolpath(run.database, pass);
            {
                CEntityHolderW<CTessToolpath> held;
                held.Attach(&run.database, toolpath);
                held->toolpathNumber = static_cast<std::int32_t>(cuts.size());
            }
            cuts.push_back(CreateWholePassFrag(run.database, toolpath, kCut));
        }
        const CEntityKey passes = run.Passes(kTypeRasterPassesPlan, cuts);
        if (in == EPostIn::kProtectedSurfaces) {
            const CEntityKey guarded = run.SurfacesPlan(kTop);
            run.SetFacets(guarded, facets);
            run.BindInput(passes, LinkerParam::ProtectedSurfaces, guarded);
        }
        // A link clearance smaller than what the walls keep beyond the
        // floors, which alone would not keep the links off it.
        linking = run.Linked(kTypeRasterLinkingPlan, passes,
                             {{MachParam::ToolCutterDiameter, "10"},
                              {MachParam::ToolCutterDiameterAdjusted, "10"},
                              {MachParam::ToolShaftRadius, "5"},
                              {MachParam::ToolCornerRadius, "0"},
                              {MachParam::ToolFluteLength, "20"},
                              {LinkerParam::ToolHolderThickness, "0"},
                              {LinkerParam::ToolThicknessXY, sideStock},
                              {LinkerParam::ToolThicknessZ, floorStock},
                              {LinkerParam::LinkRetractStyle, "1"},
                              {LinkerParam::LinkClearSurfaceBy, "0.05"},
                              {LinkerParam::LinkMinThinningTolerance, "0"},
                              {LinkerParam::LinkZClearance, "30"},
                              {LinkerParam::LinkSafeZ, "40"}});
        if (tolerance)
            run.SetText(linking, MachParam::StepMachTolerance, tolerance);
        linker = std::make_unique<EvaGeneralLinkerPlan>(run.database, linking);
        EXPECT_TRUE(linker->Evaluate(nullptr));
    }

    // A floor at the post's foot, wider than the cuts reach.
    static std::vector<std::array<Cxyz<float>, 3>> FloorFacets()
    {
        constexpr float kWide = 30;
        const Cxyz<float> a{-kWide, -kWide, kFoot}, b{kWide, -kWide, kFoot}, c{kWide, kWide, kFoot},
            d{-kWide, kWide, kFoot};
        return {{a, b, c}, {a, c, d}};
    }

    static std::vector<std::array<Cxyz<float>, 3>> PostFacets()
    {
        const Cxyz<float> corners[] = {
            {-kHalf, -kHalf, 0}, {kHalf, -kHalf, 0}, {kHalf, kHalf, 0}, {-kHalf, kHalf, 0}};
        const auto at = [](Cxyz<float> p, float z) { return Cxyz<float>{p.x, p.y, z}; };
        std::vector<std::array<Cxyz<float>, 3>> facets;
        facets.push_back({at(corners[0], kTop), at(corners[1], kTop), at(corners[2], kTop)});
        facets.push_back({at(corners[0], kTop), at(corners[2], kTop), at(corners[3], kTop)});
        for (int k = 0; k < 4; ++k) {
            const Cxyz<float> a = corners[k], b = corners[(k + 1) % 4];
            facets.push_back({at(a, kFoot), at(b, kFoot), at(b, kTop)});
            facets.push_back({at(a, kFoot), at(b, kTop), at(a, kTop)});
        }
        return facets;
    }

    // The cutter the stock left holds a rapid off: widened by what the walls
    // keep beyond the floors, kept the floor stock and a rapid's margin off.
    SCheckCutter RapidCutter() const
    {
        SCheckCutter cutter;
        cutter.shape = ECheckCutterShape::kFlatEnd;
        cutter.radius = kRadius + std::max(0.0, side - floor);
        return cutter;
    }

    double side, floor;
    SLinkerRun run;
    std::vector<SPartTriangle> part;
    CEntityKey linking = kNoEntity;
    std::unique_ptr<EvaGeneralLinkerPlan> linker;
};

// The approach beside the first cut, the link over the post and the
// retract beside the second rapid only where the cutter, widened by what
// the walls keep beyond the floors, stays the floor stock and a rapid's
// margin off the post, checked every 0.05 mm of every rapid. With no more
// stock on the walls than on the floors the cuts run nearer the walls, by
// the same rule.
TEST(CLinkerEngine, RapidsKeepOffTheStockOnTheWalls)
{
    const struct
    {
        const char* name;
        const char* side;
        const char* floor;
    } cases[] = {
        {"more on the walls", "1", "0.2"},
        {"as much on the walls", "0.2", "0.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SPostRun post(c.side, c.floor);
        ASSERT_NEAR(post.linker->GetCutter().radius, SPostRun::kRadius + post.floor, 0.05);
        const SCheckCutter cutter = post.RapidCutter();
        std::size_t rapids = 0;
        double nearest = 1e300;
        Cxyz<double> where;
        for (const CEntityKey frag : post.run.Output(post.linking)) {
            CFragQueriesHolder queries(post.run.database, frag, kIdentity, 0);
            if (queries->GetFrag().toolpathType != kTypeTessToolpathRapid)
                continue;
            ++rapids;
            CFragIterator walk(*queries.Get(), false);
            walk.Rewind();
            do {
                if (!walk.LoadSegment())
                    continue;
                const Cxyz<double> a = walk.GetSegmentStartVertex();
                const Cxyz<double> b = walk.GetSegmentEndVertex();
                const int n = std::max(1, static_cast<int>(Length(b - a) / kCheckSampleStep));
                for (int i = 0; i <= n; ++i) {
                    const Cxyz<double> p = a + (b - a) * (static_cast<double>(i) / n);
                    for (const SPartTriangle& t : post.part) {
                        const double d = CutterTriangleDistance(cutter, p, t);
                        if (d < nearest)
                            nearest = d, where = p;
                    }
                }
            } while (walk.Next());
        }
        EXPECT_GE(rapids, 2u) << "the approach and the link over the post rapid";
        EXPECT_GE(nearest, post.floor + kRapidClearance)
            << "nearest at " << where.x << " " << where.y << " " << where.z;
    }
}

// Whether a rapid stands clear holds the cutter the floor stock and a
// rapid's margin over the post's top, and beside its wall the side stock
// and the margin: a rapid across the top or down beside the wall within
// them is not clear, one just outside them is. The post is kept clear so
// whether it is the model or protected surfaces.
TEST(CLinkerEngine, ARapidStandsClearOnlyOutsideTheStockLeft)
{
    constexpr double kTop = SPostRun::kTop;
    constexpr double kWall = SPostRun::kHalf + SPostRun::kRadius;  // the axis touching the wall
    const struct
    {
        const char* name;
        Cxyz<double> from, to;
        bool clear;
    } cases[] = {
        {"across the top within the floor stock",
         {-12, 0, kTop + 0.15},
         {12, 0, kTop + 0.15},
         false},
        {"across the top over it", {-12, 0, kTop + 0.25}, {12, 0, kTop + 0.25}, true},
        {"down beside the wall within the side stock",
         {-kWall - 0.95, 0, 20},
         {-kWall - 0.95, 0, 0},
         false},
        {"down beside the wall outside it", {-kWall - 1.05, 0, 20}, {-kWall - 1.05, 0, 0}, true},
    };
    for (const EPostIn in : {EPostIn::kModel, EPostIn::kProtectedSurfaces}) {
        SCOPED_TRACE(in == EPostIn::kModel ? "the post is the model" : "the post is protected");
        SPostRun post("1", "0.2", SPostRun::PostFacets(), nullptr, in);
        CLinkerEngine& engine = *post.linker->LinkerEngine();
        engine.Prepare(EntityList{}, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(engine.RapidStandsClear(c.from, c.to), c.clear);
        }
    }
}

// A knife-edge ridge along y at x 50, its flanks 10 degrees off the
// vertical from its edge at z 5 down to z 0.
std::vector<std::array<Cxyz<float>, 3>> RidgeFacets()
{
    constexpr float kFoot = 0.8816f;  // 5 tan 10 degrees
    const Cxyz<float> e0{50, -5, 5}, e1{50, 5, 5};
    const Cxyz<float> w0{50 - kFoot, -5, 0}, w1{50 - kFoot, 5, 0};
    const Cxyz<float> o0{50 + kFoot, -5, 0}, o1{50 + kFoot, 5, 0};
    return {{w0, e0, e1}, {w0, e1, w1}, {o0, o1, e1}, {o0, e1, e0}};
}

// A rapid across the ridge's edge, which is far narrower than a gap of
// 0.05 mm, is clear only where the ball keeps a rapid's margin over the
// edge, for a ball of 0.01 or 0.02 mm as for one of 5 mm. Each rapid spans
// a hair less than three of the lengths that samples once stood apart by
// for its ball, 0.05 mm for the small ones: then no sample stood over the
// edge and the nearest stood half a length either side of it, where the
// smallest ball reaches the edge only at its equator and the largest sags
// 0.02 off it, and each rapid within the margin was taken for clear.
TEST(CLinkerEngine, ARapidAcrossANarrowRidgeKeepsItsMarginOverTheEdge)
{
    const struct
    {
        const char* name;
        const char* diameter;
        const char* radius;
        double span;   // mm along x, centred on the edge
        double above;  // mm of the tip over the edge
        bool clear;
    } cases[] = {
        {"ball of 0.02 within the margin", "0.02", "0.01", 0.1499, 0.015, false},
        {"ball of 0.02 beyond the margin", "0.02", "0.01", 0.1499, 0.025, true},
        {"ball of 0.01 through the edge", "0.01", "0.005", 0.1499, -0.002, false},
        {"ball of 0.01 beyond the margin", "0.01", "0.005", 0.1499, 0.025, true},
        {"ball of 5 within the margin", "5", "2.5", 1.889, 0.015, false},
        {"ball of 5 beyond the margin", "5", "2.5", 1.889, 0.025, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SEngineRun run(1,
                       {{MachParam::ToolCutterDiameter, c.diameter},
                        {MachParam::ToolCutterDiameterAdjusted, c.diameter},
                        {MachParam::ToolShaftRadius, c.radius},
                        {MachParam::ToolCornerRadius, c.radius},
                        {MachParam::ToolFluteLength, "20"},
                        {LinkerParam::ToolHolderThickness, "0"},
                        {LinkerParam::ToolThicknessXY, "0"},
                        {LinkerParam::ToolThicknessZ, "0"},
                        {MachParam::LinkerToolThickness, "0"},
                        {LinkerParam::LinkZClearance, "30"},
                        {LinkerParam::LinkSafeZ, "40"}},
                       RidgeFacets());
        ASSERT_NEAR(run.linker->GetCutter().radius, std::stod(c.radius), 1e-9);
        const double z = 5 + c.above;
        EXPECT_EQ(run.engine->RapidStandsClear({50 - c.span / 2, 0, z}, {50 + c.span / 2, 0, z}),
                  c.clear);
    }
}

// A shoulder of radius kShoulder about an axis along y through (0, 0,
// kShoulderAxis), from y -10 to 10, in facets of a quarter degree: well
// below the cuts of SPostRun.
constexpr double kShoulder = 10, kShoulderAxis = -20;

std::vector<std::array<Cxyz<float>, 3>> ShoulderFacets()
{
    constexpr int kSteps = 720;
    const auto at = [](int k, float y) {
        const double a = Pi * k / kSteps;
        return Cxyz<float>{static_cast<float>(kShoulder * std::cos(a)), y,
                           static_cast<float>(kShoulderAxis + kShoulder * std::sin(a))};
    };
    std::vector<std::array<Cxyz<float>, 3>> facets;
    for (int k = 0; k < kSteps; ++k) {
        facets.push_back({at(k, -10), at(k + 1, -10), at(k + 1, 10)});
        facets.push_back({at(k, -10), at(k + 1, 10), at(k, 10)});
    }
    return facets;
}

// The positions a post cuts the toolpath's passes by: their straight moves
// as they stand, each vertical arc by its chords within sag of it.
std::vector<Cxyz<double>> PostedPositions(const CPipeThinToolpath& toolpath, double sag)
{
    std::vector<Cxyz<double>> positions;
    for (const CPipeThinPass& pass : toolpath.passes)
        for (const CThinSeg& seg : pass.segs)
            for (const CCurveSegBase& piece : seg.pieces) {
                const auto point = [](const PipePoint& p) { return Cxyz<double>{p.x, p.y, p.z}; };
                if (positions.empty())
                    positions.push_back(point(piece.Start()));
                if (piece.kind != CCurveSegBase::kVerticalArc) {
                    positions.push_back(point(piece.End()));
                    continue;
                }
                const Cxyz<double> c = point(piece.points[1]);
                const Cxyz<double> a = point(piece.points[0]) - c, b = point(piece.points[2]) - c;
                const double r = Length(b);
                const double turn = std::acos(std::clamp(Dot(a, b) / (Length(a) * r), -1.0, 1.0));
                const int chords = SegmentCountForArc(r, turn, sag);
                for (int k = 1; k <= chords; ++k) {
                    const double t = static_cast<double>(k) / chords;
                    const Cxyz<double> v = a * (std::sin((1 - t) * turn) / std::sin(turn)) +
                                           b * (std::sin(t * turn) / std::sin(turn));
                    positions.push_back(c + v * (r / Length(v)));
                }
            }
    return positions;
}

// A curl over the shoulder about the shoulder's own axis, moved out by the
// flat end's radius, from 60 to 20 degrees: the cutter's rim runs along
// the shoulder just clear of it. The chords a post cuts such an arc by lie
// inside it, 0.01 into the shoulder where the tolerance is 0.004, so it
// goes out as chords of its own within kArcChordSag of it; the same curl a
// millimetre higher stays one arc.
TEST(AppendMovement, ACurlAlongTheModelGoesOutAsChordsThatKeepOffIt)
{
    SPostRun post("0", "0", ShoulderFacets(), "0.004");
    post.linker->LinkerEngine()->Prepare(EntityList{}, nullptr);
    ILinkMoveLinker& linker = post.linker->MoveLinker();
    // The sag of the chords the G-code post cuts such an arc by, unless its
    // program asks for finer.
    constexpr double kPostSag = 0.01;
    SCheckCutter cutter;
    cutter.shape = ECheckCutterShape::kFlatEnd;
    cutter.radius = SPostRun::kRadius;
    const OrderedFragEntry style{1};
    for (const double above : {0.0005, 1.0}) {
        SCOPED_TRACE(above);
        const Cxyz<double> centre{SPostRun::kRadius, 0, kShoulderAxis};
        const double r = kShoulder + above;
        const auto at = [&](double degrees) {
            const double a = degrees * Pi / 180;
            return centre + Cxyz<double>{r * std::cos(a), 0, r * std::sin(a)};
        };
        CLinkMovementConnect move(linker, nullptr, &linker.SpacingTest(), 0, 0, &style, {});
        move.BuildLink(at(60), at(60), false);
        move.EndNode()->SetPosition(at(20));
        CSCutLConnect element;
        element.SetPosition(centre);
        move.InsertElementBefore(move.EndNode(), element, kKindArcOver, 0);
        CPipeThinToolpath toolpath;
        toolpath.StartPass(at(60), true, CPipeThinToolpath::kGeneralPassKind, false);
        AppendMovement(toolpath, move, move.begin(), std::prev(move.end()));
        toolpath.EndChain();
        const std::vector<Cxyz<double>> posted = PostedPositions(toolpath, kPostSag);
        double nearest = 1e300;
        for (std::size_t k = 0; k + 1 < posted.size(); ++k)
            for (int i = 0; i <= 20; ++i) {
                const Cxyz<double> p = posted[k] + (posted[k + 1] - posted[k]) * (i / 20.0);
                for (const SPartTriangle& t : post.part)
                    nearest = std::min(nearest, CutterTriangleDistance(cutter, p, t));
            }
        const std::vector<std::int32_t> kinds = SegmentKinds(toolpath);
        if (above < kArcChordSag) {
            EXPECT_GE(nearest, above - kArcChordSag);
            EXPECT_EQ(std::count(kinds.begin(), kinds.end(), CCurveSegBase::kVerticalArc), 0);
        } else {
            EXPECT_EQ(kinds, std::vector<std::int32_t>{CCurveSegBase::kVerticalArc});
        }
    }
}

// A link movement over the post from (-12, 0, 0) to (12, 0, 0), the two
// ends on the cuts, through the nodes given, written as link pieces.
struct SLinkOverPost
{
    struct SNode
    {
        Cxyz<double> p;
        std::int32_t kind = kKindPoint;
        std::int32_t choice = kChoiceClearance;
    };

    explicit SLinkOverPost(const std::vector<SNode>& nodes)
    {
        CLinkerEngine& engine = *post.linker->LinkerEngine();
        engine.Prepare(EntityList{}, nullptr);
        ILinkMoveLinker& linker = post.linker->MoveLinker();
        const OrderedFragEntry style{1};
        CLinkMovementConnect move(linker, nullptr, &linker.SpacingTest(), 0, 0, &style, {});
        move.BuildLink({-12, 0, 0}, {-12, 0, 0}, false);
        EXPECT_EQ(move.size(), 2u);
        move.EndNode()->SetPosition({12, 0, 0});
        for (const SNode& n : nodes) {
            CSCutLConnect element;
            element.SetPosition(n.p);
            move.InsertElementBefore(move.EndNode(), element, n.kind, n.choice);
        }
        move.begin()->cutterChoice = kChoiceMachining;
        move.EndNode()->cutterChoice = kChoiceMachining;
        engine.AppendMovementAsToolpaths(toolpath, move, keys);
    }

    // The end height of the last rapid written, -1 with none.
    double RapidEnd()
    {
        double end = -1;
        for (const CEntityKey key : keys.Elements()) {
            CFragQueriesHolder frag(post.run.database, key, kIdentity, 0);
            if (frag->GetFrag().toolpathType == kTypeTessToolpathRapid)
                end = frag->GetFragEndPosition().point.z;
        }
        return end;
    }

    SPostRun post{"1", "0.2"};
    CPipeThinToolpath toolpath;  // what is left for the caller
    EntityList keys{false};
};

// A link over the post, raised where a lead ran into the post's top, can
// come straight down to the lead's end there and climb again in the midst
// of its rapid stretch. The dip is checked as every other move of the
// stretch: onto the stock it sends the link at feed, well above the post
// the link stays rapid.
TEST(CLinkerEngine, ARapidStretchThatDipsOntoTheStockGoesAtFeed)
{
    constexpr double kTop = SPostRun::kTop;
    const struct
    {
        const char* name;
        double dip;
        bool rapid;
    } cases[] = {
        {"down onto the floor stock", kTop + 0.1, false},
        {"down to well above the post", kTop + 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SLinkOverPost link(
            {{{-12, 0, 20}}, {{0, 0, 20}}, {{0, 0, c.dip}}, {{0, 0, 20}}, {{12, 0, 20}}});
        EXPECT_EQ(link.RapidEnd() >= 0, c.rapid);
    }
}

// A link high over the post that curls over the top of a circle on its way
// to the drop into the next cut: its rapid climbs the rising half of the
// curl, and the feed after it starts down from the curl's top, never on up.
TEST(CLinkerEngine, ARapidClimbsACurlToItsTopBeforeTheFeed)
{
    // The curl about (0, 0, 20) of radius 2, from 30 degrees over the
    // level on the west to the level on the east.
    constexpr double kCentre = 20, kCurl = 2, kTopOfCurl = kCentre + kCurl;
    SLinkOverPost link({{{-12, 0, kCentre + 1}},
                        {{-std::sqrt(3.0), 0, kCentre + 1}},
                        {{0, 0, kCentre}, kKindArcOver, kChoiceMachining},
                        {{kCurl, 0, kCentre}, kKindPoint, kChoiceMachining},
                        {{12, 0, kCentre}, kKindPoint, kChoiceMachining}});
    EXPECT_NEAR(link.RapidEnd(), kTopOfCurl, 1e-6) << "the rapid ends at the top of the curl";
    ASSERT_FALSE(link.toolpath.passes.empty());
    const auto& feed = link.toolpath.passes.front().segs.front().pieces;
    EXPECT_NEAR(feed.front().Start().z, kTopOfCurl, 1e-6) << "the feed starts where it stops";
    for (const CCurveSegBase& piece : feed)
        EXPECT_LE(piece.End().z, kTopOfCurl + 1e-9);
}

TEST(CLinkerEngine, TheSafePathHonoursTheClearancePlaneOnlyAndTheBreaks)
{
    struct SCase
    {
        const char* name;
        TextRows texts;
        bool home;
        double top;
        std::size_t size;
    };
    const std::vector<SCase> cases = {
        {"plain: up to Safe Z", {}, false, 25, 2},
        // The clearance plane given, 15, lies below the surfaces' top, 20:
        // the path rises to that top cleared by LinkClearSurfaceBy.
        {"clearance plane only: never Safe Z or home",
         {{LinkerParam::LnkUseClearancePlaneOnly, "true"}},
         true,
         22,
         2},
        {"at the target height already", {}, false, -1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SLinkerRun run;
        const std::vector<CEntityKey> lines = run.Lines(1);
        const CEntityKey linking =
            run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, lines),
                       {{LinkerParam::LinkHomePointX, "50"},
                        {LinkerParam::LinkHomePointY, "50"},
                        {LinkerParam::LinkHomePointZ, "80"},
                        {LinkerParam::LinkZClearance, "15"},
                        {LinkerParam::LinkSafeZ, "25"}});
        for (const auto& [id, text] : c.texts)
            run.SetText(linking, id, text);
        EvaGeneralLinkerPlan linker(run.database, linking);
        ASSERT_TRUE(linker.Evaluate(nullptr));
        SignalPointList path;
        const Cxyz<double> p = c.top < 0 ? Cxyz<double>{0, 0, 40} : Cxyz<double>{0, 0, 10};
        linker.LinkerEngine()->BuildSafePath(15, 25, p, c.home, path);
        ASSERT_EQ(path.size(), c.size);
        if (c.size > 0) {
            EXPECT_DOUBLE_EQ(path.front().point.z, c.top);
        }
    }

    // A break retract is a rapid break and never returns home.
    SLinkerRun run;
    const std::vector<CEntityKey> lines = run.Lines(1);
    const CEntityKey linking =
        run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, lines),
                   {{LinkerParam::LinkReturnToHomePoint, "true"},
                    {LinkerParam::LinkHomePointX, "50"},
                    {LinkerParam::LinkHomePointY, "50"},
                    {LinkerParam::LinkHomePointZ, "80"},
                    {LinkerParam::LinkZClearance, "15"},
                    {LinkerParam::LinkSafeZ, "25"}});
    EvaGeneralLinkerPlan linker(run.database, linking);
    ASSERT_TRUE(linker.Evaluate(nullptr));
    CLinkerEngine& engine = *linker.LinkerEngine();
    engine.Prepare(EntityList{}, nullptr);
    LiveWorkUnit unit;
    engine.WriteFinalRetract(15, 25, {0, 0, 10}, true, unit);
    ASSERT_EQ(engine.Batch().Size(), 1u);
    CFragQueriesHolder retract(run.database, engine.Batch().Elements().front(), kIdentity, 0);
    EXPECT_EQ(retract->GetFrag().toolpathType, kTypeTessToolpathRapidBreak);
    EXPECT_DOUBLE_EQ(retract->GetFragEndPosition().point.x, 0);
    EXPECT_DOUBLE_EQ(retract->GetFragEndPosition().point.z, 25);
}

// The linking plan's answers, but a surface that always lies a little
// above where the link cutter is dropped from: every move is blocked.
class CBlockingHost : public ILinkMoveLinker, public ILinkerEngineHost
{
public:
    explicit CBlockingHost(EvaGeneralLinkerPlan& plan) : m_plan(plan) {}
    const CCutter& MachiningCutter() const override { return m_plan.MachiningCutter(); }
    const CCutter& ClearanceCutter() const override { return m_plan.ClearanceCutter(); }
    EvaBoxSet& SurfacesBoxSet() override { return m_plan.SurfacesBoxSet(); }
    EvaBoxSet* ProtectedBoxSet() override { return nullptr; }
    std::int32_t PassesFamily() const override { return 1; }
    bool HorizontalAreaRegions() const override { return false; }
    double LeadInRadius() const override { return 0; }
    double LeadOutRadius() const override { return 0; }
    double LevelStep() const override { return 0; }
    double LevelHeightAbove(const CFragQueries&) override { return 0; }
    double RampHeightOffset() const override { return 0; }
    double CurlOverRadius() const override { return 0; }
    double CurlDownRadius() const override { return 0; }
    SDropContact DropLinkCutter(const Cxyz<double>& point, double startHeight) override
    {
        return {{point.x, point.y, startHeight + 0.5}, {}};
    }
    const SampleSpacingTest& SpacingTest() const override { return m_plan.SpacingTest(); }
    CEntityDatabase& Database() override { return m_plan.Database(); }
    double SurfaceRampTangentFactor() override { return 0; }
    double LowestLinkHeight() override { return -std::numeric_limits<double>::infinity(); }
    double ClearancePlaneHeight() const override { return m_plan.ClearancePlaneHeight(); }
    ILinkMoveLinker& MoveLinker() override { return *this; }
    void RecordInaccessibleFrag(CEntityKey, double) override {}
    void OutputLinkedFrags(const EntityList&, LiveWorkUnit&) override {}
    bool NearTrimBoundary(const Cxyz<double>&) override { return false; }
    bool NearestExtensionBoundaryPoint(const Cxy<double>&, Cxy<double>&) override { return false; }

private:
    EvaGeneralLinkerPlan& m_plan;
};

TEST(CLinkerEngine, ABlockedPathOfARotatedToolEndsAtTheClearancePlane)
{
    SEngineRun run(1, {{LinkerParam::LinkZClearance, "15"}, {LinkerParam::LinkSafeZ, "200"}});
    CBlockingHost host(*run.linker);
    SLinkerSettings settings = run.linker->Settings();
    settings.LinkCurlOverradius = 2;
    SLinkerContext context = run.linker->Context();
    context.ToolARotation = 0.5;
    CLinkerEngine engine(host, settings, context);
    engine.Prepare(EntityList{}, nullptr);
    SignalPointList path;
    engine.BuildSafePath(15, 200, {0, 0, 10}, false, path);
    EXPECT_TRUE(run.Logged("warning: Unable to find a safe path to the Safe Z plane - connection "
                           "made to clearance plane instead"));
    ASSERT_EQ(path.size(), 2u);
    EXPECT_DOUBLE_EQ(path.front().point.z, 15);
    EXPECT_DOUBLE_EQ(path.back().point.z, 10);

    // The same path unblocked curls over towards the tool axis.
    SignalPointList free;
    SLinkerContext tilted = run.linker->Context();
    tilted.ToolARotation = 0.5;
    CLinkerEngine open(*run.linker, settings, tilted);
    open.Prepare(EntityList{}, nullptr);
    open.BuildSafePath(15, 200, {0, 0, 10}, false, free);
    ASSERT_EQ(free.size(), 5u);
    EXPECT_EQ(std::next(free.begin(), 2)->signal, kSignalArcCentre);

    // Written as an approach, walked from Safe Z down, and as a retract,
    // walked up, the curl turns by the tilt alone over its centre, not
    // round the rest of the circle. Both are rapids, which a post writes
    // as straight moves only, an arc going out at feed: the curl comes as
    // its chords, as long as it but for their sag.
    const std::vector<SSignalPoint> at(free.begin(), free.end());
    const double along = std::sqrt(LengthSquared(at[0].point - at[1].point)) +
                         settings.LinkCurlOverradius * 0.5 +
                         std::sqrt(LengthSquared(at[3].point - at[4].point));
    LiveWorkUnit unit;
    open.WriteApproach(15, 200, {0, 0, 10}, unit);
    open.WriteFinalRetract(15, 200, {0, 0, 10}, false, unit);
    ASSERT_EQ(open.Batch().Size(), 2u);
    for (const CEntityKey key : open.Batch().Elements()) {
        CFragQueriesHolder frag(run.database, key, kIdentity, 0);
        EXPECT_NEAR(frag->GetCachedFragLength(), along, 1e-3);
        CFragIterator walk(*frag.Get(), false);
        std::size_t segments = 0;
        do {
            if (!walk.loaded)
                continue;
            ++segments;
            EXPECT_TRUE(IsLineKind(walk.kind)) << walk.kind;
        } while (walk.Next());
        EXPECT_GT(segments, 3u);
    }
}

TEST(CLinkerEngine, TrimsThatWouldTakeTooMuchAreWithdrawn)
{
    struct SRule
    {
        const char* name;
        double trim;
        bool closed;
        CEntityKey replacement;
        bool withdrawn;
    };
    // A frag 20 long in plan, at most 5 to be trimmed.
    const std::vector<SRule> rules = {
        {"within the limit", 4, false, kNoEntity, false},
        {"at the limit", 5, false, kNoEntity, false},
        {"past the limit", 5.5, false, kNoEntity, true},
        {"a closed frag keeps its lead", 50, true, kNoEntity, false},
        {"a replacement frag takes the trim", 50, false, 7, false},
    };
    for (const SRule& r : rules) {
        SCOPED_TRACE(r.name);
        SLeadRead lead;
        lead.trim = r.trim;
        lead.replacement = r.replacement;
        EXPECT_EQ(WithdrawsTrim(lead, r.closed, 20, 5), r.withdrawn);
    }
    SLeadRead whole;
    whole.trim = 20;
    EXPECT_TRUE(WithdrawsTrim(whole, false, 20, 50)) << "the whole frag";

    SEngineRun run(1, {{LinkerParam::LinkTrimmingStyle, "1"},
                       {LinkerParam::LinkMaxAllowedTrimming, "0.001"},
                       {LinkerParam::LinkVerticalLeadInRadius, "3"}});
    CLinkerEngine& engine = *run.engine;
    const CEntityKey open = run.Frag({{{0, 0, 10}, {50, 0, 10}}, {0, 1}, {}, {}});
    EXPECT_EQ(engine.LinkFirstFrag(open, OrderedFragEntry{}, run.unit), open);
    const CEntityKey shortFrag = run.Frag({{{0, 5, 10}, {0.5f, 5, 10}}, {0, 1}, {}, {}});
    EXPECT_EQ(engine.LinkFirstFrag(shortFrag, OrderedFragEntry{}, run.unit), shortFrag);
    {
        SEngineRun allowed(1, {{LinkerParam::LinkTrimmingStyle, "1"},
                               {LinkerParam::LinkMaxAllowedTrimming, "20"},
                               {LinkerParam::LinkVerticalLeadInRadius, "3"}});
        const CEntityKey cut = allowed.Frag({{{0, 0, 10}, {50, 0, 10}}, {0, 1}, {}, {}});
        allowed.engine->LinkFirstFrag(cut, OrderedFragEntry{}, allowed.unit);
        const CEntityKey tiny = allowed.Frag({{{0, 5, 10}, {0.5f, 5, 10}}, {0, 1}, {}, {}});
        EXPECT_EQ(allowed.engine->LinkFirstFrag(tiny, OrderedFragEntry{}, allowed.unit), tiny)
            << "a trim of the whole frag is withdrawn";
    }

    // A closed frag is never shortened; an open one is, from the end asked.
    const CEntityKey loop = CreateWholePassFrag(
        run.database,
        CreateTestToolpath(
            run.database,
            {{{0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 0, 10}}, {0, 1, 1, 1}, {}, {}}),
        kCut);
    {
        CEntityHolderW<CToolpathFrag> held;
        held.Attach(&run.database, loop);
        held->closed = true;
    }
    EXPECT_EQ(engine.TrimFrag(loop, 3, true), loop);
    EXPECT_EQ(engine.TrimFrag(loop, 3, false), loop);
    const CEntityKey front = engine.TrimFrag(open, 10, true);
    const CEntityKey back = engine.TrimFrag(open, 10, false);
    CFragQueriesHolder f(run.database, front, kIdentity, 0);
    CFragQueriesHolder b(run.database, back, kIdentity, 0);
    EXPECT_NEAR(f->GetFragStartPoint().x, 10, 1e-9);
    EXPECT_NEAR(b->GetFragEndPosition().point.x, 40, 1e-9);
    EXPECT_EQ(engine.TrimFrag(open, 60, true), open) << "a trim past the end leaves the frag";
}

// The per-frag step over hand-made records: what becomes pending, what the
// next link is made with after skipped frags.
TEST(CLinkerEngine, SkippedFragsCarryTheirLeadPieceIntoTheNextLink)
{
    SEngineRun run(0);
    CLinkerEngine& engine = *run.engine;
    std::vector<CEntityKey> f;
    for (int i = 0; i < 4; ++i)
        f.push_back(
            run.Frag({{{0, static_cast<float>(i) * 5, 10}, {30, static_cast<float>(i) * 5, 10}},
                      {0, 1},
                      {},
                      {}}));
    const CEntityKey pieceA = run.Frag({{{0, 40, 10}, {1, 40, 10}}, {0, 1}, {}, {}});
    const CEntityKey pieceB = run.Frag({{{0, 45, 10}, {1, 45, 10}}, {0, 1}, {}, {}});
    struct SCase
    {
        const char* name;
        std::int32_t kind;
        OrderedFragEntry expected;
    };
    OrderedFragEntry carried{2};
    carried.leadOutFrag = pieceB;
    carried.trimmedPrevious = f[3];
    carried.previous = f[0];
    carried.next = f[2];
    const std::vector<SCase> cases = {
        {"kind 2 takes the carried piece", 2, carried},
        {"kind 3 becomes a plain kind 2", 3, OrderedFragEntry{2}},
        {"kind 4 becomes a ramp without values", 4, OrderedFragEntry{5}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine.Prepare(EntityList{}, nullptr);
        OrderedFragEntry first{1};
        first.leadInFrag = pieceA;
        engine.LinkFrag(f[0], first, run.unit);
        const CEntityKey pending = engine.PendingFrag();
        EXPECT_NE(pending, kNoEntity);
        // The skipped frag's own lead piece replaces the one carried.
        OrderedFragEntry skipped{1};
        skipped.leadOutFrag = pieceB;
        CFragQueriesHolder held(run.database, f[1], kIdentity, 0);
        engine.SkipFrag(*held.Get(), skipped);
        EXPECT_EQ(engine.PendingFrag(), pending);
        EXPECT_EQ(engine.CarriedLeadPiece(), pieceB);
        EXPECT_FALSE(engine.PreviousLinked());
        OrderedFragEntry next{c.kind};
        next.leadOutFrag = pieceA;
        next.trimmedPrevious = f[3];
        next.previous = f[0];
        next.next = f[2];
        engine.LinkFrag(f[2], next, run.unit);
        OrderedFragEntry seen = engine.LastNextLink();
        EXPECT_EQ(seen, c.expected);
        EXPECT_TRUE(engine.PreviousLinked());
    }

    // A record without a frag only becomes the previous record.
    OrderedFragEntry lone{4};
    lone.height = 7;
    engine.LinkFrag(kNoEntity, lone, run.unit);
    EXPECT_EQ(engine.PreviousLink(), lone);
}

// A flat area-clearance toolpath of one open pass along x at the height,
// its region of the diameter.
CEntityKey AreaLevelFrag(CEntityDatabase& database, float z, std::int32_t number,
                         float diameter = 50)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessToolpathAreaClear> toolpath(&database, kTypeTessToolpathAreaClear, key);
        MsArray points(true, 0, 0, z);
        points.AppendPoint(Cxyz<float>{0, 0, z});
        points.AppendPoint(Cxyz<float>{60, 0, z});
        std::vector<CGridVal> values{CGridVal::FromCode(0), CGridVal::FromCode(1)};
        toolpath->AppendPasses(points, ToStoredGrid(TGridC(values.data(), values.size())));
        toolpath->toolpathNumber = number;
        toolpath->diameter = diameter;
    }
    database.GetEntityStore().CommitEntity(key);
    return CreateWholePassFrag(database, key, kTypeTessToolpathAreaClear);
}

CEntityKey ToolpathOfFrag(SLinkerRun& run, CEntityKey frag)
{
    return CEntityHolderR<CToolpathFrag>(&run.database, frag)->toolpathKey;
}

// The toolpaths of the area cuts the linking outputs, in order.
std::vector<CEntityKey> AreaCutToolpaths(SLinkerRun& run, CEntityKey linking)
{
    std::vector<CEntityKey> cuts;
    for (const CEntityKey frag : run.Output(linking)) {
        CEntityHolderR<CToolpathFrag> held(&run.database, frag);
        if (held->toolpathType == kTypeTessToolpathAreaClear)
            cuts.push_back(held->toolpathKey);
    }
    return cuts;
}

// Whether the linking left out no pass as out of the tool's reach.
bool NoneInaccessible(SLinkerRun& run, CEntityKey linking)
{
    CEntityHolderR<CPlanBase> plan(&run.database, linking);
    CEntityHolderR<CEntityCollection> inaccessible(
        &run.database, plan->FindOutputKey(LinkerParam::InaccessiblePasses));
    return inaccessible->GetMembers().IsEmpty();
}

TEST(CLinkerEngine, TheFirstLevelIsExcludedWithoutBeingInaccessible)
{
    for (const bool exclude : {true, false}) {
        SCOPED_TRACE(exclude);
        SLinkerRun run;
        const CEntityKey upper = AreaLevelFrag(run.database, 10, 0);
        const CEntityKey lower = AreaLevelFrag(run.database, 5, 1);
        const CEntityKey passes = run.Passes(kTypeAreaClearancePassesPlan, {upper, lower},
                                             run.Adjacency({{0, -1}, {1, 0}, {-1, 1}}));
        const CEntityKey linking = run.Linked(kTypeAreaClearanceLinkingPlan, passes);
        run.SetText(linking, LinkerParam::ExcludeFirstLevel, exclude ? "true" : "false");
        EvaGeneralLinkerPlan linker(run.database, linking);
        ASSERT_TRUE(linker.Evaluate(nullptr));
        const CEntityKey upperCut = ToolpathOfFrag(run, upper);
        const CEntityKey lowerCut = ToolpathOfFrag(run, lower);
        const std::vector<CEntityKey> wanted = exclude
                                                   ? std::vector<CEntityKey>{lowerCut}
                                                   : std::vector<CEntityKey>{upperCut, lowerCut};
        EXPECT_EQ(AreaCutToolpaths(run, linking), wanted);
        EXPECT_TRUE(NoneInaccessible(run, linking));
        // The levels reach the link moves as their regions, from the level to
        // the one it follows, each marked once all of its frags are linked
        // or skipped.
        const CLinkerEngine& engine = *linker.LinkerEngine();
        ASSERT_EQ(engine.LevelTable().levels.size(), 2u);
        ASSERT_EQ(engine.LevelRegions().regions.size(), 2u);
        for (const LevelRegion& region : engine.LevelRegions().regions) {
            EXPECT_FLOAT_EQ(region.high, 10);
            EXPECT_TRUE(region.machined);
        }
    }
}

// A core roughing's open pass is entered by its leads from past the
// boundary, never by a ramp: however small its region, it is cut. A closed
// one is ramped into, and one too small to ramp into is left out.
TEST(CLinkerEngine, AnOpenCoreRoughingPassTooSmallToRampIntoIsStillCut)
{
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        SLinkerRun run;
        const CEntityKey upper = AreaLevelFrag(run.database, 10, 0);
        const CEntityKey lower = AreaLevelFrag(run.database, 5, 1, 0.5F);
        if (!open) {
            CEntityHolderW<CToolpathFrag> held;
            held.Attach(&run.database, lower);
            held->closed = true;
        }
        const CEntityKey passes = run.Passes(kTypeCoreRoughingPassesPlan, {upper, lower},
                                             run.Adjacency({{0, -1}, {1, 0}, {-1, 1}}));
        const CEntityKey linking = run.Linked(kTypeCoreRoughingLinkingPlan, passes);
        run.SetText(linking, LinkerParam::ExcludeFirstLevel, "false");
        run.SetText(linking, LinkerParam::MinProfileDiameter, "2");
        EvaGeneralLinkerPlan linker(run.database, linking);
        ASSERT_TRUE(linker.Evaluate(nullptr));
        std::vector<CEntityKey> wanted{ToolpathOfFrag(run, upper)};
        if (open)
            wanted.push_back(ToolpathOfFrag(run, lower));
        EXPECT_EQ(AreaCutToolpaths(run, linking), wanted);
        EXPECT_EQ(NoneInaccessible(run, linking), open);
    }
}

TEST(CLinkerEngine, AZLevelFragOfAnotherToolpathKindStopsThePreparation)
{
    SLinkerRun run;
    const CEntityKey linking = run.Linked(kTypeAreaClearanceLinkingPlan,
                                          run.Passes(kTypeAreaClearancePassesPlan, run.Lines(2)));
    EvaGeneralLinkerPlan linker(run.database, linking);
    EXPECT_EQ(FailureText([&] {
                  linker.Evaluate(nullptr);
              }).rfind("Record is not of the expected type.", 0),
              0u);
}

// Every ordered frag that is neither skipped nor unreachable comes out once,
// in order, or its shortened copy does; the skipped ones never.
TEST(CLinkerEngine, EveryLinkedFragIsOutputOnceAndInOrder)
{
    SEngineRun run(0, {{LinkerParam::LinkVerticalLeadInRadius, "1"},
                       {LinkerParam::LinkVerticalLeadOutRadius, "1"},
                       {LinkerParam::LinkTrimmingStyle, "2"},
                       {LinkerParam::LinkMaxAllowedTrimming, "5"},
                       {LinkerParam::LinkRetractStyle, "1"}});
    CLinkerEngine& engine = *run.engine;
    std::mt19937 random(7301);
    std::uniform_int_distribution<int> kinds(1, 5);
    std::uniform_int_distribution<int> coin(0, 3);
    std::uniform_real_distribution<float> place(0, 80);
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<CEntityKey> frags;
        for (int i = 0; i < 24; ++i) {
            const float x = place(random), y = place(random);
            if (coin(random) == 0) {
                frags.push_back(run.Frag(
                    {{{x, y, 10}, {x + 5, y, 10}, {x + 5, y + 5, 10}, {x, y + 5, 10}, {x, y, 10}},
                     {0, 1, 1, 1, 1},
                     {},
                     {}}));
            } else {
                frags.push_back(run.Frag({{{x, y, 10}, {x + 10, y + 3, 10}}, {0, 1}, {}, {}},
                                         coin(random) == 0));
            }
        }
        EntityList list(false);
        for (const CEntityKey key : frags)
            list.Add(key);
        engine.Prepare(list, nullptr);
        std::vector<CEntityKey> wanted;
        for (const CEntityKey key : frags) {
            OrderedFragEntry link{kinds(random)};
            if (coin(random) == 0) {
                CFragQueriesHolder held(run.database, key, kIdentity, 0);
                engine.SkipFrag(*held.Get(), link);
                continue;
            }
            if (coin(random) == 0 && engine.HasPendingFrag())
                engine.LinkLastFrag(OrderedFragEntry{}, coin(random) == 0, run.unit);
            engine.LinkFrag(key, link, run.unit);
            wanted.push_back(run.ToolpathOf(key));
        }
        engine.LinkLastFrag(OrderedFragEntry{}, false, run.unit);
        EXPECT_FALSE(engine.HasPendingFrag());
        std::vector<CEntityKey> seen;
        for (const CEntityKey key : engine.Batch().Elements())
            if (run.TypeOf(key) == kCut)
                seen.push_back(run.ToolpathOf(key));
        EXPECT_EQ(seen, wanted);
        engine.FlushOutput(run.unit);
    }
}

TEST(CLinkerEngine, ABatchedRunOutputsWhatOneFlushDoes)
{
    std::vector<std::vector<std::int32_t>> types;
    std::vector<std::vector<double>> starts;
    for (const std::int32_t limit : {100000, 2}) {
        SCOPED_TRACE(limit);
        SLinkerRun run;
        const CEntityKey linking =
            run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, run.Lines(6)),
                       {{LinkerParam::LinkVerticalLeadInRadius, "1"},
                        {LinkerParam::LinkVerticalLeadOutRadius, "1"}});
        EvaGeneralLinkerPlan linker(run.database, linking);
        linker.LinkerEngine()->SetFlushLimit(limit);
        ASSERT_TRUE(linker.Evaluate(nullptr));
        types.push_back(run.Types(linking));
        std::vector<double> s;
        for (const CEntityKey frag : run.Output(linking)) {
            CFragQueriesHolder held(run.database, frag, kIdentity, 0);
            const Cxyz<double> p = held->GetFragStartPoint();
            s.insert(s.end(), {p.x, p.y, p.z});
        }
        starts.push_back(s);
    }
    EXPECT_GT(types.front().size(), 6u);
    EXPECT_EQ(types.front(), types.back());
    EXPECT_EQ(starts.front(), starts.back());
}
}  // namespace

// A surface ramp over a narrow round ridge: its points ride the ridge within
// the links' chord tolerance, and thinning the written ramp, at a curve
// tolerance as wide as the machining tolerance, takes only what that
// tolerance leaves: chords across the ridge would cut in by both.
TEST(CLinkerEngine, ASurfaceRampOverARidgeIsWrittenWithinTheTolerance)
{
    constexpr double kTolerance = 0.01;
    constexpr float kRidge = 1;  // radius of the ridge, its axis along y at x 50
    std::vector<std::array<Cxyz<float>, 3>> facets;
    const auto quad = [&](Cxyz<float> a, Cxyz<float> b, Cxyz<float> c, Cxyz<float> d) {
        facets.push_back({a, b, c});
        facets.push_back({a, c, d});
    };
    quad({-20, -20, 0}, {120, -20, 0}, {120, 20, 0}, {-20, 20, 0});
    constexpr int kSteps = 90;
    for (int i = 0; i < kSteps; ++i) {
        const auto at = [&](int k, float y) {
            const double a = Pi * k / kSteps;
            return Cxyz<float>{50 + kRidge * static_cast<float>(std::cos(a)), y,
                               kRidge * static_cast<float>(std::sin(a))};
        };
        quad(at(i, -20), at(i + 1, -20), at(i + 1, 20), at(i, 20));
    }
    SLinkerRun run(facets);
    // Two cuts along x on the floor, either side of the ridge.
    const auto cut = [&](float x, std::int32_t number) {
        const CEntityKey toolpath =
            CreateTestToolpath(run.database, {{{x, 0, 0}, {x + 10, 0, 0}}, {0, 1}, {}, 0});
        {
            CEntityHolderW<CTessToolpath> held;
            held.Attach(&run.database, toolpath);
            held->toolpathNumber = number;
        }
        return CreateWholePassFrag(run.database, toolpath, kCut);
    };
    const CEntityKey before = cut(20, 0);
    const CEntityKey after = cut(70, 1);
    const CEntityKey linking =
        run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, {before, after}),
                   {{LinkerParam::StepMachTolerance, "0.01"},
                    {LinkerParam::ThinCurveTolerance, "0.01"},
                    {LinkerParam::SurfaceRampMaxVerticalChange, "100"}});
    EvaGeneralLinkerPlan linker(run.database, linking);
    ASSERT_TRUE(linker.Evaluate(nullptr));
    CLinkerEngine& engine = *linker.LinkerEngine();
    engine.SetFlushLimit(100000);
    engine.Prepare(EntityList{}, nullptr);
    const CCutter& cutter = linker.MachiningCutter();
    const SCheckCutter shape{ECheckCutterShape::kBullNose, cutter.radius, 0, cutter.cornerRadius};
    std::vector<SPartTriangle> part;
    for (const auto& f : facets)
        part.push_back(
            {{f[0].x, f[0].y, f[0].z}, {f[1].x, f[1].y, f[1].z}, {f[2].x, f[2].y, f[2].z}});
    LiveWorkUnit unit;
    engine.LinkDirect(before, after, OrderedFragEntry{3}, unit);
    double nearest = 1e9;
    std::size_t samples = 0;
    for (const CEntityKey key : engine.Batch().Elements()) {
        {
            CEntityHolderR<CToolpathFrag> held(&run.database, key);
            if (!IsLinkPiece(held->toolpathType))
                continue;
        }
        CFragQueriesHolder piece(run.database, key, kIdentity, 0);
        constexpr int kSamples = 4000;
        for (int i = 0; i <= kSamples; ++i) {
            const Cxyz<double> tip = piece->GetFragPositionAtFraction(double(i) / kSamples).point;
            for (const SPartTriangle& t : part)
                nearest = std::min(nearest, CutterTriangleDistance(shape, tip, t));
            ++samples;
        }
    }
    EXPECT_GT(samples, 0u);
    EXPECT_GE(nearest, -kTolerance);
}
