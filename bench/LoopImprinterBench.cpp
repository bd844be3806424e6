#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Core/LiveWorkUnit.h"
#include "BicubicPatch.h"
#include "Tessellation/Triangulator/GridBuilder.h"
#include "Tessellation/Triangulator/LoopImprinter.h"
#include "Tessellation/Triangulator/TriangulatorTestSupport.h"  // GridRequest

namespace {

SBicubicPatch& Patch()
{
    static SBicubicPatch patch(0);
    return patch;
}

// A loop of 1,000 points on a circle of radius 40 mm about the middle,
// imprinted into a grid of lines x lines values (2 (lines - 1)² triangles).
void Imprint(benchmark::State& state, int lines)
{
    EvaIGESRationalBSplineSurface surface(Patch().database, Patch().key, kNoEntity, 0, kNoEntity);
    PSMesh mesh;
    {
        GridBuilder builder;
        LiveWorkUnit unit;
        builder.Prepare(surface, GridRequest(1, lines), mesh, &unit);
        TArray<double> values;
        for (int k = 0; k < lines; ++k)
            values.push_back(k + 1 == lines ? 1.0 : static_cast<double>(k) / (lines - 1));
        mesh.Box = {0, 1, 0, 1};
        builder.DetectClosedAndCollapsed(values, values);
        builder.BuildGridMesh(values, values, {}, true);
        builder.TriangulateCells();
    }
    constexpr int kPoints = 1000;
    TArray<Cxyz<double>> points;
    TArray<SParameterPair> uv;
    for (int k = 0; k <= kPoints; ++k) {
        const double a = 2 * 3.14159265358979323846 * (k % kPoints) / kPoints;
        const SParameterPair p{0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)};
        uv.push_back(p);
        points.push_back(surface.TransformToOutput(surface.Position(p.u, p.v)));
    }
    const std::size_t gridVertices = mesh.Vertices.size();
    const std::size_t triangles = mesh.Triangles.size();
    std::size_t pieces = 0;
    bool gaveUp = false;
    for (auto _ : state) {
        TArray<LoopPiece> emitted;
        TArray<TGridC> chains;
        LoopImprinter imprinter;
        LiveWorkUnit unit;
        gaveUp =
            imprinter
                .Imprint(
                    mesh, surface,
                    {.Points3D = points, .PointsUV = uv, .SnapTolerance = 0.01, .Tolerance = 0.01},
                    emitted, chains, unit)
                .GaveUp;
        pieces = emitted.size();
        state.PauseTiming();
        mesh.Vertices.resize(gridVertices);
        mesh.PositionIndex.clear();
        mesh.ParameterIndex.clear();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["gave_up"] = gaveUp;
    state.counters["time_per_triangle_and_piece"] = benchmark::Counter(
        static_cast<double>(triangles + pieces),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(Imprint, grid_10k_triangles, 71)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Imprint, grid_1m_triangles, 708)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
