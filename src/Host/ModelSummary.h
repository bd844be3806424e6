#pragma once
#include <cstdint>
#include <map>

#include "Core/EntityKey.h"

class CEntityDatabase;

// What a model holds, as the plans that read it made it: the loader's
// entities by family, what its file said of itself, the top-level surfaces
// and the tessellation's triangles and box.
struct SModelSummary
{
    std::uint32_t fileKind = 0;  // HostRecord::kModelFile...
    std::uint32_t unitFlag = 0;  // the IGES Global unit flag; 0 none declared
    std::uint32_t surfaces = 0;
    std::uint32_t trimmedSurfaces = 0;
    std::uint32_t curves = 0;
    std::uint32_t points = 0;
    std::uint32_t meshes = 0;
    std::uint32_t refused = 0;
    std::map<int, std::int32_t> refusalsById;
    bool topKnown = false;
    std::uint32_t topLevelSurfaces = 0;
    bool tessellated = false;
    std::uint64_t triangles = 0;
    double box[6] = {};    // xmin, ymin, zmin, xmax, ymax, zmax in mm
    double tolerance = 0;  // mm, the tessellation's
    // The surfaces measured beyond the tolerance, and the largest deviation
    // measured (mm; -1 when none was measured).
    std::uint32_t beyondTolerance = 0;
    double worstDeviation = -1;
};

// Loader (5153), top-detection (5155) and tessellation (5156) plans.
bool IsModelPlanType(std::int32_t type);

// The summary of the chain that ends in the plan: a tessellation plan reads
// its top detection, which reads its loader, each through its first input
// that is a plan of the next kind. Host thread; the plans have finished.
SModelSummary SummarizeModel(CEntityDatabase& database, CEntityKey planKey);
