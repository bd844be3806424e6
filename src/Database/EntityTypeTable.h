#pragma once
#include <cstdint>
#include <span>

#include "Core/MessageTable.h"
#include "Database/DatabaseFactory.h"

// One registered type number: how it is shown, and the placeholder that
// creates it until its folder registers the class's creator.
struct SEntityTypeRow
{
    std::int32_t number;
    std::uint32_t nameId;
    std::int32_t category;
    std::int32_t imageIndex;
    EntityCreateFunction create;
};

// The plan-defaults record of one plan type number.
struct SPlanTypeRow
{
    std::int32_t number;
    std::int32_t group;
    std::uint32_t strategyId;
    std::uint32_t labelId;
};

// Every type number the program registers, ascending. Stored in archives and
// the paging file: a number must create the same class in every build.
std::span<const SEntityTypeRow> EntityTypeRows();
std::span<const SPlanTypeRow> PlanTypeRows();
// The display names of the types and the default texts of the plan types.
std::span<const SMessageText> EntityTypeNameTexts();
std::span<const SMessageText> PlanDefaultTexts();
