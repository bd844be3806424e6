#include "Tessellation/Triangulator/Triangulator.h"

#include <gtest/gtest.h>

namespace {

TEST(Triangulator, BoundaryGridsFollowTheResultMesh)
{
    Triangulator triangulator;
    for (const auto& uv :
         {std::array<double, 2>{0, 0}, std::array<double, 2>{1, 0}, std::array<double, 2>{0, 1}})
        triangulator.GridMesh.Vertices.push_back({uv[0], uv[1], 0, 0, 0});
    triangulator.LoopPoints.resize(2);
    triangulator.LoopGrids.resize(2);
    // Loop 0 has only its points, each found at or next to a vertex.
    for (const auto& uv : {SParameterPair{0, 1}, SParameterPair{1e-9, 0}, SParameterPair{0.9, 0}})
        triangulator.LoopPoints[0].push_back(uv);
    // Loop 1 has chains of its own, copied as they are.
    const CGridVal chain[] = {CGridVal(2), CGridVal(1)};
    triangulator.LoopGrids[1].push_back(TGridC(chain, 2));
    triangulator.LoopGrids[1].push_back(TGridC(chain, 1));

    std::vector<std::vector<GridC>> grids;
    triangulator.BuildBoundaryGrids(grids);
    ASSERT_EQ(grids.size(), 2u);
    ASSERT_EQ(grids[0].size(), 1u);
    ASSERT_EQ(grids[0][0].count, 3u);
    EXPECT_EQ(grids[0][0].GetGridVal(0).PointIndex(), 2u);
    EXPECT_EQ(grids[0][0].GetGridVal(1).PointIndex(), 0u);
    EXPECT_EQ(grids[0][0].GetGridVal(2).PointIndex(), 1u);
    ASSERT_EQ(grids[1].size(), 2u);
    EXPECT_EQ(grids[1][0].count, 2u);
    EXPECT_EQ(grids[1][0].GetGridVal(0).PointIndex(), 2u);
    EXPECT_EQ(grids[1][1].count, 1u);
}

TEST(Triangulator, NewStateIsUntrimmedAndUnflagged)
{
    const Triangulator triangulator;
    EXPECT_FALSE(triangulator.Surface || triangulator.TrimmedSurface);
    EXPECT_FALSE(triangulator.UsePSInfo || triangulator.Abandoned || triangulator.NoFacets ||
                 triangulator.Failed || triangulator.Oriented || triangulator.TooLarge ||
                 triangulator.BoundaryOrientation || triangulator.AreaUnbounded);
    EXPECT_EQ(&triangulator.ResultMesh(), &triangulator.GridMesh);
}

}  // namespace

#include "Core/LiveWorkUnit.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Core/Exceptions.h"
#include "Tessellation/Triangulator/ShellFaceSource.h"
#include "Templates/EntityHolder.h"
#include "TriangulatorTestSupport.h"

namespace {

// A surface over [0, 10]² trimmed by p-curve loops, as an entity of the given
// type, filled into a triangulator with the plan's default settings at 0.01.
struct STrimmedSurface
{
    // A p-curve by its (u, v), or a model-space curve by its points.
    struct Loop
    {
        Loop(EvaFunctionPCurve::ParameterFunction uv, std::vector<double> breaks)
            : first(std::move(uv)), second(std::move(breaks))
        {
        }
        Loop(EvaFunctionPCurve::PointFunction p, std::vector<double> breaks)
            : second(std::move(breaks)), points(std::move(p))
        {
        }
        EvaFunctionPCurve::ParameterFunction first;
        std::vector<double> second;
        EvaFunctionPCurve::PointFunction points;
    };

