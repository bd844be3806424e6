#pragma once
#include <cstdint>

class CPlanBase;

// How finely a plan samples cutter positions along a pass: the machining
// tolerance and the step limits between nodes, in one of three forms.
void DeclareStepTolerances(CPlanBase& plan, std::int32_t kind);
void DeclareAreaDetectionStepTolerances(CPlanBase& plan);
void DeclareInheritedStepTolerances(CPlanBase& plan, std::int32_t sourceId);

// How a computed pass is thinned: the chordal tolerances and the limits on
// segment length and on the angle at removed nodes.
void DeclareThinningTolerances(CPlanBase& plan, std::int32_t kind);
void DeclareInheritedThinningTolerances(CPlanBase& plan, std::int32_t sourceId);
