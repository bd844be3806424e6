#include "VDA/VDAEntities.h"

#include <cstdarg>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityHelpers.h"
#include "Database/EntityStore.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "VDA/VDAMessages.h"
#include "VDA/VDARecordPtr.h"

namespace {
constexpr std::uint32_t kVersion1 = 1;

void RequireVersion(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kVersion1)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

void WritePoint(EntityArchive& archive, const Cxyz<double>& p)
{
    archive.WriteValue(p.x).WriteValue(p.y).WriteValue(p.z);
}

void ReadPoint(EntityArchive& archive, Cxyz<double>& p)
{
    archive.ReadValue(p.x).ReadValue(p.y).ReadValue(p.z);
}

Cxyz<double> ReadPoint(CVDARecordPtr& record)
{
    Cxyz<double> p;
    p.x = record.ReadReal();
    p.y = record.ReadReal();
    p.z = record.ReadReal();
    return p;
}

void WriteRealArrays(EntityArchive& archive, const std::vector<std::vector<double>>& arrays)
{
    archive.WriteCount(arrays.size());
    for (const std::vector<double>& values : arrays)
        WriteRealArray(archive, values);
}

void ReadRealArrays(EntityArchive& archive, std::vector<std::vector<double>>& arrays)
{
    // Each array takes at least its count.
    arrays.assign(archive.ReadBoundedCount(sizeof(std::uint32_t)), {});
    for (std::vector<double>& values : arrays)
        ReadRealArray(archive, values);
}

// The form that transformation lists and faces share: a count, a key, keys.
void WriteCountKeyAndKeys(EntityArchive& archive, std::int32_t count, CEntityKey key,
                          const std::vector<CEntityKey>& keys)
{
    archive.WriteValue(count);
    archive.WriteKey(key);
    archive.WriteKeys(keys);
}

void ReadCountKeyAndKeys(EntityArchive& archive, std::int32_t& count, CEntityKey& key,
                         std::vector<CEntityKey>& keys)
{
    archive.ReadValue(count);
    archive.ReadKey(key);
    archive.ReadKeys(keys);
}

void AddKeys(MSet<CEntityKey>& keys, const std::vector<CEntityKey>& added)
{
    for (const CEntityKey key : added)
        keys.Add(key);
}

// A count read from the record, checked against the values it announces.
std::int32_t ReadCount(CVDARecordPtr& record, std::int64_t valuesEach)
{
    const std::int32_t count = record.ReadInteger();
    record.RequireValues(static_cast<std::int64_t>(count) * valuesEach);
    return count;
}

std::size_t Reserved(std::int32_t count)
{
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// count reals appended to values; the record holds them (checked first).
void ReadReals(CVDARecordPtr& record, std::int64_t count, std::vector<double>& values)
{
    record.RequireValues(count);
    for (std::int64_t i = 0; i < count; ++i)
        values.push_back(record.ReadReal());
}

// sum a_j s^j by Horner; zero for no coefficients.
double Polynomial(const std::vector<double>& a, std::size_t order, double s)
{
    double value = 0;
    for (std::size_t j = order; j-- > 0;)
        value = value * s + a[j];
    return value;
}
}  // namespace

bool CVDABase::InputVDARecord(CVDARecordPtr& record)
{
    EntityList newKeys(false);
    return InputVDARecord(record, newKeys);
}

void CVDABase::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    archive.WriteGeometryBase(*this);
}

void CVDABase::Load(EntityArchive& archive)
{
    RequireVersion(archive);
    archive.ReadGeometryBase(*this);
}

void CVDABase::SaveHead(EntityArchive& archive)
{
    archive.WriteUInt32(kVersion1);
    CVDABase::Save(archive);
}

void CVDABase::LoadHead(EntityArchive& archive)
{
    RequireVersion(archive);
    CVDABase::Load(archive);
}

void CVDABase::LogMessage(std::int32_t level, int id, ...) const
{
    std::va_list args;
    va_start(args, id);
    CString text;
    LoadMessageTextV(text, id, args);
    va_end(args);
    const ILogContext* context = GetDatabase();
    if (!context)
        context = GetThreadLogContext();
    CLogFilePtr(level, context).AppendString(text);
}

CString CVDABase::Name() const
{
    if (!GetDatabase() || GetKey() == kNoEntity)
        return {};
    CEntityAttributesHolderR attributes;
    attributes.OpenForEntity(*this);
    return attributes->name;
}

