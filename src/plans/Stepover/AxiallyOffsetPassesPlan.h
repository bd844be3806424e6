#pragma once
#include <cstdint>

#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

namespace AxialParam {
inline constexpr std::int32_t NumberOfOffsets = 6849;
}  // namespace AxialParam

// The plan that repeats every toolpath of another plan's passes at a number
// of heights above its own, spaced by Stepdown along the tool axis: its own
// rows (the source and the inputs it inherits from it, the spacing and the
// count), then the machining parameters of its kind. Its archive part is
// one version word (1) in front of the machining plan record; its one output
// is the passes collection.
class CAxiallyOffsetPassesPlan final : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CAxiallyOffsetPassesPlan();

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan& evaluator) override;
};
