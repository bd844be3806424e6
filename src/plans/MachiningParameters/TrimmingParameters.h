#pragma once
#include <cstdint>

class CPlanBase;

// How a machining plan trims its passes: to its Z range, to protected
// surfaces, to boundaries and, for toolpath editing, to segment ranges.
// The surface rows exist only for plans with a ProtectedSurfaces input,
// which must be declared before.
void DeclareTrimmingParameters(CPlanBase& plan, std::int32_t kind);
// The four trim switches of a linking plan, all off.
void DeclareLinkingTrimParameters(CPlanBase& plan);