bool VDAPoint::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    point = ReadPoint(record);
    return true;
}

void VDAPoint::Save(EntityArchive& archive)
{
    SaveHead(archive);
    WritePoint(archive, point);
}

void VDAPoint::Load(EntityArchive& archive)
{
    LoadHead(archive);
    ReadPoint(archive, point);
}

bool VDACircularArc::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    centre = ReadPoint(record);
    radius = record.ReadReal();
    axis1 = ReadPoint(record);
    axis2 = ReadPoint(record);
    startAngle = record.ReadReal();
    endAngle = record.ReadReal();
    return true;
}

void VDACircularArc::Save(EntityArchive& archive)
{
    SaveHead(archive);
    WritePoint(archive, centre);
    archive.WriteValue(radius);
    WritePoint(archive, axis1);
    WritePoint(archive, axis2);
    archive.WriteValue(startAngle).WriteValue(endAngle);
}

void VDACircularArc::Load(EntityArchive& archive)
{
    LoadHead(archive);
    ReadPoint(archive, centre);
    archive.ReadValue(radius);
    ReadPoint(archive, axis1);
    ReadPoint(archive, axis2);
    archive.ReadValue(startAngle).ReadValue(endAngle);
}

bool VDATMatrix::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    for (double& value : values)
        value = record.ReadReal();
    return true;
}

void VDATMatrix::Save(EntityArchive& archive)
{
    SaveHead(archive);
    for (const double value : values)
        archive.WriteValue(value);
}

void VDATMatrix::Load(EntityArchive& archive)
{
    LoadHead(archive);
    for (double& value : values)
        archive.ReadValue(value);
}

bool VDAPointSequence::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    count = ReadCount(record, 3);
    for (std::vector<double>* list : {&x, &y, &z})
        list->reserve(Reserved(count));
    for (std::int32_t i = 0; i < count; ++i)
        for (std::vector<double>* list : {&x, &y, &z})
            list->push_back(record.ReadReal());
    return true;
}

void VDAPointSequence::Save(EntityArchive& archive)
{
    SaveHead(archive);
    archive.WriteValue(count);
    for (const std::vector<double>* list : {&x, &y, &z})
        WriteRealArray(archive, *list);
}

void VDAPointSequence::Load(EntityArchive& archive)
{
    LoadHead(archive);
    archive.ReadValue(count);
    for (std::vector<double>* list : {&x, &y, &z})
        ReadRealArray(archive, *list);
}

bool VDAPointVectorSequence::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    count = ReadCount(record, 6);
    for (std::vector<double>* list : {&x, &y, &z, &vx, &vy, &vz})
        list->reserve(Reserved(count));
    for (std::int32_t i = 0; i < count; ++i)
        for (std::vector<double>* list : {&x, &y, &z, &vx, &vy, &vz})
            list->push_back(record.ReadReal());
    return true;
}

void VDAPointVectorSequence::Save(EntityArchive& archive)
{
    SaveHead(archive);
    archive.WriteValue(count);
    for (const std::vector<double>* list : {&x, &y, &z, &vx, &vy, &vz})
        WriteRealArray(archive, *list);
}

void VDAPointVectorSequence::Load(EntityArchive& archive)
{
    LoadHead(archive);
    archive.ReadValue(count);
    for (std::vector<double>* list : {&x, &y, &z, &vx, &vy, &vz})
        ReadRealArray(archive, *list);
}

bool VDAGroup::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    count = ReadCount(record, 1);
    members.reserve(Reserved(count));
    for (std::int32_t i = 0; i < count; ++i)
        members.push_back(record.ReadReference());
    return true;
}

void VDAGroup::Save(EntityArchive& archive)
{
    SaveHead(archive);
    archive.WriteValue(count);
    archive.WriteKeys(members);
}

void VDAGroup::Load(EntityArchive& archive)
{
    LoadHead(archive);
    archive.ReadValue(count);
    archive.ReadKeys(members);
}

bool VDATList::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    matrixKey = record.ReadReference();
    count = ReadCount(record, 1);
    members.reserve(Reserved(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const CEntityKey member = record.ReadReference();
        members.push_back(member);
        // The list is held for writing by its reader: opening it again would
        // wait on itself.
        if (member == GetKey() && member != kNoEntity) {
            SetTransformKey(matrixKey);
            continue;
        }
        CTypedDtbObjectPtrW<CVDABase> element;
        element.Attach(GetDatabase(), member);
        element->SetTransformKey(matrixKey);
    }
    return true;
}

