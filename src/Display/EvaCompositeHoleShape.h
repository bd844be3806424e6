#pragma once
#include <cstdint>

#include "Display/EvaTessBase.h"

// The display evaluator of a composite hole shape: a profile has no place of
// its own, so it draws nothing and has no points; the drilling data that
// use it draw the hole.
class EvaCompositeHoleShape : public EvaTessBase
{
public:
    // An entity that is not a composite hole shape raises 5726.
    EvaCompositeHoleShape(CEntityDatabase& database, const CEntityKey& key,
                          std::int32_t primaryMode, std::int32_t secondaryMode, std::int32_t depth);
};