    STrimmedSurface(std::int32_t type, EvaFunctionSurface::Function f, std::vector<Loop> inner,
                    const Loop* outer = nullptr, std::vector<double> range = {0, 10})
    {
        surface = db.SurfaceHolder(std::move(f), range, range);
        {
            CEntityHolderW<CEntityBase> entity(&db.database, static_cast<std::uint32_t>(type), key);
        }
        auto trimmed = std::make_unique<EvaTrimmedSurface>(db.database, key, kNoEntity, 0);
        trimmed->surface.Assign(surface);
        const auto curve = [&](const Loop& loop) {
            EvaluatorHolder<EvaPCurve> holder;
            auto made = loop.first ? std::make_unique<EvaFunctionPCurve>(
                                         db.database, db.key, surface, loop.first, loop.second)
                                   : std::make_unique<EvaFunctionPCurve>(db.database, db.key,
                                                                         loop.points, loop.second);
            curves.push_back(made.get());
            holder.Assign(std::move(made));
            return holder;
        };
        if (outer) {
            trimmed->outerCount = 1;
            trimmed->outer = curve(*outer);
        }
        for (const Loop& loop : inner)
            trimmed->boundaries.push_back(curve(loop));
        trimmed->otherCount = static_cast<std::int32_t>(inner.size());
        triangulator.Database = &db.database;
        triangulator.Surface.Assign(surface);
        triangulator.TrimmedSurface.Assign(std::move(trimmed));
        triangulator.Name = "S1";
        triangulator.UsePSInfo = true;
        triangulator.Settings = PlanDefaultTriangulatorSettings(0.01, 0.01, 10, true);
        triangulator.Unit = &unit;
    }

    // The inside triangles' (u, v) area.
    double InsideArea() const
    {
        const PSMesh& mesh = triangulator.ResultMesh();
        double area = 0;
        for (const PSTriangle& t : mesh.Triangles)
            if (t.Inside == kInsideTrimmed)
                area += mesh.TwiceArea(t.Vertices[0], t.Vertices[1], t.Vertices[2]) / 2;
        return area;
    }

    STriangulatorDatabase db;
    CEntityKey key = kNoEntity;
    CEvaluatorHolder surface;
    LiveWorkUnit unit;
    Triangulator triangulator;
    std::vector<EvaFunctionPCurve*> curves;  // the outer loop's first, owned by the triangulator
};

STrimmedSurface::Loop Circle(double cu, double cv, double r, bool reversed = false)
{
    return {[=](double t) {
                const double a = reversed ? -t : t;
                return SParameterPair{cu + r * std::cos(a), cv + r * std::sin(a)};
            },
            {0, 2 * kPi}};
}

// Straight between the corners, t = 0, 1, 2, ...
STrimmedSurface::Loop Polygon(std::vector<SParameterPair> corners)
{
    std::vector<double> breaks;
    for (std::size_t k = 0; k < corners.size(); ++k)
        breaks.push_back(static_cast<double>(k));
    return {[corners](double t) {
                const auto k = static_cast<std::size_t>(
                    std::clamp(std::floor(t), 0.0, static_cast<double>(corners.size() - 2)));
                const double f = t - static_cast<double>(k);
                return SParameterPair{corners[k].u * (1 - f) + corners[k + 1].u * f,
                                      corners[k].v * (1 - f) + corners[k + 1].v * f};
            },
            breaks};
}

bool HasLine(STriangulatorDatabase& db, const std::string& text)
{
    const auto lines = db.window.Texts();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

// A live root unit of a plan run, whose progress the passes move.
struct SLiveRun
{
    struct SRecord : IProgressRecord
    {
        void ShowPercent(std::int32_t) override {}
        void PublishPercent(std::int32_t) override {}
        bool WaitWhileSuspendedAndGoOn() override { return true; }
    };
    SRecord record;
    LiveWorkUnitTiming timing{kTimingLive};
    LiveWorkUnit root{&record, &timing};
};

TEST(Triangulator, PlaneWithACircularHoleKeepsTheAreaAroundIt)
{
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "loop reversed" : "loop as given");
        STrimmedSurface s(144, Plane(1), {Circle(5, 5, 3, reversed)});
        SLiveRun run;
        s.triangulator.Unit = &run.root;
        s.triangulator.Triangulate();
        EXPECT_NEAR(run.root.Progress(), 0.9, 1e-6);
        const Triangulator& t = s.triangulator;
        ASSERT_FALSE(t.Abandoned || t.NoFacets || t.Failed);
        ASSERT_TRUE(t.Oriented);
        EXPECT_NEAR(s.InsideArea(), 100 - 9 * kPi, 0.05);
        const PSMesh& mesh = t.TrimmedMesh;
        EXPECT_EQ(MeshFault(mesh), "");
        for (const PSTriangle& tri : mesh.Triangles) {
            ASSERT_NE(tri.Inside, kInsideUnlabelled);
            double cu = 0, cv = 0;
            for (const std::int64_t v : tri.Vertices) {
                cu += mesh.Vertices[static_cast<std::size_t>(v)].U / 3;
                cv += mesh.Vertices[static_cast<std::size_t>(v)].V / 3;
            }
            if (tri.Inside == kInsideTrimmed) {
                EXPECT_GT(std::hypot(cu - 5, cv - 5), 2.9);
            }
        }
    }
}

