/*
 * Decodes records of the native file into entities and moves those entities to and from the
 * archive. An InputKVRecord method reads the directory entry first and then the words in stored
 * order, since each read moves the record's position. Names of other items are looked up through
 * the reader and kept as keys, with a warning when one is not found. Save and Load mirror each
 * other, with class version, base class part and own fields in turn, so a change to one needs the
 * same change in the other.
 */
#include "Kavrel/KVEntities.h"

#include <algorithm>
#include <cmath>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityHelpers.h"
#include "Database/EntityStore.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Kavrel/KVFileReader.h"
#include "Kavrel/KVRecordPtr.h"
#include "Kavrel/KavrelMessages.h"
#include "Templates/EntityHolder.h"

namespace {
// A little above one and two turns, as the files' single-precision values.
constexpr float kOneTurn = 6.28319f;   // 0x40C90FE4
constexpr float kTwoTurns = 12.5664f;  // 0x41490FF9
// Tangent coordinates above this are stored 1000 too large.
constexpr double kTangentOffsetLimit = 500.0;
constexpr double kTangentOffset = 1000.0;
constexpr std::int32_t kMatrixWords = 16;

// Archive codes of the biarc span kinds.
constexpr std::int32_t kArchiveMinorArc = -1;
constexpr std::int32_t kArchiveMajorArc = 1;

void WritePoint(EntityArchive& archive, const Cxyz<double>& p)
{
    archive.WriteValue(p.x).WriteValue(p.y).WriteValue(p.z);
}

void ReadPoint(EntityArchive& archive, Cxyz<double>& p)
{
    archive.ReadValue(p.x).ReadValue(p.y).ReadValue(p.z);
}

void WritePoints(EntityArchive& archive, const std::vector<Cxyz<double>>& points)
{
    archive.WriteCount(points.size());
    for (const Cxyz<double>& p : points)
        WritePoint(archive, p);
}

void ReadPoints(EntityArchive& archive, std::vector<Cxyz<double>>& points)
{
    // The size passed along is that of one point as ReadPoint takes it, 3 * 8 = 24 bytes, and has
    // to follow any change there.
    points.resize(archive.ReadBoundedCount(3 * sizeof(double)));
    for (Cxyz<double>& p : points)
        ReadPoint(archive, p);
}

Cxyz<double> ReadKVPoint(CKVRecordPtr& record)
{
    // Separate statements fix the order x, y, z; as arguments of one function call the reads could
    // run in any order.
    Cxyz<double> p;
    p.x = record.ReadReal();
    p.y = record.ReadReal();
    p.z = record.ReadReal();
    return p;
}

// A blank subscript becomes 0, and the lookup and the warnings both get that 0.
std::int32_t ReadSubscript(CKVRecordPtr& record)
{
    const std::int32_t s = record.ReadInteger();
    return s == KVDirectoryEntry::kBlankSubscript ? 0 : s;
}

CEntityKey FindItem(CKVRecordPtr& record, const CString& name, std::int32_t subscript)
{
    return record.Reader() ? record.Reader()->FindItem(name, subscript) : kNoEntity;
}

void Warn(const CEntityBase& entity, const CString& text)
{
    CLogFilePtr(kLogWarning, entity.GetDatabase()).AppendString(text);
}

// Nodes or points the entry's count asks for: none for a negative count.
std::size_t CountFrom(std::int32_t upperIndex)
{
    // -1 gives 0, 0 gives 1 and 5 gives 6. The value is widened before 1 is added, so the largest
    // 32-bit index does not overflow a signed integer.
    return upperIndex < 0 ? 0 : static_cast<std::size_t>(upperIndex) + 1;
}
}  // namespace

// -- biarc --

KVBiarcNode FoldBiarcNode(double x, double y, double radius, double angle)
{
    // The sign of the angle is dropped. 1.5 stays as it is with kind 0, 7.0 becomes about 0.717
    // with kind 1, and 13.0 becomes about 0.434 with kind 2. The larger limit is tested inside the
    // smaller one, so one amount at most is taken off.
    KVBiarcNode node{x, y, radius, std::fabs(angle), 0};
    if (node.angle > kOneTurn) {
        if (node.angle > kTwoTurns) {
            node.kind = 2;
            node.angle -= kTwoTurns;
        } else {
            node.kind = 1;
            node.angle -= kOneTurn;
        }
    }
    return node;
}

