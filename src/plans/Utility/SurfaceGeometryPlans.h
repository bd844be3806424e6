#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

inline constexpr std::int32_t kParamSurfaceGeometry = 6806;
inline constexpr std::int32_t kParamSurfaceTessellations = 6810;
inline constexpr std::int32_t kParamTrimPCurves = 6797;
inline constexpr std::int32_t kParamUntrimmedArea = 6786;
inline constexpr std::int32_t kParamTrimmedArea = 6793;

// The plans that turn a surface tessellation back into geometry lists: the
// surfaces under the trims, the surfaces themselves, and what describes each
// surface in its parameter space. Each reads the first output of the plan its
// one input names; a re-run lists its results once. Locked like any entity.

// What the two list plans share: the tessellation plan as their one input
// and an entity collection "Geometry" as their one output.
class CTessellationGeometryListPlan : public CSimplePlan
{
public:
    explicit CTessellationGeometryListPlan(std::int32_t kind);

    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Lists the untrimmed surface under each tessellated surface.
class CUntrimSurfacesPlan : public CTessellationGeometryListPlan
{
public:
    CUntrimSurfacesPlan() : CTessellationGeometryListPlan(kTypeUntrimSurfacesPlan) {}
};

class EvaUntrimSurfacesPlan : public EvaPlan
{
public:
    EvaUntrimSurfacesPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// Lists the geometry each tessellated surface was made from, trimmed
// surfaces as they are, and meshes read from files themselves.
class CEditTrimSurfacesPlan : public CTessellationGeometryListPlan
{
public:
    CEditTrimSurfacesPlan() : CTessellationGeometryListPlan(kTypeEditTrimSurfacesPlan) {}
};

class EvaEditTrimSurfacesPlan : public EvaPlan
{
public:
    EvaEditTrimSurfacesPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// Sorts the trimmed areas, the untrimmed areas and the trim p-curves of a
// surface tessellation. Triangulated surfaces are triangulated again by the
// plan that made them, in the full form that keeps the parameter space.
class CParameterSpacePlan : public CSimplePlan
{
public:
    CParameterSpacePlan();

    bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaParameterSpacePlan : public EvaPlan
{
public:
    EvaParameterSpacePlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The full surface of a triangulated surface in the work plane, its
    // untrimmed view and one view per trim curve, added to the outputs.
    void MakeParameterSpaceEntities(CEntityKey surfaceKey, CEntityKey workPlaneKey);

private:
    void CurrentTriangulationPass(const EntityList& members, LiveWorkUnit* workUnit);
    // For tessellations of older forms: their own areas and p-curves, and
    // triangulated surfaces made again without a work plane.
    void MixedPass(const EntityList& members, LiveWorkUnit* workUnit);
};
