/*
 * Archives and copies the toolpath kinds, with each class handling its own layer and calling its
 * base for the rest. A record nests the same way: a class version, then the base's part, then the
 * class's own fields, so readers must consume retired data exactly or the layer around them starts
 * at the wrong place. Offset copies run down the same chain, where the first override that meets a
 * null target creates it and the bases below fill what they are given. The horizontal-area layer
 * adds a companion toolpath, pass pairs and a measured diameter.
 */
#include "Tessellation/TessToolpathKinds.h"

#include <algorithm>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityHelpers.h"
#include "Database/EntityStore.h"
#include "Geometry/CurveDiameter.h"
#include "Templates/EntityHolder.h"

namespace {
void SkipWords(EntityArchive& archive, int count)
{
    for (int i = 0; i < count; ++i) {
        std::int32_t retired = 0;
        archive.ReadValue(retired);
    }
}

// A count, then per list a count and its pairs of int32.
void SkipPairLists(EntityArchive& archive)
{
    const std::size_t lists = archive.ReadBoundedCount(4);
    for (std::size_t i = 0; i < lists; ++i) {
        const std::size_t pairs = archive.ReadBoundedCount(8);
        SkipWords(archive, static_cast<int>(2 * pairs));
    }
}

// A count, then each grid in its own record.
void SkipGrids(EntityArchive& archive)
{
    const std::size_t count = archive.ReadBoundedCount(28);
    for (std::size_t i = 0; i < count; ++i) {
        GridC retired;
        retired.Read(archive);
    }
}

// The offset copy of a kind that adds nothing: a new target of the kind's
// own type, then its base's copy.
template <class Kind, class Base>
CEntityKey CopyAsKind(Kind& toolpath, std::int32_t typeNumber, CEntityKey target, double distance,
                      std::int32_t toolpathNumber)
{
    // Only a null target is replaced. The bases further down then receive a real key and skip
    // their own creation, so the copy keeps the type of the most derived kind that made one.
    if (target == kNoEntity)
        target = toolpath.template CreateCopyTarget<Kind>(typeNumber);
    // The call names the base explicitly; a virtual call would come straight back to the override
    // that called this helper and never end.
    return toolpath.Base::CopyWithOffset(target, distance, toolpathNumber);
}

std::vector<std::int32_t> ReadIntList(EntityArchive& archive)
{
    std::vector<std::int32_t> values(archive.ReadBoundedCount(4));
    for (std::int32_t& value : values)
        archive.ReadValue(value);
    return values;
}
}  // namespace

void CTessToolpathMill::WriteTessToolpathMillPart(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessToolpathPart(archive);
}

void CTessToolpathMill::ReadTessToolpathMillPart(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessToolpathPart(archive);
}

CEntityKey CTessToolpathMill::CopyWithOffset(CEntityKey target, double distance,
                                             std::int32_t toolpathNumber)
{
    return CopyAsKind<CTessToolpathMill, CTessToolpath>(*this, kTypeTessToolpathMill, target,
                                                        distance, toolpathNumber);
}

void CTessToolpathWaterline::WriteTessToolpathWaterlinePart(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessToolpathMillPart(archive);
}

void CTessToolpathWaterline::ReadTessToolpathWaterlinePart(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, 2, kClassVersion});
    ReadTessToolpathMillPart(archive);
    // The retired words follow the base's part, so they can be dropped only after it is read: 12
    // bytes for version 1, 8 for version 2, nothing for version 3.
    SkipWords(archive, version == 1 ? 3 : version == 2 ? 2 : 0);
}

CEntityKey CTessToolpathWaterline::CopyWithOffset(CEntityKey target, double distance,
                                                  std::int32_t toolpathNumber)
{
    return CopyAsKind<CTessToolpathWaterline, CTessToolpathMill>(*this, kTypeTessToolpathWaterline,
                                                                 target, distance, toolpathNumber);
}

