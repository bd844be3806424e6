/*
 * Turns the kernel's B-spline standard forms into plain entity data and moves the four Parasolid
 * entity classes to and from the archive. The conversion divides the weights out of the
 * coordinates and, for surfaces only, changes metres to millimetres; Save and Load then carry the
 * stored values without further scaling. Each Save writes a version number, the base geometry and
 * then the fields, and the matching Load has to read them in exactly that order. Trimmed surfaces,
 * loops and curves refer to one another by key, and the GetReferencedKeys methods report those
 * links while leaving out empty keys.
 */
#include "ParasolidGeometry/ParasolidEntities.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Database/EntityHelpers.h"

namespace {
constexpr std::uint32_t kVersion1 = 1;
constexpr double kMetresToMillimetres = 1000.0;

std::uint32_t ReadVersion(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    return version;
}

// Any number other than 1 is refused with the same message, 0 included. It consumes the version
// from the archive, so it must come before the other reads of a Load.
void RequireVersion1(EntityArchive& archive)
{
    if (ReadVersion(archive) != kVersion1)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

void WriteRows(EntityArchive& archive, const std::vector<std::vector<double>>& rows)
{
    archive.WriteCount(rows.size());
    for (const std::vector<double>& row : rows)
        WriteRealArray(archive, row);
}

// The row count read here sets how many arrays follow, so the number of rows comes from the
// archive and not from the separately stored vertex counts.
void ReadRows(EntityArchive& archive, std::vector<std::vector<double>>& rows)
{
    // Each row costs at least its own count.
    rows.resize(archive.ReadBoundedCount(4));
    for (std::vector<double>& row : rows)
        ReadRealArray(archive, row);
}

// Key 0 refers to nothing (an SP-curve's surface as the loader leaves it):
// it is not a reference.
void AddKey(MSet<CEntityKey>& keys, CEntityKey key)
{
    if (key != kNoEntity)
        keys.Add(key);
}

void AddKeys(MSet<CEntityKey>& keys, const std::vector<CEntityKey>& added)
{
    for (const CEntityKey key : added)
        AddKey(keys, key);
}

// Appends after whatever the target holds. The count is clamped to the source's size, so asking
// for 5 values of a 3-value source copies 3 and never steps past its end.
template <class T>
void CopyCounted(std::vector<T>& target, const std::vector<T>& source, std::size_t count)
{
    target.insert(target.end(), source.begin(),
                  source.begin() + static_cast<std::ptrdiff_t>(std::min(count, source.size())));
}

double VertexValue(const std::vector<double>& vertices, std::size_t index)
{
    // A form whose counts promise more than it holds reads as zeros; the
    // evaluator refuses the surface later.
    return index < vertices.size() ? vertices[index] : 0.0;
}
}  // namespace

// -- surface --

void CPKRationalBSplineSurface::SetFromStandardForm(const SPKBSurfaceForm& f)
{
    const std::size_t stride = f.rational ? 4 : 3;
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned loop limit. The member keeps the count as given, so it can differ from the number
    // of rows built here.
    const auto countU = static_cast<std::size_t>(std::max(f.vertexCountU, 0));
    const auto countV = static_cast<std::size_t>(std::max(f.vertexCountV, 0));
    std::vector<double> rowX, rowY, rowZ, rowW;
    for (auto* row : {&rowX, &rowY, &rowZ, &rowW})
        row->reserve(countV);
    // This offset runs on through both loops and is not reset for a new u row, because the
    // vertices lie in one flat u-major array. With countV 3 and stride 4, the vertex at i = 1, j =
    // 2 starts at (1 * 3 + 2) * 4 = 20.
    std::size_t at = 0;
    for (std::size_t i = 0; i < countU; ++i) {
        for (std::size_t j = 0; j < countV; ++j, at += stride) {
            const double weight = f.rational ? VertexValue(f.vertices, at + 3) : 1.0;
            // One factor both removes the weight and changes the unit. A rational vertex stored as
            // (0.02, 0.04, 0, 2) gives a scale of 500 and so the point (10, 20, 0) with weight 2.
            const double scale = kMetresToMillimetres / weight;
            rowX.push_back(VertexValue(f.vertices, at) * scale);
            rowY.push_back(VertexValue(f.vertices, at + 1) * scale);
            rowZ.push_back(VertexValue(f.vertices, at + 2) * scale);
            rowW.push_back(weight);
        }
        x.push_back(std::move(rowX));
        y.push_back(std::move(rowY));
        z.push_back(std::move(rowZ));
        w.push_back(std::move(rowW));
        // A moved-from vector has unspecified contents, so each row is cleared before the next u
        // index fills it again.
        rowX.clear();
        rowY.clear();
        rowZ.clear();
        rowW.clear();
    }
    // The arrays grow with each call while the scalars below are overwritten, so the two agree
    // only when the object started out empty.
    CopyCounted(multiplicitiesU, f.multiplicitiesU, f.multiplicitiesU.size());
    CopyCounted(knotsU, f.knotsU, f.knotsU.size());
    CopyCounted(multiplicitiesV, f.multiplicitiesV, f.multiplicitiesV.size());
    CopyCounted(knotsV, f.knotsV, f.knotsV.size());
    degreeU = f.degreeU;
    degreeV = f.degreeV;
    vertexCountU = f.vertexCountU;
    vertexCountV = f.vertexCountV;
    form = f.form;
    knotTypeU = f.knotTypeU;
    knotTypeV = f.knotTypeV;
    periodicU = f.periodicU;
    periodicV = f.periodicV;
    closedU = f.closedU;
    closedV = f.closedV;
    selfIntersection = f.selfIntersection;
    convexity = f.convexity;
}

void CPKRationalBSplineSurface::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kVersion1);
    archive.WriteGeometryBase(*this);
    archive.WriteValue(degreeU)
        .WriteValue(degreeV)
        .WriteValue(vertexCountU)
        .WriteValue(vertexCountV);
    WriteRows(archive, x);
    WriteRows(archive, y);
    WriteRows(archive, z);
    WriteRows(archive, w);
    // Both multiplicity arrays go before both knot arrays, not paired by direction. Load relies on
    // this grouping.
    WriteIntArray(archive, multiplicitiesU);
    WriteIntArray(archive, multiplicitiesV);
    WriteRealArray(archive, knotsU);
    WriteRealArray(archive, knotsV);
    archive.WriteValue(form).WriteValue(knotTypeU).WriteValue(knotTypeV);
    archive.WriteValue(periodicU).WriteValue(periodicV).WriteValue(closedU).WriteValue(closedV);
    archive.WriteValue(selfIntersection).WriteValue(convexity);
}

