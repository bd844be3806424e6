/*
 * Reads, checks and archives boundaries and the bounded surfaces that name them by key, and sets
 * up the evaluator of a bounded surface. A boundary keeps its curves as the file lists them and
 * also joins them into composite curves, which fill the fields of a curve on a surface. That step
 * runs once, at the end of parameter reading; loading from an archive restores the saved
 * composites instead. The evaluator builds on the surface's own evaluator and then adds the
 * boundaries.
 */
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityHelpers.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"
#include "IGES/IGESTrimmingEntities.h"

namespace {
constexpr const char* kBoundedSurfaceSource = "IGESGeometry\\EvaIGESBoundedSurface";

}  // namespace

bool IGESBoundary::CheckDirectoryEntry(CIGESFile& file)
{
    // Blank status and subordinate switch are kept where valid, the use flag is forced to 5 and
    // the hierarchy to 0.
    return CheckGeometryDirectory(file, "????05**");
}

bool IGESBoundary::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created)
{
    BoundaryType = record.ReadInteger();
    BoundaryPreference = record.ReadInteger();
    BoundarySurfaceKey = record.ReadPointer();
    // Each pass of the loop below reads at least three values: a curve pointer, a sense and a
    // count of parameter curves, which may be 0.
    BoundaryCurveCount = record.ReadCount(3);
    const auto n = static_cast<std::size_t>(BoundaryCurveCount);
    ModelCurveKeys.assign(n, kNoEntity);
    CurveSenses.assign(n, 0);
    CurvePCurveKeys.assign(n, {});
    for (std::size_t i = 0; i < n; ++i) {
        ModelCurveKeys[i] = record.ReadPointer();
        CurveSenses[i] = record.ReadInteger();
        const std::int32_t k = record.ReadCount();
        CurvePCurveKeys[i].assign(static_cast<std::size_t>(k), kNoEntity);
        for (CEntityKey& key : CurvePCurveKeys[i])
            key = record.ReadPointer();
    }
    EndParameters(record);
    // Building waits until EndParameters has accepted the end of the record, so a record that
    // fails there throws before a composite is made.
    BuildCurveOnSurface(created);
    return true;
}

void IGESBoundary::BuildCurveOnSurface(MSet<CEntityKey>& created)
{
    CheckForm(0, 0, 0);
    // Stays false when each parameter curve list is empty or holds null pointers alone;
    // parameterCurveKey is then left as it was.
    bool anyPCurve = false;
    for (const std::vector<CEntityKey>& keys : CurvePCurveKeys)
        for (const CEntityKey key : keys)
            anyPCurve = anyPCurve || key != kNoEntity;
    // The senses go along by index, so CurveSenses must stay parallel to ModelCurveKeys.
    modelCurveKey = MakeCompositeCurve(*this, ModelCurveKeys, &CurveSenses, created);
    CurvePCurveComposites.clear();
    if (BoundaryType == 1) {
        // One composite is pushed per model curve, even for an empty list, which keeps the indices
        // in step with CurveSenses. The senses are therefore applied in the outer composite below
        // and not in these inner ones.
        for (const std::vector<CEntityKey>& keys : CurvePCurveKeys)
            CurvePCurveComposites.push_back(MakeCompositeCurve(*this, keys, nullptr, created));
        if (anyPCurve)
            parameterCurveKey =
                MakeCompositeCurve(*this, CurvePCurveComposites, &CurveSenses, created);
    }
    surfaceKey = BoundarySurfaceKey;
    // The file's 1 (model space) and 2 (parameter space) are the other way
    // round in the curve on a surface.
    preference = ((BoundaryPreference & 1) << 1) | ((BoundaryPreference & 2) >> 1);
    creation = 0;
}

void IGESBoundary::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    // These are the keys as read from the file; the composites built from them are not added here.
    keys.Add(BoundarySurfaceKey);
    for (std::size_t i = 0; i < ModelCurveKeys.size(); ++i) {
        keys.Add(ModelCurveKeys[i]);
        // The two lists are archived separately and may differ in length after a load, hence the
        // bound check.
        if (i < CurvePCurveKeys.size())
            for (const CEntityKey key : CurvePCurveKeys[i])
                keys.Add(key);
    }
}