TEST(Triangulator, UntrimmedAndBoxLoopsKeepTheWholeGrid)
{
    struct SCase
    {
        const char* name;
        std::vector<STrimmedSurface::Loop> loops;
        bool untrimmed, noFacets;
    };
    const SCase cases[] = {
        {"untrimmed", {}, true, false},
        {"once around the box",
         {Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})},
         false,
         false},
        {"along an edge and back", {Polygon({{0, 0}, {10, 0}, {0, 0}})}, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        STrimmedSurface s(144, Plane(1), c.loops);
        s.triangulator.UsePSInfo = !c.untrimmed;
        s.triangulator.Triangulate();
        const Triangulator& t = s.triangulator;
        EXPECT_FALSE(t.Oriented || t.Abandoned);
        EXPECT_EQ(t.NoFacets, c.noFacets);
        EXPECT_TRUE(t.TrimmedMesh.Triangles.empty());
        ASSERT_FALSE(t.GridMesh.Triangles.empty());
        for (const PSTriangle& tri : t.GridMesh.Triangles)
            EXPECT_EQ(tri.Inside, kInsideTrimmed);
    }
}

TEST(Triangulator, EditedTrimmingKeepsTheLoopsItNames)
{
    // Two holes, the first at (3, 3). On a surface decided by its loops'
    // orientation (144 without an outer loop) editing keeps no loop.
    struct SCase
    {
        const char* name;
        std::int32_t type;
        bool editSurfaces;
        std::vector<int> leftOut;
        std::size_t loops;  // kept; the first hole's first when one
    };
    const SCase cases[] = {
        {"every loop listed", 144, false, {0, 1}, 0},
        {"edited, decided by the loops", 144, true, {}, 0},
        {"edited, the first inner loop", 128, true, {}, 1},
        {"the second loop listed", 128, false, {1}, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        STrimmedSurface s(c.type, Plane(1), {Circle(3, 3, 2), Circle(7.5, 7.5, 1)});
        Triangulator& t = s.triangulator;
        t.Settings.NewTessellationEditTrimSurfaces = c.editSurfaces;
        for (const int k : c.leftOut)
            t.Settings.NewTessellationEditTrimBoundaryList.Add(k);
        t.Triangulate();
        EXPECT_FALSE(t.Abandoned || t.NoFacets);
        ASSERT_EQ(t.LoopPoints.size(), c.loops);
        EXPECT_EQ(t.Oriented, c.loops > 0);
        if (c.loops > 0) {
            EXPECT_NEAR(t.LoopPoints[0][0].u, 5, 1e-9);
            EXPECT_NEAR(t.LoopPoints[0][0].v, 3, 1e-9);
        }
        if (c.loops == 0) {
            for (const PSTriangle& tri : t.GridMesh.Triangles)
                EXPECT_EQ(tri.Inside, kInsideTrimmed);
        }
    }
}

TEST(Triangulator, LoopsAroundAClosedDirectionRerunWithoutParameterSpaceInfo)
{
    // A band of a cylinder closed in u between two loops once around it.
    // The first pass, with the loops' parameter box, cannot cut an unbounded
    // area; the rerun without it keeps AreaUnbounded and orients the band.
    const STrimmedSurface::Loop outer{[](double t) {
                                          return SParameterPair{t, 3};
                                      },
                                      {0, 2.5, 5, 7.5, 10}};
    const STrimmedSurface::Loop inner{[](double t) {
                                          return SParameterPair{10 - t, 7};
                                      },
                                      {0, 2.5, 5, 7.5, 10}};
    STrimmedSurface s(
        128,
        [](double u, double v) {
            return Cxyz<double>{10 * std::cos(2 * kPi * u / 10), 10 * std::sin(2 * kPi * u / 10),
                                v};
        },
        {inner}, &outer);
    s.triangulator.Triangulate();
    const Triangulator& t = s.triangulator;
    EXPECT_TRUE(t.AreaUnbounded);
    EXPECT_FALSE(t.Abandoned);
    EXPECT_TRUE(t.Oriented);
    EXPECT_NEAR(s.InsideArea(), 40, 0.05);
}

TEST(Triangulator, AbandonedPassesRetryOnceAtHalfTolerance)
{
    // A loop whose curve answers points that are not numbers abandons every pass.
    STrimmedSurface s(144, Plane(1),
                      {{[](double t) {
                            return SParameterPair{t > 0.5 ? std::nan("") : 5 + t, 5};
                        },
                        {0, 1}}});
    SLiveRun run;
    s.triangulator.Unit = &run.root;
    s.triangulator.Triangulate();
    const Triangulator& t = s.triangulator;
    EXPECT_TRUE(t.Abandoned);
    EXPECT_DOUBLE_EQ(t.Settings.Tolerance, 0.005);
    EXPECT_DOUBLE_EQ(t.Settings.CurveTolerance, 0.005);
    EXPECT_DOUBLE_EQ(t.Settings.BoundaryCurveTolerance, 0.01);
    EXPECT_NEAR(run.root.Progress(), 0.901, 1e-6);
    // The parameter box samples the loop once, then each pass does: two passes.
    EXPECT_EQ(s.curves[0]->breakpointQueries, 3);
}

TEST(Triangulator, APassClearsItsOwnFlagsAndKeepsTheSurfaceWideOnes)
{
    STrimmedSurface s(144, Plane(1), {Circle(5, 5, 3)});
    Triangulator& t = s.triangulator;
    t.Abandoned = t.NoFacets = t.Oriented = t.TooLarge = true;
    t.AreaUnbounded = t.BoundaryOrientation = t.Failed = true;
    t.Settings.Tolerance = t.Settings.CurveTolerance = 0.005;
    t.LoopPoints.resize(2);
    t.LoopGrids.resize(2);
    t.TrimmedMesh.Vertices.push_back({});
    // Without trimming the pass ends after its grid, so nothing sets the
    // pass's flags again.
    t.UsePSInfo = false;
    t.RunPass(false, PSRange{}, PSRange{}, s.unit);
    EXPECT_FALSE(t.Abandoned || t.NoFacets || t.Oriented || t.TooLarge);
    EXPECT_TRUE(t.AreaUnbounded && t.BoundaryOrientation && t.Failed);
    EXPECT_DOUBLE_EQ(t.Settings.Tolerance, 0.005);
    EXPECT_DOUBLE_EQ(t.Settings.CurveTolerance, 0.005);
    EXPECT_TRUE(t.LoopPoints.empty() && t.LoopGrids.empty());
    EXPECT_TRUE(t.TrimmedMesh.Vertices.empty());
    EXPECT_FALSE(t.GridMesh.Triangles.empty());
}

TEST(Triangulator, CappedGridWithoutABoxIsRetriedOverTheInsideBox)
{
    // A model-space loop gives no parameter box, so the first pass grids the
    // whole surface, capped. The retry grids the box of the inside triangles,
    // widened to whole numbers: [2, 8]² around a circle of radius 2.5.
    const auto surface = [](double u, double v) {
        return Cxyz<double>{u, v, 0.1 * std::sin(u) * std::sin(v)};
    };
    const STrimmedSurface::Loop circle{EvaFunctionPCurve::PointFunction([surface](double t) {
                                           return surface(5 + 2.5 * std::cos(t),
                                                          5 + 2.5 * std::sin(t));
                                       }),
                                       {0, kPi / 2, kPi, 3 * kPi / 2, 2 * kPi}};
    STrimmedSurface s(128, surface, {}, &circle);
    Triangulator& t = s.triangulator;
    t.Settings.MaxNumberGridLines = 6;
    t.Triangulate();
    EXPECT_EQ(s.curves[0]->breakpointQueries, 2);  // two passes
    EXPECT_FALSE(t.Abandoned || t.NoFacets);
    ASSERT_TRUE(t.Oriented);
    EXPECT_EQ(t.GridMesh.Box.UMin, 2);
    EXPECT_EQ(t.GridMesh.Box.UMax, 8);
    EXPECT_EQ(t.GridMesh.Box.VMin, 2);
    EXPECT_EQ(t.GridMesh.Box.VMax, 8);
    EXPECT_NEAR(s.InsideArea(), 2.5 * 2.5 * kPi, 0.05);
    EXPECT_EQ(MeshFault(t.TrimmedMesh), "");
}

TEST(Triangulator, OutOfBoundsDegenerateAndTooLargeSurfacesAreReported)
{
    {
        SCOPED_TRACE("out of bounds");
        STrimmedSurface s(144, Plane(1), {});
        s.triangulator.UsePSInfo = false;
        s.triangulator.Settings.NewTessellationMaximumValidCoordinate = 5;
        s.triangulator.Triangulate();
        EXPECT_TRUE(s.triangulator.Failed && s.triangulator.NoFacets);
        EXPECT_TRUE(s.triangulator.GridMesh.Triangles.empty());
        EXPECT_TRUE(s.triangulator.TrimmedMesh.Triangles.empty());
        EXPECT_TRUE(HasLine(
            s.db, "Surface S1 is out of bounds.  It has been removed from the tessellation."));
    }
    {
        SCOPED_TRACE("a coordinate that is not a number");
        STrimmedSurface s(144,
                          [](double u, double v) {
                              return Cxyz<double>{u, v, u > 9.99 && v > 9.99 ? std::nan("") : 0.0};
                          },
                          {});
        s.triangulator.UsePSInfo = false;
        s.triangulator.Triangulate();
        EXPECT_TRUE(s.triangulator.Abandoned || s.triangulator.Failed);
    }
    {
        SCOPED_TRACE("no base surface");
        Triangulator t;
        t.Triangulate();
        EXPECT_TRUE(t.Failed && t.NoFacets);
    }
    {
        SCOPED_TRACE("degenerate");
        STrimmedSurface s(144, Plane(1), {}, nullptr, {0, 0});
        s.triangulator.Triangulate();
        EXPECT_TRUE(HasLine(s.db, "Surface S1 is degenerate."));
    }
    {
        SCOPED_TRACE("too large");
        STrimmedSurface s(144,
                          [](double u, double v) {
                              return Cxyz<double>{u, v, std::sin(u) * std::sin(v)};
                          },
                          {});
        s.triangulator.UsePSInfo = false;
        s.triangulator.Settings.MaxNumberGridLines = 4;
        s.triangulator.Triangulate();
        EXPECT_TRUE(s.triangulator.TooLarge);
        const auto lines = s.db.window.Texts();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("Surface S1 is too large.  The tessellation "
                                                     "is approximate.") != std::string::npos;
                                }),
                  1);
    }
}