void KVBiarc::InputKVRecord(CKVRecordPtr& record, EntityList& extra)
{
    const KVDirectoryEntry entry = record.ReadDirectoryEntry();
    for (double& value : leading)
        value = record.ReadReal();
    record.SkipWords(1);
    // The matrix is made only once the whole record has been read, so that
    // a short record leaves no matrix behind.
    const CKVRecordPtr matrixBlock = record;
    // The matrix words are passed over whether or not the entry asks for a matrix, so the nodes
    // start at the same place in both cases.
    record.SkipWords(kMatrixWords);
    nodes.clear();
    // A count of 0 means no nodes here, although CountFrom would give one; a count of 3 gives four
    // nodes and needs 16 words.
    if (entry.firstCount != 0) {
        const std::size_t count = CountFrom(entry.firstCount);
        // Asking for the words first means that a count the record cannot hold is refused before
        // memory is reserved for it.
        record.RequireWords(4 * static_cast<std::int64_t>(count));
        nodes.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const double x = record.ReadReal();
            const double y = record.ReadReal();
            const double radius = record.ReadReal();
            const double angle = record.ReadReal();
            nodes.push_back(FoldBiarcNode(x, y, radius, angle));
        }
    }
    ReadTrailer(record);
    if (entry.transformationFlag == 0)
        return;
    CEntityDatabase* database = GetDatabase();
    CEntityKey key = kNoEntity;
    {
        // The inner block ends the write holder before CommitEntity is called with the new
        // matrix's key.
        CEntityHolderW<IGESTransformationMatrix> matrix(database, kTypeIGESTransformationMatrix,
                                                        key);
        CKVRecordPtr block = matrixBlock;
        matrix->ReadFloatMatrix(block);
        matrix->SetSourceKey(GetSourceKey());
    }
    database->GetEntityStore().CommitEntity(key);
    SetTransformKey(key);
    extra.Add(key);
}

void KVBiarc::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVBase::Save(archive);
    for (const double value : leading)
        archive.WriteValue(value);
    archive.WriteCount(nodes.size());
    for (const KVBiarcNode& node : nodes) {
        archive.WriteValue(node.x).WriteValue(node.y).WriteValue(node.radius);
        archive.WriteValue(node.angle);
        const std::int32_t code = node.kind == 1   ? kArchiveMinorArc
                                  : node.kind == 2 ? kArchiveMajorArc
                                                   : 0;
        archive.WriteValue(code);
    }
}

void KVBiarc::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVBase::Load(archive);
    for (double& value : leading)
        archive.ReadValue(value);
    // Four doubles and one 32-bit code, 36 bytes, match what Save writes for a node.
    nodes.resize(archive.ReadBoundedCount(4 * sizeof(double) + sizeof(std::int32_t)));
    for (KVBiarcNode& node : nodes) {
        archive.ReadValue(node.x).ReadValue(node.y).ReadValue(node.radius);
        archive.ReadValue(node.angle);
        std::int32_t code = 0;
        archive.ReadValue(code);
        node.kind = code == kArchiveMinorArc ? 1 : code == kArchiveMajorArc ? 2 : 0;
    }
}

// -- analytic records --

void KVAnalyticBase::InputKVRecord(CKVRecordPtr& record, EntityList&)
{
    record.ReadDirectoryEntry();
    A = ReadKVPoint(record);
    B = ReadKVPoint(record);
    C = ReadKVPoint(record);
    D = ReadKVPoint(record);
    E = record.ReadReal();
    ReadTrailer(record);
}

void KVAnalyticBase::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVBase::Save(archive);
    for (const Cxyz<double>* p : {&A, &B, &C, &D})
        WritePoint(archive, *p);
    archive.WriteValue(E);
}

void KVAnalyticBase::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVBase::Load(archive);
    for (Cxyz<double>* p : {&A, &B, &C, &D})
        ReadPoint(archive, *p);
    archive.ReadValue(E);
}

// -- point --

void KVPoint::InputKVRecord(CKVRecordPtr& record, EntityList&)
{
    record.ReadDirectoryEntry();
    // No trailer is read for a point, so its ranges stay as they were, 0 in a new entity.
    point = ReadKVPoint(record);
}

