#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

class CFragIterator;
class CVRMLWriter;
class EvaToolpathFrag;

namespace VRMLWriterParam {
inline constexpr std::int32_t Entities = 6829;
inline constexpr std::int32_t FileName = 6807;
inline constexpr std::int32_t OutputNormals = 6961;
inline constexpr std::int32_t Compressed = 6888;
inline constexpr std::int32_t CompressionLevel = 6885;
inline constexpr std::int32_t Tessellations = 6810;
inline constexpr std::int32_t Boundaries = 6980;
}  // namespace VRMLWriterParam

// Writes the toolpaths, surfaces, stock models and boundaries of the plans
// of a plan of plans into one VRML 2.0 file. Creates no output. Locked like
// any entity.
class CVRMLWriterPlan : public CSimplePlan
{
public:
    CVRMLWriterPlan();
};

// A plan of plans without plans writes no file and succeeds. The target
// must lie in a folder output may be written to, else the plan fails naming
// it and no file is made. The file is written as it is drawn: a failure
// leaves the header, the shapes written so far and the viewpoints.
// Boundaries come after everything else, flat 3 above it. One run, one
// thread.
class EvaVRMLWriterPlan : public EvaPlan
{
public:
    EvaVRMLWriterPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    void WriteToolpaths(CVRMLWriter& writer, const EntityList& members, LiveWorkUnit& unit);
    void WriteSurfaces(CVRMLWriter& writer, const EntityList& members, LiveWorkUnit& unit);
    void WriteSmoothSurfaces(CVRMLWriter& writer, const EntityList& members, LiveWorkUnit& unit);
    void WriteBoundaries(CVRMLWriter& writer, const EntityList& boundaries, LiveWorkUnit& unit);

private:
    void WriteAreas(CVRMLWriter& writer, const EntityList& members, LiveWorkUnit& unit,
                    bool smooth);
    // The key at the toolpath's colour slot of the member's colours.
    CEntityKey FragColour(CEntityKey member, const EvaToolpathFrag& frag);
};

// The segments of the walk as one polyline per run of drawn segments; a
// full circle (start = end) is drawn whole.
void WriteFragToVRML(CFragIterator& walk, CVRMLWriter& writer);
// The same with every point at the height.
void WriteBoundaryFragToVRML(EvaToolpathFrag& frag, CVRMLWriter& writer, float height);