TEST(PSMesh, OrientationLabelsAndReversal)
{
    // Two triangles over the unit box, one sliver between them in (u, v).
    PSMesh mesh;
    for (const auto& p : {std::array<double, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}})
        mesh.Vertices.push_back({p[0], p[1], p[0], p[1], 0});
    const std::int64_t e01 = mesh.AddEdge(0, 1), e12 = mesh.AddEdge(1, 2), e23 = mesh.AddEdge(2, 3),
                       e30 = mesh.AddEdge(3, 0), e02 = mesh.AddEdge(0, 2);
    mesh.AddTriangle(0, 1, 2, e01, e12, e02);
    mesh.AddTriangle(0, 2, 3, e02, e23, e30);
    mesh.Box = {0, 1, 0, 1};
    // A trim edge along the diagonal separates the two.
    TArray<LoopPiece> trimEdges(1);
    trimEdges[0].startVertex = 0;
    trimEdges[0].endVertex = 2;
    trimEdges[0].meshEdge = e02;
    mesh.Edges[static_cast<std::size_t>(e02)].TrimEdge = 0;
    ASSERT_TRUE(mesh.LabelRegions(trimEdges, false, 0.01));
    EXPECT_EQ(mesh.Triangles[0].Inside, kOutsideTrimmed);
    EXPECT_EQ(mesh.Triangles[1].Inside, kInsideTrimmed);
    // (0, 2) runs along triangle 0's side 2 against its order: outside agrees.
    EXPECT_TRUE(mesh.TrimAgreesWithLabels(trimEdges));
    mesh.ReverseRegions();
    EXPECT_EQ(mesh.Triangles[0].Inside, kInsideTrimmed);
    EXPECT_FALSE(mesh.TrimAgreesWithLabels(trimEdges));
    mesh.ReverseRegions();
    EXPECT_EQ(mesh.Triangles[0].Inside, kOutsideTrimmed);
    EXPECT_EQ(mesh.Triangles[1].Inside, kInsideTrimmed);

    // Walls on every side: no flood reaches the triangles, which the finish
    // step then labels outside when thinner than the tolerance, else fails.
    for (PSEdge& e : mesh.Edges)
        e.Passable = false;
    for (PSTriangle& t : mesh.Triangles)
        t.Inside = kInsideUnlabelled;
    mesh.Box = {-1, 2, -1, 2};  // no edge on a box side: no seed
    EXPECT_FALSE(mesh.LabelRegions(trimEdges, false, 0.5));
    for (PSTriangle& t : mesh.Triangles)
        t.Inside = kInsideUnlabelled;
    EXPECT_TRUE(mesh.LabelRegions(trimEdges, false, 0.8));
    EXPECT_EQ(mesh.Triangles[0].Inside, kOutsideTrimmed);
}

