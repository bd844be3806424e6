#pragma once
#include <algorithm>
#include <limits>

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
    triangulator.Settings = PlanDefaultTriangulatorSettings(tolerance, tolerance, 10, true);
    LiveWorkUnit unit;
    triangulator.Unit = &unit;
    triangulator.Triangulate();
    triangulator.Unit = nullptr;
    return !(triangulator.Abandoned || triangulator.NoFacets || triangulator.Failed);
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
    const PSMesh& mesh = triangulator.ResultMesh();
    for (const PSTriangle& t : mesh.Triangles) {
        if (t.Inside != kInsideTrimmed)
            continue;
        Cxyz<double> p[3];
        for (int k = 0; k < 3; ++k) {
            const PSVertex& v = mesh.Vertices[static_cast<std::size_t>(t.Vertices[k])];
            p[k] = {v.X, v.Y, v.Z};
            result.low = {std::min(result.low.x, p[k].x), std::min(result.low.y, p[k].y),
                          std::min(result.low.z, p[k].z)};
            result.high = {std::max(result.high.x, p[k].x), std::max(result.high.y, p[k].y),
                           std::max(result.high.z, p[k].z)};
        }
        result.area += Length(Cross(p[1] - p[0], p[2] - p[0])) / 2;
    }
    return result;
}
