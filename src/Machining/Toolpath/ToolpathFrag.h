#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Machining/Toolpath/FragPosition.h"
#include "Tessellation/TessGeometryBase.h"

class CEntityDatabase;
class CTessLinearBase;

// One stretch of one pass of a toolpath or boundary, bounded by two positions
// stored in grid order; what linking, ordering and output handle in place of
// whole toolpaths. The frag holds no geometry: its segments are walked with a
// CFragIterator over its toolpath, and it is made once, filled and committed,
// and not changed afterwards. Locked like any entity.
class CToolpathFrag : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 4;

    CToolpathFrag() : CTessGeometryBase(kTypeToolpathFrag) {}

    // The toolpath: a save of a subset, a copy or a purge that follows
    // references takes the frag's geometry along with it.
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    // Versions 4, 3 (positions naming their pass; a frag over several passes
    // moves onto a new toolpath of them joined) and 2 (without pass and move
    // class; takes its display setting and toolpath type from the toolpath);
    // any other raises 5712.
    void Load(EntityArchive& archive) override;

    // Everything but the key and the box.
    void CopyFrom(const CToolpathFrag& source);
    // Fills the frag over a pass of the toolpath: type, key and move class
    // from it, positions normalised and snapped onto helix ends (points taken
    // from the grid when asked), codes 0 and 2, and the box of its segments.
    void InitFromToolpath(const CTessLinearBase& toolpath, std::uint64_t pass, bool startFromGrid,
                          const FragPosition& from, bool endFromGrid, const FragPosition& to,
                          bool isClosed, bool isReversed, bool mayWrap);
    // Grows the box by the frag's segments; it is not reset first.
    void UpdateBox();
    void UpdateBox(const CTessLinearBase& toolpath);

    // Makes this new frag the whole of a new toolpath (of the source's
    // toolpath kind, the area-clearance family becoming plain mill
    // toolpaths) that holds the image of the source frag's walk through the
    // work plane. secondKey is not read. A source that is not a frag raises
    // 5726; a new toolpath that cannot be made 5707.
    void TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                       const CEntityKey& secondKey, double tolerance, double secondTolerance,
                       const Quaternion& preRotation, const Quaternion& postRotation) override;

    std::int32_t toolpathType = 0;
    CEntityKey toolpathKey = kNoEntity;
    bool closed = false;    // covers a whole closed loop: end is start
    bool reversed = false;  // walked from its stored end to its stored start
    bool wraps = false;     // may run over the seam of a closed pass
    FragPosition start;     // in grid order
    FragPosition end;
    std::uint64_t passIndex = 0;
    std::int32_t moveClass = -1;  // 0 rapid, 1 ramp down, 2 cut, 3 ramp up, -1 none

private:
    void LoadVersion3(EntityArchive& archive);
    void AdoptToolpathAttributes(CEntityDatabase& database);
};

// The area-clearance family: imported Z, area clear, horizontal area,
// waterline and core roughing toolpaths.
bool IsAreaClearanceToolpathType(std::int32_t toolpathType);
// The kind of toolpath a transformed copy of a frag lies on: the
// area-clearance family loses the data that ties it to its levels and
// becomes mill.
std::int32_t TransformedToolpathType(std::int32_t toolpathType);

// The feed-rate index (move class) that frags of a toolpath type record.
std::int32_t FeedrateIndexOfToolpathType(std::int32_t toolpathType);

// Creates a frag over a pass of the held toolpath (InitFromToolpath's
// arguments), commits it and answers its key, also written to outKey. A frag
// that cannot be created raises 5707.
CEntityKey CreateFragOnToolpath(CEntityKey& outKey, CEntityDatabase& database,
                                const CTessLinearBase& toolpath, std::uint64_t pass,
                                bool startFromGrid, const FragPosition& from, bool endFromGrid,
                                const FragPosition& to, bool isClosed, bool isReversed,
                                bool mayWrap);
// The same for a toolpath given by key (5718 for none, 5726 for another class).
CEntityKey CreateFragOfToolpath(CEntityKey& outKey, CEntityDatabase& database,
                                CEntityKey toolpathKey, std::uint64_t pass, bool startFromGrid,
                                const FragPosition& from, bool endFromGrid, const FragPosition& to,
                                bool isClosed, bool isReversed, bool mayWrap);
// A frag of no length at one position of the source frag's pass.
CEntityKey CreateFragAtPosition(CEntityKey& outKey, CEntityDatabase& database, CEntityKey sourceKey,
                                const FragPosition& position);
// The source's stretch walked the other way.
CEntityKey CreateToolpathFrag(CEntityKey& outKey, CEntityDatabase& database, CEntityKey sourceKey);
// A frag over the source's pass from a to b, which the caller gives in grid
// order; reversed exchanges them. With computeWrap the frag wraps when a does
// not lie before b; without it, when the source wraps and the seam rule says
// so.
CEntityKey CreateToolpathFragRange(CEntityKey& outKey, CEntityDatabase& database,
                                   CEntityKey sourceKey, const FragPosition& a,
                                   const FragPosition& b, bool isReversed, bool computeWrap);
// The toolpath that stands for the frag's: its own toolpath's key, except
// for the horizontal-area kinds linked to another toolpath.
CEntityKey GetEffectiveToolpathKey(CEntityDatabase& database, const CToolpathFrag& frag);
// The planar offset of the frag's toolpath points, rounded to single precision.
double GetFragPlanarOffset(CEntityDatabase& database, const CToolpathFrag& frag);
