#pragma once
#include <cstdint>

class CPlanBase;

// The stock model plans: the tool rotations of the plan behind the
// constraint boundaries, the Z range of the input passes' stock, the
// tolerances of scanning and the subdivision limits of the model's mesh
// (kind 5141) or the Z steps and thinning of the 2-D model (any other kind).
// The inputs ConstraintBoundaries and MachiningPassesIn come first.
void DeclareStockModelParameters(CPlanBase& plan, std::int32_t kind);