void CPKRationalBSplineSurface::Load(EntityArchive& archive)
{
    RequireVersion1(archive);
    archive.ReadGeometryBase(*this);
    archive.ReadValue(degreeU).ReadValue(degreeV).ReadValue(vertexCountU).ReadValue(vertexCountV);
    ReadRows(archive, x);
    ReadRows(archive, y);
    ReadRows(archive, z);
    ReadRows(archive, w);
    ReadIntArray(archive, multiplicitiesU);
    ReadIntArray(archive, multiplicitiesV);
    ReadRealArray(archive, knotsU);
    ReadRealArray(archive, knotsV);
    archive.ReadValue(form).ReadValue(knotTypeU).ReadValue(knotTypeV);
    archive.ReadValue(periodicU).ReadValue(periodicV).ReadValue(closedU).ReadValue(closedV);
    archive.ReadValue(selfIntersection).ReadValue(convexity);
}

// -- SP-curve --

void CPKSPCurve::SetFromStandardForm(const SPKBCurveForm& f)
{
    const auto count = static_cast<std::size_t>(std::max(f.vertexCount, 0));
    // The step between vertices comes from the form's dimension and not from the rational flag; a
    // negative dimension counts as 0.
    const auto stride = static_cast<std::size_t>(std::max(f.vertexDimension, 0));
    u.reserve(u.size() + count);
    v.reserve(v.size() + count);
    weights.reserve(weights.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = i * stride;
        // For a rational curve the weight is the third real. A vertex stored as (1, 3, 2) becomes
        // u = 0.5, v = 1.5 with weight 2. No millimetre factor applies, since these are surface
        // parameters and not lengths.
        const double weight = f.rational ? VertexValue(f.vertices, at + 2) : 1.0;
        u.push_back(VertexValue(f.vertices, at) / weight);
        v.push_back(VertexValue(f.vertices, at + 1) / weight);
        weights.push_back(weight);
    }
    CopyCounted(multiplicities, f.multiplicities, f.multiplicities.size());
    CopyCounted(knots, f.knots, f.knots.size());
    degree = f.degree;
    vertexCount = f.vertexCount;
    form = f.form;
    knotType = f.knotType;
    periodic = f.periodic;
    closed = f.closed;
    selfIntersection = f.selfIntersection;
}

