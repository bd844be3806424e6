/*
 * Reads planes, surfaces of revolution and point-and-normal planes from IGES parameter records,
 * and moves them to and from the entity archive. Each ReadParameters takes its values in record
 * order, closes the record with EndParameters and leaves the fields ready for use; input it can't
 * accept raises an exception. A bounded plane also makes two further entities that point back at
 * it. Load takes back what Save wrote in exactly the same order, without checking or deriving
 * anything again, so a field added to one must be added at the same place in the other.
 */
#include "IGES/IGESSurfaces.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MathConstants.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Templates/EntityHolder.h"
#include "IGES/IGESRecordPtr.h"

namespace {
void WritePoint(EntityArchive& archive, const Cxyz<double>& p)
{
    archive.WriteValue(p.x).WriteValue(p.y).WriteValue(p.z);
}

// Takes the coordinates in the order WritePoint puts them: x, y, z.
void ReadPoint(EntityArchive& archive, Cxyz<double>& p)
{
    archive.ReadValue(p.x).ReadValue(p.y).ReadValue(p.z);
}

// A sweep past a full turn by more than this covers the surface again: the
// float epsilon times 10, the slack a full turn is recognised with.
constexpr double kPastFullTurn = 1.1920928955078125e-06;  // radians
}  // namespace

bool IGESPlane::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckUnstyledGeometryDirectory(file, "??????**");
}

bool IGESPlane::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created)
{
    for (double* value : {&coefficientA, &coefficientB, &coefficientC, &coefficientD})
        *value = record.ReadReal();
    boundaryKey = record.ReadPointer();
    for (double* value : {&symbolX, &symbolY, &symbolZ, &symbolSize})
        *value = record.ReadReal();
    EndParameters(record);
    // The form can wait until the record is closed because the parameter layout is the same for
    // all three forms.
    RequireForm(-1, 1);
    // Before anything is made: a plane without a normal fails alone.
    if (coefficientA == 0 && coefficientB == 0 && coefficientC == 0) {
        LogMessage(kLogError, kMsgIGESPlaneZero, sequenceNumber);
        ThrowSourceLocationException("IGESGeometry\\IGESPlane", 169, kMsgBadInputData);
    }
    if (formNumber == 0 && boundaryKey != kNoEntity) {
        // Only a warning: the boundary key stays set, so GetReferencedKeys still reports it and
        // Save still writes it, but no trimmed surface is made.
        LogMessage(kLogWarning, kMsgIGESUnboundedPlaneBoundary, sequenceNumber);
    } else if (formNumber != 0 && boundaryKey == kNoEntity) {
        LogMessage(kLogWarning, kMsgIGESBoundedPlaneNoBoundary, sequenceNumber);
        // From here on the plane counts as unbounded, in the archive as well.
        formNumber = 0;
    } else if (formNumber != 0) {
        MakeTrimmedSurface(created);
    }
    const Cxyz<double> abc{coefficientA, coefficientB, coefficientC};
    normal = UnitOrZero(abc);
    // The point of the plane nearest the origin. For 2z = 6, abc is (0, 0, 2) and its squared
    // length 4, so the factor is 6 / 4 = 1.5 and the point (0, 0, 3). The check for all-zero
    // coefficients above keeps 0 / 0 out of this line.
    planePoint = abc * (coefficientD / LengthSquared(abc));
    const Cxyz<double> auxiliary = DefaultAxialReference(normal);
    frameU = UnitOrZero(Cross(auxiliary, normal));
    // Because V is U cross normal, U cross V points against the normal: with normal (0, 0, 1) and
    // U (1, 0, 0), V is (0, -1, 0).
    frameV = UnitOrZero(Cross(frameU, normal));
    return true;
}

// Called from ReadParameters once the boundary key is known to be set and the form is 1 or -1. It
// uses the plane's key, form and directory data but none of the computed vectors, which are still
// unset at that point.
void IGESPlane::MakeTrimmedSurface(MSet<CEntityKey>& created)
{
    CEntityDatabase* database = GetDatabase();
    // Starts as kNoEntity and receives the key of the new curve from the holder; the trimmed
    // surface below refers to the curve by it. The inner scope ends both holders before that
    // surface is made.
    CEntityKey curveKey = kNoEntity;
    {
        CEntityHolderW<IGESCurveonaParametricSurface> curve(
            database, kTypeIGESCurveonaParametricSurface, curveKey);
        CEntityHolderR<IGESBase> boundary(database, boundaryKey);
        // The curve takes its display data, source key and status from the boundary, while the
        // trimmed surface further down takes them from the plane.
        curve->CopyDisplayData(*boundary);
        curve->SetSourceKey(boundary->GetSourceKey());
        curve->formNumber = 0;
        curve->SetStatusNumber(boundary->statusNumber);
        // Set after SetStatusNumber, so that the boundary's own status does not replace these two
        // values.
        curve->subordinateSwitch = 1;
        curve->entityUseFlag = 5;
        curve->sequenceNumber = sequenceNumber;
        curve->surfaceKey = GetKey();
        curve->modelCurveKey = boundaryKey;
        // In the IGES standard, 2 prefers the model-space curve, the only curve given here.
        curve->preference = 2;
    }
    CEntityKey trimmedKey = kNoEntity;
    {
        CEntityHolderW<IGESTrimmedParametricSurface> trimmed(
            database, kTypeIGESTrimmedParametricSurface, trimmedKey);
        trimmed->CopyDisplayData(*this);
        trimmed->SetSourceKey(GetSourceKey());
        trimmed->formNumber = 0;
        trimmed->SetStatusNumber(statusNumber);
        trimmed->entityUseFlag = 0;
        trimmed->sequenceNumber = sequenceNumber;
        trimmed->SurfaceKey = GetKey();
        // Form 1 keeps what lies inside the curve, so the curve is the outer boundary. Form -1
        // cuts a hole, so it becomes the single inner boundary and the outer boundary fields keep
        // their initial values.
        if (formNumber == 1) {
            trimmed->OuterBoundaryFlag = 1;
            trimmed->OuterBoundaryKey = curveKey;
        } else {
            trimmed->InnerBoundaryCount = 1;
            trimmed->InnerBoundaryKeys = {curveKey};
        }
    }
    created.Add(curveKey);
    created.Add(trimmedKey);
}

