/*
 * Writes a plan as version, entity part, changed definitions, inputs and outputs, and reads the
 * parts in that same order, so the two sides have to change together. Reading takes the saved
 * definitions and inputs into temporaries and then merges what fits the plan's own declarations.
 * The outputs go straight into the plan, before the merge, because they decide which undeclared
 * definitions are kept. Saved texts have to be single macro expressions to be taken.
 */
#include "plans/Framework/PlanArchive.h"

#include <algorithm>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Macro/MacroExpressionCheck.h"
#include "plans/Framework/FrameworkMessages.h"

namespace {
constexpr std::uint32_t kPlanRecordVersion = 3;
constexpr std::uint32_t kPlanRecordVersionBare = 1;  // the entity part alone

// The fewest bytes an entry can take in any stream, so a damaged count is
// refused before anything is sized: a 4-byte id in front of a version-1
// definition (version, id, two type words, three empty texts, unit kind),
// and an I/O record (id, kind, the smallest key, flag).
constexpr std::size_t kMinDefinitionEntryBytes = 4 + 4 + 4 + 4 + 4 + 3 * 4 + 4;
// The sums are 36 bytes for a definition entry and 16 for a record. A figure above the real
// minimum would refuse sound archives.
constexpr std::size_t kMinIORecordBytes = 4 + 4 + 4 + 4;

std::uint32_t ReadParameterId(EntityArchive& archive)
{
    // The width of an id depends on the archive's count form; CPlanIORecord::Read makes the same
    // choice.
    std::uint32_t id = 0;
    if (archive.UsesLongCounts())
        archive.ReadCount32(id);
    else
        archive.ReadUInt32(id);
    return id;
}

void LogDroppedText(EntityArchive& archive, const CParameterDefinition& definition,
                    const CString& text)
{
    CLogFilePtr(kLogError, archive.GetDatabase())
        .AppendString(MessageText(kMsgSavedTextDropped, definition.GetName().c_str(), definition.id,
                                  text.c_str()));
}

// Texts read from a file are pasted into macro source later: only single
// expressions are taken.
bool AcceptSavedText(EntityArchive& archive, const CParameterDefinition& definition,
                     const CString& text)
{
    if (IsOneMacroExpression(text))
        return true;
    LogDroppedText(archive, definition, text);
    return false;
}

bool HasOutputOf(const CPlanBase& plan, std::int32_t id)
{
    const auto& outputs = plan.Outputs();
    return std::any_of(outputs.begin(), outputs.end(), [id](const CPlanIORecord& record) {
        return record.parameterId == static_cast<std::uint32_t>(id);
    });
}

// A declared parameter takes the saved default text and nothing else: its validation, enabling and
// help texts stay those of the present declaration. An undeclared one is added whole, provided it
// belongs to an output.
void ApplySavedDefinition(EntityArchive& archive, CPlanBase& plan, std::int32_t id,
                          const CParameterDefinition& saved)
{
    if (CParameterDefinition* declared = plan.FindParameter(id)) {
        // The type and unit are compared first, so a parameter that has since changed from real to
        // integer, say, keeps its declared default without a log entry.
        if (declared->typeFlags == saved.typeFlags && declared->baseType == saved.baseType &&
            declared->unitKind == saved.unitKind &&
            AcceptSavedText(archive, saved, saved.defaultText))
            declared->defaultText = saved.defaultText;
        return;
    }
    if (!HasOutputOf(plan, id))
        return;
    // One refused text drops the whole definition, and the checks stop there, so it is logged
    // once.
    if (AcceptSavedText(archive, saved, saved.defaultText) &&
        AcceptSavedText(archive, saved, saved.validationText) &&
        AcceptSavedText(archive, saved, saved.enabledText))
        plan.Definitions().emplace(id, saved);
}
}  // namespace

void WritePlanIORecords(EntityArchive& archive, const std::vector<CPlanIORecord>& records)
{
    archive.WriteCount(records.size());
    for (const CPlanIORecord& record : records)
        CPlanIORecord::Write(archive, record);
}

