#pragma once
#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "Core/LiveWorkUnit.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Tessellation/Triangulator/Triangulator.h"

// The evaluator of a face (a trimmed surface entity) through the factory.
inline EvaluatorHolder<EvaTrimmedSurface> FaceEvaluator(CEntityDatabase& database, CEntityKey key)
{
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    EvaluatorHolder<EvaTrimmedSurface> face;
    face.Assign(
        CreateGeometryEvaluator(database, key, noWorkPlane, 0, false, noSurface, 0, noPlacement));
    return face;
}

// What the triangulator made of a face within 0.01: the area of its inside
// triangles and the box of their corners.
struct STriangulatedFace
{
    static constexpr double kBig = std::numeric_limits<double>::max();

    bool failed = false;
    double area = 0;
    Cxyz<double> low{kBig, kBig, kBig};
    Cxyz<double> high{-kBig, -kBig, -kBig};
};

// Runs the triangulator, its surface given, at the tolerance with the
// plan's other defaults; false when it made no mesh.
inline bool RunTriangulator(Triangulator& triangulator, double tolerance)
{
    triangulator.Settings =
        PlanDefaultTriangulatorSettings(tolerance, tolerance, 10, triangulator.UsePSInfo);
    LiveWorkUnit unit;
    triangulator.Unit = &unit;
    triangulator.Triangulate();
    triangulator.Unit = nullptr;
    return !(triangulator.Abandoned || triangulator.NoFacets || triangulator.Failed);
}

// Runs the triangulator over the face at the tolerance; false when it made
// no mesh.
inline bool TriangulateFaceMesh(Triangulator& triangulator, CEntityDatabase& database,
                                const EvaluatorHolder<EvaTrimmedSurface>& face, double tolerance)
{
    triangulator.TrimmedSurface = face;
    triangulator.Surface.Assign(face->surface);
    triangulator.Database = &database;
    triangulator.Name = "face";
    triangulator.UsePSInfo = true;
    return RunTriangulator(triangulator, tolerance);
}

// The surface triangulated on its own, as the tessellation plan does an
// untrimmed one.
inline bool TriangulateSurfaceMesh(Triangulator& triangulator, EvaluatorHolder<EvaSurface> surface,
                                   double tolerance)
{
    triangulator.Surface = std::move(surface);
    triangulator.Name = "surface";
    triangulator.UsePSInfo = false;
    return RunTriangulator(triangulator, tolerance);
}

// Calls visit with each triangle inside the trims and its corners.
template <class Visit> void ForEachInsideTriangle(const PSMesh& mesh, Visit visit)
{
    for (const PSTriangle& t : mesh.Triangles) {
        if (t.Inside != kInsideTrimmed)
            continue;
        std::array<Cxyz<double>, 3> p;
        for (int k = 0; k < 3; ++k) {
            const PSVertex& v = mesh.Vertices[static_cast<std::size_t>(t.Vertices[k])];
            p[static_cast<std::size_t>(k)] = {v.X, v.Y, v.Z};
        }
        visit(t, p);
    }
}

inline STriangulatedFace TriangulateFace(CEntityDatabase& database,
                                         const EvaluatorHolder<EvaTrimmedSurface>& face)
{
    Triangulator triangulator;
    STriangulatedFace result;
    if (!TriangulateFaceMesh(triangulator, database, face, 0.01)) {
        result.failed = true;
        return result;
    }
    ForEachInsideTriangle(
        triangulator.ResultMesh(), [&](const PSTriangle&, const std::array<Cxyz<double>, 3>& p) {
            for (const Cxyz<double>& q : p) {
                result.low = {std::min(result.low.x, q.x), std::min(result.low.y, q.y),
                              std::min(result.low.z, q.z)};
                result.high = {std::max(result.high.x, q.x), std::max(result.high.y, q.y),
                               std::max(result.high.z, q.z)};
            }
            result.area += Length(Cross(p[1] - p[0], p[2] - p[0])) / 2;
        });
    return result;
}
