#pragma once
#include <cstdint>

class CPlanBase;

// The range of surface slopes (degrees, 0 horizontal) that a plan's passes
// machine, with the tolerance near its ends. The source is read only by the
// constant stepover plan from passes, which copies the range.
void DeclareContactAngleParameters(CPlanBase& plan, std::int32_t kind, std::int32_t sourceId);
