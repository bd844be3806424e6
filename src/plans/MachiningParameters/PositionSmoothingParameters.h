#pragma once

class CPlanBase;

// The tolerances and angle limits within which the triangle box set smooths
// facet normals before it answers drop-cutter positions.
void DeclarePositionSmoothingParameters(CPlanBase& plan);
