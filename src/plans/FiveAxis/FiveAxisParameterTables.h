#pragma once
#include <cstdint>
#include <span>

#include "Macro/MacroType.h"

// The declarations of the five-axis plans as data: one table per group, in
// declaration order, each row as the group declares it. Every row is a
// single value with flag 0; a null help stands for the undocumented text.
// The groups are shared by kind: the plan classes choose which they declare
// and in which order, so a later kind reuses a table as it stands.
struct SFiveAxisRow
{
    std::int32_t id;
    const char* name;  // the registry's name of the id, which the expressions call
    CMacroType type;
    std::int32_t unitKind;
    const char* defaultText;
    const char* validation;  // "%1" stands for the parameter's own call
    const char* enabled;
    const char* help;
};

enum class EFiveAxisGroup
{
    BaseSwitches,  // the debug and check switches of the base
    Cutting,
    ToolAxis,
    Collision,  // ends with the two stock-to-leave rows
    Link,
    GougeShared,
    GougePrimary,
    GougeSecondary,
    LeadAndClearance,
    ParallelCutsPath,
    ParallelCutsTilt,
};

inline constexpr EFiveAxisGroup kAllFiveAxisGroups[] = {
    EFiveAxisGroup::BaseSwitches,
    EFiveAxisGroup::Cutting,
    EFiveAxisGroup::ToolAxis,
    EFiveAxisGroup::Collision,
    EFiveAxisGroup::Link,
    EFiveAxisGroup::GougeShared,
    EFiveAxisGroup::GougePrimary,
    EFiveAxisGroup::GougeSecondary,
    EFiveAxisGroup::LeadAndClearance,
    EFiveAxisGroup::ParallelCutsPath,
    EFiveAxisGroup::ParallelCutsTilt,
};

std::span<const SFiveAxisRow> FiveAxisRows(EFiveAxisGroup group);

// The ids of the user-advanced list, in the order of the calls that add them.
std::span<const std::int32_t> FiveAxisUserAdvancedIds();

// The cutting group's one default that depends on the kind.
inline constexpr std::int32_t kParamFiveAxisDistanceFlag = 8032;
