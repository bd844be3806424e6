#pragma once
#include <cstdint>

#include "plans/MachiningParameters/CutterParameterTexts.h"

class CPlanBase;

// Help texts the convert plan shares with the stock model plans.
inline constexpr const char* kSurfaceBoxWidthHelp =
    "This is the box width of the surfaces.  NOTE - This is where we need to run regression "
    "experiments across a variety of different jobs to find out an optimized formula.  It might "
    "have to be based on a function which measures the average triangle size in the surfaces.";
inline constexpr const char* kDrawBlockSizeHelp =
    "When drawing to screen the model is divided up into square blocks in XY space of this "
    "dimension. This is so that when the model is zoomed, only those blocks which intersect the "
    "screen space are drawn.";

// The stock model plans: the tool rotations of the plan behind the
// constraint boundaries, the Z range of the input passes' stock, the
// tolerances of scanning and the subdivision limits of the model's mesh
// (kind 5141) or the Z steps and thinning of the 2-D model (any other kind).
// The inputs ConstraintBoundaries and MachiningPassesIn come first.
void DeclareStockModelParameters(CPlanBase& plan, std::int32_t kind);

// A tool rotation of the stock plans: in degrees, inherited from the
// constraint boundaries' plan, within a full turn either way.
SParameterRow StockRotationRow(std::int32_t id, const char* help);
