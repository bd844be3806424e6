/*
 * Keeps a collection's joint box in step with its membership, measures that box for other
 * rotations, and reads and writes the collection records. Adding keys merges their boxes into the
 * extent, removing keys rebuilds it from the members left, and both empty the cache of measured
 * rotations. A request for extents tries the own rotation first, then the cache, then a pass over
 * the members' points through the installed visitor. Records nest: a derived class puts its own
 * version in front of its base's record, and loading has to follow the same order.
 */
#include "Tessellation/TessCollections.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Tessellation/MeasureVectorRange.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
// The rotation triple's own record version.
constexpr std::int32_t kTripleVersion = 1;
// Tool kinds of the older tool record.
constexpr std::int32_t kLegacyKindNone = 0;
// Any kind other than these two is loaded as a recorded tool.
constexpr std::int32_t kLegacyKindRotationOnly = 4;

// One pointer serves all collections. An empty collection can be measured while it is still null,
// because the check is made per member.
MemberPointVisitor g_memberPointVisitor = nullptr;

// r q in Hamilton's order (QuaternionMultiply composes the other way).
Quaternion HamiltonProduct(const Quaternion& r, const Quaternion& q)
{
    // The vector part is r.w * q + q.w * r + r x q, so the product turns by q first and then by r.
    // With r = i and q = j, z = 1 * 1 - 0 * 0 = 1, which is k.
    return {r.w * q.x + q.w * r.x + r.y * q.z - r.z * q.y,
            r.w * q.y + q.w * r.y + r.z * q.x - r.x * q.z,
            r.w * q.z + q.w * r.z + r.x * q.y - r.y * q.x,
            r.w * q.w - r.x * q.x - r.y * q.y - r.z * q.z};
}

Cxyz<float> RoundedRow(double x, double y, double z)
{
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}
}  // namespace

void InstallMemberPointVisitor(MemberPointVisitor visitor)
{
    g_memberPointVisitor = visitor;
}

CTessCollection::CTessCollection(std::int32_t typeNumber)
    : CEntityCollection(typeNumber), extent(EmptyFloatRange())
{
}

// The result can be shorter than keys, because members that are not tessellated geometry are left
// out, so its indexes do not match those of keys. The known list, in contrast, is matched to keys
// by index.
std::vector<FloatBox>
CTessCollection::ReadBoxesOf(const std::vector<CEntityKey>& keys,
                             const std::vector<std::optional<FloatBox>>* known) const
{
    std::vector<FloatBox> boxes;
    // A collection outside any database has no members to read.
    if (GetDatabase() == nullptr)
        return boxes;
    boxes.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (known && (*known)[i]) {
            boxes.push_back(*(*known)[i]);
            continue;
        }
        // The holder lives for one pass of the loop, so the box is copied out while its entity is
        // still held.
        CEntityHolderR<CEntityBase> member(GetDatabase(), keys[i]);
        if (const auto* geometry = dynamic_cast<const CTessGeometryBase*>(member.Get()))
            boxes.push_back(geometry->box);
    }
    return boxes;
}

void CTessCollection::ForgetExtents()
{
    CSpinLockGuard guard(m_cacheLock);
    m_extentsCache.clear();
}

void CTessCollection::RebuildExtent()
{
    ForgetExtents();
    extent = EmptyFloatRange();
    for (const FloatBox& box : ReadBoxesOf(GetMembers().Elements()))
        extent.Merge(box);
}

void CTessCollection::AddKeys(const MSet<CEntityKey>& keys)
{
    // The boxes are read first: a key that fails leaves the collection as it was.
    AddKeysOfBoxes(keys, ReadBoxesOf(keys.Elements()));
}

void CTessCollection::AddKeysWithBoxes(const MSet<CEntityKey>& keys,
                                       const std::vector<std::optional<FloatBox>>& boxes)
{
    // ReadBoxesOf indexes the known boxes by key position, so three keys with two boxes would read
    // past the end of the list.
    if (boxes.size() != keys.Size())
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    AddKeysOfBoxes(keys, ReadBoxesOf(keys.Elements(), &boxes));
}

void CTessCollection::AddKeysOfBoxes(const MSet<CEntityKey>& keys,
                                     const std::vector<FloatBox>& boxes)
{
    ForgetExtents();
    // The qualified call reaches the base directly; a virtual call would come back through this
    // class's AddKeys.
    CEntityCollection::AddKeys(keys);
    for (const FloatBox& box : boxes)
        extent.Merge(box);
}

void CTessCollection::AddKey(CEntityKey key)
{
    // Uniting one key adds it as adding it alone does, sorted or not.
    EntityList one(false);
    one.Add(key);
    // Qualified, so that an override of AddKeys in a derived class is not entered from here.
    CTessCollection::AddKeys(one);
}

// In this and the other removing methods the base changes the membership first, because
// RebuildExtent reads whatever members it finds. In the opposite order the departing members would
// still count in the extent.
void CTessCollection::Clear()
{
    CEntityCollection::Clear();
    RebuildExtent();
}

