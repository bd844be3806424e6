#pragma once
#include "Core/ValueList.h"

class CEntityDatabase;
class EvaPlan;
struct CWorkPlaneTransform;

// When the plan declares "Workplane" and its list is not empty: the plan's
// steps, then those of transform, become the transform. Answers whether the
// plan contributed.
bool ApplyPlanWorkplane(CWorkPlaneTransform& transform, EvaPlan& plan);

// Gathers the work planes of a chain of tessellation, meta, transform and
// select plans into transform, from the start of the chain to its end.
// sourceKeys choose which input a combining meta plan follows. Answers
// whether the chain contributed a work plane; a chain that comes back to a
// plan already followed raises "Bad input data.".
bool AccumulatePlanWorkPlane(CEntityDatabase& database, CEntityKey planKey,
                             const EntityList& sourceKeys, CWorkPlaneTransform& transform);
