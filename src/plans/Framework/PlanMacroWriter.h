#pragma once
#include <cstdio>

#include "Database/EntityKey.h"

class CEntityDatabase;

// Writes the plan and the plans it needs as macro source into an open file;
// answers whether it succeeded.
// Placeholder: the writer of plans as macro source is not built yet; it answers false.
bool WritePlanMacro(CEntityDatabase& database, CEntityKey planKey, std::FILE* file);