void CTessCollection::IntersectKeys(const MSet<CEntityKey>& keys)
{
    CEntityCollection::IntersectKeys(keys);
    RebuildExtent();
}

void CTessCollection::IntersectKey(CEntityKey key)
{
    CEntityCollection::IntersectKey(key);
    RebuildExtent();
}

// One call costs one rebuild. Taking 100 of 1,000 geometry members out together rereads the 900
// left, while 100 calls of RemoveKey reread 999, then 998, down to 900: 94,950 reads.
void CTessCollection::RemoveKeys(const MSet<CEntityKey>& keys)
{
    CEntityCollection::RemoveKeys(keys);
    RebuildExtent();
}

void CTessCollection::RemoveKey(CEntityKey key)
{
    CEntityCollection::RemoveKey(key);
    RebuildExtent();
}

FloatBox CTessCollection::GetExtents(double a, double b, double c) const
{
    // A NaN would break the ordering of the cache's keys.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        ThrowSourceLocationException(kMsgBadInputData);
    // The angles are compared exactly, so the same rotation written with other angles, such as a
    // full turn more, is measured and cached as a rotation of its own.
    if (a == GetARotation() && b == GetBRotation() && c == GetCRotation())
        return extent;
    const RotationKey key{a, b, c};
    {
        CSpinLockGuard guard(m_cacheLock);
        if (const auto found = m_extentsCache.find(key); found != m_extentsCache.end())
            return found->second;
    }
    // Measured outside the lock: a concurrent caller may measure the same
    // rotation, and its equal box then replaces this one.
    const FloatBox measured = MeasureExtents(a, b, c);
    // A collection that is not committed, or has no database, is measured again on each call for
    // another rotation.
    CEntityDatabase* database = GetDatabase();
    if (database != nullptr && database->GetEntityStore().IsCommitted(GetKey())) {
        CSpinLockGuard guard(m_cacheLock);
        m_extentsCache[key] = measured;
    }
    return measured;
}

std::size_t CTessCollection::CachedExtentCount() const
{
    CSpinLockGuard guard(m_cacheLock);
    return m_extentsCache.size();
}

// The member points lie in the collection's own frame, so they are turned back by the own rotation
// and then on by the asked one. When both are equal, p is the identity.
FloatBox CTessCollection::MeasureExtents(double a, double b, double c) const
{
    const Quaternion own =
        QuaternionFromEulerAngles({GetARotation(), GetBRotation(), GetCRotation()});
    const Quaternion asked = QuaternionFromEulerAngles({a, b, c});
    // For a unit quaternion, negating x, y and z gives the inverse rotation.
    const Quaternion p = HamiltonProduct(asked, {-own.x, -own.y, -own.z, own.w});
    // For a quarter turn about z, z * w = z * z = 0.5, so the rows are (0, -1, 0), (1, 0, 0) and
    // (0, 0, 1), and the point (1, 0, 0) measures as (0, 1, 0).
    const double x = p.x, y = p.y, z = p.z, w = p.w;
    // The rows of the rotation by p: each measures one axis of the rotated frame.
    CMeasureVectorRange alongX(
        RoundedRow(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)));
    CMeasureVectorRange alongY(
        RoundedRow(2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)));
    CMeasureVectorRange alongZ(
        RoundedRow(2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)));
    // All three axes are measured in a single visit to each member, and their ranges carry on from
    // one member to the next.
    const std::array<CPointVisitor*, 3> visitors{&alongX, &alongY, &alongZ};
    CEntityDatabase* database = GetDatabase();
    // The loop dereferences the database, so members without one are refused here. An empty
    // collection passes, as its loop never runs.
    if (database == nullptr && !GetMembers().IsEmpty())
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    for (const CEntityKey member : GetMembers().Elements()) {
        if (g_memberPointVisitor == nullptr)
            ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
        g_memberPointVisitor(*database, member, visitors);
    }
    // Members may have no points at all; the measured bounds then mean nothing and the common
    // empty range is returned instead.
    if (alongX.count == 0 && alongY.count == 0 && alongZ.count == 0)
        return EmptyFloatRange();
    FloatBox box;
    box.count = 6;
    box.xmin = alongX.min;
    box.xmax = alongX.max;
    box.ymin = alongY.min;
    box.ymax = alongY.max;
    box.zmin = alongZ.min;
    box.zmax = alongZ.max;
    return box;
}

void CTessCollection::Save(EntityArchive& archive)
{
    SaveTessCollectionRecord(archive);
}

void CTessCollection::Load(EntityArchive& archive)
{
    LoadTessCollectionRecord(archive);
}

void CTessCollection::SaveTessCollectionRecord(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    SaveCollectionRecord(archive);
    extent.Write(archive);
}

void CTessCollection::LoadTessCollectionRecord(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    LoadCollectionRecord(archive);
    extent.Read(archive);
    // Entries cached before loading were measured over the earlier members.
    ForgetExtents();
}

