#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <optional>
#include <utility>
#include <unordered_map>
#include <vector>

#include "Core/ValueList.h"
#include "Geometry/FloatBox.h"
#include "Platform/CString.h"
#include "plans/Framework/EvaPlan.h"

class EvaSurface;

// Per source entity, the tessellations already made of it, by this run or by
// sibling plans with equal settings, in the order found. Lookups filter by
// type and work-plane matrix. A run that fills one entry per surface gives
// it a memory pool of its own (TessellationReusePool), which the entries'
// key lists share. Entries are only ever added.
class TessellationReuseMap : private std::pmr::map<CEntityKey, std::pmr::vector<CEntityKey>>
{
    using Entries = std::pmr::map<CEntityKey, std::pmr::vector<CEntityKey>>;

public:
    using Entries::const_iterator;
    using Entries::iterator;

    TessellationReuseMap() = default;
    explicit TessellationReuseMap(std::pmr::memory_resource* pool) : Entries(pool) {}
    // The entry found last points into this map.
    TessellationReuseMap(const TessellationReuseMap&) = delete;
    TessellationReuseMap& operator=(const TessellationReuseMap&) = delete;

    using Entries::begin;
    using Entries::empty;
    using Entries::end;
    using Entries::find;
    using Entries::size;
    using Entries::try_emplace;
    using Entries::operator[];

    // As find. A run asks for its sources in the order collecting added
    // them: the entry after the one found last is tried before a search.
    const_iterator FindInOrder(CEntityKey source) const;

private:
    mutable const_iterator m_lastFound = Entries::end();
};
using TessellationReusePool = std::pmr::monotonic_buffer_resource;

// Whether the index list holds value: bisected when sorted.
bool IndexListHas(const IntList& list, int value);

// What both tessellation evaluators share: the run's work plane, the reuse
// of sibling plans' tessellations, the surface-label filter, single curves
// and ruled-surface rails, and the datum points. One run on one thread.
class EvaTessellationPlan : public EvaPlan
{
public:
    EvaTessellationPlan(CEntityDatabase& database, CEntityKey planKey);
    EvaTessellationPlan(CEntityDatabase& database, CEntityKey planKey, SInteractive);

    // Refuses, with a clear error, a work-plane list that is not five finite
    // numbers a step and tolerances that are not positive numbers: they
    // would reach the triangulator past the parameter checks otherwise.
    void CheckSettings();
    // The work plane of "Workplane": an earlier run's plane with an equal
    // matrix among the plan's outputs is taken again, else a new one made.
    void CreateWorkPlane();
    CEntityKey WorkPlaneKey() const { return m_workPlaneKey; }
    void SetWorkPlaneKey(CEntityKey key) { m_workPlaneKey = key; }

    // Empties every output collection of the plan, so that a run lists only
    // what it made or reused.
    void EmptyOutputs();

    // The first tessellation of each source among the sibling plans of this
    // kind whose settings equal these, in the store's order.
    void CollectReusableTessellations(TessellationReuseMap& map);
    bool HasSameTessellationSettings(EvaPlan& other);
    // Reads, and so caches, this plan's values of the settings compared.
    void ReadComparedSettings();
    // Reads, and so caches, what this kind's run reads after collecting:
    // with those cached the program lent to the siblings is never taken back.
    virtual void ReadRunSettings() {}
    // label: "name (number)" or "name"; true when "NewTessellationSurface"
    // is empty or equal to it.
    bool MatchesSurfaceLabel(CEntityKey key, CString& label);
    CEntityKey FindReusableTessellation(CEntityKey sourceKey, CEntityKey workPlaneKey,
                                        std::int32_t typeNumber, const TessellationReuseMap& map);
    // The new simple curve, or none when the label filter rejects the curve
    // (unless filter is false, as for the rails of a ruled surface).
    CEntityKey TessellateCurve(CEntityKey curveKey, CEntityKey workPlaneKey,
                               TessellationReuseMap& map, bool filter = true);
    CEntityKey FindOrTessellateCurve(CEntityKey curveKey, CEntityKey workPlaneKey,
                                     TessellationReuseMap& map, bool filter = true);
    // Rails joined by equal arc length are measured along their tessellations.
    void TessellateRuledSurfaceRails(EvaSurface& surface, CEntityKey workPlaneKey,
                                     TessellationReuseMap& map);
    // The datum points of the loaded geometry behind a detect-top plan.
    void CreateDatumPoints(EntityList& keys);

    // Routes a message box through the user-interface service: the worker
    // never waits on a person.
    void ShowWarning(const CString& text) const;
    // The members of the collection bound to the plan's output id (5718
    // when the plan has none, 5726 for a key that is no plan).
    EntityList ReadOutputMembers(CEntityKey planKey, std::int32_t outputId) const;
    // With "EditSurfacesInput" set: the members of that plan's first output,
    // and whether every one still knows the geometry it was made from.
    bool ReadEditSurfaces(EntityList& keys);

    // The display name of an entity: "name (number)" or "name".
    CString DisplayName(CEntityKey key) const;

protected:
    // What this run read or made of a tessellation: results handed to the
    // outputs need not be read again for their type and box.
    struct SKnownTessellation
    {
        std::int32_t typeNumber;
        CEntityKey workPlaneKey;
        FloatBox box;
    };

    const SKnownTessellation* FindKnown(CEntityKey key) const;
    void RememberMade(CEntityKey key, const SKnownTessellation& made);

    CEntityKey m_workPlaneKey = kNoEntity;

private:
    struct SCollectedTessellation
    {
        CEntityKey key;
        SKnownTessellation known;
    };

    // Work planes do not change during a run: each matrix is read once.
    const std::vector<float>& CachedMatrix(CEntityKey workPlaneKey);
    bool SameMatrix(CEntityKey plane, CEntityKey other);
    // The collected tessellation of that key among the first count, or null.
    const SCollectedTessellation* FindCollected(CEntityKey key, std::size_t count) const;

    std::map<CEntityKey, std::vector<float>> m_matrices;
    CEntityKey m_lastMatrixKey = kNoEntity;
    const std::vector<float>* m_lastMatrix = nullptr;
    // Sorted by key. What collecting read of each tessellation, so that the
    // lookups for every surface of the run need not read it again.
    std::vector<SCollectedTessellation> m_collected;
    // Lookups come mostly in key order: the entry after the one last found
    // is tried before a search.
    mutable std::size_t m_collectedNext = 0;
    std::unordered_map<CEntityKey, SKnownTessellation> m_made;
    mutable CEntityKey m_lastKnownKey = kNoEntity;
    mutable const SKnownTessellation* m_lastKnown = nullptr;
    std::pair<CEntityKey, CEntityKey> m_lastPlanes{kNoEntity, kNoEntity};
    bool m_lastPlanesSame = false;
};