void VDATList::Save(EntityArchive& archive)
{
    SaveHead(archive);
    WriteCountKeyAndKeys(archive, count, matrixKey, members);
}

void VDATList::Load(EntityArchive& archive)
{
    LoadHead(archive);
    ReadCountKeyAndKeys(archive, count, matrixKey, members);
}

bool VDACurve::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    count = ReadCount(record, 1);
    parameters.reserve(Reserved(count) + 1);
    ReadReals(record, static_cast<std::int64_t>(Reserved(count)) + 1, parameters);
    for (std::vector<std::vector<double>>* list : {&x, &y, &z})
        list->reserve(Reserved(count));
    orders.reserve(Reserved(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t k = ReadCount(record, 3);
        orders.push_back(k);
        for (std::vector<std::vector<double>>* list : {&x, &y, &z}) {
            list->emplace_back();
            list->back().reserve(Reserved(k));
            ReadReals(record, k, list->back());
        }
    }
    return true;
}

void VDACurve::Save(EntityArchive& archive)
{
    SaveHead(archive);
    archive.WriteValue(count);
    WriteIntArray(archive, orders);
    WriteRealArray(archive, parameters);
    for (const std::vector<std::vector<double>>* list : {&x, &y, &z})
        WriteRealArrays(archive, *list);
}

void VDACurve::Load(EntityArchive& archive)
{
    LoadHead(archive);
    archive.ReadValue(count);
    ReadIntArray(archive, orders);
    ReadRealArray(archive, parameters);
    for (std::vector<std::vector<double>>* list : {&x, &y, &z})
        ReadRealArrays(archive, *list);
}

bool VDASurface::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    nu = ReadCount(record, 1);
    nv = ReadCount(record, 1);
    const std::int64_t patches = static_cast<std::int64_t>(Reserved(nu)) * Reserved(nv);
    // Two orders a patch, and one coefficient at least.
    record.RequireValues(patches * 3);
    ReadReals(record, static_cast<std::int64_t>(Reserved(nu)) + 1, uParameters);
    ReadReals(record, static_cast<std::int64_t>(Reserved(nv)) + 1, vParameters);
    for (std::vector<std::int32_t>* list : {&uOrders, &vOrders})
        list->reserve(static_cast<std::size_t>(patches));
    for (std::vector<std::vector<double>>* list : {&x, &y, &z})
        list->reserve(static_cast<std::size_t>(patches));
    for (std::int64_t patch = 0; patch < patches; ++patch) {
        const std::int32_t ku = ReadCount(record, 1);
        const std::int32_t kv = ReadCount(record, 1);
        uOrders.push_back(ku);
        vOrders.push_back(kv);
        const std::int64_t each = static_cast<std::int64_t>(Reserved(ku)) * Reserved(kv);
        record.RequireValues(each * 3);
        for (std::vector<std::vector<double>>* list : {&x, &y, &z}) {
            list->emplace_back();
            list->back().reserve(static_cast<std::size_t>(each));
            ReadReals(record, each, list->back());
        }
    }
    if (nu > 0 && nv > 0)
        return true;
    LogMessage(kLogError, kMsgVDAInvalidPatches, Name().c_str(), nu, nv);
    return false;
}

Cxyz<double> VDASurface::PatchTerm(double a, double b, std::int32_t i, std::int32_t j, int du,
                                   int dv) const
{
    const auto patch = static_cast<std::size_t>(i + j * nu);
    const std::int32_t ku = uOrders[patch];
    const std::int32_t kv = vOrders[patch];
    // A derivative of a power below the order is zero.
    if (ku <= du || kv <= dv || ku <= 0 || kv <= 0)
        return {0, 0, 0};
    const double* lists[3] = {x[patch].data(), y[patch].data(), z[patch].data()};
    double out[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        double value = 0;
        for (std::int32_t q = kv; q-- > dv;) {
            double row = 0;
            for (std::int32_t p = ku; p-- > du;)
                row = row * a + (du ? p : 1) * lists[axis][q * ku + p];
            value = value * b + (dv ? q : 1) * row;
        }
        out[axis] = value;
    }
    return {out[0], out[1], out[2]};
}

Cxyz<double> VDASurface::PatchPosition(double a, double b, std::int32_t i, std::int32_t j) const
{
    return PatchTerm(a, b, i, j, 0, 0);
}

