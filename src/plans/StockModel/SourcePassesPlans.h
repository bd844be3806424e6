#pragma once
#include "Core/EntityKey.h"
#include "Core/ValueList.h"

class CEntityDatabase;

// The plan whose passes the plan under key machines: the key itself for a
// passes plan (group 8), a drilling cycle plan (group 20) and a load
// toolpaths plan; through a toolpath editing plan's "MachiningPassesIn";
// else through the first input, and the key itself for a plan without
// inputs. A null input, and inputs that lead back to a plan already passed,
// give the null key: there are no passes to find. A key that is not a plan
// raises 5718 or 5726. Takes read references only.
CEntityKey ResolveSourcePassesPlan(CEntityDatabase& database, CEntityKey key);

// Adds to keys the source passes plan of every member of a plan of plans'
// plan collection; any other plan adds nothing. The plan is read first: a
// null key or one without an entity raises 5718, another class 5726.
void CollectSourcePassesPlans(CEntityDatabase& database, EntityList& keys, CEntityKey planKey);
