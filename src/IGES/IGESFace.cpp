#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESBRepEntities.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Templates/EntityHolder.h"

namespace {
constexpr const char* kFaceSource = "IGESGeometry\\EvaIGESFace";
}  // namespace

bool IGESFace::CheckDirectoryEntry(CIGESFile& file)
{
    ClearTopologyDirectory(*this, false);
    subordinateSwitch = 0;
    return CheckStatus(file, "????????");
}

bool IGESFace::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    SurfaceKey = record.ReadPointer();
    LoopCount = record.ReadCount();
    OuterLoopFlag = record.ReadInteger() != 0;
    LoopKeys.assign(static_cast<std::size_t>(LoopCount), kNoEntity);
    for (CEntityKey& key : LoopKeys)
        key = record.ReadPointer();
    EndParameters(record);
    CheckForm(1, 1, 1);
    if (LoopCount <= 0)
        LogMessage(kLogWarning, kMsgIGESNoBoundary, sequenceNumber);
    return true;
}

bool IGESFace::Resolve(MSet<CEntityKey>&)
{
    for (const CEntityKey key : LoopKeys) {
        if (key == kNoEntity)
            continue;
        CEntityHolderW<IGESLoop> loop;
        loop.Attach(GetDatabase(), key);
        // The loop has one surface: the earlier face would lose this loop
        // from its boundaries without a word.
        if (loop->OwningFaceNumber != 0 && loop->surfaceKey != SurfaceKey)
            LogMessage(kLogWarning, kMsgIGESLoopSharedFace, loop->sequenceNumber,
                       loop->OwningFaceNumber, sequenceNumber);
        loop->surfaceKey = SurfaceKey;
        loop->OwningFaceNumber = sequenceNumber;
    }
    return true;
}

void IGESFace::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(SurfaceKey);
    CollectBoundaryKeys(keys);
}

void IGESFace::CollectBoundaryKeys(MSet<CEntityKey>& keys)
{
    for (const CEntityKey key : LoopKeys)
        keys.Add(key);
}

void IGESFace::Save(EntityArchive& archive)
{
    archive.WriteValue(kFaceVersion);
    WriteIGESBase(archive);
    archive.WriteKey(SurfaceKey).WriteValue(LoopCount);
    WriteIGESFlag(archive, OuterLoopFlag);
    archive.WriteKeys(LoopKeys);
    WriteIGESFlag(archive, InShell);
    WriteIGESFlag(archive, ShellOrientation);
}

void IGESFace::Load(EntityArchive& archive)
{
    const std::int32_t version = ReadIGESClassVersionIn(archive, 1, kFaceVersion);
    ReadIGESBase(archive);
    archive.ReadKey(SurfaceKey).ReadValue(LoopCount);
    ReadIGESFlag(archive, OuterLoopFlag);
    archive.ReadKeys(LoopKeys);
    InShell = false;
    ShellOrientation = true;
    if (version == kFaceVersion) {
        ReadIGESFlag(archive, InShell);
        ReadIGESFlag(archive, ShellOrientation);
    }
}

EvaIGESFace::EvaIGESFace(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         std::int32_t preference)
    : EvaTrimmedSurface(database, key, workPlaneKey, depth),
      m_face(EvaluatedEntityAs<IGESFace>(*this, kFaceSource, 25))
{
    outerCount = 0;
    surface = CreateSurfaceEvaluatorHolder(database, m_face.SurfaceKey, GetDepth());
    surface->SetContextKey(key);
    AddInnerBoundaries(*this, m_face.LoopKeys, preference);
}