void KVPoint::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVBase::Save(archive);
    WritePoint(archive, point);
}

void KVPoint::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVBase::Load(archive);
    ReadPoint(archive, point);
}

// -- p-curve --

CString PCurveSurfaceName(const char* twelveBytes)
{
    // The bytes need not end in a zero, so the length is given. The three groups of four are
    // stored last group first: "    ACE1SURF" becomes "SURFACE1    " and, once the blanks are cut
    // off, "SURFACE1". Twelve blanks give an empty name, which KVPCurve::InputKVRecord takes to
    // mean that no surface is named.
    const CString stored(twelveBytes, 12);
    CString name = stored.substr(8, 4) + stored.substr(4, 4) + stored.substr(0, 4);
    const std::size_t first = name.find_first_not_of(' ');
    if (first == CString::npos)
        return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

void KVPCurve::InputKVRecord(CKVRecordPtr& record, EntityList&)
{
    const KVDirectoryEntry entry = record.ReadDirectoryEntry();
    const std::size_t count = CountFrom(entry.firstCount);
    record.RequireWords(2 * static_cast<std::int64_t>(count));
    points.clear();
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double u = record.ReadReal();
        const double v = record.ReadReal();
        points.emplace_back(u, v);
    }
    // With a count of -1 nothing after the points is read, so the ranges and surfaceKey keep their
    // values.
    if (entry.firstCount == -1)
        return;
    record.SkipWords(2);
    rangeStart1 = record.ReadReal();
    rangeEnd2 = record.ReadReal();
    const std::int32_t subscript = ReadSubscript(record);
    char bytes[12];
    for (char& byte : bytes) {
        std::uint8_t b = 0;
        if (!record.ReadByte(b))
            ThrowKVRecordException();
        byte = static_cast<char>(b);
    }
    const CString name = PCurveSurfaceName(bytes);
    if (name.empty())
        return;
    // A surface that is not found does not stop the reading: the p-curve is kept with kNoEntity as
    // its surface, and the warning names both items.
    surfaceKey = FindItem(record, name, subscript);
    if (surfaceKey == kNoEntity)
        Warn(*this, MessageText(kMsgKVPCurveSurfaceMissing, name.c_str(), subscript,
                                GetKVItemName(entry).c_str(), entry.Subscript()));
}

void KVPCurve::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(surfaceKey);
}

void KVPCurve::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVBase::Save(archive);
    archive.WriteKey(surfaceKey);
    archive.WriteCount(points.size());
    for (const auto& [u, v] : points)
        archive.WriteValue(u).WriteValue(v);
}

void KVPCurve::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVBase::Load(archive);
    archive.ReadKey(surfaceKey);
    points.resize(archive.ReadBoundedCount(2 * sizeof(double)));
    for (auto& [u, v] : points)
        archive.ReadValue(u).ReadValue(v);
}

// -- boundary --

void KVBoundary::InputKVRecord(CKVRecordPtr& record, EntityList&)
{
    const KVDirectoryEntry entry = record.ReadDirectoryEntry();
    const std::size_t count = CountFrom(entry.secondCount);
    record.RequireWords(8 * static_cast<std::int64_t>(count));
    members.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const CString name = record.ReadName();
        const std::int32_t subscript = ReadSubscript(record);
        record.Skip(16);
        // Members keep the file's order, which matters because EvaKVTrimmedSurface takes the first
        // as the outer loop. A name that is not found is left out of the list, not entered as
        // kNoEntity.
        const CEntityKey member = FindItem(record, name, subscript);
        if (member != kNoEntity)
            members.push_back(member);
        else
            Warn(*this, MessageText(kMsgKVBoundaryMemberMissing, name.c_str(), subscript,
                                    GetKVItemName(entry).c_str(), entry.Subscript()));
    }
    // Only a count of -1 goes without a trailer; 0 stands for one member, not for none.
    if (entry.secondCount != -1)
        ReadTrailer(record);
}

void KVBoundary::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    for (const CEntityKey member : members)
        keys.Add(member);
}

void KVBoundary::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVBase::Save(archive);
    archive.WriteKeys(members);
}

void KVBoundary::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVBase::Load(archive);
    archive.ReadKeys(members);
}

// -- NURB curve and surface --

