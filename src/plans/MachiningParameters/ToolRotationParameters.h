#pragma once
#include "Platform/CString.h"

class CPlanBase;

// The tool's rotations about X, Y and Z (degrees) with the two display
// settings of rotations, in five forms that differ only in where the
// defaults come from.

// From the plan named by source.
void DeclareToolRotationParameters(CPlanBase& plan, const CString& source);
// From the plan that made the plan's ConstraintBoundaries.
void DeclareBoundaryToolRotationParameters(CPlanBase& plan);
// From the first drilling data plan behind DrillingPlansIn.
void DeclareDrillingToolRotationParameters(CPlanBase& plan);
// As recorded with the loaded toolpath that ToolpathNumber selects.
void DeclareToolpathToolRotationParameters(CPlanBase& plan);
// Unrotated.
void DeclareFixedToolRotationParameters(CPlanBase& plan);
