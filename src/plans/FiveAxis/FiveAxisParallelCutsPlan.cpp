#include "plans/FiveAxis/FiveAxisParallelCutsPlan.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"

CFiveAxisParallelCutsPlan::CFiveAxisParallelCutsPlan()
    : CFiveAxisPlanBase(kKindFiveAxisParallelCuts)
{
    DeclareInputs();
    DeclarePathParameters();
    DeclareTiltParameters();
    DeclareGougeAvoidanceParameters();
    DeclareLeadAndClearanceParameters();
    DeclareUserAdvancedParameters();
}

void CFiveAxisParallelCutsPlan::DeclareInputs()
{
    using namespace MachParam;
    for (const std::int32_t id :
         {Surfaces, kParamFiveAxisTiltCurve, ProtectedSurfaces, ConstraintBoundaries})
        DeclareInput(id, kInputDependent, kNoEntity, true, UndocumentedHelp());
}

void CFiveAxisParallelCutsPlan::DeclarePathParameters()
{
    DeclareRows(*this, FiveAxisRows(EFiveAxisGroup::ParallelCutsPath));
}

void CFiveAxisParallelCutsPlan::DeclareTiltParameters()
{
    DeclareRows(*this, FiveAxisRows(EFiveAxisGroup::ParallelCutsTilt));
}

void CFiveAxisParallelCutsPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CFiveAxisPlanBase::Save(archive);
}

void CFiveAxisParallelCutsPlan::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CFiveAxisPlanBase::Load(archive);
}