namespace {
// Knots are numbered from -degree, which makes number 0 the start of the first span. Degree 3 with
// upper index 5 has 5 + 3 + 2 = 10 knots, numbered -3 to 6, and its 5 - 3 + 1 = 3 spans lie
// between knots 0 and 3.
void ReadKnots(CKVRecordPtr& record, KnotVector& knots, std::int32_t degree, std::int64_t count)
{
    knots.start = -degree;
    knots.knots.assign(static_cast<std::size_t>(count), 0.0);
    for (double& knot : knots.knots)
        knot = record.ReadReal();
}
}  // namespace

void KVNurbCurve::InputKVRecord(CKVRecordPtr& record, EntityList&)
{
    const KVDirectoryEntry entry = record.ReadDirectoryEntry();
    entryCount = entry.firstCount;
    const std::int32_t rational = record.ReadInteger();
    upperIndex = record.ReadInteger();
    degree = record.ReadInteger();
    spanCount = upperIndex - degree + 1;
    polynomial = rational == 0 ? 1 : 0;
    const std::int64_t knotCount = std::int64_t{upperIndex} + degree + 2;
    const std::int64_t pointCount = std::int64_t{upperIndex} + 1;
    const std::int64_t perPoint = rational != 0 ? 4 : 3;
    // Negative values have to be turned down before the counts are cast to size_t and used as
    // array sizes.
    if (upperIndex < 0 || degree < 0)
        ThrowKVRecordException();
    // For upper index 5, degree 3 and a rational curve this asks for 10 + 6 * 4 = 34 words.
    record.RequireWords(knotCount + pointCount * perPoint);
    ReadKnots(record, knots, degree, knotCount);
    const auto n = static_cast<std::size_t>(pointCount);
    // A curve without weights keeps these ones, so the four arrays have one entry for each point
    // whichever form was read.
    weights.assign(n, 1.0);
    x.assign(n, 0.0);
    y.assign(n, 0.0);
    z.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = record.ReadReal();
        y[i] = record.ReadReal();
        z[i] = record.ReadReal();
        if (rational != 0)
            weights[i] = record.ReadReal();
    }
    record.SkipWords(2);
    ReadTrailer(record);
}

void KVNurbCurve::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVBase::Save(archive);
    for (const std::int32_t value : {entryCount, upperIndex, degree, spanCount, polynomial})
        archive.WriteValue(value);
    WriteKnotVector(archive, knots);
    for (const std::vector<double>* values : {&weights, &x, &y, &z})
        WriteRealArray(archive, *values);
}

void KVNurbCurve::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVBase::Load(archive);
    for (std::int32_t* value : {&entryCount, &upperIndex, &degree, &spanCount, &polynomial})
        archive.ReadValue(*value);
    ReadKnotVector(archive, knots);
    for (std::vector<double>* values : {&weights, &x, &y, &z})
        ReadRealArray(archive, *values);
}

void KVNurbSurface::InputKVRecord(CKVRecordPtr& record, EntityList&)
{
    const KVDirectoryEntry entry = record.ReadDirectoryEntry();
    entryFirstCount = entry.firstCount;
    entrySecondCount = entry.secondCount;
    const std::int32_t rational = record.ReadInteger();
    // The file gives index and degree for u, then for v, while the archive has both indices first
    // and then both degrees.
    uUpperIndex = record.ReadInteger();
    uDegree = record.ReadInteger();
    vUpperIndex = record.ReadInteger();
    vDegree = record.ReadInteger();
    uSpanCount = uUpperIndex - uDegree + 1;
    vSpanCount = vUpperIndex - vDegree + 1;
    polynomial = rational == 0 ? 1 : 0;
    if (uUpperIndex < 0 || uDegree < 0 || vUpperIndex < 0 || vDegree < 0)
        ThrowKVRecordException();
    const std::int64_t uKnotCount = std::int64_t{uUpperIndex} + uDegree + 2;
    const std::int64_t vKnotCount = std::int64_t{vUpperIndex} + vDegree + 2;
    const std::int64_t rows = std::int64_t{uUpperIndex} + 1;
    const std::int64_t columns = std::int64_t{vUpperIndex} + 1;
    const std::int64_t perPoint = rational != 0 ? 4 : 3;
    // Each factor is bounded by the record before the product is formed.
    record.RequireWords(uKnotCount + vKnotCount);
    // Without these two checks rows * columns * perPoint could reach 2^31 * 2^31 * 4 = 2^64, more
    // than a signed 64-bit number holds.
    record.RequireWords(rows);
    record.RequireWords(columns);
    record.RequireWords(uKnotCount + vKnotCount + rows * columns * perPoint);
    ReadKnots(record, uKnots, uDegree, uKnotCount);
    ReadKnots(record, vKnots, vDegree, vKnotCount);
    const auto n = static_cast<std::size_t>(rows * columns);
    weights.assign(n, 1.0);
    x.assign(n, 0.0);
    y.assign(n, 0.0);
    z.assign(n, 0.0);
    for (std::int64_t j = 0; j < columns; ++j)
        for (std::int64_t i = 0; i < rows; ++i) {
            // In the file i runs fastest, in the arrays j does. With 3 rows and 4 columns the
            // second point read, i = 1 and j = 0, goes to place 4, and the last one to 2 * 4 + 3 =
            // 11.
            const auto at = static_cast<std::size_t>(i * columns + j);
            x[at] = record.ReadReal();
            y[at] = record.ReadReal();
            z[at] = record.ReadReal();
            if (rational != 0)
                weights[at] = record.ReadReal();
        }
    ReadTrailer(record);
}