void IGESBoundary::Save(EntityArchive& archive)
{
    // The version comes first because Load checks it before reading anything else; the rest must
    // keep the order used there.
    archive.WriteValue(kClassVersion);
    WriteCurveOnSurface(archive);
    archive.WriteValue(BoundaryType).WriteValue(BoundaryPreference);
    archive.WriteKey(BoundarySurfaceKey).WriteValue(BoundaryCurveCount);
    archive.WriteKeys(ModelCurveKeys);
    WriteIntArray(archive, CurveSenses);
    archive.WriteKeyLists(CurvePCurveKeys).WriteKeys(CurvePCurveComposites);
}

void IGESBoundary::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    // The composites are read back and BuildCurveOnSurface is not run again, so loading makes no
    // new entities.
    ReadCurveOnSurface(archive);
    archive.ReadValue(BoundaryType).ReadValue(BoundaryPreference);
    archive.ReadKey(BoundarySurfaceKey).ReadValue(BoundaryCurveCount);
    archive.ReadKeys(ModelCurveKeys);
    ReadIntArray(archive, CurveSenses);
    archive.ReadKeyLists(CurvePCurveKeys).ReadKeys(CurvePCurveComposites);
}

bool IGESBoundedSurface::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "????00**");
}

bool IGESBoundedSurface::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    // Marks the orientation as coming from the reader; the mark is archived, so a loaded surface
    // keeps it.
    OrientationMark = kOrientationFromReader;
    BoundedSurfaceType = record.ReadInteger();
    SurfaceKey = record.ReadPointer();
    BoundaryCount = record.ReadCount();
    BoundaryKeys.assign(static_cast<std::size_t>(BoundaryCount), kNoEntity);
    for (CEntityKey& key : BoundaryKeys)
        key = record.ReadPointer();
    EndParameters(record);
    CheckForm(0, 0, 0);
    // A surface without boundaries is accepted with a warning and stays in the model with an empty
    // list.
    if (BoundaryCount <= 0)
        LogMessage(kLogWarning, kMsgIGESNoBoundary, sequenceNumber);
    return true;
}

void IGESBoundedSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(SurfaceKey);
    CollectBoundaryKeys(keys);
}

void IGESBoundedSurface::CollectBoundaryKeys(MSet<CEntityKey>& keys)
{
    for (const CEntityKey key : BoundaryKeys)
        keys.Add(key);
}

void IGESBoundedSurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteValue(BoundedSurfaceType).WriteKey(SurfaceKey).WriteValue(BoundaryCount);
    archive.WriteKeys(BoundaryKeys).WriteValue(OrientationMark);
}

void IGESBoundedSurface::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadValue(BoundedSurfaceType).ReadKey(SurfaceKey).ReadValue(BoundaryCount);
    archive.ReadKeys(BoundaryKeys).ReadValue(OrientationMark);
}

EvaIGESBoundedSurface::EvaIGESBoundedSurface(CEntityDatabase& database, const CEntityKey& key,
                                             const CEntityKey& workPlaneKey, std::int32_t depth,
                                             std::int32_t preference)
    : EvaTrimmedSurface(database, key, workPlaneKey, depth)
{
    // The entity is fetched first because both the surface key and the boundary keys come from it.
    const auto& entity = EvaluatedEntityAs<IGESBoundedSurface>(*this, kBoundedSurfaceSource, 23);
    // The entity has one list of boundaries and singles out no outer one, so the count is set to 0
    // and the whole list goes to AddInnerBoundaries.
    outerCount = 0;
    surface = CreateSurfaceEvaluatorHolder(database, entity.SurfaceKey, GetDepth());
    // The surface evaluator is made from the underlying surface's key but gets the bounded
    // surface's key as its context.
    surface->SetContextKey(key);
    AddInnerBoundaries(*this, entity.BoundaryKeys, preference);
}
