/*
 * Builds a swarf plan by running its declaration steps once, after the base constructor has
 * declared the common groups; an id the base already holds keeps the base's row. The user-advanced
 * step runs last because it takes up only ids declared by then. A saved record opens with two
 * version words, 1 for this kind and 1 for the base.
 */
#include "plans/FiveAxis/FiveAxisSwarfPlan.h"

#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"

CFiveAxisSwarfMachiningPlan::CFiveAxisSwarfMachiningPlan()
    : CFiveAxisPlanBase(kTypeFiveAxisSwarfMachiningPlan)
{
    DeclareInputs();
    DeclarePathParameters();
    DeclareTiltParameters();
    DeclareGougeAvoidanceParameters();
    DeclareLeadAndClearanceParameters();
    DeclareUserAdvancedParameters();
}

void CFiveAxisSwarfMachiningPlan::DeclareInputs()
{
    using namespace MachParam;
    for (const std::int32_t id : {Surfaces, 7752, ProtectedSurfaces, ConstraintBoundaries})
        DeclareInput(id, kInputDependent, kNoEntity, true, UndocumentedHelp());
}

void CFiveAxisSwarfMachiningPlan::DeclarePathParameters()
{
    DeclareUses(FiveAxisUses(EFiveAxisUses::SwarfPath));
}

void CFiveAxisSwarfMachiningPlan::DeclareTiltParameters()
{
    DeclareUses(FiveAxisUses(EFiveAxisUses::SwarfTilt));
}

// Hides the base's step of the same name, which would call the base's primary and secondary steps
// and declare their rows unedited.
void CFiveAxisSwarfMachiningPlan::DeclareGougeAvoidanceParameters()
{
    // One edit list serves all three groups, as each uses only the edits that match its rows.
    DeclareEditedRows(FiveAxisRows(EFiveAxisGroup::GougeShared),
                      FiveAxisUses(EFiveAxisUses::SwarfGougeEdits));
    DeclarePrimaryGougeAvoidanceParameters();
    DeclareSecondaryGougeAvoidanceParameters();
}

void CFiveAxisSwarfMachiningPlan::DeclarePrimaryGougeAvoidanceParameters()
{
    DeclareEditedRows(FiveAxisRows(EFiveAxisGroup::GougePrimary),
                      FiveAxisUses(EFiveAxisUses::SwarfGougeEdits));
}

void CFiveAxisSwarfMachiningPlan::DeclareSecondaryGougeAvoidanceParameters()
{
    DeclareEditedRows(FiveAxisRows(EFiveAxisGroup::GougeSecondary),
                      FiveAxisUses(EFiveAxisUses::SwarfGougeEdits));
}

void CFiveAxisSwarfMachiningPlan::Save(EntityArchive& archive)
{
    SaveVersioned(archive, kArchiveVersion);
}

void CFiveAxisSwarfMachiningPlan::Load(EntityArchive& archive)
{
    LoadVersioned(archive, kArchiveVersion);
}