void CTessToolpathHorizontalArea::WriteTessToolpathHorizontalAreaPart(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessToolpathWaterlinePart(archive);
    archive.WriteKey(companionKey);
    WritePairList(archive, passPairs);
    archive.WriteValue(diameter);
}

void CTessToolpathHorizontalArea::ReadTessToolpathHorizontalAreaPart(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, 2, kClassVersion});
    ReadTessToolpathWaterlinePart(archive);
    archive.ReadKey(companionKey);
    // The version 1 branch appends, so pairs from an earlier load must go first.
    passPairs.clear();
    if (version == 1) {
        // A pass map: each entry relates its pass to the values of its first
        // list; the second lists are retired.
        const std::size_t entries = archive.ReadBoundedCount(12);
        for (std::size_t i = 0; i < entries; ++i) {
            std::int32_t pass = 0;
            archive.ReadValue(pass);
            // An entry for pass 3 with the values 5 and 2 gives the pairs (3, 5) and (3, 2), which
            // the sort below turns into (3, 2), (3, 5).
            for (const std::int32_t value : ReadIntList(archive))
                passPairs.emplace_back(pass, value);
            // The result is dropped, but the read has to happen to bring the archive to the next
            // entry.
            ReadIntList(archive);
        }
        std::sort(passPairs.begin(), passPairs.end());
    } else {
        ReadPairList(archive, passPairs);
    }
    archive.ReadValue(diameter);
    if (version < kClassVersion)
        SkipGrids(archive);
    // The order matters: a version 2 record holds its grids before its pair lists, while version 1
    // ends after the grids.
    if (version == 2)
        SkipPairLists(archive);
}

// Copies this layer's fields, then leaves the rest to the base. A target passed in must be a
// horizontal-area toolpath or a kind derived from it, because it is opened as one below.
CEntityKey CTessToolpathHorizontalArea::CopyWithOffset(CEntityKey target, double distance,
                                                       std::int32_t toolpathNumber)
{
    CEntityDatabase* database = GetDatabase();
    if (target == kNoEntity)
        target = CreateCopyTarget<CTessToolpathHorizontalArea>(kTypeTessToolpathHorizontalArea);
    CEntityKey companionCopy = kNoEntity;
    if (companionKey != kNoEntity) {
        CEntityHolderR<CTessToolpath> companion(database, companionKey);
        // A virtual call with a null target, so the companion's own kind decides the type of its
        // copy. The copy's key is stored below, so the new toolpath refers to its own companion
        // and not to the source's.
        companionCopy = companion->CopyWithOffset(kNoEntity, distance, toolpathNumber);
    }
    {
        // The inner block ends the write hold on the copy before the base is handed the same
        // target.
        CEntityHolderW<CTessToolpathHorizontalArea> copy;
        copy.Attach(database, target);
        copy->companionKey = companionCopy;
        copy->passPairs = passPairs;
        copy->diameter = diameter;
    }
    return CTessToolpathWaterline::CopyWithOffset(target, distance, toolpathNumber);
}

void CTessToolpathHorizontalArea::AppendGeometry(const FMsArray& newPoints,
                                                 std::span<const FGridC> grids, CEntityKey source)
{
    // The base goes first because the measurement reads the passes and points held by the
    // toolpath.
    CTessToolpath::AppendGeometry(newPoints, grids, source);
    MeasureDiameter();
}

void CTessToolpathHorizontalArea::MeasureDiameter()
{
    // Reset before the search, so a toolpath without an outer loop does not keep an earlier
    // diameter.
    diameter = 0;
    const auto outer = std::find_if(passes.begin(), passes.end(), [](const GridC& pass) {
        return pass.passKind == kOuterLoopPassKind;
    });
    if (outer == passes.end())
        return;
    FGridC grid(*outer);
    diameter = MeasureCurveDiameter(FMsArray(points), grid);
}

bool CTessToolpathHorizontalArea::HasPassPair(std::int32_t first, std::int32_t second) const
{
    // A linear search, which gives the right answer whether or not the pairs are sorted.
    return std::find(passPairs.begin(), passPairs.end(), std::pair{first, second}) !=
           passPairs.end();
}