void CPKSPCurve::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    AddKey(keys, surfaceKey);
}

void CPKSPCurve::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kVersion1);
    archive.WriteGeometryBase(*this);
    archive.WriteKey(surfaceKey);
    archive.WriteValue(degree).WriteValue(vertexCount);
    WriteRealArray(archive, u);
    WriteRealArray(archive, v);
    WriteIntArray(archive, multiplicities);
    WriteRealArray(archive, knots);
    // The weights come after the knots in the archive, apart from the u and v values they belong
    // to.
    WriteRealArray(archive, weights);
    archive.WriteValue(form).WriteValue(knotType);
    archive.WriteValue(periodic).WriteValue(closed);
    archive.WriteValue(selfIntersection);
}

void CPKSPCurve::Load(EntityArchive& archive)
{
    RequireVersion1(archive);
    archive.ReadGeometryBase(*this);
    archive.ReadKey(surfaceKey);
    archive.ReadValue(degree).ReadValue(vertexCount);
    ReadRealArray(archive, u);
    ReadRealArray(archive, v);
    ReadIntArray(archive, multiplicities);
    ReadRealArray(archive, knots);
    ReadRealArray(archive, weights);
    archive.ReadValue(form).ReadValue(knotType);
    archive.ReadValue(periodic).ReadValue(closed);
    archive.ReadValue(selfIntersection);
}

// -- loop --

void CPKBoundaryLoop::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    AddKey(keys, surfaceKey);
    AddKeys(keys, curveKeys);
}

void CPKBoundaryLoop::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kVersion1);
    archive.WriteGeometryBase(*this);
    archive.WriteKey(surfaceKey);
    archive.WriteKeys(curveKeys);
}

void CPKBoundaryLoop::Load(EntityArchive& archive)
{
    RequireVersion1(archive);
    archive.ReadGeometryBase(*this);
    archive.ReadKey(surfaceKey);
    archive.ReadKeys(curveKeys);
}

// -- trimmed surface --

void CPKTrimmedSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    AddKey(keys, surfaceKey);
    AddKeys(keys, loopKeys);
}

// Reports the loops alone; the surface key, which GetReferencedKeys also gives, is not part of the
// boundary.
void CPKTrimmedSurface::CollectBoundaryKeys(MSet<CEntityKey>& keys)
{
    AddKeys(keys, loopKeys);
}

void CPKTrimmedSurface::Save(EntityArchive& archive)
{
    // Version 2 tells Load that an orientation flag follows the loop keys. A change to the fields
    // written here needs a new number and a matching branch in Load.
    archive.WriteUInt32(kClassVersion);
    archive.WriteGeometryBase(*this);
    archive.WriteKey(surfaceKey);
    archive.WriteKeys(loopKeys);
    archive.WriteValue(static_cast<std::int32_t>(orientation ? 1 : 0));
}

void CPKTrimmedSurface::Load(EntityArchive& archive)
{
    const std::uint32_t version = ReadVersion(archive);
    if (version != kVersion1 && version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    archive.ReadGeometryBase(*this);
    archive.ReadKey(surfaceKey);
    archive.ReadKeys(loopKeys);
    // Version 1 data carries no flag, so the face is taken to agree with its surface. The value is
    // set explicitly because the object being loaded may already hold false.
    orientation = true;
    if (version == kClassVersion) {
        std::int32_t flag = 0;
        archive.ReadValue(flag);
        // Save writes 1 or 0, but any nonzero number reads as true.
        orientation = flag != 0;
    }
}
