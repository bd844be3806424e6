/*
 * Declares the inputs and parameters of the morph kind and stores its record behind a version
 * word. The constructor declares the inputs before the parameter groups. Save and Load hand the
 * same constant to the base's versioned helpers, so what is written is what is accepted.
 */
#include "plans/FiveAxis/FiveAxisMorphPlan.h"

#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"

CFiveAxisMorphBetweenSurfacesPlan::CFiveAxisMorphBetweenSurfacesPlan()
    : CFiveAxisPlanBase(kTypeFiveAxisMorphBetweenSurfacesPlan)
{
    DeclareInputs();
    DeclarePathParameters();
    DeclareTiltParameters();
    DeclareGougeAvoidanceParameters();
    DeclareLeadAndClearanceParameters();
    DeclareUserAdvancedParameters();
}

void CFiveAxisMorphBetweenSurfacesPlan::DeclareInputs()
{
    using namespace MachParam;
    for (const std::int32_t id :
         {Surfaces, 8084, 8085, 8141, 8117, 8118, 8142, ProtectedSurfaces, ConstraintBoundaries})
        DeclareInput(id, kInputDependent, kNoEntity, true, UndocumentedHelp());
}

void CFiveAxisMorphBetweenSurfacesPlan::DeclarePathParameters()
{
    DeclareUses(FiveAxisUses(EFiveAxisUses::MorphPath));
}

void CFiveAxisMorphBetweenSurfacesPlan::DeclareTiltParameters()
{
    // The tilt default in this list reads the morph curves, where the shared row reads a tilt
    // curve.
    DeclareUses(FiveAxisUses(EFiveAxisUses::MorphTilt));
}

void CFiveAxisMorphBetweenSurfacesPlan::Save(EntityArchive& archive)
{
    SaveVersioned(archive, kArchiveVersion);
}

void CFiveAxisMorphBetweenSurfacesPlan::Load(EntityArchive& archive)
{
    LoadVersioned(archive, kArchiveVersion);
}
