#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Database/DatabaseFactory.h"
#include "Database/GeometryBase.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/EvaSurface.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Core/LiveWorkUnit.h"
#include "Tessellation/Triangulator/FacetChecker.h"
#include "Tessellation/Triangulator/GridBuilder.h"
#include "Tessellation/Triangulator/TrimCurveSampler.h"
#include "Tessellation/Triangulator/PSMesh.h"

// Type number of the test surface entity; no class of the program uses it.
inline constexpr std::int32_t kTypeTestSurface = 9940;

class CTestSurfaceEntity : public CGeometryBase
{
public:
    CTestSurfaceEntity() : CGeometryBase(kTypeTestSurface) {}
};

inline constexpr double kPi = 3.14159265358979323846;

// A surface given by a function over [u0, u1] x [v0, v1] with listed
// breakpoints (the range ends when none); counts its evaluations.
class EvaFunctionSurface : public EvaSurface
{
public:
    using Function = std::function<Cxyz<double>(double, double)>;

    EvaFunctionSurface(CEntityDatabase& database, const CEntityKey& key, Function f,
                       std::vector<double> uBreaks, std::vector<double> vBreaks)
        : EvaSurface(database, key, kNoEntity, 0, kNoEntity), m_f(std::move(f)),
          m_uBreaks(std::move(uBreaks)), m_vBreaks(std::move(vBreaks))
    {
        SetURange(m_uBreaks.front(), m_uBreaks.back());
        SetVRange(m_vBreaks.front(), m_vBreaks.back());
    }

    std::int32_t GetBreakpointsU(TArray<double>& list) override { return Fill(list, m_uBreaks); }
    std::int32_t GetBreakpointsV(TArray<double>& list) override { return Fill(list, m_vBreaks); }
    // Central differences when numericDerivatives is set, else zero.
    Cxyz<double> DerivativeU(double u, double v) override
    {
        if (!numericDerivatives)
            return {};
        return (m_f(u + kStep, v) - m_f(u - kStep, v)) / (2 * kStep);
    }
    Cxyz<double> DerivativeV(double u, double v) override
    {
        if (!numericDerivatives)
            return {};
        return (m_f(u, v + kStep) - m_f(u, v - kStep)) / (2 * kStep);
    }
    Cxyz<double> Position(double u, double v) override
    {
        ++evaluations;
        return m_f(u, v);
    }

    std::int64_t evaluations = 0;
    bool numericDerivatives = false;

private:
    static constexpr double kStep = 1e-6;
    static std::int32_t Fill(TArray<double>& list, const std::vector<double>& values)
    {
        list.assign(values.begin(), values.end());
        return static_cast<std::int32_t>(list.size());
    }

    Function m_f;
    std::vector<double> m_uBreaks, m_vBreaks;
};

// A curve given by its (u, v) on a surface, or by its own 3-D points, with
// listed breakpoints; it may report an arc (centre and sense) everywhere.
class EvaFunctionPCurve : public EvaPCurve
{
public:
    using ParameterFunction = std::function<SParameterPair(double)>;
    using PointFunction = std::function<Cxyz<double>(double)>;

    EvaFunctionPCurve(CEntityDatabase& database, const CEntityKey& key,
                      const CEvaluatorHolder& surface, ParameterFunction uv,
                      std::vector<double> breaks)
        : EvaPCurve(database, key, kNoEntity, 0, kNoEntity), m_uv(std::move(uv)),
          m_breaks(std::move(breaks))
    {
        SetSurface(surface);
        SetRepresentation(kParameterSpace);
        SetRange(m_breaks.front(), m_breaks.back());
    }
    EvaFunctionPCurve(CEntityDatabase& database, const CEntityKey& key, PointFunction point,
                      std::vector<double> breaks)
        : EvaPCurve(database, key, kNoEntity, 0, kNoEntity), m_point(std::move(point)),
          m_breaks(std::move(breaks))
    {
        SetRange(m_breaks.front(), m_breaks.back());
    }

    std::int64_t GetBreakpoints(TArray<double>& list) override
    {
        ++breakpointQueries;
        list.assign(m_breaks.begin(), m_breaks.end());
        return static_cast<std::int64_t>(list.size());
    }
    Cxyz<double> Position(double t) override
    {
        if (m_point)
            return m_point(t);
        const SParameterPair uv = m_uv(t);
        return GetSurface()->Position(uv.u, uv.v);
    }
    Cxyz<double> Derivative(double, std::int32_t) override { return {}; }
    bool GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override
    {
        if (!arc)
            return NoArcData(centre, clockwise, count);
        centre = arcCentre;
        clockwise = true;
        count = 1;
        return true;
    }
    Cxyz<double> ParameterSpacePosition(double t) override
    {
        const SParameterPair uv = m_uv ? m_uv(t) : SParameterPair{0, 0};
        return {uv.u, uv.v, 0};
    }
    Cxyz<double> ParameterSpaceDerivative(double, std::int32_t) override { return {}; }

