#pragma once
#include <cstdint>

class CPlanBase;

// The height range a machining plan works in and whether it makes passes
// only where the cutter touches. Unless remember is set, the range carries
// the dialog reset flag, so a dialog derives it from the model afresh.

// The Z of the model's box, widened by the Z thickness.
void DeclareZRangeFromExtents(CPlanBase& plan, std::int32_t kind, bool remember);
// The source plan's range; a linking plan's bottom drops by its larger
// vertical lead radius.
void DeclareZRangeFromSource(CPlanBase& plan, std::int32_t kind, std::int32_t category,
                             std::int32_t sourceId, bool remember);
void DeclareContactOnlyParameter(CPlanBase& plan, std::int32_t kind, std::int32_t category,
                                 std::int32_t sourceId);