Cxyz<double> VDASurface::PatchDerivativeU(double a, double b, std::int32_t i, std::int32_t j) const
{
    return PatchTerm(a, b, i, j, 1, 0);
}

Cxyz<double> VDASurface::PatchDerivativeV(double a, double b, std::int32_t i, std::int32_t j) const
{
    return PatchTerm(a, b, i, j, 0, 1);
}

void VDASurface::Save(EntityArchive& archive)
{
    SaveHead(archive);
    archive.WriteValue(nu).WriteValue(nv);
    WriteIntArray(archive, uOrders);
    WriteIntArray(archive, vOrders);
    WriteRealArray(archive, uParameters);
    WriteRealArray(archive, vParameters);
    for (const std::vector<std::vector<double>>* list : {&x, &y, &z})
        WriteRealArrays(archive, *list);
}

void VDASurface::Load(EntityArchive& archive)
{
    LoadHead(archive);
    archive.ReadValue(nu).ReadValue(nv);
    ReadIntArray(archive, uOrders);
    ReadIntArray(archive, vOrders);
    ReadRealArray(archive, uParameters);
    ReadRealArray(archive, vParameters);
    for (std::vector<std::vector<double>>* list : {&x, &y, &z})
        ReadRealArrays(archive, *list);
}

bool VDACurveOnSurface::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    const CEntityKey surface = record.ReadReference();
    const CEntityKey curve = record.ReadReference();
    surfaceKey = surface;
    curveKey = curve;
    s1 = record.ReadReal();
    s2 = record.ReadReal();
    count = ReadCount(record, 1);
    ReadReals(record, static_cast<std::int64_t>(Reserved(count)) + 1, parameters);
    orders.reserve(Reserved(count));
    for (std::vector<std::vector<double>>* list : {&u, &v})
        list->reserve(Reserved(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t k = ReadCount(record, 2);
        orders.push_back(k);
        for (std::vector<std::vector<double>>* list : {&u, &v}) {
            list->emplace_back();
            list->back().reserve(Reserved(k));
            ReadReals(record, k, list->back());
        }
    }
    return true;
}

Cxyz<double> VDACurveOnSurface::SegmentPosition(double s, std::int32_t index) const
{
    const auto segment = static_cast<std::size_t>(index);
    const std::int32_t k = orders[segment];
    if (k <= 0)
        return {0, 0, 0};
    const auto order = static_cast<std::size_t>(k);
    return {Polynomial(u[segment], order, s), Polynomial(v[segment], order, s), 0};
}

void VDACurveOnSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(surfaceKey);
    keys.Add(curveKey);
}

void VDACurveOnSurface::Save(EntityArchive& archive)
{
    SaveHead(archive);
    archive.WriteValue(count);
    WriteIntArray(archive, orders);
    WriteRealArray(archive, parameters);
    archive.WriteKey(surfaceKey);
    archive.WriteKey(curveKey);
    archive.WriteValue(s1).WriteValue(s2);
    WriteRealArrays(archive, u);
    WriteRealArrays(archive, v);
}

void VDACurveOnSurface::Load(EntityArchive& archive)
{
    LoadHead(archive);
    archive.ReadValue(count);
    ReadIntArray(archive, orders);
    ReadRealArray(archive, parameters);
    archive.ReadKey(surfaceKey);
    archive.ReadKey(curveKey);
    archive.ReadValue(s1).ReadValue(s2);
    ReadRealArrays(archive, u);
    ReadRealArrays(archive, v);
}

bool VDAClosedCurveSetOnSurface::InputVDARecord(CVDARecordPtr&, EntityList&)
{
    // Read through its face.
    return false;
}

void VDAClosedCurveSetOnSurface::ReadClosedCurveSet(CVDARecordPtr& record, CEntityKey surface)
{
    surfaceKey = surface;
    count = ReadCount(record, 3);
    members.reserve(Reserved(count));
    cumulative.reserve(Reserved(count) + 1);
    starts.reserve(Reserved(count));
    ends.reserve(Reserved(count));
    cumulative.push_back(0);
    for (std::int32_t i = 0; i < count; ++i) {
        members.push_back(record.ReadReference());
        const double start = record.ReadReal();
        const double end = record.ReadReal();
        starts.push_back(start);
        ends.push_back(end);
        cumulative.push_back(cumulative.back() + std::abs(end - start));
    }
}

void VDAClosedCurveSetOnSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(surfaceKey);
    AddKeys(keys, members);
}

