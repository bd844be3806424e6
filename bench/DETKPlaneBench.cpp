// CATIA planes sized from the curve-bounded surfaces on them, and positions
// along the boundary of one. Timed: the plane evaluators of 500 and 5,000
// planes, each under one curve-bounded surface with a square boundary (the
// time a plane must grow linearly with the planes: a plane finds its
// bounded surfaces through an index made once per state of the database);
// 10,000 positions along a boundary of 1 and of 20 segments (the 20 may
// cost at most twice the 1).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Database/EntityDatabase.h"
#include "DETKGeometry/DETKEntities.h"
#include "Evaluator/SubEvaluators.h"
#include "Templates/EntityHolder.h"

namespace {

template <class T, class F> CEntityKey Add(CEntityDatabase& database, F fill)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<T> entity(&database, T().GetTypeNumber(), key);
        fill(*entity);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

CEntityKey Line(CEntityDatabase& database, Cxyz<double> a, Cxyz<double> b)
{
    return Add<CDETKLine>(database, [&](CDETKLine& l) {
        l.pnt = a;
        l.dirMagnitude = Length(b - a);
        l.dirOrientation = (b - a) / l.dirMagnitude;
    });
}

// A closed boundary of n straight segments around the unit square on the
// plane; one segment is a polyline around it.
CEntityKey Boundary(CEntityDatabase& database, CEntityKey plane, int n)
{
    if (n == 1) {
        const CEntityKey polyline = Add<CDETKPolyline>(database, [](CDETKPolyline& p) {
            p.pointCount = 5;
            p.pointsX = {0, 1, 1, 0, 0};
            p.pointsY = {0, 0, 1, 1, 0};
            p.pointsZ.assign(5, 0);
        });
        const CEntityKey segment = Add<CDETKCompositeCurveSegment>(
            database, [&](CDETKCompositeCurveSegment& s) { s.parentCurve = polyline; });
        return Add<CDETKOuterBoundaryCurve>(database, [&](auto& b) {
            b.segments = {segment};
            b.nSegments = 1;
            b.basisSurface = plane;
        });
    }
    std::vector<Cxyz<double>> corners;
    for (int i = 0; i < n; ++i) {
        const double f = 4.0 * i / n;
        const int side = static_cast<int>(f);
        const double t = f - side;
        const Cxyz<double> square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        corners.push_back(square[side] + (square[(side + 1) % 4] - square[side]) * t);
    }
    std::vector<CEntityKey> segments;
    for (int i = 0; i < n; ++i) {
        const CEntityKey line = Line(database, corners[static_cast<std::size_t>(i)],
                                     corners[static_cast<std::size_t>((i + 1) % n)]);
        segments.push_back(Add<CDETKCompositeCurveSegment>(
            database, [&](CDETKCompositeCurveSegment& s) { s.parentCurve = line; }));
    }
    return Add<CDETKOuterBoundaryCurve>(database, [&](auto& b) {
        b.segments = segments;
        b.nSegments = n;
        b.basisSurface = plane;
    });
}

CEntityKey BoundedPlane(CEntityDatabase& database, int segments, CEntityKey* boundary = nullptr)
{
    const CEntityKey placement = Add<CDETKAxisPlacement3D>(database, [](auto& p) {
        p.axis = {0, 0, 1};
        p.refDirection = {1, 0, 0};
    });
    const CEntityKey plane =
        Add<CDETKPlane>(database, [&](CDETKPlane& p) { p.position = placement; });
    const CEntityKey outer = Boundary(database, plane, segments);
    if (boundary)
        *boundary = outer;
    Add<CDETKCurveBoundedSurface>(database, [&](auto& f) {
        f.basisSurface = plane;
        f.boundaries = {outer};
        f.boundaryCount = 1;
    });
    return plane;
}

void BM_PlaneEvaluators(benchmark::State& state)
{
    CEntityDatabase database;
    std::vector<CEntityKey> planes;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        planes.push_back(BoundedPlane(database, 4));
    for (auto _ : state)
        for (const CEntityKey plane : planes)
            benchmark::DoNotOptimize(CreateSurfaceEvaluatorHolder(database, plane, 0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlaneEvaluators)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_BoundaryPositions(benchmark::State& state)
{
    CEntityDatabase database;
    CEntityKey boundary = kNoEntity;
    BoundedPlane(database, static_cast<int>(state.range(0)), &boundary);
    EvaluatorHolder<EvaPCurve> curve =
        CreatePCurveEvaluatorHolder(database, boundary, 0, CEvaluatorHolder(), 0);
    const double end = curve->GetEnd();
    constexpr int kPositions = 10000;
    for (auto _ : state)
        for (int k = 0; k < kPositions; ++k)
            benchmark::DoNotOptimize(curve->Position(end * k / kPositions));
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_BoundaryPositions)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
