#pragma once
#include <cstdint>

class CPlanBase;

// Shaft profiling: the switch, the slice height, the arc tolerance and the
// range of shaft diameters and radii. With a source (sourceId other than
// MachNullParameter) each value follows the source where it declares one.
void DeclareShaftProfileParameters(CPlanBase& plan, std::int32_t kind, std::int32_t sourceId);