    bool arc = false;
    Cxyz<double> arcCentre;
    // Every sampling of the curve asks for its breakpoints once.
    std::int64_t breakpointQueries = 0;

private:
    ParameterFunction m_uv;
    PointFunction m_point;
    std::vector<double> m_breaks;
};

// A database with the test surface type registered, its log lines collected.
struct STriangulatorDatabase : SCapturedLogDatabase
{
    STriangulatorDatabase()
    {
        static const bool registered = CDatabaseFactory::Instance().Register(
            kTypeTestSurface, {[]() -> std::unique_ptr<CEntityBase> {
                                   return std::make_unique<CTestSurfaceEntity>();
                               },
                               0, 2, 0});
        (void)registered;
        CEntityHolderW<CTestSurfaceEntity> entity(&database, kTypeTestSurface, key);
    }

    std::unique_ptr<EvaFunctionSurface> Surface(EvaFunctionSurface::Function f,
                                                std::vector<double> uBreaks = {0, 1},
                                                std::vector<double> vBreaks = {0, 1})
    {
        return std::make_unique<EvaFunctionSurface>(database, key, std::move(f), std::move(uBreaks),
                                                    std::move(vBreaks));
    }

    // The same surface in a shared holder, as p-curves keep theirs.
    CEvaluatorHolder SurfaceHolder(EvaFunctionSurface::Function f,
                                   std::vector<double> uBreaks = {0, 1},
                                   std::vector<double> vBreaks = {0, 1})
    {
        return CEvaluatorHolder(Surface(std::move(f), std::move(uBreaks), std::move(vBreaks)));
    }

    CEntityKey key = kNoEntity;
};

// A plane of side length mm over the unit box.
inline EvaFunctionSurface::Function Plane(double side = 10)
{
    return [side](double u, double v) { return Cxyz<double>{side * u, side * v, 0}; };
}

// A full turn of radius r about z, height h: the lines u = 0 and u = 1 meet.
inline EvaFunctionSurface::Function Cylinder(double r = 10, double h = 10)
{
    return [r, h](double u, double v) {
        return Cxyz<double>{r * std::cos(2 * kPi * u), r * std::sin(2 * kPi * u), h * v};
    };
}

// A cone with its apex at u = 0, a full turn in v.
inline EvaFunctionSurface::Function Cone(double r = 10, double h = 10)
{
    return [r, h](double u, double v) {
        return Cxyz<double>{u * r * std::cos(2 * kPi * v), u * r * std::sin(2 * kPi * v), h * u};
    };
}

// The first fault of the mesh's cross references, empty when it has none:
// indices valid or -1, every triangle's sides on edges that name it with its
// apex, every edge's triangles holding it, triangles counter-clockwise.
inline std::string MeshFault(const PSMesh& mesh)
{
    std::ostringstream fault;
    const auto nv = static_cast<std::int64_t>(mesh.Vertices.size());
    const auto nt = static_cast<std::int64_t>(mesh.Triangles.size());
    const auto ne = static_cast<std::int64_t>(mesh.Edges.size());
    auto valid = [](std::int64_t i, std::int64_t n) { return i == kNoIndex || (i >= 0 && i < n); };
    for (std::int64_t t = 0; t < nt; ++t) {
        const PSTriangle& tri = mesh.Triangles[static_cast<std::size_t>(t)];
        for (int k = 0; k < 3; ++k) {
            const std::int64_t a = tri.Vertices[static_cast<std::size_t>(k)];
            const std::int64_t b = tri.Vertices[static_cast<std::size_t>((k + 1) % 3)];
            const std::int64_t c = tri.Vertices[static_cast<std::size_t>((k + 2) % 3)];
            const std::int64_t e = tri.Edges[static_cast<std::size_t>(k)];
            if (a < 0 || a >= nv || !valid(e, ne)) {
                fault << "triangle " << t << " side " << k << " has an invalid index";
                return fault.str();
            }
            if (e == kNoIndex)
                continue;
            const PSEdge& edge = mesh.Edges[static_cast<std::size_t>(e)];
            if (edge.Vertices[0] != std::min(a, b) || edge.Vertices[1] != std::max(a, b)) {
                fault << "triangle " << t << " side " << k << " lies on edge " << e
                      << " of other vertices";
                return fault.str();
            }
            const bool listed = (edge.Triangles[0] == t && edge.Opposite[0] == c) ||
                                (edge.Triangles[1] == t && edge.Opposite[1] == c);
            if (!listed) {
                fault << "edge " << e << " does not list triangle " << t << " with apex " << c;
                return fault.str();
            }
        }
        if (!(mesh.TwiceArea(tri.Vertices[0], tri.Vertices[1], tri.Vertices[2]) > 0)) {
            fault << "triangle " << t << " is not counter-clockwise";
            return fault.str();
        }
    }
    for (std::int64_t e = 0; e < ne; ++e) {
        const PSEdge& edge = mesh.Edges[static_cast<std::size_t>(e)];
        for (int s = 0; s < 2; ++s) {
            const std::int64_t t = edge.Triangles[static_cast<std::size_t>(s)];
            const std::int64_t apex = edge.Opposite[static_cast<std::size_t>(s)];
            if (!valid(t, nt) || !valid(apex, nv) || (t == kNoIndex) != (apex == kNoIndex) ||
                !valid(edge.Vertices[0], nv) || !valid(edge.Vertices[1], nv)) {
                fault << "edge " << e << " slot " << s << " has an invalid index";
                return fault.str();
            }
            if (t == kNoIndex)
                continue;
            const PSTriangle& tri = mesh.Triangles[static_cast<std::size_t>(t)];
            if (std::find(tri.Edges.begin(), tri.Edges.end(), e) == tri.Edges.end()) {
                fault << "edge " << e << " names triangle " << t << ", which is not on it";
                return fault.str();
            }
        }
    }
    return {};
}

