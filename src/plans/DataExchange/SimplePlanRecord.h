#pragma once
#include <cstdint>

class CPlanBase;
class EntityArchive;

// The record of the plan classes that add nothing of their own to the plan:
// a class version, then the plan.
inline constexpr std::uint32_t kSimplePlanClassVersion = 1;

void WriteSimplePlan(EntityArchive& archive, CPlanBase& plan);
// Raises 5712 for a class version other than 1.
void ReadSimplePlan(EntityArchive& archive, CPlanBase& plan);