TEST(PSMesh, LabellingSeedsOnLongEnoughOpenSidesThenOnSeamTrimEdges)
{
    // The unit box split along 0-2; its sides in edge order 0-1, 1-2 (u = 1),
    // 2-3, 3-0 (u = 0). Odd trim edges on the sides listed: a seed there
    // floods inside; an unlabelled box is left to the finish step (outside).
    struct SCase
    {
        const char* name;
        double scale;  // of the box in space
        bool closed;   // in u and v
        std::vector<std::size_t> trimmedSides;
        std::int32_t inside;
        bool exhausted;
    };
    const SCase cases[] = {
        {"open sides", 1, false, {0, 1, 2, 3}, kInsideTrimmed, false},
        {"open sides too short to seed", 1e-4, false, {0, 1, 2, 3}, kOutsideTrimmed, true},
        // The untrimmed seam side 1-2 comes first; the trimmed one seeds.
        {"seam sides, one trimmed", 1, true, {3}, kInsideTrimmed, true},
        {"seam sides, none trimmed", 1, true, {}, kOutsideTrimmed, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        PSMesh mesh;
        for (const auto& p : {std::array<double, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}})
            mesh.Vertices.push_back({p[0], p[1], c.scale * p[0], c.scale * p[1], 0});
        std::array<std::int64_t, 4> sides{};
        for (std::size_t k = 0; k < 4; ++k)
            sides[k] =
                mesh.AddEdge(static_cast<std::int64_t>(k), static_cast<std::int64_t>((k + 1) % 4));
        const std::int64_t diagonal = mesh.AddEdge(0, 2);
        mesh.AddTriangle(0, 1, 2, sides[0], sides[1], diagonal);
        mesh.AddTriangle(0, 2, 3, diagonal, sides[2], sides[3]);
        mesh.Box = {0, 1, 0, 1};
        mesh.ClosedInU = mesh.ClosedInV = c.closed;
        TArray<LoopPiece> trimEdges;
        for (const std::size_t k : c.trimmedSides) {
            PSEdge& e = mesh.Edges[static_cast<std::size_t>(sides[k])];
            LoopPiece& t = trimEdges.emplace_back();
            t.startVertex = e.Vertices[0];
            t.endVertex = e.Vertices[1];
            t.meshEdge = sides[k];
            e.TrimEdge = static_cast<std::int64_t>(trimEdges.size()) - 1;
        }
        ASSERT_TRUE(mesh.LabelRegions(trimEdges, false, 0.01));
        EXPECT_EQ(mesh.Triangles[0].Inside, c.inside);
        EXPECT_EQ(mesh.Triangles[1].Inside, c.inside);
        EXPECT_EQ(mesh.OpenSidesExhausted, c.exhausted);
    }
}