void WritePlanToArchive(EntityArchive& archive, CPlanBase& plan)
{
    archive.WriteUInt32(kPlanRecordVersion);
    // Named with its class on purpose: the plan's own Save calls this function and would recurse
    // without end.
    plan.CEntityBase::Save(archive);

    std::vector<const CParameterDefinition*> changed;
    std::unique_ptr<CEntityBase> freshEntity =
        CDatabaseFactory::Instance().Create(plan.GetTypeNumber());
    if (const auto* fresh = dynamic_cast<const CPlanBase*>(freshEntity.get())) {
        for (const auto& [id, definition] : plan.Definitions()) {
            // Just the default text is compared, so a changed validation or enabling text alone
            // does not get a declared parameter written.
            const CParameterDefinition* declared = fresh->FindParameter(id);
            if (!declared || declared->defaultText != definition.defaultText)
                changed.push_back(&definition);
        }
    }
    archive.WriteCount(changed.size());
    for (const CParameterDefinition* definition : changed) {
        // Goes through 32 unsigned bits so that a negative id is not widened with its sign: -1 is
        // written as 4294967295, which the reader turns back into -1.
        archive.WriteValue(static_cast<std::uint64_t>(static_cast<std::uint32_t>(definition->id)));
        CParameterDefinition::Write(archive, *definition);
    }
    WritePlanIORecords(archive, plan.Inputs());
    WritePlanIORecords(archive, plan.Outputs());
}

void ReadParameterDefinitions(EntityArchive& archive,
                              std::map<std::int32_t, CParameterDefinition>& definitions)
{
    const std::size_t count = archive.ReadBoundedCount(kMinDefinitionEntryBytes);
    for (std::size_t i = 0; i < count; ++i) {
        const auto id = static_cast<std::int32_t>(ReadParameterId(archive));
        CParameterDefinition definition;
        CParameterDefinition::Read(archive, definition);
        definitions.insert_or_assign(id, std::move(definition));
    }
}

void ReadPlanIORecords(EntityArchive& archive, std::vector<CPlanIORecord>& records)
{
    // The saved count replaces the vector's size, so for a plan's outputs the saved records take
    // the place of those its constructor made.
    records.resize(archive.ReadBoundedCount(kMinIORecordBytes));
    for (CPlanIORecord& record : records)
        CPlanIORecord::Read(archive, record);
}

void ReadPlanFromArchive(EntityArchive& archive, CPlanBase& plan)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    // Versions 2 and 3 are read alike from here on; version 1 ends after the entity part and
    // leaves the declared definitions and records untouched.
    if (version < kPlanRecordVersionBare || version > kPlanRecordVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    archive.ReadEntityBase(plan);
    if (version == kPlanRecordVersionBare)
        return;

    std::map<std::int32_t, CParameterDefinition> saved;
    ReadParameterDefinitions(archive, saved);
    std::vector<CPlanIORecord> inputs;
    ReadPlanIORecords(archive, inputs);
    // Has to precede the merge below, where HasOutputOf looks at these records.
    ReadPlanIORecords(archive, plan.Outputs());

    for (const auto& [id, definition] : saved)
        ApplySavedDefinition(archive, plan, id, definition);
    for (const CPlanIORecord& input : inputs) {
        auto& declared = plan.Inputs();
        const auto match =
            std::find_if(declared.begin(), declared.end(), [&](const CPlanIORecord& r) {
                return r.parameterId == input.parameterId;
            });
        // An input takes the saved key if id and kind both agree, and keeps its declared flag. A
        // saved input without such a match is dropped.
        if (match != declared.end() && match->kind == input.kind)
            match->key = input.key;
    }
}

// Any build of 4.0 counts; an archive that gives no version does not.
bool WrittenBySoftware40(EntityArchive& archive)
{
    int major = 0, minor = 0, build = 0;
    return archive.GetVersion(major, minor, build) && major == 4 && minor == 0;
}