// n + 1 values from low to high in equal steps, the ends exact.
inline std::vector<double> Steps(double low, double high, int n)
{
    std::vector<double> values;
    for (int k = 0; k <= n; ++k)
        values.push_back(k == n ? high : low + (high - low) * k / n);
    return values;
}

// A grid stage's request at the tolerance and line limit, everything else
// as a new request has it.
inline SGridRequest GridRequest(double tolerance, std::int64_t maxNumberGridLines,
                                const SGridCellAdjustment& cells = {},
                                const CString& surfaceName = "S1")
{
    SGridRequest request;
    request.Tolerance = tolerance;
    request.MaxNumberGridLines = maxNumberGridLines;
    request.GridSettings = cells;
    request.SurfaceName = surfaceName;
    return request;
}

// GridMesh over the given grid lines, every cell split along B-C, with its
// seams and collapsed sides detected as the grid stage does.
inline void BuildTestGrid(PSMesh& mesh, EvaSurface& surface, const std::vector<double>& u,
                          const std::vector<double>& v)
{
    GridBuilder builder;
    LiveWorkUnit unit;
    builder.Prepare(surface, GridRequest(1, 1000000), mesh, &unit);
    mesh.Box = {u.front(), u.back(), v.front(), v.back()};
    const TArray<double> uValues(u.begin(), u.end()), vValues(v.begin(), v.end());
    builder.DetectClosedAndCollapsed(uValues, vValues);
    builder.BuildGridMesh(uValues, vValues, {}, true);
    builder.TriangulateCells();
}

// A checker over the mesh for nearest-point queries, facet i its triangle i.
inline std::unique_ptr<FacetChecker> CheckerOver(const PSMesh& mesh)
{
    auto checker = std::make_unique<FacetChecker>(mesh.Box.UMax - mesh.Box.UMin,
                                                  mesh.Box.VMax - mesh.Box.VMin);
    for (const PSTriangle& t : mesh.Triangles) {
        Cxyz<double> p[3];
        FacetUV uv[3];
        for (std::size_t k = 0; k < 3; ++k) {
            const PSVertex& v = mesh.Vertices[static_cast<std::size_t>(t.Vertices[k])];
            p[k] = {v.X, v.Y, v.Z};
            uv[k] = {v.U, v.V};
        }
        checker->AddParameterFacet(p, uv);
    }
    return checker;
}

// A curve's trim points at the tolerance: their 3-D points and, when asked,
// their (u, v).
struct SSampledLoop
{
    TArray<Cxyz<double>> points;
    TArray<SParameterPair> uv;
};

inline SSampledLoop SampleLoop(EvaPCurve& curve, double tolerance, bool withUV)
{
    TrimCurveSampler sampler(curve, tolerance, false);
    sampler.Sample();
    SSampledLoop loop;
    for (const TrimPoint& p : sampler.Points)
        loop.points.push_back(p.Position);
    bool zeroWinding = false;
    if (withUV)
        sampler.MapToParameterSpace(curve, zeroWinding, loop.uv);
    return loop;
}
