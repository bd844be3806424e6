#pragma once
#include <memory>

#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "StlMesh.h"
#include "Tessellation/TessSurfaceCollection.h"

// The box set of the benchmark model for one cutter: the model welded into
// one triangulated surface in a database of its own, filed over the model's
// box widened by 5 in cells of 1.0, edge records included. ready is false,
// with the reason, when the model is missing or the set was not built.
struct SMountRushBoxSet
{
    SMountRushBoxSet(double radius, double corner)
    {
        const auto facets = BenchModel();
        if (facets.empty()) {
            failure = "../shared/bench/mount_rush.stl is missing or short";
            return;
        }
        model = WeldFacets(facets);
        const CEntityKey surface = MakeTriangulatedSurface(database, model.vertices, {model.words});
        const CEntityKey collection =
            MakeCollection<CTessSurfaceCollection>(database, {surface}, kTypeTessSurfaceCollection);
        box = model.box;
        box.xmin -= 5, box.xmax += 5, box.ymin -= 5, box.ymax += 5, box.zmin -= 5, box.zmax += 5;
        set = std::make_unique<EvaBoxSet>(database, collection, Quaternion{0, 0, 0, 1}, 0);
        set->BuildForCutter(box.zmin, radius, corner, box, 1.0f);
        if (!set->built) {
            failure = "the set was not built";
            return;
        }
        cutter.InitFromRadii(radius, corner);
        ready = true;
    }

    SWeldedMesh model;
    CEntityDatabase database;
    FloatBox box{};  // the model's box widened by 5
    std::unique_ptr<EvaBoxSet> set;
    CCutter cutter;
    bool ready = false;
    const char* failure = nullptr;
};
