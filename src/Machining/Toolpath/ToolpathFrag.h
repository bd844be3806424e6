#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Tessellation/TessGeometryBase.h"

class CEntityDatabase;

inline constexpr std::int32_t kTypeToolpathFrag = 5087;

// A position on a pass: its grid position, its point and how it was made
// (0 a start and 2 an end from a position pair, 3 taken at a vertex).
struct SFragPosition
{
    static constexpr std::int32_t kPairStart = 0;
    static constexpr std::int32_t kPairEnd = 2;
    static constexpr std::int32_t kAtVertex = 3;

    std::int64_t index = 0;
    Cxyz<double> point;
    std::int32_t endCode = kAtVertex;
};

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
    std::int64_t passIndex = 0;
    SFragPosition start;
    SFragPosition end;
    bool closed = false;    // covers a whole closed loop: end is start
    bool reversed = false;  // walked from its end to its start
    bool wrapped = false;   // runs over the seam of a closed pass
    std::int32_t moveClass = -1;  // 0 rapid, 1 ramp down, 2 cut, 3 ramp up, -1 none
};

// The move class that frags of a toolpath type record.
std::int32_t FragMoveClassOfType(std::int32_t toolpathType);

// Creates, fills and commits a frag of the pass with the box of its stretch
// and answers its key; a frag that cannot be created raises 5707.
CEntityKey CreateToolpathFrag(CEntityDatabase& database, std::int32_t toolpathType,
                              CEntityKey toolpathKey, std::int64_t passIndex,
                              const SFragPosition& start, const SFragPosition& end, bool closed,
                              bool reversed, bool wrapped, const FloatBox& box);
