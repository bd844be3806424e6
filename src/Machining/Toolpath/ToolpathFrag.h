#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Machining/Toolpath/FragPosition.h"
#include "Tessellation/TessGeometryBase.h"

class CEntityDatabase;

inline constexpr std::int32_t kTypeToolpathFrag = 5087;

// One stretch of one pass of a toolpath or boundary, from a start to an end
// position; what linking, ordering and output handle in place of whole
// toolpaths. Locked like any entity.
// Placeholder: the frag's archive record, evaluator and measures are missing;
// saving raises.
class CToolpathFrag : public CTessGeometryBase
{
public:
    CToolpathFrag() : CTessGeometryBase(kTypeToolpathFrag) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive&) override {}

    std::int32_t toolpathType = 0;
    CEntityKey toolpathKey = kNoEntity;
    std::uint64_t passIndex = 0;
    FragPosition start;
    FragPosition end;
    bool closed = false;    // covers a whole closed loop: end is start
    bool reversed = false;  // walked from its end to its start
    bool wraps = false;     // may run over the seam of a closed pass
    std::int32_t moveClass = -1;  // 0 rapid, 1 ramp down, 2 cut, 3 ramp up, -1 none
};

// The move class that frags of a toolpath type record.
std::int32_t FragMoveClassOfType(std::int32_t toolpathType);

// Creates, fills and commits a frag of the pass with the box of its stretch
// and answers its key; a frag that cannot be created raises 5707.
CEntityKey CreateToolpathFrag(CEntityDatabase& database, std::int32_t toolpathType,
                              CEntityKey toolpathKey, std::uint64_t passIndex,
                              const FragPosition& start, const FragPosition& end, bool closed,
                              bool reversed, bool wraps, const FloatBox& box);
