/*
 * Archives plain geometry holders and reports the keys by which they refer to each other. A record
 * opens with its class's version word, and the base part inside it carries another. No field is
 * tagged, so Load must read in exactly the order Save wrote. Faces and boundaries accept two
 * layouts, the other classes one. The key methods only add to the caller's set, so one set can
 * gather the references of many entities.
 */
#include "MarlstoneGeometry/MarlstoneEntities.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Database/EntityHelpers.h"

namespace {
void ReadVersion(EntityArchive& archive, std::uint32_t& version)
{
    archive.ReadUInt32(version);
}

void RequireVersion(EntityArchive& archive, std::uint32_t known)
{
    std::uint32_t version = 0;
    ReadVersion(archive, version);
    if (version != known)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

void WriteFlag(EntityArchive& archive, bool flag)
{
    archive.WriteValue(static_cast<std::int32_t>(flag ? 1 : 0));
}

// Any non-zero value counts as true, though WriteFlag writes only 0 or 1. A flag takes a whole
// 32-bit value, so skipping one shifts everything after it.
bool ReadFlag(EntityArchive& archive)
{
    std::int32_t value = 0;
    archive.ReadValue(value);
    return value != 0;
}

void WritePoints(EntityArchive& archive, const std::vector<Cxyz<double>>& points)
{
    archive.WriteCount(points.size());
    for (const Cxyz<double>& p : points)
        archive.WriteValue(p.x).WriteValue(p.y).WriteValue(p.z);
}

void ReadPoints(EntityArchive& archive, std::vector<Cxyz<double>>& points)
{
    points.resize(archive.ReadBoundedCount(3 * sizeof(double)));
    for (Cxyz<double>& p : points)
        archive.ReadValue(p.x).ReadValue(p.y).ReadValue(p.z);
}

void WritePoint(EntityArchive& archive, const Cxyz<double>& p)
{
    archive.WriteValue(p.x).WriteValue(p.y).WriteValue(p.z);
}

void ReadPoint(EntityArchive& archive, Cxyz<double>& p)
{
    archive.ReadValue(p.x).ReadValue(p.y).ReadValue(p.z);
}

void AddKeys(MSet<CEntityKey>& keys, const std::vector<CEntityKey>& added)
{
    for (const CEntityKey key : added)
        keys.Add(key);
}

// Serves both as the one version of the single-layout classes and as the old layout that faces and
// boundaries still accept, so raising it would change all of them at once.
constexpr std::uint32_t kVersion1 = 1;
}  // namespace

// Inside this method kClassVersion is the base's 1, even when a face or boundary with its own
// kClassVersion of 2 makes the call, so the base layout is versioned apart from theirs.
void CMarlstoneBase::SaveBasePart(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    archive.WriteGeometryBase(*this);
    archive.WriteValue(blankStatus).WriteValue(dependencyStatus);
}

void CMarlstoneBase::LoadBasePart(EntityArchive& archive)
{
    RequireVersion(archive, kClassVersion);
    archive.ReadGeometryBase(*this);
    archive.ReadValue(blankStatus).ReadValue(dependencyStatus);
    // Reset because the archive holds no id: loading into an object already filled would otherwise
    // keep the old one.
    kernelId = -1;
}

void CMarlstoneFace::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(surfaceKey);
    AddKeys(keys, boundaryKeys);
}

void CMarlstoneFace::CollectBoundaryKeys(MSet<CEntityKey>& keys)
{
    AddKeys(keys, boundaryKeys);
}

void CMarlstoneFace::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    SaveBasePart(archive);
    archive.WriteKey(surfaceKey);
    archive.WriteKeys(boundaryKeys);
    WriteFlag(archive, noOuterBoundary);
    WriteFlag(archive, reversed);
}

void CMarlstoneFace::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    ReadVersion(archive, version);
    if (version != kVersion1 && version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    LoadBasePart(archive);
    archive.ReadKey(surfaceKey);
    archive.ReadKeys(boundaryKeys);
    // Version 1 ends with one word and version 2 with two. The word is read and dropped to leave
    // the archive just past the record; a second read here would eat into what follows.
    if (version == kVersion1) {
        // The first layout's one word meant nothing the face still knows.
        ReadFlag(archive);
        noOuterBoundary = reversed = false;
        return;
    }
    noOuterBoundary = ReadFlag(archive);
    reversed = ReadFlag(archive);
}

void CMarlstoneBoundary::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    AddKeys(keys, curveKeys);
    // A parameter-space loop cannot be evaluated without its surface: an
    // archive written from the references must carry it.
    if (surfaceKey != kNoEntity)
        keys.Add(surfaceKey);
}

void CMarlstoneBoundary::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    SaveBasePart(archive);
    archive.WriteKeys(curveKeys);
    archive.WriteKey(surfaceKey);
    WriteFlag(archive, outer);
    WriteFlag(archive, modelSpace);
}

void CMarlstoneBoundary::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    ReadVersion(archive, version);
    if (version != kVersion1 && version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    LoadBasePart(archive);
    archive.ReadKeys(curveKeys);
    archive.ReadKey(surfaceKey);
    // Stored by both layouts. For version 1 the next statement reads nothing and sets true,
    // overriding the member's default of false; version 2 takes a second word.
    outer = ReadFlag(archive);
    // The first layout knew curves in space only.
    modelSpace = version == kVersion1 ? true : ReadFlag(archive);
}

