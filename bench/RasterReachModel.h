#pragma once
#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "StlMesh.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/TessLinear.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/PatternFixture.h"

// A mesh welded into one triangulated surface in a pattern database of its
// own, with raster plans of a ball of radius 3 at angle 0 over boxes of it.
inline CString ReachText(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

struct SReachModel
{
    SReachModel(const std::vector<std::array<Cxyz<float>, 3>>& facets, const char* missing)
    {
        if (facets.empty()) {
            error = missing;
            return;
        }
        mesh = WeldFacets(facets);
        const CEntityKey surface =
            MakeTriangulatedSurface(db.database, mesh.vertices, {mesh.words});
        {
            CEntityHolderW<CTessSurfaceCollection> collection(&db.database,
                                                              kTypeTessSurfaceCollection, surfaces);
            collection->AddKey(surface);
        }
        db.database.GetEntityStore().CommitEntity(surfaces);
    }

    // A plan inside the model's box scaled by the factor about its centre.
    CEntityKey Plan(double scale)
    {
        const double cx = (mesh.box.xmin + mesh.box.xmax) * 0.5;
        const double cy = (mesh.box.ymin + mesh.box.ymax) * 0.5;
        const double hx = (mesh.box.xmax - mesh.box.xmin) * 0.5 * scale;
        const double hy = (mesh.box.ymax - mesh.box.ymin) * 0.5 * scale;
        return Plan(cx - hx, cx + hx, cy - hy, cy + hy);
    }

    // A plan inside the box, made once for each stepover and tolerance.
    CEntityKey Plan(double x0, double x1, double y0, double y1, double stepover = 0.5,
                    double tolerance = 0.01)
    {
        auto [at, added] = plans.try_emplace({x0, x1, y0, y1, stepover, tolerance}, kNoEntity);
        if (!added)
            return at->second;
        const CEntityKey boundaries = db.MakeBoundaries(
            {SMachiningBaseDatabase::Box(static_cast<float>(x0), static_cast<float>(x1),
                                         static_cast<float>(y0), static_cast<float>(y1))});
        at->second = db.MakeBallPlan(5124,
                                     {{MachParam::MachStepover, ReachText(stepover)},
                                      {MachParam::Tolerance, ReachText(tolerance)},
                                      {MachParam::StepMachTolerance, ReachText(tolerance)},
                                      {kParamRasterAngle, "0"}},
                                     boundaries, surfaces);
        return at->second;
    }

    SPatternDatabase db;
    SWeldedMesh mesh;
    CEntityKey surfaces = kNoEntity;
    std::map<std::array<double, 6>, CEntityKey> plans;
    const char* error = nullptr;
};