// Four triangles of the unit box about its middle, vertex 4: sides k from
// corner k to corner k + 1, spokes from corner k to the middle.
struct SFan
{
    std::array<std::int64_t, 4> sides, spokes;
};

SFan BuildFan(PSMesh& mesh)
{
    for (const auto& p : {std::array<double, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}})
        mesh.Vertices.push_back({p[0], p[1], p[0], p[1], 0});
    SFan fan;
    for (std::int64_t k = 0; k < 4; ++k)
        fan.sides[static_cast<std::size_t>(k)] = mesh.AddEdge(k, (k + 1) % 4);
    for (std::int64_t k = 0; k < 4; ++k)
        fan.spokes[static_cast<std::size_t>(k)] = mesh.AddEdge(k, 4);
    for (std::size_t k = 0; k < 4; ++k)
        mesh.AddTriangle(static_cast<std::int64_t>(k), static_cast<std::int64_t>((k + 1) % 4), 4,
                         fan.sides[k], fan.spokes[(k + 1) % 4], fan.spokes[k]);
    return fan;
}

TEST(PSMesh, LabellingEndsWhenASeedOnlyConflicts)
{
    // A seed triangle whose flood comes back to it with the other label: an
    // odd trim edge on one side and an even way round on the other.
    PSMesh mesh;
    const SFan fan = BuildFan(mesh);
    const std::int64_t c1 = fan.spokes[1];
    mesh.Box = {0, 1, 0, 1};
    TArray<LoopPiece> trimEdges(1);
    trimEdges[0].startVertex = 1;
    trimEdges[0].endVertex = 4;
    mesh.Edges[static_cast<std::size_t>(c1)].TrimEdge = 0;
    // Terminates; whatever is left is decided by the finish step.
    const bool labelled = mesh.LabelRegions(trimEdges, false, 0.01);
    EXPECT_FALSE(labelled);
}

