#pragma once
#include <cstdint>

class CPlanBase;

// The Z-level plans weave a profile at each level, offset it through a
// Voronoi diagram and smooth the offsets: the parameters of the weave, the
// offsetting, the smoothing, the removal of undercuts and the check of the
// stock against the shaft.
void DeclareZLevelProfileParameters(CPlanBase& plan, std::int32_t kind);

// The weave's cutter (flat tip, flat radius, weave radius) and its scanning
// resolution, above 0, for the plans that weave a profile or offset
// boundaries through a weave.
void DeclareWeaveCutterParameters(CPlanBase& plan);

// The roughing plans that clear areas level by level: the tolerance of the
// smoothed inner offsets, the extra offset radius and the anti-vibration
// passes.
void DeclareAntiVibrationParameters(CPlanBase& plan);
// Core roughing passes (their own trim offset and boundary switch) and their
// linking plan (the trim offset of the passes linked); nothing for other kinds.
void DeclareCoreRoughingParameters(CPlanBase& plan, std::int32_t kind);
// How horizontal areas are found and passed.
void DeclareHorizontalAreaParameters(CPlanBase& plan);