bool CTessToolpathHorizontalArea::HasReversePassPair(std::int32_t first, std::int32_t second) const
{
    // With (2, 5) stored, asking for (5, 2) here answers true, while HasPassPair(5, 2) answers
    // false.
    return HasPassPair(second, first);
}

void CTessToolpathAreaClear::WriteTessToolpathAreaClearPart(EntityArchive& archive)
{
    // A full record opens with the versions 2, 3, 3 and 1, for area clear, horizontal area,
    // waterline and mill, before the toolpath part; the horizontal-area fields come after that.
    archive.WriteValue(kClassVersion);
    WriteTessToolpathHorizontalAreaPart(archive);
}

void CTessToolpathAreaClear::ReadTessToolpathAreaClearPart(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, kClassVersion});
    ReadTessToolpathHorizontalAreaPart(archive);
    // This version is independent of the horizontal-area one read inside the base part, so these
    // pair lists are skipped in addition to any the base has skipped.
    if (version == 1)
        SkipPairLists(archive);
}

CEntityKey CTessToolpathAreaClear::CopyWithOffset(CEntityKey target, double distance,
                                                  std::int32_t toolpathNumber)
{
    return CopyAsKind<CTessToolpathAreaClear, CTessToolpathHorizontalArea>(
        *this, kTypeTessToolpathAreaClear, target, distance, toolpathNumber);
}

void WriteLinkMovePart(CTessToolpath& toolpath, EntityArchive& archive)
{
    archive.WriteValue(kLinkMoveClassVersion);
    toolpath.WriteTessToolpathPart(archive);
}

void ReadLinkMovePart(CTessToolpath& toolpath, EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, kLinkMoveClassVersion});
    toolpath.ReadTessToolpathPart(archive);
    // Only version 1 records with a source need the check; the others keep both keys as read.
    if (version != 1 || toolpath.sourceKey == kNoEntity)
        return;
    CEntityDatabase* database = archive.GetDatabase();
    // The archive's database is preferred and the toolpath's own is the fallback. With neither,
    // the type of the source cannot be looked up and both keys stay.
    if (!database)
        database = toolpath.GetDatabase();
    if (database &&
        database->GetEntityStore().GetEntityType(toolpath.sourceKey) == kTypeRetiredMoveSource) {
        toolpath.sourceKey = kNoEntity;
        toolpath.workPlaneKey = kNoEntity;
    }
}

void CTessToolpathRapidBreak::Load(EntityArchive& archive)
{
    // Here the higher number is the older layout. A current record starts with 1 and then the
    // link-move version 2; an older one starts with 2 and goes straight on to the toolpath part,
    // so the retired-source check is not made for it.
    const std::int32_t version = ReadClassVersion(archive, {kClassVersion, 2});
    if (version == 2)
        ReadTessToolpathPart(archive);
    else
        ReadTessToolpathRapidPart(archive);
}

void CExternalToolpath::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessToolpathPart(archive);
    archive.WriteValue(moveClass);
}

void CExternalToolpath::Load(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, kClassVersion});
    ReadTessToolpathPart(archive);
    // Both versions hold a word here, so it is read either way; for version 1 its value is then
    // replaced by -1.
    archive.ReadValue(moveClass);
    if (version == 1)
        moveClass = -1;
}

void CExternalToolpath::TransformFragFrom(CFragIterator& walk, const CTessToolpath& source,
                                          const CEntityKey& workPlaneKey, double tolerance,
                                          double verticalTolerance, const Quaternion& preRotation,
                                          const Quaternion& postRotation)
{
    // The source is checked before the base transforms anything, so a source of another kind
    // leaves this toolpath as it was.
    const auto* external = dynamic_cast<const CExternalToolpath*>(&source);
    if (!external)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    CTessToolpath::TransformFragFrom(walk, source, workPlaneKey, tolerance, verticalTolerance,
                                     preRotation, postRotation);
    moveClass = external->moveClass;
}
