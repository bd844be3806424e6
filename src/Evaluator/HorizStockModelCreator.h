#pragma once
#include <cstdint>
#include <memory>

#include "Core/Quaternion.h"
#include "Core/ValueList.h"

class CEntityDatabase;
class EvaBase;

// The evaluator factory's direct creation of a horizontal stock model's tool
// box set over frag keys (chord tolerance, rotation, nesting level): its
// class lies above the factory and is installed at load; without one it
// raises "Unspecified exception.".
using HorizStockModelCreator = std::unique_ptr<EvaBase> (*)(CEntityDatabase& database,
                                                            const EntityList& keys,
                                                            float chordTolerance,
                                                            const Quaternion& rotation,
                                                            std::int32_t level);
void InstallHorizStockModelCreator(HorizStockModelCreator creator);
std::unique_ptr<EvaBase> CreateToolBoxHorizStockModelEvaluator(CEntityDatabase& database,
                                                               const EntityList& keys,
                                                               float chordTolerance,
                                                               const Quaternion& rotation,
                                                               std::int32_t level);
