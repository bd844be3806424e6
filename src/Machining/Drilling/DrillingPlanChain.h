#pragma once
#include "Core/EntityKey.h"

class CEntityDatabase;

// The drilling plan a drilling toolpath or its holes come from, behind the
// plans that pass them on unchanged but for their frame (meta, select and
// transform plans) and the drilling linking; the plan itself when it passes
// nothing on. Null when the chain loops.
CEntityKey DrillingSourcePlan(CEntityDatabase& database, CEntityKey plan);
