#pragma once
#include <cstdint>
#include <memory>

#include "Core/HeapContainers.h"
#include "Core/Quaternion.h"
#include "Core/ValueList.h"
#include "Display/EvaToolpathFrag.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Templates/EntityHolder.h"

class CTessBoundaryCollection;
class CTessLinearBase;
class CTessToolpathHorizontalArea;
class CTessToolpathMill;

// One frag element: the frag's evaluator, shared, and the height at which
// all of its points are read when it has one (the slabs of the stock model).
struct SToolBoxFragElement
{
    EvaluatorHolder<EvaToolpathFrag> frag;
    bool hasFixedHeight = false;
    double fixedHeight = 0;
};

// A tool box set whose elements are frags, one per key, in construction
// order; the region is grown by every frag's box.
class EvaToolBoxFrags : public ToolBoxSet
{
public:
    // Over the members of a boundary or toolpath collection, each frag
    // evaluated with the rotation one level deeper. A boundary collection
    // that recorded its tool brings that cutter into the set.
    EvaToolBoxFrags(CEntityDatabase& database, const CEntityKey& collectionKey,
                    const Quaternion& rotation, std::int32_t level);
    // Over a list of frag keys; no entity.
    EvaToolBoxFrags(CEntityDatabase& database, const EntityList& keys, const Quaternion& rotation,
                    std::int32_t level);
    // The same with the identity rotation at level 0.
    EvaToolBoxFrags(CEntityDatabase& database, const MSet<CEntityKey>& keys);
    ~EvaToolBoxFrags() override;

    // Appends the frag under key and grows the region by its box.
    void AddFrag(CEntityDatabase& database, CEntityKey key, const Quaternion& rotation,
                 std::int32_t level);

    const CTessBoundaryCollection* boundaries = nullptr;
    TArray<SToolBoxFragElement> frags;
};

// The frags of a boundary collection, the cells laid out with the grid flag set.
class EvaToolBoxBoundaries : public EvaToolBoxFrags
{
public:
    EvaToolBoxBoundaries(CEntityDatabase& database, const CEntityKey& collectionKey,
                         const Quaternion& rotation, std::int32_t level);
    // Over frag keys with a cutter of the caller's: no colours, no marked
    // segments, measure flag clear.
    EvaToolBoxBoundaries(CEntityDatabase& database, const MSet<CEntityKey>& keys,
                         const CCutter& cutter);
    ~EvaToolBoxBoundaries() override;
};

// A set whose elements are the pass grids of one linear entity.
class EvaToolBoxLinearBase : public ToolBoxSet
{
public:
    // An entity that is not linear raises 5726.
    EvaToolBoxLinearBase(CEntityDatabase& database, const CEntityKey& key, std::int32_t level);
    ~EvaToolBoxLinearBase() override;

    const CTessLinearBase* linear = nullptr;
};

// The closed levels (pass kinds 30 and 31) of one area-clearance or
// horizontal-area toolpath, built at once with colours that name each
// segment's pass.
class EvaTessToolpathAreaClear : public EvaToolBoxLinearBase
{
public:
    EvaTessToolpathAreaClear(CEntityDatabase& database, const CEntityKey& key, std::int32_t level);
    ~EvaTessToolpathAreaClear() override;
};

// The toolpaths of one Z level: every pass, or with horizontalOnly the closed
// levels of the horizontal-area toolpaths only. No entity; keys of 0 are
// skipped, a key that is not a mill toolpath raises its reference's error.
class EvaToolBoxTotalProfileArea : public ToolBoxSet
{
public:
    EvaToolBoxTotalProfileArea(CEntityDatabase& database, const MSet<CEntityKey>& keySet,
                               double levelHeight, bool horizontal);
    ~EvaToolBoxTotalProfileArea() override;

    EntityList keys;
    double height = 0;  // the level the caller files the set under
    // Read references, which cannot move: held one allocation each.
    TArray<std::unique_ptr<CEntityHolderR<CTessToolpathMill>>> toolpaths;
    bool horizontalOnly = false;
    TArray<const CTessToolpathHorizontalArea*> horizontalAreas;  // null for other kinds
};

// Holds a frag set that the caller made: anything else raises "Entity wrong
// type in evaluator." and leaves both holder and pointer as they were;
// otherwise the holder shares it anew and the caller's pointer is cleared.
class CToolBoxFragsHolder : public EvaluatorHolder<EvaToolBoxFrags>
{
public:
    void Take(EvaBase*& evaluator);
};

// Pass kinds of the closed levels of the Z-level passes.
inline bool IsClosedLevelPassKind(std::int32_t kind)
{
    return kind == 30 || kind == 31;
}
