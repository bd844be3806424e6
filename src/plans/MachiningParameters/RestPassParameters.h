#pragma once
#include <cstdint>

class CPlanBase;

// Rest passes: the switches that allow and enable them and the larger
// reference cutter, with its thicknesses, whose leftover material the passes
// are restricted to.

// The plan's own values. A raster plan cannot enable rest passes while its
// passes are stacked.
void DeclareRestPassParameters(CPlanBase& plan, std::int32_t kind);
// The two switches of the plan named by sourceId.
void DeclareInheritedRestPassSwitches(CPlanBase& plan, std::int32_t sourceId);
// Everything of the plan named by sourceId; the switch and the reference
// cutter itself cannot be edited.
void DeclareInheritedRestPassParameters(CPlanBase& plan, std::int32_t sourceId);
