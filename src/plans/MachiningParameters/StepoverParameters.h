#pragma once
#include <cstdint>

#include "Platform/CString.h"

class CPlanBase;

// The distance between neighbouring passes and the cusp it leaves, two
// views of one setting: the plan takes the stepover and shows the cusp, or
// in cusp mode takes a target cusp and computes the stepover.

// Raster passes also get the stepdown of stacked raster roughing; radial,
// spiral and morphed passes only the pair.
void DeclarePatternStepoverParameters(CPlanBase& plan, bool raster);
// Stepovers measured along the surface, flat and steep.
void DeclareConstantStepoverParameters(CPlanBase& plan);

// The Z-level form: the level spacing, the offsets within a level, their
// cusp pair, adaptive stepdown and the avoidance of inflexion levels.
void DeclareZLevelStepdownParameters(CPlanBase& plan, std::int32_t kind);

// Plans whose stepover and stepdown are fixed or follow the passes they
// link.
void DeclareInheritedStepover(CPlanBase& plan);
void DeclareInheritedStepdown(CPlanBase& plan);
void DeclareZeroStepoverStepdown(CPlanBase& plan);
void DeclareConstantStepoverLinkingStepover(CPlanBase& plan);
void DeclareImportedPassesStepover(CPlanBase& plan);
void DeclareImportedLinkingStepover(CPlanBase& plan);

// The help paragraphs of MachStepover and Stepdown wherever declared.
const CString& StepoverHelpText();
const CString& StepdownHelpText();
