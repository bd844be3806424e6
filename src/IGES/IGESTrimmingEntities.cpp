/*
 * Implements the curve on a surface, plus two helpers for building trimmed surfaces. Its
 * parameters are read from the file into plain fields and pass through the archive by a matching
 * pair of methods, which Save and Load merely call, so that derived records can put the same block
 * first. MakeCompositeCurve joins a chain of curves into one new entity, and AddInnerBoundaries
 * turns boundary keys into evaluators that share one surface.
 */
#include "IGES/IGESTrimmingEntities.h"

#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESCompositeCurve.h"
#include "Templates/EntityHolder.h"
#include "IGES/IGESRecordPtr.h"

bool IGESCurveonaParametricSurface::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "????05**");
}

bool IGESCurveonaParametricSurface::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    // The record is read front to back, so these five reads must keep their order: moving one
    // gives its value to another field.
    creation = record.ReadInteger();
    surfaceKey = record.ReadPointer();
    parameterCurveKey = record.ReadPointer();
    modelCurveKey = record.ReadPointer();
    preference = record.ReadInteger();
    EndParameters(record);
    CheckForm(0, 0, 0);
    return true;
}

void IGESCurveonaParametricSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(surfaceKey);
    keys.Add(parameterCurveKey);
    keys.Add(modelCurveKey);
}

void IGESCurveonaParametricSurface::WriteCurveOnSurface(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteValue(creation);
    archive.WriteKey(surfaceKey).WriteKey(parameterCurveKey).WriteKey(modelCurveKey);
    archive.WriteValue(preference);
}

// Mirrors WriteCurveOnSurface value for value; a field added to one must go into the other at the
// same place, or the values after it are misread.
void IGESCurveonaParametricSurface::ReadCurveOnSurface(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadValue(creation);
    archive.ReadKey(surfaceKey).ReadKey(parameterCurveKey).ReadKey(modelCurveKey);
    archive.ReadValue(preference);
}

void IGESCurveonaParametricSurface::Save(EntityArchive& archive)
{
    WriteCurveOnSurface(archive);
}

void IGESCurveonaParametricSurface::Load(EntityArchive& archive)
{
    ReadCurveOnSurface(archive);
}

CEntityKey MakeCompositeCurve(const IGESBase& owner, const std::vector<CEntityKey>& keys,
                              const std::vector<std::int32_t>* senses, MSet<CEntityKey>& created)
{
    if (keys.empty())
        return kNoEntity;
    // The holder takes key and puts the new entity's key in it, so key is valid only after the
    // next line.
    CEntityKey key = kNoEntity;
    CEntityHolderW<IGESCompositeCurve> composite(owner.GetDatabase(), kTypeIGESCompositeCurve, key);
    composite->SetSourceKey(owner.GetSourceKey());
    composite->SetCurves(keys, senses);
    created.Add(key);
    return key;
}

void AddInnerBoundaries(EvaTrimmedSurface& trimmed, const std::vector<CEntityKey>& keys,
                        std::int32_t preference)
{
    for (const CEntityKey key : keys) {
        try {
            trimmed.boundaries.push_back(CreatePCurveEvaluatorHolder(
                trimmed.GetDatabase(), key, trimmed.GetDepth(), trimmed.surface, preference));
        } catch (const CExceptionSourceLocation&) {
            // A boundary on another surface, or one with neither curve, is
            // left out; the triangulator sees the flag.
            trimmed.boundaryFailed = true;
        }
    }
    // Counts the whole list, so boundaries present before the call are included and failed ones
    // are not.
    trimmed.otherCount = static_cast<std::int32_t>(trimmed.boundaries.size());
}
