// The surface trimmer over a real model: ../shared/bench/mount_rush.stl is
// the model and the triangles whose centroid lies at x > 0 the protected
// surfaces, as a second box set. A drop-cutter raster (ball 6, passes 0.5
// apart, points every 0.1, lowered 0.05 so that geometry and not float
// rounding decides contact) is built outside the timing; the timed part
// trims every pass at resolution 0.5 and tolerance 0.1, no extension, with
// DefragmentThickness 0 and 0.5, single-threaded. Outside the timing every
// kept end that is not a pass end must lie within 0.1 + one resolution of a
// change of contact found by an independent scan at 0.01 steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchMeshes.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityDatabase.h"
#include "CountedAllocations.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "StlMesh.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Stepover/SurfaceTrimmer.h"

namespace {
struct SBallContact final : ISurfaceContact
{
    EvaBoxSet* set = nullptr;
    CCutter cutters[2];
    double thickness[2] = {0, 0};
    // As the machining plans' contact: the drop ends at the first contact
    // that lifts the tip.
    bool InContact(const Cxyz<double>& p, int mode) override
    {
        const int m = mode == 1 ? 1 : 0;
        return set->CutterRisesAbove(p.x, p.y, p.z - thickness[m], cutters[m]);
    }
    // The whole drop, for the check.
    bool DroppedContact(const Cxyz<double>& p, int mode)
    {
        const int m = mode == 1 ? 1 : 0;
        const double tip = p.z - thickness[m];
        return set->DropCutter(p.x, p.y, tip, cutters[m]).tip.z > tip;
    }
};

struct SBoxSetOf
{
    SBoxSetOf(const std::vector<std::array<Cxyz<float>, 3>>& facets, double radius)
    {
        model = WeldFacets(facets);
        const CEntityKey surface = MakeTriangulatedSurface(database, model.vertices, {model.words});
        const CEntityKey collection =
            MakeCollection<CTessSurfaceCollection>(database, {surface}, kTypeTessSurfaceCollection);
        FloatBox box = model.box;
        box.xmin -= 5, box.xmax += 5, box.ymin -= 5, box.ymax += 5, box.zmin -= 5, box.zmax += 5;
        set = std::make_unique<EvaBoxSet>(database, collection, Quaternion{0, 0, 0, 1}, 0);
        set->BuildForCutter(box.zmin, radius, radius, box, 1.0f);
    }
    SWeldedMesh model;
    CEntityDatabase database;
    std::unique_ptr<EvaBoxSet> set;
};

void BM_TrimPasses(benchmark::State& state, double defragment, int passCount)
{
    const double residentBefore = StatusKilobytes("VmRSS");
    const auto facets = BenchModel();
    if (facets.empty()) {
        state.SkipWithError("../shared/bench/mount_rush.stl is missing or short");
        return;
    }
    std::vector<std::array<Cxyz<float>, 3>> protectedFacets;
    for (const auto& f : facets)
        if (f[0].x + f[1].x + f[2].x > 0)
            protectedFacets.push_back(f);
    SBoxSetOf whole(facets, 3.5);
    SBoxSetOf guarded(protectedFacets, 3.5);
    if (!whole.set->built || !guarded.set->built) {
        state.SkipWithError("a box set was not built");
        return;
    }
    CCutter ball;
    ball.InitFromRadii(3, 3);
    const FloatBox& box = whole.model.box;
    TMsArray points(false, 0, 0, 0);
    std::vector<TGridC> grids;
    const int columns = static_cast<int>((box.xmax - box.xmin) / 0.1);
    for (int j = 0; j < passCount; ++j) {
        std::vector<CGridVal> codes;
        const double y = box.ymin + 0.5 * (j % 87) + (j >= 87 ? 0.25 : 0.0);
        for (int i = 0; i <= columns; ++i) {
            const double x = box.xmin + 0.1 * i;
            const double z = whole.set->DropCutter(x, y, whole.set->baseZ, ball).tip.z - 0.05;
            codes.push_back(CGridVal::FromCode(points.PointCount()));
            points.AppendPoint(
                {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        }
        grids.emplace_back(codes.data(), codes.size());
    }
    SBallContact contact;
    contact.set = guarded.set.get();
    contact.cutters[0].InitFromRadii(3, 3);
    contact.cutters[1].InitFromRadii(3 + defragment, 3 + defragment);
    contact.thickness[1] = defragment;
    SSurfaceTrimSettings settings;
    settings.resolution = 0.5;
    settings.tolerance = 0.1;
    settings.defragmentThickness = defragment;
    CSurfaceTrimmer trimmer;
    trimmer.Setup(settings, &contact);
    std::vector<std::vector<FragPositionPair>> kept;
    for (auto _ : state) {
        trimmer.dropTests = 0;
        trimmer.intervals = 0;
        LiveWorkUnit unit;
        kept = trimmer.Trim(FMsArray(points), grids, unit);
    }
    state.counters["drop_tests"] = static_cast<double>(trimmer.dropTests);
    state.counters["intervals"] = static_cast<double>(trimmer.intervals);
    state.counters["peak_growth_MB"] = (StatusKilobytes("VmHWM") - residentBefore) / 1024.0;

    // Every kept end inside a pass lies near a change of contact that a
    // scan at 0.01 steps finds on its own.
    for (std::size_t g = 0; g < grids.size(); ++g) {
        FGridC view(grids[g]);
        const Cxyz<float> first = points.Point(GetGridPoint(view, 0).PointIndex());
        const std::size_t segments = view.count - 1;
        auto contactAt = [&](double x) {
            const double t = (x - first.x) / 0.1;
            const std::size_t i =
                std::min(static_cast<std::size_t>(std::max(t, 0.0)), segments - 1);
            const Cxyz<float> a = points.Point(GetGridPoint(view, i).PointIndex());
            const Cxyz<float> b = points.Point(GetGridPoint(view, i + 1).PointIndex());
            const double f = std::clamp(t - static_cast<double>(i), 0.0, 1.0);
            return contact.DroppedContact({x, a.y, a.z + f * (b.z - a.z)}, 0);
        };
        const Cxyz<float> last = points.Point(GetGridPoint(view, view.count - 1).PointIndex());
        // Changes at 0.01 steps; near an end that finds none, a contact
        // narrower than that is looked for at 0.001 steps.
        auto changesBetween = [&](double from, double to, double step) {
            std::vector<double> changes;
            bool previous = contactAt(from);
            for (double x = from + step; x <= to; x += step) {
                const bool now = contactAt(x);
                if (now != previous)
                    changes.push_back(x);
                previous = now;
            }
            return changes;
        };
        const std::vector<double> changes = changesBetween(first.x, last.x, 0.01);
        const double reach = 0.1 + 0.5;
        for (const FragPositionPair& piece : kept[g])
            for (const FragPosition& end : {piece.first, piece.second}) {
                if (std::abs(end.point.x - first.x) < 1e-6 || std::abs(end.point.x - last.x) < 1e-6)
                    continue;
                double nearest = 1e9;
                for (const double c : changes)
                    nearest = std::min(nearest, std::abs(c - end.point.x));
                if (nearest <= reach)
                    continue;
                if (changesBetween(end.point.x - reach, end.point.x + reach, 0.001).empty()) {
                    state.SkipWithError("a kept end lies away from every change of contact");
                    return;
                }
            }
    }
}
BENCHMARK_CAPTURE_ON_MODEL(BM_TrimPasses, passes87_defragment0, 0.0, 87)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE_ON_MODEL(BM_TrimPasses, passes87_defragment05, 0.5, 87)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE_ON_MODEL(BM_TrimPasses, passes174_defragment0, 0.0, 174)
    ->Unit(benchmark::kMillisecond);
}  // namespace
