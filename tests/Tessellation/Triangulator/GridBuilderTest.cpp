#include "Tessellation/Triangulator/GridBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "Core/LiveWorkUnit.h"
#include "Tessellation/Triangulator/FacetChecker.h"
#include "Support/MeshDeviation.h"
#include "TriangulatorTestSupport.h"

namespace {

struct SGridRun
{
    PSMesh mesh;
    TArray<GridCell> cells;
    bool tooLarge = false;
    bool gaveUp = false;
    bool capped = false;
    double keptTolerance = 0;  // mm
};

SGridCellAdjustment Cells(bool adjust)
{
    SGridCellAdjustment cells;
    cells.NewTessellationAdjustGridCellSizes = adjust;
    cells.NewTessellationMaxCellAspectRatio = 1 / std::sin(10 * kPi / 180);
    return cells;
}

std::unique_ptr<SGridRun> RunGrid(EvaSurface& surface, double tolerance,
                                  std::int64_t gridLines = 1000, bool adjust = true,
                                  std::int64_t boundaryCurves = 0)
{
    auto run = std::make_unique<SGridRun>();
    GridBuilder builder;
    LiveWorkUnit unit;
    SGridRequest request = GridRequest(tolerance, gridLines, Cells(adjust));
    request.BoundaryCurveCount = boundaryCurves;
    const SGridOutcome outcome = builder.Build(surface, request, run->mesh, unit);
    run->tooLarge = outcome.TooLarge;
    run->gaveUp = outcome.GaveUp;
    run->cells = builder.Cells;
    run->capped = builder.Capped;
    run->keptTolerance = builder.Tolerance;
    return run;
}

std::set<double> Values(const PSMesh& mesh, bool u)
{
    std::set<double> values;
    for (const PSVertex& p : mesh.Vertices)
        values.insert(u ? p.U : p.V);
    return values;
}

// Each cell made its two triangles (A, C, B) and (B, C, D), in cell order.
bool AllSplitAlongBC(const SGridRun& run)
{
    if (run.mesh.Triangles.size() != 2 * run.cells.size())
        return false;
    for (std::size_t c = 0; c < run.cells.size(); ++c) {
        const GridCell& cell = run.cells[c];
        if (run.mesh.Triangles[2 * c].Vertices !=
                std::array<std::int64_t, 3>{cell.A, cell.C, cell.B} ||
            run.mesh.Triangles[2 * c + 1].Vertices !=
                std::array<std::int64_t, 3>{cell.B, cell.C, cell.D})
            return false;
    }
    return true;
}

// The largest deviation of the mesh's triangles from the surface, each side
// measured against the triangle and its neighbour across it.
double LargestDeviation(const PSMesh& mesh, EvaSurface& surface)
{
    FacetChecker checker;
    auto point = [&](std::int64_t v) {
        const PSVertex& p = mesh.Vertices[static_cast<std::size_t>(v)];
        return Cxyz<double>{p.X, p.Y, p.Z};
    };
    for (std::size_t t = 0; t < mesh.Triangles.size(); ++t) {
        const PSTriangle& tri = mesh.Triangles[t];
        FacetUV uv[3];
        Cxyz<double> p[3], apex[3];
        const Cxyz<double>* apexes[3] = {};
        for (int k = 0; k < 3; ++k) {
            const PSVertex& v =
                mesh.Vertices[static_cast<std::size_t>(tri.Vertices[static_cast<std::size_t>(k)])];
            uv[k] = {v.U, v.V};
            p[k] = point(tri.Vertices[static_cast<std::size_t>(k)]);
            // Apex k faces side k+1 - k+2, which is triangle side (k + 1) % 3.
            const PSEdge& e = mesh.Edges[static_cast<std::size_t>(
                tri.Edges[static_cast<std::size_t>((k + 1) % 3)])];
            const int other = e.Triangles[0] == static_cast<std::int64_t>(t) ? 1 : 0;
            if (e.Triangles[static_cast<std::size_t>(other)] != kNoIndex) {
                apex[k] = point(e.Opposite[static_cast<std::size_t>(other)]);
                apexes[k] = &apex[k];
            }
        }
        checker.AddFacetPrecise(uv, p, surface, apexes);
    }
    return std::sqrt(std::max(checker.MaxDeviation, 0.0));
}

TEST(GridBuilder, PlaneNeedsNoGridLineAndNoRefinement)
{
    STriangulatorDatabase db;
    auto plane = db.Surface(Plane(), {0, 0.5, 1}, {0, 1});
    const auto run = RunGrid(*plane, 0.01);
    EXPECT_FALSE(run->tooLarge || run->gaveUp);
    EXPECT_EQ(Values(run->mesh, true), (std::set<double>{0, 0.5, 1}));
    EXPECT_EQ(Values(run->mesh, false), (std::set<double>{0, 1}));
    EXPECT_EQ(run->mesh.Vertices.size(), 6u);
    EXPECT_TRUE(AllSplitAlongBC(*run));
    EXPECT_EQ(MeshFault(run->mesh), "");
    EXPECT_FALSE(run->mesh.ClosedInU || run->mesh.ClosedInV || run->mesh.CollapsedAtUMin);
}

TEST(GridBuilder, ClosedAndCollapsedSidesFollowTheTolerance)
{
    struct Case
    {
        const char* name;
        EvaFunctionSurface::Function f;
        bool closedInU, closedInV, collapsedAtUMin;
    };
    const Case cases[] = {
        {"cylinder", Cylinder(), true, false, false},
        {"cone, apex at u = 0", Cone(), false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        STriangulatorDatabase db;
        auto surface = db.Surface(c.f);
        const auto run = RunGrid(*surface, 0.01);
        EXPECT_FALSE(run->tooLarge || run->gaveUp);
        EXPECT_EQ(run->mesh.ClosedInU, c.closedInU);
        EXPECT_EQ(run->mesh.ClosedInV, c.closedInV);
        EXPECT_EQ(run->mesh.CollapsedAtUMin, c.collapsedAtUMin);
        EXPECT_FALSE(run->mesh.CollapsedAtUMax || run->mesh.CollapsedAtVMin ||
                     run->mesh.CollapsedAtVMax);
        EXPECT_EQ(MeshFault(run->mesh), "");
        EXPECT_LE(LargestDeviation(run->mesh, *surface), 0.01);
    }
}

TEST(GridBuilder, EndLinesThatAreSinglePointsAreNoSeam)
{
    STriangulatorDatabase db;
    // Every line u = const is one point: its ends meet but nothing lies between.
    auto strip = db.Surface([](double u, double) { return Cxyz<double>{10 * u, 0, 0}; });
    PSMesh mesh;
    mesh.Box = {0, 1, 0, 1};
    GridBuilder builder;
    builder.Prepare(*strip, GridRequest(0.01, 1000, Cells(true)), mesh, nullptr);
    builder.DetectClosedAndCollapsed({0, 0.5, 1}, {0, 0.5, 1});
    EXPECT_FALSE(mesh.ClosedInV);
    EXPECT_FALSE(mesh.ClosedInU);
    EXPECT_TRUE(mesh.CollapsedAtVMin == false && mesh.CollapsedAtUMin);
}

TEST(GridBuilder, CappedGridIsTooLargeAndNotRefined)
{
    STriangulatorDatabase db;
    auto cylinder = db.Surface(Cylinder());
    // Too fine for the 400 cells even at 65536 times the tolerance.
    const auto off = RunGrid(*cylinder, 1e-12, 20, false);
    EXPECT_TRUE(off->tooLarge && off->capped);
    EXPECT_EQ(Values(off->mesh, true).size(), 20u);
    EXPECT_EQ(Values(off->mesh, false).size(), 20u);
    EXPECT_EQ(off->mesh.Vertices.size(), 400u) << "no refinement vertex";
    EXPECT_TRUE(AllSplitAlongBC(*off));
    EXPECT_EQ(MeshFault(off->mesh), "");

    // Evened out under the doubled limit of 800 cells: the capped cells are
    // longer round than their 0.53 mm height allows, so u spans are cut.
    const auto on = RunGrid(*cylinder, 1e-12, 20, true);
    EXPECT_TRUE(on->tooLarge && on->capped);
    const std::size_t nu = Values(on->mesh, true).size(), nv = Values(on->mesh, false).size();
    EXPECT_GT(nu, 20u);
    EXPECT_EQ(nv, 20u);
    EXPECT_LT(nu * nv, 800u);
    EXPECT_EQ(on->mesh.Vertices.size(), nu * nv);
    EXPECT_TRUE(AllSplitAlongBC(*on));
}

TEST(GridBuilder, AGridTooLargeForItsLinesIsRefinedEvenlyAtACoarserTolerance)
{
    STriangulatorDatabase db;
    const auto shape = Cylinder();
    auto cylinder = db.Surface(shape);
    // Round the cylinder of radius 10 a chord keeps 1e-4 in about 700 spans.
    // Spans are halved, and of the 400 cells of 20 lines (2 rows along the
    // straight lines) the grid can have 128 spans, which keep 3.2e-3 and
    // not 1.6e-3: 16 and 32 times the tolerance.
    const auto run = RunGrid(*cylinder, 1e-4, 20, true);
    ASSERT_FALSE(run->gaveUp);
    EXPECT_TRUE(run->tooLarge);
    EXPECT_FALSE(run->capped);
    EXPECT_NEAR(run->keptTolerance, 3.2e-3, 1e-12);
    EXPECT_LT(run->cells.size(), 400u);
    EXPECT_EQ(MeshFault(run->mesh), "");
    // Every part of the surface within the kept tolerance, where the lines
    // cut to 20 would stray 0.12 mm between them.
    const double deviation = SampledMeshDeviation(run->mesh, shape, false);
    EXPECT_LE(deviation, run->keptTolerance * 1.001);
    EXPECT_GT(deviation, run->keptTolerance / 4);
}

TEST(GridBuilder, BoundaryCurvesResampleASinglePatch)
{
    struct Case
    {
        std::int64_t curves;
        std::vector<double> uBreaks;
        std::set<double> u, v;
    };
    const Case cases[] = {
        {20, {0, 1}, {0, 1.0 / 3, 2.0 / 3, 1}, {0, 1.0 / 3, 2.0 / 3, 1}},
        {11, {0, 0.3, 1}, {0, 0.3, 1}, {0, 0.5, 1}},
        {10, {0, 1}, {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curves);
        STriangulatorDatabase db;
        auto plane = db.Surface(Plane(), c.uBreaks, {0, 1});
        const auto run = RunGrid(*plane, 0.01, 500, true, c.curves);
        EXPECT_EQ(Values(run->mesh, true), c.u);
        EXPECT_EQ(Values(run->mesh, false), c.v);
    }
}

TEST(GridBuilder, SegmentSamplesGrowWithTheChord)
{
    struct Case
    {
        double chord;  // mm
        std::int64_t evaluations;
    };
    // The two ends and the middle, then n - 1 samples for n = ceil(chord)
    // from 3 on, at most six.
    const Case cases[] = {{1, 3}, {2, 3}, {2.5, 5}, {6.5, 9}, {7, 9}, {40, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord);
        STriangulatorDatabase db;
        auto plane = db.Surface(Plane(c.chord));
        PSMesh mesh;
        mesh.Box = {0, 1, 0, 1};
        GridBuilder builder;
        builder.Prepare(*plane, GridRequest(0.01, 1000, Cells(true)), mesh, nullptr);
        double split = -1;
        plane->evaluations = 0;
        EXPECT_FALSE(builder.SegmentNeedsSplit({0, 0}, {1, 0}, true, true, split));
        EXPECT_EQ(plane->evaluations, c.evaluations);
    }
}

TEST(GridBuilder, SplitsNearASegmentEndAreNotUsed)
{
    STriangulatorDatabase db;
    auto cylinder = db.Surface(Cylinder());
    PSMesh mesh;
    mesh.Box = {0, 1, 0, 1};
    GridBuilder builder;
    builder.Prepare(*cylinder, GridRequest(1e-12, 1000, Cells(true)), mesh, nullptr);
    double split = -1;
    EXPECT_FALSE(builder.SegmentNeedsSplit({0, 0}, {1.5e-5, 0}, true, false, split));
    EXPECT_EQ(split, -1);
    EXPECT_TRUE(builder.SegmentNeedsSplit({0, 0}, {1e-3, 0}, true, false, split));
    EXPECT_DOUBLE_EQ(split, 5e-4);
}

TEST(GridBuilder, CellWhoseQuartersFitIsFannedAboutItsMiddle)
{
    STriangulatorDatabase db;
    // A twisted bilinear patch: both diagonals miss the middle by 0.25, each
    // quarter's by a sixteenth.
    auto saddle = db.Surface([](double u, double v) {
        return Cxyz<double>{u, v, (u - 0.5) * (v - 0.5)};
    });
    const auto run = RunGrid(*saddle, 0.1);
    EXPECT_EQ(Values(run->mesh, true), (std::set<double>{0, 0.5, 1}));
    ASSERT_EQ(run->cells.size(), 1u);
    EXPECT_EQ(run->mesh.Triangles.size(), 4u);
    EXPECT_EQ(run->mesh.Vertices[4].U, 0.5);
    EXPECT_EQ(run->mesh.Vertices[4].V, 0.5);
    EXPECT_EQ(MeshFault(run->mesh), "");
}

TEST(GridBuilder, SurfaceThatAnswersNaNAbandonsThePass)
{
    STriangulatorDatabase db;
    auto broken = db.Surface([](double u, double v) {
        return Cxyz<double>{u, v, u > 0.6 ? std::numeric_limits<double>::quiet_NaN() : 0.0};
    });
    const auto run = RunGrid(*broken, 0.01);
    EXPECT_TRUE(run->gaveUp);
    EXPECT_TRUE(run->mesh.Vertices.empty() && run->mesh.Triangles.empty());
    const auto lines = db.window.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("error: Surface S1 evaluates to an invalid point"), std::string::npos)
        << lines[0];
}

TEST(GridBuilder, BadSettingsAreRefused)
{
    STriangulatorDatabase db;
    auto plane = db.Surface(Plane());
    EXPECT_TRUE(RunGrid(*plane, 0, 1000)->gaveUp);
    EXPECT_TRUE(RunGrid(*plane, 0.01, 1)->gaveUp);
    EXPECT_EQ(db.window.Texts().size(), 2u);
}

TEST(GridValues, ResampleSubdivideAndPieces)
{
    TArray<double> values{0, 1, 4};
    ResampleGridValues(values, 5);
    EXPECT_EQ(values, (TArray<double>{0, 0.5, 1, 2.5, 4}));
    // Spread over the old spans in proportion: the spans given nothing drop
    // their start, but the list keeps its first value.
    ResampleGridValues(values, 3);
    EXPECT_EQ(values, (TArray<double>{0, 2.5, 4}));
    SubdivideGridValues(values, {1, 3});
    EXPECT_EQ(values, (TArray<double>{0, 2.5, 3, 3.5, 4}));
    EXPECT_EQ(PiecesNeeded(10, 10, 5), 1u);
    EXPECT_EQ(PiecesNeeded(31, 10, 5), 4u);
    EXPECT_EQ(PiecesNeeded(310, 10, 5), 5u);
    EXPECT_EQ(PiecesNeeded(310, 10, -1), 31u) << "a limit of -1 is no limit";
}

TEST(GridValues, ClipMovesOnlyInward)
{
    TArray<double> u{0, 1, 2, 3, 4, 5}, v{0, 10};
    ClipGridValuesToBox(u, v, PSRange{1.5, 2.5}, PSRange{-5, 20});
    // Kept from 1 to 3, then the ends moved onto the box widened by half its size.
    EXPECT_EQ(u, (TArray<double>{1.0, 2, 3.0}));
    EXPECT_EQ(v, (TArray<double>{0, 10})) << "a box beyond the breakpoints changes nothing";
    // Onto whole numbers around the box, then onto the margin when that lies nearer.
    TArray<double> w{0, 10}, x{0, 10};
    ClipGridValuesToBox(w, x, PSRange{4.2, 5.6}, PSRange{4.9, 5.1});
    EXPECT_EQ(w, (TArray<double>{4, 6}));
    EXPECT_DOUBLE_EQ(x.front(), 4.8);
    EXPECT_DOUBLE_EQ(x.back(), 5.2);
}

}  // namespace

namespace {

// Counts the cancellation checks of a run and stops it at the given one.
struct SProgressProbe : IProgressRecord
{
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t percent) override { published.push_back(percent); }
    bool WaitWhileSuspendedAndGoOn() override { return ++checks < stopAt; }

