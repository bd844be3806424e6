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
    KindOwn,  // rows that only some kinds declare, each in the group its kind lists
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
    EFiveAxisGroup::KindOwn,
};

std::span<const SFiveAxisRow> FiveAxisRows(EFiveAxisGroup group);

// The ids of the user-advanced list, in the order of the calls that add them.
std::span<const std::int32_t> FiveAxisUserAdvancedIds();

// The cutting group's one default that depends on the kind.
inline constexpr std::int32_t kParamFiveAxisDistanceFlag = 8032;

// A kind's use of a shared row: the row of the id, found in the groups above,
// with each text given here in place of the row's. The kinds whose groups
// differ from the shared ones in a few rows list them as uses, so no row is
// transcribed twice.
struct SFiveAxisUse
{
    std::int32_t id;
    const char* defaultText = nullptr;
    const char* validation = nullptr;
    const char* enabled = nullptr;
    const char* help = nullptr;
};

enum class EFiveAxisUses
{
    MorphPath,
    MorphTilt,
    SwarfPath,
    SwarfTilt,
    SwarfGougeEdits,  // the five changes to the shared gouge avoidance groups
    ConversionEntities,
    ConversionPass,
    ConversionTilt,
    ConversionGougeShared,
    ConversionGougePrimary,  // the secondary group is this with "Coll1" read as "Coll2"
    ConversionLinkEdits,     // the changes to the shared lead and clearance group
};

std::span<const SFiveAxisUse> FiveAxisUses(EFiveAxisUses uses);

// The shared row of an id, or null when no group holds it.
const SFiveAxisRow* FindFiveAxisRow(std::int32_t id);

// The row a use stands for; the use's id must be in a group.
SFiveAxisRow ResolveFiveAxisUse(const SFiveAxisUse& use);

// The id of the secondary gouge avoidance row that answers a primary one.
std::int32_t FiveAxisSecondaryId(std::int32_t primaryId);
