#include "plans/MachiningParameters/MachiningBasePlan.h"

#include <algorithm>
#include <optional>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Macro/MacroExpressionCheck.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanArchive.h"

namespace {
using namespace MachParam;

// One shaft profile limit that older plans stored as a radius.
struct SRadiusLimit
{
    std::int32_t radiusId;
    std::int32_t diameterId;
};

constexpr SRadiusLimit kRadiusLimits[] = {
    {ShaftProfileMinShaftRadius, ShaftProfileMinShaftDiameter},
    {ShaftProfileMaxShaftRadius, ShaftProfileMaxShaftDiameter},
};

std::optional<CString> DefinitionText(const CPlanBase& plan, std::int32_t id)
{
    const CParameterDefinition* definition = plan.FindParameter(id);
    return definition ? std::optional<CString>(definition->defaultText) : std::nullopt;
}

bool HasInput(const CPlanBase& plan, std::int32_t id)
{
    const auto& inputs = plan.Inputs();
    return std::any_of(inputs.begin(), inputs.end(), [id](const CPlanIORecord& record) {
        return record.parameterId == static_cast<std::uint32_t>(id);
    });
}

// Trimming to surfaces follows whether protected surfaces are given.
void UpgradeTrimToSurfaces(CPlanBase& plan)
{
    CParameterDefinition* trim = plan.FindParameter(EnableTrimToSurfaces);
    if (trim && HasInput(plan, ProtectedSurfaces))
        trim->defaultText = "!IsNullKey(" + MakeParameterCall(ProtectedSurfaces) + ")";
}

// A radius the file did not store already holds its new default, half the
// diameter: wrapping that into the diameter would make the two refer to each
// other, so only radii whose text the file changed are turned into diameters.
// Every text is built before any changes.
void UpgradeRadiusLimits(CPlanBase& plan, const std::optional<CString> (&declared)[2])
{
    if (!plan.FindParameter(ShaftProfileEnable))
        return;
    std::optional<CString> diameters[2];
    for (int i = 0; i < 2; ++i) {
        const std::optional<CString> stored = DefinitionText(plan, kRadiusLimits[i].radiusId);
        if (!stored || *stored == declared[i] || !plan.FindParameter(kRadiusLimits[i].diameterId))
            continue;
        const CString diameter = "2.0 * (" + *stored + ")";
        if (IsOneMacroExpression(diameter))
            diameters[i] = diameter;
    }
    for (int i = 0; i < 2; ++i) {
        if (!diameters[i])
            continue;
        plan.FindParameter(kRadiusLimits[i].diameterId)->defaultText = *diameters[i];
        plan.FindParameter(kRadiusLimits[i].radiusId)->defaultText =
            MakeParameterCall(kRadiusLimits[i].diameterId) + " / 2.0";
    }
}
}  // namespace

void CMachiningBasePlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    WritePlanToArchive(archive, *this);
}

void CMachiningBasePlan::Load(EntityArchive& archive)
{
    ReadMachiningPlan(archive, *this);
}

EntityArchive& CMachiningBasePlan::ReadMachiningPlan(EntityArchive& archive,
                                                     CMachiningBasePlan& plan)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version == kArchiveVersion) {
        ReadPlanFromArchive(archive, plan);
        return archive;
    }
    if (version != kRadiusLimitsVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    const std::optional<CString> declared[2] = {DefinitionText(plan, kRadiusLimits[0].radiusId),
                                                DefinitionText(plan, kRadiusLimits[1].radiusId)};
    ReadPlanFromArchive(archive, plan);
    UpgradeTrimToSurfaces(plan);
    UpgradeRadiusLimits(plan, declared);
    return archive;
}
