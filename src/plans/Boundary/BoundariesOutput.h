#pragma once

#include "Core/EntityKey.h"

class CEntityDatabase;

// The key of the Boundaries output of a boundaries plan of any kind, the
// plan read as one: another class raises 5726, a missing plan 5718.
CEntityKey ReadBoundariesOutput(CEntityDatabase& database, CEntityKey plan);
