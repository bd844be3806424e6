/*
 * Declares the parameters that the five-axis plan kinds share by walking constant row tables. The
 * constructor sets up the common groups, then a derived constructor adds its own through the
 * protected steps. A step that changes a row works on a copy, so the tables stay as they are for
 * the next plan. Saved records are nested: a kind's version word, this base's word, then the
 * machining record, each word checked before the next part is read.
 */
#include "plans/FiveAxis/FiveAxisPlanBase.h"

#include <algorithm>
#include <string>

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

constexpr std::int32_t kParamFiveAxisColl2GougeAvoidance = 8190;

// Rewrites each "Coll1" as "Coll2". The length stays the same, so positions hold: in "Coll1A() >
// Coll1B()" the matches are at 0 and 11, the digits changed at 4 and 15, and the second search
// starts at 5.
std::string SecondaryText(std::string text)
{
    for (std::size_t at = text.find("Coll1"); at != std::string::npos;
         at = text.find("Coll1", at + 5))
        text[at + 4] = '2';
    return text;
}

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
        if (row.id == kParamFiveAxisDistanceFlag && GetTypeNumber() == kTypeFiveAxisConversionPlan)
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
    // With a table of 10 rows this declares rows 0 to 7, and the two steps below declare rows 8
    // and 9. The table must hold at least two rows, as the unsigned subtraction wraps below that.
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

// Not virtual: the steps called here are this class's own, even when a derived class has methods
// of the same names.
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

void CFiveAxisPlanBase::DeclareUses(std::span<const SFiveAxisUse> uses)
{
    for (const SFiveAxisUse& use : uses) {
        const SFiveAxisRow row = ResolveFiveAxisUse(use);
        DeclareRows(*this, {&row, 1});
    }
}

// Walks the group's rows, not the edits, so the group keeps its order and an edit whose id has no
// row here is passed over. If two edits share an id, the first one counts.
void CFiveAxisPlanBase::DeclareEditedRows(std::span<const SFiveAxisRow> rows,
                                          std::span<const SFiveAxisUse> edits)
{
    for (const SFiveAxisRow& row : rows) {
        const auto edit = std::ranges::find(edits, row.id, &SFiveAxisUse::id);
        const SFiveAxisRow declared = edit == edits.end() ? row : ResolveFiveAxisUse(*edit);
        DeclareRows(*this, {&declared, 1});
    }
}

// Takes type and unit from the secondary row, but default, check, enabling text and help from the
// resolved primary use, so a kind's changes to the primary carry over. Each use's secondary id
// must have a table row.
void CFiveAxisPlanBase::DeclareSecondaryOf(std::span<const SFiveAxisUse> primary)
{
    for (const SFiveAxisUse& use : primary) {
        const SFiveAxisRow first = ResolveFiveAxisUse(use);
        const SFiveAxisRow* second = FindFiveAxisRow(FiveAxisSecondaryId(use.id));
        // This id keeps its own table default, while its check and enabling text still follow the
        // primary.
        const std::string defaultText = second->id == kParamFiveAxisColl2GougeAvoidance
                                            ? std::string(second->defaultText)
                                            : SecondaryText(first.defaultText);
        DeclareParameter(second->id, second->type, second->unitKind, defaultText.c_str(),
                         SecondaryText(first.validation).c_str(),
                         SecondaryText(first.enabled).c_str(),
                         first.help ? CString(first.help) : UndocumentedHelp(), 0);
    }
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
    // Tests for equality, so a lower word is refused too, with the same message.
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CMachiningBasePlan::Load(archive);
}

void CFiveAxisPlanBase::SaveVersioned(EntityArchive& archive, std::int32_t version)
{
    archive.WriteValue(version);
    // The qualified call matters: a plain Save would dispatch to the derived override, which calls
    // SaveVersioned again without end.
    CFiveAxisPlanBase::Save(archive);
}

void CFiveAxisPlanBase::LoadVersioned(EntityArchive& archive, std::int32_t version)
{
    std::int32_t stored = 0;
    archive.ReadValue(stored);
    if (stored != version)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CFiveAxisPlanBase::Load(archive);
}

bool CFiveAxisPlanBase::CreateOutputs(EvaPlan&)
{
    if (!CreateOutput(kParamFiveAxisToolpath, kTypeTessToolpathCollection, true,
                      UndocumentedHelp()))
        return false;
    return CreateOutput(kParamFiveAxisCollisionPoints, kTypeCollisionPointCollection, true,
                        kCollisionPointsHelp);
}
