#include "plans/FiveAxis/FiveAxisPlanBase.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"

namespace {
constexpr const char* kCollisionPointsHelp =
    "The output contains the set of collision points detected by the five-axis machining "
    "interface.";

// The collision table ends with the two stock-to-leave rows, each declared
// by a step of its own.
constexpr std::size_t kStockToLeaveRows = 2;

std::span<const SFiveAxisRow> Rows(EFiveAxisGroup group)
{
    return FiveAxisRows(group);
}
}  // namespace

CFiveAxisPlanBase::CFiveAxisPlanBase(std::int32_t kind) : CMachiningBasePlan(kind)
{
    DeclareRows(*this, Rows(EFiveAxisGroup::BaseSwitches));
    DeclareMachiningParameters(*this, kind);
    DeclareCuttingParameters();
    DeclareToolAxisParameters();
    DeclareCollisionParameters();
    DeclareLinkParameters();
    DeclareUserAdvancedParameters();
}

void CFiveAxisPlanBase::DeclareRows(CPlanBase& plan, std::span<const SFiveAxisRow> rows)
{
    for (const SFiveAxisRow& row : rows)
        plan.DeclareParameter(row.id, row.type, row.unitKind, row.defaultText, row.validation,
                              row.enabled, row.help ? CString(row.help) : UndocumentedHelp(), 0);
}

void CFiveAxisPlanBase::DeclareCuttingParameters()
{
    for (const SFiveAxisRow& row : Rows(EFiveAxisGroup::Cutting)) {
        SFiveAxisRow declared = row;
        // The conversion kind steps by distance unless told otherwise.
        if (row.id == kParamFiveAxisDistanceFlag && GetTypeNumber() == kKindFiveAxisConversion)
            declared.defaultText = "true";
        DeclareRows(*this, {&declared, 1});
    }
}

void CFiveAxisPlanBase::DeclareToolAxisParameters()
{
    DeclareRows(*this, Rows(EFiveAxisGroup::ToolAxis));
}

void CFiveAxisPlanBase::DeclareCollisionParameters()
{
    const std::span<const SFiveAxisRow> rows = Rows(EFiveAxisGroup::Collision);
    DeclareRows(*this, rows.first(rows.size() - kStockToLeaveRows));
    DeclareColl1StockToLeave();
    DeclareColl2StockToLeave();
}

void CFiveAxisPlanBase::DeclareColl1StockToLeave()
{
    const std::span<const SFiveAxisRow> rows = Rows(EFiveAxisGroup::Collision);
    DeclareRows(*this, rows.subspan(rows.size() - kStockToLeaveRows, 1));
}

void CFiveAxisPlanBase::DeclareColl2StockToLeave()
{
    const std::span<const SFiveAxisRow> rows = Rows(EFiveAxisGroup::Collision);
    DeclareRows(*this, rows.last(1));
}

void CFiveAxisPlanBase::DeclareLinkParameters()
{
    DeclareRows(*this, Rows(EFiveAxisGroup::Link));
}

void CFiveAxisPlanBase::DeclareGougeAvoidanceParameters()
{
    DeclareRows(*this, Rows(EFiveAxisGroup::GougeShared));
    DeclarePrimaryGougeAvoidanceParameters();
    DeclareSecondaryGougeAvoidanceParameters();
}

void CFiveAxisPlanBase::DeclarePrimaryGougeAvoidanceParameters()
{
    DeclareRows(*this, Rows(EFiveAxisGroup::GougePrimary));
}

void CFiveAxisPlanBase::DeclareSecondaryGougeAvoidanceParameters()
{
    DeclareRows(*this, Rows(EFiveAxisGroup::GougeSecondary));
}

void CFiveAxisPlanBase::DeclareLeadAndClearanceParameters()
{
    DeclareRows(*this, Rows(EFiveAxisGroup::LeadAndClearance));
}

void CFiveAxisPlanBase::DeclareUserAdvancedParameters()
{
    for (const std::int32_t id : FiveAxisUserAdvancedIds())
        AddAdvancedParameter(id);
}

void CFiveAxisPlanBase::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CFiveAxisPlanBase::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CMachiningBasePlan::Load(archive);
}

bool CFiveAxisPlanBase::CreateOutputs(EvaPlan&)
{
    if (!CreateOutput(kParamFiveAxisToolpath, kTypeFiveAxisToolpathCollection, true,
                      UndocumentedHelp()))
        return false;
    return CreateOutput(kParamFiveAxisCollisionPoints, kTypeCollisionPointCollection, true,
                        kCollisionPointsHelp);
}
