#include "IGES/IGESTransformationMatrix.h"

#include <set>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/TextInputOutputFile.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "IGES/IGESMessages.h"
#include "Kavrel/KVRecordPtr.h"
#include "VDA/VDARecordPtr.h"
#include "IGES/IGESRecordPtr.h"
#include "IGES/IGESTransformationIndex.h"
#include "Templates/EntityHolder.h"

namespace {

double* Fields(IGESTransformationMatrix& m, int i)
{
    double* const fields[13] = {&m.R11, &m.R12, &m.R13, &m.R21, &m.R22, &m.R23,        &m.R31,
                                &m.R32, &m.R33, &m.T1,  &m.T2,  &m.T3,  &m.determinant};
    return fields[i];
}
}  // namespace

SMatrixValues MatrixValues(const IGESTransformationMatrix& m)
{
    return {{m.R11, m.R12, m.R13, m.R21, m.R22, m.R23, m.R31, m.R32, m.R33, m.T1, m.T2, m.T3,
             m.determinant}};
}

void IGESTransformationMatrix::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    // Row by row, then the translation: not the IGES parameter order.
    for (const double value : MatrixValues(*this).values)
        archive.WriteValue(value);
}

void IGESTransformationMatrix::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    for (int i = 0; i < 13; ++i)
        archive.ReadValue(*Fields(*this, i));
}

bool IGESTransformationMatrix::CheckDirectoryEntry(CIGESFile& file)
{
    ClearNonGeometricDirectoryData(true);
    return CheckStatus(file, "********");
}

bool IGESTransformationMatrix::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    // The parents were fixed by the directory pass; a loop among them has no
    // outermost matrix to apply last.
    if (GetTransformKey() != kNoEntity &&
        TransformationChainLoops(*GetDatabase(), GetTransformKey(), GetKey())) {
        LogMessage(kLogError, kMsgIGESTransformationCycle, sequenceNumber);
        return false;
    }
    for (double* value : {&R11, &R12, &R13, &T1, &R21, &R22, &R23, &T2, &R31, &R32, &R33, &T3})
        *value = record.ReadReal();
    EndParameters(record);
    Update();
    return true;
}

bool IGESTransformationMatrix::InputVDARecord(CVDARecordPtr& record)
{
    for (double* value : {&R11, &R12, &R13, &R21, &R22, &R23, &R31, &R32, &R33, &T1, &T2, &T3})
        *value = record.ReadReal();
    Update();
    return true;
}

void IGESTransformationMatrix::ReadFloatMatrix(CKVRecordPtr& record)
{
    double* const columns[4][3] = {
        {&R11, &R21, &R31}, {&R12, &R22, &R32}, {&R13, &R23, &R33}, {&T1, &T2, &T3}};
    for (auto& column : columns)
        for (int row = 0; row < 4; ++row) {
            const float value = record.ReadFloat();
            if (row < 3)
                *column[row] = value;
        }
    Update();
}

void IGESTransformationMatrix::SetRotation(const SAngleTriple& angles)
{
    const Quaternion q = QuaternionFromEulerAngles(angles);
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    R11 = 1 - 2 * (y * y + z * z);
    R12 = 2 * (x * y + w * z);
    R13 = 2 * (x * z - w * y);
    R21 = 2 * (x * y - w * z);
    R22 = 1 - 2 * (x * x + z * z);
    R23 = 2 * (y * z + w * x);
    R31 = 2 * (x * z + w * y);
    R32 = 2 * (y * z - w * x);
    R33 = 1 - 2 * (x * x + y * y);
    T1 = T2 = T3 = 0;
    Update();
}

void IGESTransformationMatrix::Update()
{
    const std::int32_t form = formNumber;
    if (form != 0 && form != 1 && form != 10 && form != 11 && form != 12)
        LogMessage(kLogWarning, kMsgIGESInvalidFormNumber, sequenceNumber, form);
    determinant = R11 * (R22 * R33 - R23 * R32) - R12 * (R21 * R33 - R31 * R23) +
                  R13 * (R21 * R32 - R31 * R22);
    NoteTransformationValues(*this);
}

bool IGESTransformationMatrix::IsIdentity() const
{
    // Written as "not different" so that a NaN does not count as a change.
    const auto differs = [](double value, double expected) {
        return value < expected || value > expected;
    };
    return !(differs(R11, 1) || differs(R12, 0) || differs(R13, 0) || differs(R21, 0) ||
             differs(R22, 1) || differs(R23, 0) || differs(R31, 0) || differs(R32, 0) ||
             differs(R33, 1) || differs(T1, 0) || differs(T2, 0) || differs(T3, 0) ||
             differs(determinant, 1));
}

