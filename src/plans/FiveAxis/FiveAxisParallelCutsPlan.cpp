/*
 * Declares the inputs and parameters of the parallel cuts kind and stores its record behind a
 * version word. The constructor declares the inputs before the parameter groups. Save and Load
 * pass the same version constant to the base's helpers.
 */
#include "plans/FiveAxis/FiveAxisParallelCutsPlan.h"

#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"

CFiveAxisParallelCutsPlan::CFiveAxisParallelCutsPlan()
    : CFiveAxisPlanBase(kTypeFiveAxisParallelCutsPlan)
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
    // Declares the shared rows as they stand, with no list of uses in between, so an edit to a
    // row's text changes this kind directly.
    DeclareRows(*this, FiveAxisRows(EFiveAxisGroup::ParallelCutsPath));
}

void CFiveAxisParallelCutsPlan::DeclareTiltParameters()
{
    DeclareRows(*this, FiveAxisRows(EFiveAxisGroup::ParallelCutsTilt));
}

void CFiveAxisParallelCutsPlan::Save(EntityArchive& archive)
{
    SaveVersioned(archive, kArchiveVersion);
}

void CFiveAxisParallelCutsPlan::Load(EntityArchive& archive)
{
    LoadVersioned(archive, kArchiveVersion);
}