// Two versions stand in a row, the derived one and then this class's own. A completable
// collection's record therefore starts with 1, 1.
void CTessCollection::SaveVersionedRecord(EntityArchive& archive, std::int32_t version)
{
    archive.WriteValue(version);
    SaveTessCollectionRecord(archive);
}

void CTessCollection::LoadVersionedRecord(EntityArchive& archive, std::int32_t version)
{
    ReadClassVersion(archive, {version});
    LoadTessCollectionRecord(archive);
}

void CCompletableCollection::Load(EntityArchive& archive)
{
    LoadVersionedRecord(archive, kClassVersion);
    // Set last, so a load that raises leaves the flag as it was.
    completed = true;
}

// Writes the newest layout only. A field added here needs a new class version and a matching
// branch in the loader. shaftProfileSet is not written; the loader sets it for all versions.
void CTessBoundaryCollection::SaveBoundaryCollectionRecord(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    SaveTessCollectionRecord(archive);
    toolGeometry.Save(archive);
    archive.WriteValue(kTripleVersion);
    archive.WriteValue(aRotation).WriteValue(bRotation).WriteValue(cRotation);
    WriteRealList(archive, shaftProfile);
    archive.WriteValue(toolMode);
}

void CTessBoundaryCollection::LoadBoundaryCollectionRecord(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, 2, kClassVersion});
    LoadTessCollectionRecord(archive);
    if (version == kClassVersion) {
        toolGeometry.Load(archive);
        std::int32_t tripleVersion = 0;
        archive.ReadValue(tripleVersion);
        if (tripleVersion != kTripleVersion)
            ThrowEntityArchiveException(kMsgArchiveNewerVersion);
        archive.ReadValue(aRotation).ReadValue(bRotation).ReadValue(cRotation);
        ReadRealList(archive, shaftProfile);
        archive.ReadValue(toolMode);
        shaftProfileSet = true;
        return;
    }
    CLegacyToolRecord legacy;
    legacy.Load(archive);
    // Kind 0 gives mode 0 and kind 4 gives mode 1; any other kind, say 2, gives mode 2.
    toolMode = legacy.kind == kLegacyKindNone           ? kModeNone
               : legacy.kind == kLegacyKindRotationOnly ? kModeRotationOnly
                                                        : kModeToolRecorded;
    if (toolMode == kModeToolRecorded)
        toolGeometry.FromLegacyRecord(legacy);
    // Without a mode the angles keep the values they had before the load.
    if (toolMode != kModeNone) {
        aRotation = legacy.rotation[0];
        bRotation = legacy.rotation[1];
        cRotation = legacy.rotation[2];
    }
    shaftProfile = legacy.secondList;
    shaftProfileSet = true;
    // The editable collection shares this loader, and the type test keeps its members from being
    // cut.
    if (version == 1 && GetTypeNumber() == kTypeTessBoundaryCollection)
        CutMembersIntoFrags();
}

void CTessBoundaryCollection::CutMembersIntoFrags()
{
    // The frags are gathered in a list of their own and the members are replaced only after the
    // loop, so a boundary that cannot be opened leaves the membership as loaded.
    EntityList frags(false);
    for (const CEntityKey member : GetMembers().Elements()) {
        CEntityHolderR<CTessBoundary> boundary(GetDatabase(), member);
        EntityList memberFrags(true);
        for (std::size_t pass = 0; pass < boundary->passes.size(); ++pass)
            boundary->CreateFragsForPass(memberFrags, pass, false);
        frags.Unite(memberFrags);
    }
    Clear();
    // Adding the frags also grows the extent anew, in place of the one read from the record.
    AddKeys(frags);
}

// Copied field by field, so that members, extent and cache are left out. A new setting must be
// added here as well as to the record.
void CTessBoundaryCollection::CopySettingsFrom(const CTessBoundaryCollection& other)
{
    toolGeometry = other.toolGeometry;
    aRotation = other.aRotation;
    bRotation = other.bRotation;
    cRotation = other.cRotation;
    shaftProfile = other.shaftProfile;
    shaftProfileSet = other.shaftProfileSet;
    toolMode = other.toolMode;
}

void CTessBoundaryCollection::CopySettings(const CEntityCollection& source)
{
    CopySettingsFrom(dynamic_cast<const CTessBoundaryCollection&>(source));
}

// GetExtents takes these angles as the frame in which the members and the extent already lie;
// nothing is turned here.
void CTessBoundaryCollection::SetRotation(double a, double b, double c)
{
    aRotation = a;
    bRotation = b;
    cRotation = c;
    toolGeometry = CToolGeometry();
    toolMode = kModeRotationOnly;
}

// The record starts with three versions: 1 for this class, 3 for the boundary collection and 1 for
// the collection beneath it.
void CEditableBoundaryCollection::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    SaveBoundaryCollectionRecord(archive);
}

void CEditableBoundaryCollection::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    LoadBoundaryCollectionRecord(archive);
}
