#pragma once
#include <cstdint>
#include <span>

#include "Database/DatabaseFactory.h"

// One registered type number: how to create it and how it is shown.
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
