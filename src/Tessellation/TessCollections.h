#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "Evaluator/PointVisitor.h"
#include "Geometry/FloatBox.h"
#include "Platform/SpinLock.h"
#include "Machining/Tools/ToolGeometry.h"
#include "Tessellation/EntityCollection.h"

class CEntityDatabase;

// A collection of tessellated entities that keeps the joint extent of its
// members that are tessellated geometry in its own frame, grown as members
// are added and rebuilt from them when any leave, and their extents in any
// other rotation, measured on demand and cached per rotation until the
// membership changes. Readers on several threads may ask for extents at
// once: the cache has a spin lock of its own, held only to look up or
// store one entry.
class CTessCollection : public CEntityCollection
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    explicit CTessCollection(std::int32_t typeNumber = kTypeTessCollection);

    // The extent is stored as it stands, not recomputed on loading.
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712

    // The collection's own record, which every derived record holds; derived
    // classes call these, never the virtual Save and Load, for their base.
    void SaveTessCollectionRecord(EntityArchive& archive);
    void LoadTessCollectionRecord(EntityArchive& archive);

    // Adding grows the extent by each given key's box, also for a key that
    // was a member already. Every key is read before any is added, so a null
    // key or one without an entity raises 5718 and changes nothing.
    void AddKeys(const MSet<CEntityKey>& keys) override;
    // As AddKeys, for a caller that already read some of the keys: boxes[i],
    // when set, is the box of the tessellated geometry keys[i] names, and
    // only the keys without one are read. Sizes that differ raise 5718.
    void AddKeysWithBoxes(const MSet<CEntityKey>& keys,
                          const std::vector<std::optional<FloatBox>>& boxes);
    void AddKey(CEntityKey key) override;
    // The rest rebuild the extent from the members left.
    void Clear() override;
    void IntersectKeys(const MSet<CEntityKey>& keys) override;
    void IntersectKey(CEntityKey key) override;
    void RemoveKeys(const MSet<CEntityKey>& keys) override;
    void RemoveKey(CEntityKey key) override;

    // The rotation of the collection's own frame, radians; none here.
    virtual double GetARotation() const { return 0.0; }
    virtual double GetBRotation() const { return 0.0; }
    virtual double GetCRotation() const { return 0.0; }

    // The members' extents along the axes of the frame rotated by (a, b, c),
    // radians: the own extent at the own rotation, else measured over every
    // point of every member (count 6, or 0 without points) and cached once
    // the collection is committed. A member without a tessellation display
    // evaluator raises 5715 and nothing is cached; an angle that is not
    // finite raises 5717.
    FloatBox GetExtents(double a, double b, double c) const;
    // Rotations cached so far.
    std::size_t CachedExtentCount() const;

    FloatBox extent;  // count 0 while no member has points

protected:
    // The record of a derived collection that adds nothing to this one's:
    // its own version, then this record. Loading accepts that version only,
    // else 5712.
    void SaveVersionedRecord(EntityArchive& archive, std::int32_t version);
    void LoadVersionedRecord(EntityArchive& archive, std::int32_t version);

private:
    using RotationKey = std::array<double, 3>;

    // The boxes of the keys that are tessellated geometry; a key without an
    // entity raises 5718.
    std::vector<FloatBox>
    ReadBoxesOf(const std::vector<CEntityKey>& keys,
                const std::vector<std::optional<FloatBox>>* known = nullptr) const;
    void AddKeysOfBoxes(const MSet<CEntityKey>& keys, const std::vector<FloatBox>& boxes);
    void RebuildExtent();
    void ForgetExtents();
    FloatBox MeasureExtents(double a, double b, double c) const;

    mutable SpinLockWord m_cacheLock{0};
    mutable std::map<RotationKey, FloatBox> m_extentsCache;
};

// A collection that its plan marks completed when it has finished filling
// it. One read from an archive is completed, as it was saved from a finished
// database; the flag is not archived and nothing clears it.
class CCompletableCollection : public CTessCollection
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    void Save(EntityArchive& archive) override { SaveVersionedRecord(archive, kClassVersion); }
    void Load(EntityArchive& archive) override;  // version 1, else 5712; sets completed

    bool completed = false;

protected:
    explicit CCompletableCollection(std::int32_t typeNumber) : CTessCollection(typeNumber) {}
};

// The frags of boundaries with how they were made: the tool, the tool-axis
// rotation of the plan that made them, the tool's shaft profile and a mode
// saying which of these mean anything.
class CTessBoundaryCollection : public CTessCollection
{
public:
    static constexpr std::int32_t kClassVersion = 3;
    static constexpr std::int32_t kModeNone = 0;
    static constexpr std::int32_t kModeRotationOnly = 1;
    static constexpr std::int32_t kModeToolRecorded = 2;

    explicit CTessBoundaryCollection(std::int32_t typeNumber = kTypeTessBoundaryCollection)
        : CTessCollection(typeNumber)
    {
    }

    void Save(EntityArchive& archive) override { SaveBoundaryCollectionRecord(archive); }
    void Load(EntityArchive& archive) override { LoadBoundaryCollectionRecord(archive); }

    void SaveBoundaryCollectionRecord(EntityArchive& archive);
    // Versions 1 to 3, else 5712. The older two carry the larger tool record
    // of their time; in the first a collection of this very type held whole
    // boundaries, which are cut into their frags as they are read (their
    // entities must be in the database by then: a missing one raises 5718,
    // one that is no boundary 5726).
    void LoadBoundaryCollectionRecord(EntityArchive& archive);

    // Angles in radians; drops the tool and records rotation only. The
    // shaft profile stays.
    void SetRotation(double a, double b, double c);
    // Takes over how the other collection's content was made; its members
    // and extent stay its own.
    void CopySettingsFrom(const CTessBoundaryCollection& other);
    // The same for a source that must be a boundary collection, else
    // std::bad_cast before anything changes.
    void CopySettings(const CEntityCollection& source) override;

    double GetARotation() const override { return aRotation; }
    double GetBRotation() const override { return bRotation; }
    double GetCRotation() const override { return cRotation; }

    CToolGeometry toolGeometry;
    double aRotation = 0, bRotation = 0, cRotation = 0;  // radians
    RealList shaftProfile;                               // (diameter, height) pairs
    bool shaftProfileSet = false;
    std::int32_t toolMode = kModeNone;

private:
    // The older record's members are boundaries: their frags take their place.
    void CutMembersIntoFrags();
};

// Boundaries that the user edits by hand; kept apart from the boundary
// collection by type only, so that the editing dialogs offer them.
class CEditableBoundaryCollection : public CTessBoundaryCollection
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CEditableBoundaryCollection() : CTessBoundaryCollection(kTypeEditableBoundaryCollection) {}

    void Save(EntityArchive& archive) override;
    // Version 1, else 5712. Its oldest boundary records keep their members:
    // they never held whole boundaries.
    void Load(EntityArchive& archive) override;
};

// How a collection reaches the points of a member: the display layer hands
// each measurer the points the member's tessellation display evaluator
// visits, and raises 5715 for a member without one. Installed at load;
// until then every member raises 5715.
using MemberPointVisitor = void (*)(CEntityDatabase& database, CEntityKey key,
                                    std::span<CPointVisitor* const> visitors);
void InstallMemberPointVisitor(MemberPointVisitor visitor);