void VDAClosedCurveSetOnSurface::Save(EntityArchive& archive)
{
    SaveHead(archive);
    archive.WriteValue(count);
    archive.WriteKey(surfaceKey);
    archive.WriteKeys(members);
    for (const std::vector<double>* list : {&cumulative, &starts, &ends})
        WriteRealArray(archive, *list);
}

void VDAClosedCurveSetOnSurface::Load(EntityArchive& archive)
{
    LoadHead(archive);
    archive.ReadValue(count);
    archive.ReadKey(surfaceKey);
    archive.ReadKeys(members);
    for (std::vector<double>* list : {&cumulative, &starts, &ends})
        ReadRealArray(archive, *list);
}

bool VDABoundedSurface::InputVDARecord(CVDARecordPtr& record, EntityList& newKeys)
{
    surfaceKey = record.ReadReference();
    count = ReadCount(record, 1);
    boundaries.reserve(Reserved(count));
    CEntityDatabase& database = *GetDatabase();
    for (std::int32_t i = 0; i < count; ++i) {
        CEntityKey key = database.GetEntityStore().NewKey();
        if (!database.CreateEntity(kTypeVDAClosedCurveSetOnSurface, key))
            ThrowSourceLocationException(kMsgFailedToCreateEntity);
        {
            CTypedDtbObjectPtrW<VDAClosedCurveSetOnSurface> set;
            set.Attach(&database, key);
            boundaries.push_back(key);
            newKeys.Add(key);
            set->SetSourceKey(GetSourceKey());
            set->ReadClosedCurveSet(record, surfaceKey);
        }
        database.GetEntityStore().CommitEntity(key);
    }
    return true;
}

void VDABoundedSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(surfaceKey);
    AddKeys(keys, boundaries);
}

void VDABoundedSurface::CollectBoundaryKeys(MSet<CEntityKey>& keys)
{
    AddKeys(keys, boundaries);
}

void VDABoundedSurface::Save(EntityArchive& archive)
{
    SaveHead(archive);
    WriteCountKeyAndKeys(archive, count, surfaceKey, boundaries);
}

void VDABoundedSurface::Load(EntityArchive& archive)
{
    LoadHead(archive);
    ReadCountKeyAndKeys(archive, count, surfaceKey, boundaries);
}

bool VDATopSurface::InputVDARecord(CVDARecordPtr& record, EntityList&)
{
    // A pair is two sides of a face and a count each, and its code.
    count = ReadCount(record, 5);
    const std::size_t sides = 2 * Reserved(count);
    curveCounts.reserve(sides);
    faceKeys.reserve(sides);
    for (std::vector<std::vector<double>>* list : {&starts, &ends})
        list->reserve(sides);
    curveKeys.reserve(sides);
    continuity.reserve(Reserved(count));
    for (std::int32_t pair = 0; pair < count; ++pair) {
        for (int side = 0; side < 2; ++side) {
            faceKeys.push_back(record.ReadReference());
            const std::int32_t curves = ReadCount(record, 3);
            curveCounts.push_back(curves);
            curveKeys.emplace_back();
            starts.emplace_back();
            ends.emplace_back();
            curveKeys.back().reserve(Reserved(curves));
            starts.back().reserve(Reserved(curves));
            ends.back().reserve(Reserved(curves));
            for (std::int32_t c = 0; c < curves; ++c) {
                curveKeys.back().push_back(record.ReadReference());
                starts.back().push_back(record.ReadReal());
                ends.back().push_back(record.ReadReal());
            }
        }
        continuity.push_back(record.ReadInteger());
    }
    return true;
}

void VDATopSurface::Save(EntityArchive& archive)
{
    SaveHead(archive);
    archive.WriteValue(count);
    WriteIntArray(archive, curveCounts);
    archive.WriteKeys(faceKeys);
    archive.WriteKeyLists(curveKeys);
    WriteRealArrays(archive, starts);
    WriteRealArrays(archive, ends);
    WriteIntArray(archive, continuity);
}

void VDATopSurface::Load(EntityArchive& archive)
{
    LoadHead(archive);
    archive.ReadValue(count);
    ReadIntArray(archive, curveCounts);
    archive.ReadKeys(faceKeys);
    archive.ReadKeyLists(curveKeys);
    ReadRealArrays(archive, starts);
    ReadRealArrays(archive, ends);
    ReadIntArray(archive, continuity);
}
