#pragma once

class CPlanBase;

// The tolerances and limits of offsetting passes or boundaries step by step
// along the fibres of a scan, and the limit on the number of offsets.

// areaDetection: an area detection plan, whose horizontal stepover may be 0
// (the end point tolerance then falls back to 0.1) and whose sideways step
// may be 0; a constant-stepover plan needs both above 0.
void DeclareFibreOffsetParameters(CPlanBase& plan, bool areaDetection);
// Passes made from passes stop after 5 offsets unless told otherwise.
void DeclarePassesOffsetLimit(CPlanBase& plan);
// Passes made from boundaries have no count limit unless told one.
void DeclareBoundaryOffsetLimit(CPlanBase& plan);
