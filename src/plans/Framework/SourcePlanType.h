#pragma once
#include <cstdint>

class CPlanBase;

// The plan type of the plan bound to the input, asked of that plan itself,
// so that a chain of plans standing for their sources reports the first
// plan's. An unbound or missing source, or sources that lead back to the
// plan, raise 5718; one that is not a plan 5726.
std::int32_t SourcePlanType(const CPlanBase& plan, std::int32_t inputId);
