// An IGES model of trimmed faces loaded and triangulated, as a part comes in:
// a grid of bicubic B-spline patches (128) of 10 x 10 mm, each rising and
// falling by its own amount, each trimmed by a loop of its parameter space
// (a rational circle, 126) through a curve on the surface (142) into a
// trimmed surface (144). Timed: the load of the file into a fresh database
// and the triangulation of every trimmed surface at tolerance 0.01. The
// 2,000-face file is the figure to hold (under 10 s); the smaller one beside
// it shows the time and the peak memory growing linearly with the faces.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Core/LiveWorkUnit.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "GeneratedIGES.h"
#include "Tessellation/Triangulator/Triangulator.h"

namespace {
constexpr int kColumns = 50;  // faces a row

std::string Real(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos)
        s += ".";
    return s;
}

// The patch of face f: bicubic over its grid cell, its four middle control
// points raised by an amount of its own.
std::string PatchText(long f)
{
    const double x0 = 10.0 * static_cast<double>(f % kColumns);
    const double y0 = 10.0 * static_cast<double>(f / kColumns);
    const double rise = 1.0 + 0.5 * static_cast<double>((f * 7919) % 11) - 2.5;
    std::string text = "128,3,3,3,3,0,0,1,0,0,0.,0.,0.,0.,1.,1.,1.,1.,0.,0.,0.,0.,1.,1.,1.,1.,";
    for (int i = 0; i < 16; ++i)
        text += "1.,";
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const bool middle = (i == 1 || i == 2) && (j == 1 || j == 2);
            text += Real(x0 + 10.0 * i / 3) + "," + Real(y0 + 10.0 * j / 3) + "," +
                    Real(middle ? rise : 0.0) + ",";
        }
    return text + "0.,1.,0.,1.;";
}

// A rational circle of radius 0.4 about the middle of the parameter square.
std::string LoopText()
{
    const std::string w = "0.7071067811865476";
    std::string circle = "126,8,2,1,1,0,0,0.,0.,0.,.25,.25,.5,.5,.75,.75,1.,1.,1.,";
    for (int i = 0; i < 9; ++i)
        circle += (i % 2 == 0 ? std::string("1.") : w) + ",";
    const double points[9][2] = {{.9, .5}, {.9, .9}, {.5, .9}, {.1, .9}, {.1, .5},
                                 {.1, .1}, {.5, .1}, {.9, .1}, {.9, .5}};
    for (const auto& p : points)
        circle += Real(p[0]) + "," + Real(p[1]) + ",0.,";
    return circle + "0.,1.,0.,0.,1.;";
}

// Four entries a face: the patch, its loop, the curve on the surface and
// the trimmed surface, each pointing back by directory number.
std::string FacesFile(long faces)
{
    const std::string loop = LoopText();
    return GeneratedIGES(4 * faces, [&](long n, long number) {
        const long patch = number - 2 * (n % 4);
        switch (n % 4) {
        case 0:
            return SGeneratedEntry{128, PatchText(n / 4), "00010000", 0};
        case 1:
            return SGeneratedEntry{126, loop, "00010500", 0};
        case 2:
            return SGeneratedEntry{
                142, "142,0," + std::to_string(patch) + "," + std::to_string(patch + 2) + ",0,1;",
                "00010500", 0};
        default:
            return SGeneratedEntry{
                144, "144," + std::to_string(patch) + ",1,0," + std::to_string(patch + 4) + ";",
                "00000000", 0};
        }
    });
}

void BM_LoadAndTriangulateFaces(benchmark::State& state)
{
    const long faces = state.range(0);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kavrel-bench-faces-" + std::to_string(faces) + ".igs"))
                                 .string();
    std::ofstream(path, std::ios::binary) << FacesFile(faces);
    std::int64_t triangles = 0, triangulated = 0;
    for (auto _ : state) {
        auto database = std::make_unique<CEntityDatabase>();
        EntityList loaded(true);
        SIGESLoadRequest request;
        request.fileName = path;
        request.suppressDialogs = true;
        if (LoadIGESFile(*database, request, nullptr, loaded) != kIGESLoaded) {
            state.SkipWithError("the generated file did not load");
            break;
        }
        triangles = triangulated = 0;
        for (CEntityKey key : loaded.Elements()) {
            if (database->GetEntityStore().GetEntityType(key) != 144)
                continue;
            CEntityKey noWorkPlane = kNoEntity;
            CEntityKey noPlacement = kNoEntity;
            CEvaluatorHolder noSurface;
            Triangulator triangulator;
            triangulator.TrimmedSurface.Assign(CreateGeometryEvaluator(
                *database, key, noWorkPlane, 0, false, noSurface, 0, noPlacement));
            if (!triangulator.TrimmedSurface.Get())
                continue;
            triangulator.Surface.Assign(triangulator.TrimmedSurface->surface);
            triangulator.Database = database.get();
            triangulator.Name = "face";
            triangulator.UsePSInfo = true;
            triangulator.Settings = PlanDefaultTriangulatorSettings(0.01, 0.01, 10, true);
            LiveWorkUnit unit;
            triangulator.Unit = &unit;
            triangulator.Triangulate();
            if (triangulator.Abandoned || triangulator.NoFacets || triangulator.Failed)
                continue;
            ++triangulated;
            for (const PSTriangle& t : triangulator.ResultMesh().Triangles)
                triangles += t.Inside == kInsideTrimmed;
        }
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    if (triangulated != faces)
        state.SkipWithError("not every face triangulated");
    state.SetItemsProcessed(faces * state.iterations());
    state.counters["faces_triangulated"] = static_cast<double>(triangulated);
    state.counters["inside_triangles"] = static_cast<double>(triangles);
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadAndTriangulateFaces)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
}  // namespace