void KVNurbSurface::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVBase::Save(archive);
    for (const std::int32_t value : {entryFirstCount, entrySecondCount, uUpperIndex, vUpperIndex,
                                     uDegree, vDegree, uSpanCount, vSpanCount, polynomial})
        archive.WriteValue(value);
    WriteKnotVector(archive, uKnots);
    WriteKnotVector(archive, vKnots);
    for (const std::vector<double>* values : {&weights, &x, &y, &z})
        WriteRealArray(archive, *values);
}

void KVNurbSurface::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVBase::Load(archive);
    for (std::int32_t* value : {&entryFirstCount, &entrySecondCount, &uUpperIndex, &vUpperIndex,
                                &uDegree, &vDegree, &uSpanCount, &vSpanCount, &polynomial})
        archive.ReadValue(*value);
    ReadKnotVector(archive, uKnots);
    ReadKnotVector(archive, vKnots);
    for (std::vector<double>* values : {&weights, &x, &y, &z})
        ReadRealArray(archive, *values);
}

// -- Hermite networks --

void KVPolysurf::ReadNetworkBody(CKVRecordPtr& record)
{
    // The trailer is left to the callers, because KVRevsurf has its axis between the network and
    // the trailer.
    const KVDirectoryEntry entry = record.ReadDirectoryEntry();
    // M and N keep the entry's upper indices, so the grid has M + 1 rows and N + 1 columns; a
    // negative one leaves it empty.
    M = entry.firstCount;
    N = entry.secondCount;
    const std::size_t rows = CountFrom(M);
    const std::size_t columns = CountFrom(N);
    const auto a = static_cast<std::int64_t>(rows);
    const auto b = static_cast<std::int64_t>(columns);
    record.RequireWords(a);
    record.RequireWords(b);
    // The edge factors are not counted, and each node adds twelve reals, three for each of its
    // four vectors. With 2 rows and 3 columns that makes 6 + 8 + 72 = 86 words. The max calls keep
    // an empty side from adding a negative term.
    record.RequireWords(2 * b * std::max<std::int64_t>(a - 1, 0) +
                        2 * a * std::max<std::int64_t>(b - 1, 0) + 12 * a * b);
    const std::size_t count = rows * columns;
    for (std::vector<double>* factors :
         {&uStartFactors, &uEndFactors, &vStartFactors, &vEndFactors})
        factors->assign(count, 1.0);
    for (std::vector<Cxyz<double>>* vectors : {&positions, &uTangents, &vTangents, &twists})
        vectors->assign(count, Cxyz<double>{});
    const auto at = [columns](std::size_t i, std::size_t j) { return i * columns + j; };
    // The factors on the grid's edges are 1 without being stored.
    for (std::size_t j = 0; j < columns; ++j)
        for (std::size_t i = 0; i < rows; ++i) {
            // With three rows a column holds the end factor of row 0, the start and end factors of
            // row 1 and the start factor of row 2, four reads in all. The v factors below follow
            // the same pattern, but row by row.
            if (i != 0)
                uStartFactors[at(i, j)] = std::fabs(record.ReadReal());
            if (i + 1 != rows)
                uEndFactors[at(i, j)] = std::fabs(record.ReadReal());
        }
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < columns; ++j) {
            if (j != 0)
                vStartFactors[at(i, j)] = std::fabs(record.ReadReal());
            if (j + 1 != columns)
                vEndFactors[at(i, j)] = std::fabs(record.ReadReal());
        }
    const auto tangent = [&record] {
        // A stored 998 is read as -2, while 499 and 500 stay as they are. Positions and twists are
        // read without this correction.
        const double value = record.ReadReal();
        return value > kTangentOffsetLimit ? value - kTangentOffset : value;
    };
    // The file holds the x values of the whole grid, then the y values, then the z values. Within
    // one pass each node gives its position, its two tangents and its twist in turn, so the
    // coordinate has to be the outermost loop.
    for (double Cxyz<double>::*coordinate : {&Cxyz<double>::x, &Cxyz<double>::y, &Cxyz<double>::z})
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < columns; ++j) {
                const std::size_t k = at(i, j);
                positions[k].*coordinate = record.ReadReal();
                uTangents[k].*coordinate = tangent();
                vTangents[k].*coordinate = tangent();
                twists[k].*coordinate = record.ReadReal();
            }
}