// A fan of four triangles about (0.5, 0.5) whose inner edges are walls;
// only the u sides are box sides, and both are odd trim edges, so the two
// side triangles are labelled inside and the other two are left to the
// finish step (outside). The inside-only sides vote for a reversal.
TArray<LoopPiece> BuildWalledFan(Triangulator& t, STriangulatorDatabase& db)
{
    t.Database = &db.database;
    t.Name = "S1";
    t.Settings.CurveTolerance = 0.6;
    PSMesh& mesh = t.TrimmedMesh;
    const SFan fan = BuildFan(mesh);
    const std::int64_t e12 = fan.sides[1], e30 = fan.sides[3];
    for (const std::int64_t c : fan.spokes)
        mesh.Edges[static_cast<std::size_t>(c)].Passable = false;
    mesh.Box = {0, 1, -1, 2};
    TArray<LoopPiece> trimEdges(2);
    for (const auto& [k, e] : {std::pair{0, e12}, {1, e30}}) {
        const PSEdge& edge = mesh.Edges[static_cast<std::size_t>(e)];
        trimEdges[k].startVertex = edge.Vertices[0];
        trimEdges[k].endVertex = edge.Vertices[1];
        trimEdges[k].meshEdge = e;
        mesh.Edges[static_cast<std::size_t>(e)].TrimEdge = k;
    }
    return trimEdges;
}

