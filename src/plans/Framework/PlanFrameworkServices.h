#pragma once
#include "Database/DatabaseServices.h"

// The database's services from the plan framework: the plan queue with its
// executioners, and the colour, hole-shape and plan classes below it.
const IDatabaseServices& PlanFrameworkServices();
