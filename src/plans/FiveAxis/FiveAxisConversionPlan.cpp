/*
 * Builds the parameters of the conversion kind and reads and writes its record. The constructor
 * declares the inputs and then the parameter groups, which are shared rows with this kind's own
 * texts laid over them. Load settles the version first, lets the base read its part, and only then
 * turns the strategies of a version 1 record into gouge avoidance choices.
 */
#include "plans/FiveAxis/FiveAxisConversionPlan.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"

namespace {
constexpr std::int32_t kVersionWithStrategies = 1;
}  // namespace

CFiveAxisConversionPlan::CFiveAxisConversionPlan() : CFiveAxisPlanBase(kTypeFiveAxisConversionPlan)
{
    DeclareInputs();
    DeclareParameters();
}

void CFiveAxisConversionPlan::DeclareInputs()
{
    for (const std::int32_t id : {MachParam::ToolpathIn, 7752})
        DeclareInput(id, kInputDependent, kNoEntity, true, UndocumentedHelp());
}

void CFiveAxisConversionPlan::DeclareParameters()
{
    DeclareUses(FiveAxisUses(EFiveAxisUses::ConversionEntities));
    DeclarePassParameters();
    DeclareTiltParameters();
    DeclareGougeAvoidanceParameters();
    DeclareLinkParameters();
    DeclareUserAdvancedParameters();
}

void CFiveAxisConversionPlan::DeclarePassParameters()
{
    DeclareUses(FiveAxisUses(EFiveAxisUses::ConversionPass));
}

void CFiveAxisConversionPlan::DeclareTiltParameters()
{
    DeclareUses(FiveAxisUses(EFiveAxisUses::ConversionTilt));
}

void CFiveAxisConversionPlan::DeclareGougeAvoidanceParameters()
{
    DeclareUses(FiveAxisUses(EFiveAxisUses::ConversionGougeShared));
    DeclarePrimaryGougeAvoidanceParameters();
    DeclareSecondaryGougeAvoidanceParameters();
}

void CFiveAxisConversionPlan::DeclarePrimaryGougeAvoidanceParameters()
{
    DeclareUses(FiveAxisUses(EFiveAxisUses::ConversionGougePrimary));
}

void CFiveAxisConversionPlan::DeclareSecondaryGougeAvoidanceParameters()
{
    // Takes the primary list rather than one of its own, so a change to that list reaches both
    // stages.
    DeclareSecondaryOf(FiveAxisUses(EFiveAxisUses::ConversionGougePrimary));
}

void CFiveAxisConversionPlan::DeclareLinkParameters()
{
    // The whole lead and clearance group is handed over; the edits name only the rows whose texts
    // differ.
    DeclareEditedRows(FiveAxisRows(EFiveAxisGroup::LeadAndClearance),
                      FiveAxisUses(EFiveAxisUses::ConversionLinkEdits));
}

void CFiveAxisConversionPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CFiveAxisPlanBase::Save(archive);
}

void CFiveAxisConversionPlan::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kArchiveVersion && version != kVersionWithStrategies)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CFiveAxisPlanBase::Load(archive);
    // Runs after the base has loaded, because the upgrade works on the default texts of loaded
    // parameters.
    if (version == kVersionWithStrategies) {
        UpgradeGougeAvoidance(7876, 7897, 8189);
        UpgradeGougeAvoidance(8000, 8017, 8190);
    }
}

// Strategy "0" gives choice "1", "1" gives "2" and "2" gives "3". The keep-vertical flag counts
// only when the strategy is neither "0" nor "1"; with any other texts the choice stays as it was
// loaded.
void CFiveAxisConversionPlan::UpgradeGougeAvoidance(std::int32_t strategyId,
                                                    std::int32_t keepVerticalId,
                                                    std::int32_t choiceId)
{
    const CParameterDefinition* strategy = FindParameter(strategyId);
    const CParameterDefinition* keepVertical = FindParameter(keepVerticalId);
    CParameterDefinition* choice = FindParameter(choiceId);
    if (!strategy || !keepVertical || !choice)
        return;
    // The strategies of version 1 as the choices that now give them.
    if (strategy->defaultText == "0")
        choice->defaultText = "1";
    else if (strategy->defaultText == "1")
        choice->defaultText = "2";
    else if (strategy->defaultText == "2" || keepVertical->defaultText == "true")
        choice->defaultText = "3";
}
