#pragma once
#include <span>

#include "Core/EntityKey.h"
#include "Evaluator/PointVisitor.h"

class CEntityDatabase;
class EvaToolpathFrag;

// The points of one entity, as its tessellation display evaluator visits
// them, handed to each visitor in turn; a toolpath frag hands its segments'
// ends and, to a range measurer, the extreme points of its arcs. Any other
// evaluator, or none, raises 5715. The collections measure their extents
// through it.
void VisitMemberPoints(CEntityDatabase& database, CEntityKey key,
                       std::span<CPointVisitor* const> visitors);

// The segments of the whole frag in its own direction, walked once for all
// the visitors; flat, every point at height 0.
void VisitFragPoints(const EvaToolpathFrag& frag, std::span<CPointVisitor* const> visitors,
                     bool flat = false);
