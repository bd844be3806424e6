#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

class CRAWTriangleWriter;
class CSTLTriangleWriter;

namespace MeshWriterParam {
inline constexpr std::int32_t Entities = 6829;
inline constexpr std::int32_t FileName = 6807;
inline constexpr std::int32_t Tessellations = 6810;
}  // namespace MeshWriterParam

// Writes the tessellations of the stock model, surface tessellation and
// fillet surfaces plans of a plan of plans as RAW text. Creates no output.
// Locked like any entity.
class CRAWWriterPlan : public CSimplePlan
{
public:
    CRAWWriterPlan();
};

// The same surfaces as one binary STL file.
class CSTLWriterPlan : public CSimplePlan
{
public:
    CSTLWriterPlan();
};

// The file grows beside the target and takes its place only when every
// surface is written: a failure leaves the old file as it was. The target
// must lie in a folder output may be written to (else the plan fails naming
// it, before any file is made). A plan of plans without plans writes no
// file and succeeds; one without eligible plans writes an empty file. One
// run, one thread.
class EvaRAWWriterPlan : public EvaPlan
{
public:
    EvaRAWWriterPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The surfaces of a surface collection, each under its display name.
    void WriteSurfaceCollection(CRAWTriangleWriter& writer, CEntityKey collection,
                                LiveWorkUnit& unit);
    void WriteSurface(CRAWTriangleWriter& writer, CEntityKey surface);
};

// Gathers every facet first: no facets, or points that are not whole
// facets, log their error line, write nothing and fail the plan; so does a
// plan of plans without plans.
class EvaSTLWriterPlan : public EvaPlan
{
public:
    EvaSTLWriterPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    void CollectSurfaceCollection(CSTLTriangleWriter& writer, CEntityKey collection,
                                  LiveWorkUnit& unit);
    void CollectSurface(CSTLTriangleWriter& writer, CEntityKey surface);
};
