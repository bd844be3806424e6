#pragma once
#include <span>

#include "Database/DatabaseFactory.h"

// The creators of the stock model plan kinds.
std::span<const SEntityCreatorRow> StockModelPlanEntityCreators();