void CMarlstoneBSplineCurve::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kVersion1);
    SaveBasePart(archive);
    archive.WriteValue(degree);
    WritePoints(archive, controlPoints);
    WriteRealArray(archive, knots);
    WriteRealArray(archive, weights);
}

void CMarlstoneBSplineCurve::Load(EntityArchive& archive)
{
    RequireVersion(archive, kVersion1);
    LoadBasePart(archive);
    archive.ReadValue(degree);
    ReadPoints(archive, controlPoints);
    ReadRealArray(archive, knots);
    ReadRealArray(archive, weights);
}

// Derives each control-point count as knots minus degree minus 1: 8 knots of degree 3 give 4 in u,
// 4 knots of degree 1 give 2 in v, which calls for 8 points. The cast comes first to keep the
// arithmetic signed: 2 knots of degree 3 give -2.
void CMarlstoneBSplineSurface::SetData(std::int32_t newDegreeU, std::int32_t newDegreeV,
                                       const std::vector<double>& newKnotsU,
                                       const std::vector<double>& newKnotsV,
                                       const std::vector<Cxyz<double>>& points,
                                       const std::vector<double>& newWeights)
{
    degreeU = newDegreeU;
    degreeV = newDegreeV;
    countU = static_cast<std::int64_t>(newKnotsU.size()) - degreeU - 1;
    countV = static_cast<std::int64_t>(newKnotsV.size()) - degreeV - 1;
    knotsU = newKnotsU;
    knotsV = newKnotsV;
    controlPoints = points;
    weights = newWeights;
}

void CMarlstoneBSplineSurface::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kVersion1);
    SaveBasePart(archive);
    archive.WriteValue(degreeU).WriteValue(degreeV).WriteValue(countU).WriteValue(countV);
    WriteRealArray(archive, knotsU);
    WriteRealArray(archive, knotsV);
    WritePoints(archive, controlPoints);
    WriteRealArray(archive, weights);
}

void CMarlstoneBSplineSurface::Load(EntityArchive& archive)
{
    RequireVersion(archive, kVersion1);
    LoadBasePart(archive);
    archive.ReadValue(degreeU).ReadValue(degreeV);
    // Older archives wrote the two counts in the short width of their lists.
    std::uint64_t count = 0;
    archive.ReadCount(count);
    countU = static_cast<std::int64_t>(count);
    archive.ReadCount(count);
    countV = static_cast<std::int64_t>(count);
    ReadRealArray(archive, knotsU);
    ReadRealArray(archive, knotsV);
    ReadPoints(archive, controlPoints);
    ReadRealArray(archive, weights);
}

void CMarlstoneCompositeCurve::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    AddKeys(keys, segmentKeys);
}

void CMarlstoneCompositeCurve::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kVersion1);
    SaveBasePart(archive);
    archive.WriteKeys(segmentKeys);
}

void CMarlstoneCompositeCurve::Load(EntityArchive& archive)
{
    RequireVersion(archive, kVersion1);
    LoadBasePart(archive);
    archive.ReadKeys(segmentKeys);
}

void CMarlstoneCoordinateSystem::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kVersion1);
    SaveBasePart(archive);
    // The order of this list is the stored order, twelve doubles in all, and must match the list
    // in Load.
    for (const Cxyz<double>* v : {&xAxis, &yAxis, &zAxis, &origin})
        WritePoint(archive, *v);
}

void CMarlstoneCoordinateSystem::Load(EntityArchive& archive)
{
    RequireVersion(archive, kVersion1);
    LoadBasePart(archive);
    for (Cxyz<double>* v : {&xAxis, &yAxis, &zAxis, &origin})
        ReadPoint(archive, *v);
}

// Wraps the coordinate system's record, so a datum begins with three version words in a row: its
// own, the coordinate system's and the base part's, all 1.
void CMarlstoneDatum::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kVersion1);
    // The class name turns off virtual dispatch; a plain Save call would enter this method again
    // without end.
    CMarlstoneCoordinateSystem::Save(archive);
}

void CMarlstoneDatum::Load(EntityArchive& archive)
{
    RequireVersion(archive, kVersion1);
    CMarlstoneCoordinateSystem::Load(archive);
}

void CMarlstoneAnalyticSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    if (coordinateSystemKey != kNoEntity)
        keys.Add(coordinateSystemKey);
}

void CMarlstoneAnalyticSurface::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kVersion1);
    SaveBasePart(archive);
    archive.WriteKey(coordinateSystemKey);
    // A plane returns null and stores no shape, so four doubles follow its frame key; a cylinder
    // or cone stores five.
    if (double* shape = Shape())
        archive.WriteValue(*shape);
    archive.WriteValue(uStart).WriteValue(uEnd).WriteValue(vStart).WriteValue(vEnd);
}

void CMarlstoneAnalyticSurface::Load(EntityArchive& archive)
{
    RequireVersion(archive, kVersion1);
    LoadBasePart(archive);
    archive.ReadKey(coordinateSystemKey);
    // Writes straight into the derived class's radius or half angle. The record does not say
    // whether a shape number is present, so the object must be of the kind that was saved.
    if (double* shape = Shape())
        archive.ReadValue(*shape);
    archive.ReadValue(uStart).ReadValue(uEnd).ReadValue(vStart).ReadValue(vEnd);
}
