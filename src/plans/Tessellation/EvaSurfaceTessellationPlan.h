#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "Core/ValueList.h"
#include "plans/Tessellation/EvaTessellationPlan.h"

class Triangulator;

// The evaluator of the surface tessellation plan: each surface of the
// geometry becomes a triangulated surface in the plan's work plane, meshes
// are placed there, and earlier tessellations are re-made on request.
class EvaSurfaceTessellationPlan : public EvaTessellationPlan
{
public:
    EvaSurfaceTessellationPlan(CEntityDatabase& database, CEntityKey planKey);
    // The form that reads another plan's settings, as the parameter space
    // plan does to triangulate a surface again the way its plan did.
    EvaSurfaceTessellationPlan(CEntityDatabase& database, CEntityKey planKey, SInteractive);

    // False when a surface was left out through an error (logged, and
    // counted at the error level); surfaces left out on purpose do not count.
    bool Evaluate(LiveWorkUnit* workUnit) override;
    void ReadRunSettings() override;

    void TessellateCollection(const EntityList& geometry, bool redo, const IntList& indices,
                              const EntityList& previous, TessellationReuseMap& map,
                              LiveWorkUnit& unit);
    void EditTessellations(const EntityList& keys, std::int32_t editType, TessellationReuseMap& map,
                           LiveWorkUnit& unit);
    // The tessellation, or none; offsetFailed tells whether the asked offset
    // could not be made.
    CEntityKey TessellateEntity(CEntityKey sourceKey, CEntityKey workPlaneKey, bool reverse,
                                TessellationReuseMap& map, LiveWorkUnit& unit, bool& offsetFailed);
    CEntityKey PlaceRawSurface(CEntityKey meshKey, CEntityKey workPlaneKey,
                               TessellationReuseMap& map);
    CEntityKey CopyAsRawSurface(CEntityKey entityKey, CEntityKey workPlaneKey);
    CEntityKey TriangulateSurface(CEntityKey sourceKey, CEntityKey workPlaneKey, bool reverse,
                                  TessellationReuseMap& map, LiveWorkUnit& unit,
                                  bool& offsetFailed);
    // A full triangulated surface, with the parameter-space data, of the
    // source: one made earlier in the same work plane by a plan of equal
    // settings, else a new one. Never reversed; it is not added to an output.
    CEntityKey TriangulateSurfaceFull(CEntityKey sourceKey, CEntityKey workPlaneKey,
                                      TessellationReuseMap& map, LiveWorkUnit& unit);
    CEntityKey RunTriangulator(CEntityKey sourceKey, CEntityKey workPlaneKey, bool reverse,
                               TessellationReuseMap& map, bool full, LiveWorkUnit& unit,
                               bool& offsetFailed);
    CEntityKey BuildTriangulatedSurface(Triangulator& triangulator, bool full, bool useTrimming,
                                        double deviation, std::int32_t count, CEntityKey sourceKey,
                                        CEntityKey workPlaneKey, bool reverse);

    bool SurfacesOutOfBounds = false;
    bool TrimCurvesOutsideSurface = false;
    // Surfaces left out through an error in this run.
    std::int32_t SkippedSurfaces = 0;

private:
    std::int32_t CategoryOfType(std::int32_t type);
    // Adds a result to "UnoffsetSurfaces" or "Tessellations", and a broken
    // one also to "BrokenSurfaces".
    void AddResult(CEntityKey key, bool offsetFailed, bool offsetting);
    // Hands the gathered results to their outputs, each collection written once.
    void FlushResults();

    // Results for one output, with the box of each that this run knows.
    struct SResults
    {
        EntityList keys;
        std::vector<std::optional<FloatBox>> boxes;
    };

    SResults m_tessellations;
    SResults m_broken;
    SResults m_unoffset;
    std::int32_t m_skippedEntities = 0;  // of every category
    std::optional<std::int32_t> m_lastType;
    std::int32_t m_lastCategory = 0;
};
