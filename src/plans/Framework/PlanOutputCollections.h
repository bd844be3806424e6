#pragma once
#include "Core/ValueList.h"

class CEntityDatabase;
class CPlanBase;

// Empties every collection bound to the plan's outputs, so that a run lists
// only what it made, not that and every earlier run's too.
void EmptyOutputCollections(CEntityDatabase& database, const CPlanBase& plan);

// A copy of the members of the plan's first output. A plan that is missing,
// or has no output, raises 5718; a key that is no plan, or an output that is
// no collection, 5726.
EntityList ReadFirstOutputMembers(CEntityDatabase& database, CEntityKey planKey);

// The key bound to the plan's input record of the id; none when unbound.
CEntityKey FindInputKey(const CPlanBase& plan, std::int32_t id);
