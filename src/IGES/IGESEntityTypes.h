#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "Database/DatabaseFactory.h"

// The creators of the IGES reader classes by their type numbers, handed to the
// type table at load.
std::span<const SEntityCreatorRow> IGESEntityCreators();
// An IGES annotation or structure entity that has no class of its own: a
// null entity recording the IGES number it stands for.
std::unique_ptr<CEntityBase> CreateIGESPlaceholder(std::int32_t igesType);