    std::vector<std::int32_t> published;
    int checks = 0;
    int stopAt = std::numeric_limits<int>::max();
};

TEST(GridBuilder, RefinementHasCancellationPoints)
{
    STriangulatorDatabase db;
    auto cylinder = db.Surface(Cylinder());
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        SProgressProbe probe;
        if (cancel)
            probe.stopAt = 2;
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit root(&probe, &timing);
        PSMesh mesh;
        GridBuilder builder;
        auto build = [&] {
            builder.Build(*cylinder, GridRequest(0.001, 1000, Cells(true)), mesh, root);
        };
        if (cancel) {
            EXPECT_ANY_THROW(build());
            EXPECT_EQ(probe.checks, 2);
            continue;
        }
        build();
        EXPECT_GT(probe.checks, 0);
        for (const std::int32_t share : {30, 50, 70, 100})
            EXPECT_NE(std::find(probe.published.begin(), probe.published.end(), share),
                      probe.published.end())
                << share;
    }
}

}  // namespace

namespace {

TEST(GridBuilder, RefinementStoppedAtItsMostTrianglesSaysSo)
{
    STriangulatorDatabase db;
    // A wave across both directions: a few triangles between the fitted
    // cells still need splitting.
    auto surface = db.Surface([](double u, double v) {
        return Cxyz<double>{20 * u, 20 * v, 2 * std::sin(5 * u) * std::cos(4 * v)};
    });
    const auto run = [&](std::size_t most, PSMesh& mesh) {
        GridBuilder builder;
        builder.MostRefinedTriangles = most;
        LiveWorkUnit unit;
        return builder.Build(*surface, GridRequest(1e-3, 1000, Cells(true)), mesh, unit);
    };
    PSMesh unrefined, whole, cut, room;
    EXPECT_TRUE(run(1, unrefined).RefinementCut);
    EXPECT_FALSE(run(1000000, whole).RefinementCut);
    ASSERT_GT(whole.Triangles.size(), unrefined.Triangles.size());
    // One split past the grid's own triangles reaches the limit.
    EXPECT_TRUE(run(unrefined.Triangles.size() + 1, cut).RefinementCut);
    EXPECT_LT(cut.Triangles.size(), whole.Triangles.size());
    EXPECT_EQ(MeshFault(cut), "");
    EXPECT_FALSE(run(whole.Triangles.size() + 1, room).RefinementCut);
    EXPECT_EQ(room.Triangles.size(), whole.Triangles.size());
}

}  // namespace