TEST(Triangulator, ReversalFoundWithParameterSpaceInfoIsOnlyLogged)
{
    for (const bool withPSInfo : {true, false}) {
        SCOPED_TRACE(withPSInfo ? "with PS info" : "without PS info");
        STriangulatorDatabase db;
        Triangulator t;
        const TArray<LoopPiece> trimEdges = BuildWalledFan(t, db);
        const PSMesh& mesh = t.TrimmedMesh;
        t.OrientRegions(trimEdges, withPSInfo);
        EXPECT_FALSE(t.Abandoned);
        EXPECT_TRUE(mesh.OpenSidesExhausted);
        const std::int32_t side = withPSInfo ? kInsideTrimmed : kOutsideTrimmed;
        EXPECT_EQ(mesh.Triangles[1].Inside, side);
        EXPECT_EQ(mesh.Triangles[3].Inside, side);
        EXPECT_EQ(mesh.Triangles[0].Inside, withPSInfo ? kOutsideTrimmed : kInsideTrimmed);
        EXPECT_EQ(HasLine(db, "Triangulator : not reversing region orientation with PS info for "
                              "surface S1"),
                  withPSInfo);
        EXPECT_EQ(HasLine(db, "Triangulator : reversing region orientation (without PS info) for "
                              "surface S1"),
                  !withPSInfo);
    }
}

// What the test shell source answers for every face.
bool g_listedByShell = false;

TEST(Triangulator, ShellFacesAreOrientedByTheirBoxSidesNotTheirLoops)
{
    // The walled fan votes for a reversal by its box sides. A face's loops
    // carry their orientation, so on an open mesh its labelling stands; a
    // face of a shell, like a surface of another type, is reversed by the vote.
    struct SCase
    {
        const char* name;
        std::int32_t type;
        bool inShell, reversed;
    };
    const SCase cases[] = {
        {"a trimmed surface", 144, true, true},
        {"a face on its own", 510, false, false},
        {"a face of a shell", 510, true, true},
    };
    const ShellFaceSource installed = InstalledShellFaceSource();
    InstallShellFaceSource([](const EvaBase&) { return g_listedByShell; });
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_listedByShell = c.inShell;
        STriangulatorDatabase db;
        Triangulator t;
        const TArray<LoopPiece> trimEdges = BuildWalledFan(t, db);
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CEntityBase> entity(&db.database, static_cast<std::uint32_t>(c.type),
                                               key);
        }
        t.Surface.Assign(db.SurfaceHolder(Plane(1)));
        t.TrimmedSurface.Assign(
            std::make_unique<EvaTrimmedSurface>(db.database, key, kNoEntity, 0));
        t.OrientRegions(trimEdges, false);
        EXPECT_EQ(t.TrimmedMesh.Triangles[1].Inside, c.reversed ? kOutsideTrimmed : kInsideTrimmed);
        EXPECT_EQ(HasLine(db, "Triangulator : reversing region orientation (without PS info) for "
                              "surface S1"),
                  c.reversed);
    }
    InstallShellFaceSource(installed);
}

TEST(PSMesh, FloodOfALargeMeshStopsWhenTheRunIsCancelled)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder holder = db.SurfaceHolder(Plane(1));
    PSMesh mesh;
    BuildTestGrid(mesh, *static_cast<EvaSurface*>(holder.Get()), Steps(0, 1, 60), Steps(0, 1, 60));
    struct SRefusing : IProgressRecord
    {
        void ShowPercent(std::int32_t) override {}
        void PublishPercent(std::int32_t) override {}
        bool WaitWhileSuspendedAndGoOn() override { return false; }
    } record;
    LiveWorkUnitTiming timing{kTimingLive};
    LiveWorkUnit root{&record, &timing};
    const TArray<std::int64_t> noTrimEdges;
    EXPECT_THROW(mesh.FloodRegion(noTrimEdges, 0, true, &root), CPlanTerminationException);
    // Stopped part of the way: the fill had labelled some triangles, not all.
    const auto labelled = std::count_if(mesh.Triangles.begin(), mesh.Triangles.end(),
                                        [](const PSTriangle& t) { return t.Inside != 0; });
    EXPECT_GT(labelled, 0);
    EXPECT_LT(static_cast<std::size_t>(labelled), mesh.Triangles.size());
    // Without a unit the same fill labels every triangle.
    for (PSTriangle& t : mesh.Triangles)
        t.Inside = kInsideUnlabelled;
    EXPECT_EQ(mesh.FloodRegion(noTrimEdges, 0, true),
              static_cast<std::int64_t>(mesh.Triangles.size()));
}

}  // namespace
