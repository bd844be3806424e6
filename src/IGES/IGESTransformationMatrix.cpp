#include "IGES/IGESTransformationMatrix.h"

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "IGES/IGESMessages.h"

void IGESTransformationMatrix::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    // Row by row, then the translation: not the IGES parameter order.
    for (const double value :
         {R11, R12, R13, R21, R22, R23, R31, R32, R33, T1, T2, T3, determinant})
        archive.WriteValue(value);
}

void IGESTransformationMatrix::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    for (double* value :
         {&R11, &R12, &R13, &R21, &R22, &R23, &R31, &R32, &R33, &T1, &T2, &T3, &determinant})
        archive.ReadValue(*value);
}

void IGESTransformationMatrix::Update()
{
    const std::int32_t form = formNumber;
    if (form != 0 && form != 1 && form != 10 && form != 11 && form != 12)
        // A matrix not yet in a database logs to the thread's context.
        CLogFilePtr(kLogWarning, GetDatabase() ? GetDatabase() : GetThreadDatabase())
            .AppendString(MessageText(kMsgIGESInvalidFormNumber, sequenceNumber, form));
    determinant = R11 * (R22 * R33 - R23 * R32) - R12 * (R21 * R33 - R31 * R23) +
                  R13 * (R21 * R32 - R31 * R22);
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