Cxyz<double> IGESTransformationMatrix::ApplyMatrix(const Cxyz<double>& p) const
{
    return {R11 * p.x + R12 * p.y + R13 * p.z + T1, R21 * p.x + R22 * p.y + R23 * p.z + T2,
            R31 * p.x + R32 * p.y + R33 * p.z + T3};
}

Cxyz<double> IGESTransformationMatrix::ApplyRotation(const Cxyz<double>& v) const
{
    return {R11 * v.x + R12 * v.y + R13 * v.z, R21 * v.x + R22 * v.y + R23 * v.z,
            R31 * v.x + R32 * v.y + R33 * v.z};
}

namespace {
// The first matching matrix in ascending key order, read one by one.
CEntityKey ScanForTransformation(CEntityDatabase& database, const SMatrixValues& values,
                                 CEntityKey parentKey)
{
    const EntityList matrices =
        database.GetEntityStore().GetKeysOfType(kTypeIGESTransformationMatrix);
    for (const CEntityKey key : matrices.Elements()) {
        CEntityHolderR<IGESTransformationMatrix> matrix(&database, key);
        if (matrix->GetTransformKey() != parentKey)
            continue;
        const SMatrixValues known = MatrixValues(*matrix);
        bool same = true;
        for (int i = 0; i < 13 && same; ++i)
            same = known.values[i] == values.values[i];
        if (same)
            return key;
    }
    return kNoEntity;
}
}  // namespace

CEntityKey FindOrCreateTransformation(CEntityDatabase& database, const IGESBase& templateEntity,
                                      const SMatrixValues& values, CEntityKey parentKey)
{
    CTransformationIndexScope* index = CTransformationIndexScope::Active(&database);
    const CEntityKey found =
        index ? index->Find(parentKey, values) : ScanForTransformation(database, values, parentKey);
    if (found != kNoEntity)
        return found;
    CEntityKey key = kNoEntity;
    CEntityHolderW<IGESTransformationMatrix> matrix(&database, kTypeIGESTransformationMatrix, key);
    matrix->SetSourceKey(templateEntity.GetSourceKey());
    {
        CEntityAttributesHolderR from;
        from.OpenForEntity(templateEntity);
        CEntityAttributesHolderW to(*matrix.Get());
        to->CopySettingsFrom(*from);
    }
    matrix->SetTransformKey(parentKey);
    for (int i = 0; i < 13; ++i)
        *Fields(*matrix, i) = values.values[i];
    if (index) {
        index->Note(key, parentKey, values);
        index->NoteMade(key);
    }
    return key;
}

CEntityKey ComposeTransformation(const IGESBase& entity, CEntityKey& outerKey)
{
    if (outerKey == kNoEntity)
        return entity.GetTransformKey();
    if (entity.GetTransformKey() == kNoEntity)
        return outerKey;
    CEntityDatabase& database = *entity.GetDatabase();
    // The chain nearest first, then composed from its top down, one matrix
    // held at a time.
    std::vector<CEntityKey> chain;
    std::set<CEntityKey> passed;
    for (CEntityKey key = entity.GetTransformKey(); key != kNoEntity;) {
        if (!passed.insert(key).second)
            ThrowSourceLocationException(kMsgBadInputData);
        chain.push_back(key);
        CEntityHolderR<IGESTransformationMatrix> matrix(&database, key);
        key = matrix->GetTransformKey();
    }
    CEntityKey parent = outerKey;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        CEntityHolderR<IGESTransformationMatrix> matrix(&database, *it);
        const SMatrixValues values = MatrixValues(*matrix);
        const IGESTransformationMatrix& held = *matrix;
        parent = FindOrCreateTransformation(database, held, values, parent);
    }
    return parent;
}

bool TransformationChainLoops(CEntityDatabase& database, CEntityKey key, CEntityKey heldKey)
{
    std::set<CEntityKey> passed;
    if (heldKey != kNoEntity)
        passed.insert(heldKey);
    while (key != kNoEntity) {
        if (!passed.insert(key).second)
            return true;
        CDtbObjectPtrR<CEntityBase> entity = database.AcquireForRead(key, true);
        const auto* geometry = dynamic_cast<const CGeometryBase*>(entity.Get());
        if (!geometry)
            return false;
        key = geometry->GetTransformKey();
    }
    return false;
}
