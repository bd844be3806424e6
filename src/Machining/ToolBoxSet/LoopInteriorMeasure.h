#pragma once
#include <memory>
#include <span>

#include "Geometry/GridC.h"
#include "Machining/Toolpath/HorizontalLoopFinish.h"

class FMsArray;

// The inside test of the loop nesting over one raw tool box set built on
// every grid of the pass, each grid's segments picked out by its index.
std::unique_ptr<ILoopInteriorMeasure>
MakeToolBoxSetLoopInteriorMeasure(const FMsArray& points, std::span<const FGridC> grids);
