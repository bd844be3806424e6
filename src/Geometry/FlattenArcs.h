#pragma once
#include "Core/HeapContainers.h"
#include "Geometry/ArrayFlavours.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"

// Flattened copies of passes for consumers that want polylines (drawing, mesh
// and file writers, linear pass entities): one new grid a pass, each with the
// pass's kind, all over the one shared output array. See FGridC::FlattenArcs.
void FlattenArcPasses(FArray<const GridC> passes, const FMsArray& points, double planarTolerance,
                      double verticalTolerance, TArray<TGridC>& output, TMsArray& outputPoints);