void KVPolysurf::InputKVRecord(CKVRecordPtr& record, EntityList&)
{
    ReadNetworkBody(record);
    ReadTrailer(record);
}

void KVPolysurf::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVBase::Save(archive);
    archive.WriteValue(M).WriteValue(N);
    for (const std::vector<Cxyz<double>>* vectors : {&positions, &uTangents, &vTangents, &twists})
        WritePoints(archive, *vectors);
    // Each end array is archived before its start array. Load goes through the same list; as the
    // arrays read from a record are equally long, a swap there would exchange the factors
    // unnoticed.
    for (const std::vector<double>* factors :
         {&uEndFactors, &uStartFactors, &vEndFactors, &vStartFactors})
        WriteRealArray(archive, *factors);
}

void KVPolysurf::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVBase::Load(archive);
    archive.ReadValue(M).ReadValue(N);
    for (std::vector<Cxyz<double>>* vectors : {&positions, &uTangents, &vTangents, &twists})
        ReadPoints(archive, *vectors);
    for (std::vector<double>* factors :
         {&uEndFactors, &uStartFactors, &vEndFactors, &vStartFactors})
        ReadRealArray(archive, *factors);
}

// The class adds no fields but still writes its version, so three versions come before the data:
// its own, KVPolysurf's and KVBase's. Load has to take them off in that order.
void KVTabcyl::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVPolysurf::Save(archive);
}

void KVTabcyl::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVPolysurf::Load(archive);
}

void KVRulsurf::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVPolysurf::Save(archive);
}

void KVRulsurf::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVPolysurf::Load(archive);
}

void KVRevsurf::InputKVRecord(CKVRecordPtr& record, EntityList&)
{
    ReadNetworkBody(record);
    // The axis must be read before ReadTrailer, which chooses its layout by the words still left.
    axisPoint = ReadKVPoint(record);
    axisDirection = ReadKVPoint(record);
    ReadTrailer(record);
}

void KVRevsurf::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVPolysurf::Save(archive);
    // The archive has the direction before the point, the opposite of the file's record, and Load
    // reads them back in the archive's order.
    WritePoint(archive, axisDirection);
    WritePoint(archive, axisPoint);
}

void KVRevsurf::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVPolysurf::Load(archive);
    ReadPoint(archive, axisDirection);
    ReadPoint(archive, axisPoint);
}

// -- trimmed surface --

void KVTrimmedSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    // These are the two entities that EvaKVTrimmedSurface works from: the surface, and either a
    // single p-curve or a boundary with several.
    keys.Add(surfaceKey);
    keys.Add(boundaryKey);
}

void KVTrimmedSurface::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    KVBase::Save(archive);
    archive.WriteKey(surfaceKey).WriteKey(boundaryKey);
}

void KVTrimmedSurface::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    KVBase::Load(archive);
    archive.ReadKey(surfaceKey).ReadKey(boundaryKey);
}