bool IGESPlaneSurface::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "**????**");
}

bool IGESPlaneSurface::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    // Checked before any pointer is read, since the form decides whether the record holds a third
    // one.
    RequireForm(0, 1);
    LocationKey = record.ReadPointer();
    NormalKey = record.ReadPointer();
    ReferenceDirectionKey = formNumber == 1 ? record.ReadPointer() : kNoEntity;
    EndParameters(record);
    return true;
}

void IGESPlaneSurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    // The reference direction is written for form 0 too, as kNoEntity, so the archive layout does
    // not depend on the form.
    archive.WriteKey(LocationKey).WriteKey(NormalKey).WriteKey(ReferenceDirectionKey);
}

void IGESPlaneSurface::Load(EntityArchive& archive)
{
    // The version is the first value Save writes, so it has to be consumed before the base data.
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadKey(LocationKey).ReadKey(NormalKey).ReadKey(ReferenceDirectionKey);
}

// Reports the boundary only. The curve and trimmed surface made for a bounded plane refer to the
// plane, not the other way round.
void IGESPlane::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    if (boundaryKey != kNoEntity)
        keys.Add(boundaryKey);
}

void IGESPlane::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteValue(coefficientA)
        .WriteValue(coefficientB)
        .WriteValue(coefficientC)
        .WriteValue(coefficientD);
    archive.WriteKey(boundaryKey);
    archive.WriteValue(symbolX).WriteValue(symbolY).WriteValue(symbolZ).WriteValue(symbolSize);
    // Load walks the same four vectors in this order; reordering one list alone would swap vectors
    // without any error.
    for (const Cxyz<double>* p : {&normal, &frameU, &frameV, &planePoint})
        WritePoint(archive, *p);
}

void IGESPlane::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadValue(coefficientA)
        .ReadValue(coefficientB)
        .ReadValue(coefficientC)
        .ReadValue(coefficientD);
    archive.ReadKey(boundaryKey);
    archive.ReadValue(symbolX).ReadValue(symbolY).ReadValue(symbolZ).ReadValue(symbolSize);
    for (Cxyz<double>* p : {&normal, &frameU, &frameV, &planePoint})
        ReadPoint(archive, *p);
}

bool IGESSurfaceofRevolution::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "??????**");
}

bool IGESSurfaceofRevolution::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    axisLineKey = record.ReadPointer();
    generatrixKey = record.ReadPointer();
    startAngle = record.ReadReal();
    terminateAngle = record.ReadReal();
    EndParameters(record);
    CheckForm(0, 0, 0);
    // Written as a negated comparison so that a NaN angle is rejected as well; equal angles pass.
    if (!(terminateAngle >= startAngle)) {
        LogMessage(kLogError, kMsgIGESRevolutionAngles, sequenceNumber, startAngle, terminateAngle);
        ThrowSourceLocationException("IGESGeometry\\IGESSurfaceOfRevolution", 68, kMsgBadInputData);
    }
    // Past one turn the surface only covers itself again, and a tessellation
    // of the whole sweep stacks facet upon facet. The end nearer 0 stays, so
    // that trims drawn near it still lie on the surface.
    if (terminateAngle - startAngle > TwoPi + kPastFullTurn) {
        // Copies for the warning, since one of the angles is about to be overwritten. A sweep from
        // 0 to 7 becomes 0 to 6.283, one from -7 to 0 becomes -6.283 to 0. On a tie the start
        // stays: -4 to 4 becomes -4 to 2.283.
        const double start = startAngle, terminate = terminateAngle;
        if (std::abs(startAngle) <= std::abs(terminateAngle))
            terminateAngle = startAngle + TwoPi;
        else
            startAngle = terminateAngle - TwoPi;
        LogMessage(kLogWarning, kMsgIGESRevolutionPastFullTurn, sequenceNumber, start, terminate,
                   startAngle, terminateAngle);
    }
    return true;
}

// Both keys are added just as they were read, kNoEntity included, whereas the plane leaves out an
// unset boundary.
void IGESSurfaceofRevolution::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(axisLineKey);
    keys.Add(generatrixKey);
}

void IGESSurfaceofRevolution::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteKey(axisLineKey).WriteKey(generatrixKey);
    // These are the angles after any cut to one turn, so Load has no need to repeat it.
    archive.WriteValue(startAngle).WriteValue(terminateAngle);
}

void IGESSurfaceofRevolution::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadKey(axisLineKey).ReadKey(generatrixKey);
    archive.ReadValue(startAngle).ReadValue(terminateAngle);
}
