/*
 * Serializes the project settings and does their tape-number arithmetic. Save writes one current
 * layout, while Load branches on the record's version and LoadFromOlderHeader on the archive
 * header's, both sharing the map readers near the end. Folders given to the setters gain a
 * trailing separator, but Load takes stored folders as they are. The next tape number is not
 * stored: it follows from planCounts and tapeNumberOffset, so a change to either shifts it.
 */
#include "Database/ProjectSettings.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/Paths.h"
#include "Core/SystemInfo.h"
#include "Database/EntityArchive.h"
#include "Platform/Utf16.h"

namespace {
constexpr std::uint32_t kVersionWithoutToolsheet = 1;

constexpr std::uint32_t kHeaderTwoFolders = 4;  // from here on, project and tape folders apart
constexpr std::uint32_t kHeaderWithUserVariables = 5;
constexpr std::uint32_t kHeaderWithProfile = 3;

// The least bytes one map entry takes in any stream: the 4-byte forms of an
// index and two empty strings, or of a type number and a count.
constexpr std::size_t kMinUserVariableBytes = 12;
constexpr std::size_t kMinPlanCountBytes = 8;
constexpr std::size_t kMinNamedValueBytes = 8;

// Every post-processor plan made takes one tape number.
std::uint32_t PostProcessorPlanCount(const CProjectSettings::PlanCounts& counts)
{
    std::uint32_t total = 0;
    for (const std::int32_t type : {kTypePostProcessorPlan, kTypePostProcessorKPOSTPlan}) {
        const auto found = counts.find(type);
        if (found != counts.end())
            total += found->second;
    }
    return total;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The last path component of a folder, without its separator.
CString LastComponent(std::string_view folder)
{
    // Repeated trailing separators all go, so "/jobs/m1//" gives "m1"; a folder of nothing but
    // separators gives an empty text.
    while (!folder.empty() && IsSeparator(folder.back()))
        folder.remove_suffix(1);
    const std::size_t cut = folder.find_last_of("\\/");
    return CString(cut == std::string_view::npos ? folder : folder.substr(cut + 1));
}

// A count or index stored in 8 bytes (4 in short-count streams) that must
// fit 32 bits.
std::uint32_t ReadCountValue32(EntityArchive& archive)
{
    std::uint64_t value = 0;
    archive.ReadCount(value);
    if (value > std::numeric_limits<std::uint32_t>::max())
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    return static_cast<std::uint32_t>(value);
}

void ReadUserVariables(EntityArchive& archive, CProjectSettings::UserVariables& variables)
{
    variables.clear();
    const std::size_t count = archive.ReadBoundedCount(kMinUserVariableBytes);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t index = 0;
        CString value;
        CString comment;
        archive.ReadCount(index);
        archive.ReadString(value).ReadString(comment);
        variables[static_cast<std::int64_t>(index)] = {std::move(value), std::move(comment)};
    }
}

// Named variables of the older layouts become indexed ones in ordinal order of
// their names (by UTF-16 code unit, as they compared when they were written),
// each keeping its name as the comment.
CProjectSettings::UserVariables IndexNamedValues(const std::map<CString, CString>& named)
{
    // The pointers refer into named, which must stay unchanged until the last loop has copied the
    // entries. UTF-16 order is not byte order: U+1F600 starts with unit D83D and sorts before
    // U+FF5E, though its UTF-8 form sorts after.
    std::vector<std::pair<std::u16string, const std::pair<const CString, CString>*>> order;
    for (const auto& entry : named)
        order.emplace_back(ToUtf16(entry.first), &entry);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    CProjectSettings::UserVariables variables;
    // Names "a" and "B" become 2 and 1, since B has the smaller code unit; the numbering has no
    // gaps.
    std::int64_t index = 1;
    for (const auto& [units, entry] : order)
        variables[index++] = {entry->second, entry->first};
    return variables;
}

void ReadNamedUserVariables(EntityArchive& archive, CProjectSettings& settings)
{
    // Reading into a local map first leaves userVariables as they were if the archive raises
    // midway.
    std::map<CString, CString> named;
    ReadNamedValues(archive, named);
    settings.userVariables = IndexNamedValues(named);
}
}  // namespace

// Members initialize in their declared order, so projectDirectory must stay declared ahead of
// tapeDirectory and prefix, which read it. The toolsheet folder starts empty.
CProjectSettings::CProjectSettings()
    : projectDirectory(GetExecutableFolder()), tapeDirectory(projectDirectory),
      prefix(LastComponent(projectDirectory)), engineer(GetUserFullName())
{
}

CProjectSettings::~CProjectSettings() = default;

// The order of these writes is the format: Load must read the same fields in the same order, and a
// changed layout needs a new kClassVersion with a branch there.
void CProjectSettings::Save(EntityArchive& archive) const
{
    archive.WriteUInt32(kClassVersion);
    archive.WriteString(projectDirectory).WriteString(tapeDirectory).WriteString(prefix);
    archive.WriteString(engineer).WriteString(defaultsProfileName);
    // The cast keeps the bit pattern, so an offset of -3 travels as 4294967293 and Load's cast
    // turns it back.
    archive.WriteUInt32(static_cast<std::uint32_t>(tapeNumberOffset)).WriteValue(sparkGap);
    archive.WriteString(comments).WriteString(toolDatabase).WriteString(material);
    archive.WriteCount(userVariables.size());
    for (const auto& [index, entry] : userVariables) {
        archive.WriteCount(static_cast<std::uint64_t>(index));
        archive.WriteString(entry.first).WriteString(entry.second);
    }
    archive.WriteCount(planCounts.size());
    for (const auto& [type, count] : planCounts)
        archive.WriteUInt32(static_cast<std::uint32_t>(type)).WriteCount(count);
    archive.WriteValue(materialCuttingSpeed).WriteString(toolsheetDirectory);
}

// Fields are filled as they are read, so a raise partway leaves the object with some new and some
// old values.
void CProjectSettings::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version < kVersionWithoutToolsheet || version > kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    archive.ReadString(projectDirectory).ReadString(tapeDirectory).ReadString(prefix);
    archive.ReadString(engineer).ReadString(defaultsProfileName);
    std::uint32_t offset = 0;
    archive.ReadUInt32(offset).ReadValue(sparkGap);
    tapeNumberOffset = static_cast<std::int32_t>(offset);
    archive.ReadString(comments).ReadString(toolDatabase).ReadString(material);
    if (version == kClassVersion)
        ReadUserVariables(archive, userVariables);
    else
        ReadNamedUserVariables(archive, *this);
    // ReadPlanCounts adds to the map it is given, so counts held before must go first.
    planCounts.clear();
    ReadPlanCounts(archive, planCounts);
    archive.ReadValue(materialCuttingSpeed);
    // Version 1 records end after the cutting speed, so the toolsheet folder is taken from the
    // project folder just read.
    if (version == kVersionWithoutToolsheet)
        toolsheetDirectory = projectDirectory;
    else
        archive.ReadString(toolsheetDirectory);
}

// Picks the layout by headerVersion alone: 4 and up carry two folders and the tape offset, lower
// ones a single folder.
void CProjectSettings::LoadFromOlderHeader(EntityArchive& archive, std::uint32_t headerVersion)
{
    CString folder;
    PlanCounts counts;
    if (headerVersion >= kHeaderTwoFolders) {
        archive.ReadString(folder);
        SetProjectDirectory(folder);
        archive.ReadString(prefix).ReadString(engineer).ReadString(folder);
        SetTapeDirectory(folder);
        std::uint32_t offset = 0;
        archive.ReadUInt32(offset).ReadValue(sparkGap);
        tapeNumberOffset = static_cast<std::int32_t>(offset);
        archive.ReadString(comments).ReadString(defaultsProfileName);
        ReadPlanCounts(archive, counts);
        if (headerVersion >= kHeaderWithUserVariables)
            ReadNamedUserVariables(archive, *this);
    } else {
        archive.ReadString(folder);
        SetProjectDirectory(folder);
        SetTapeDirectory(folder);
        archive.ReadString(prefix).ReadString(engineer).ReadString(comments);
        if (headerVersion >= kHeaderWithProfile)
            archive.ReadString(defaultsProfileName);
        ReadPlanCounts(archive, counts);
    }
    // Counts go through a merge, so a type already held with 7 plans stays at 7 when the header
    // says 5.
    MergePlanCounts(counts);
}

void CProjectSettings::SetProjectDirectory(std::string_view folder)
{
    projectDirectory = FolderWithSeparator(folder);
}

void CProjectSettings::SetTapeDirectory(std::string_view folder)
{
    tapeDirectory = FolderWithSeparator(folder);
}

void CProjectSettings::SetToolsheetDirectory(std::string_view folder)
{
    toolsheetDirectory = FolderWithSeparator(folder);
}

void CProjectSettings::MergePlanCounts(const PlanCounts& counts)
{
    for (const auto& [type, count] : counts) {
        std::uint32_t& kept = planCounts[type];
        kept = std::max(kept, count);
    }
}

// Reports the number without using it up: calls repeat the answer until planCounts or the offset
// changes. With offset 10 and 3 plans made it gives 14.
std::int32_t CProjectSettings::GetNextTapeNumber()
{
    // Unsigned, as the numbering always was: a wrapped sum is out of range.
    const std::uint32_t next =
        static_cast<std::uint32_t>(tapeNumberOffset) + PostProcessorPlanCount(planCounts) + 1;
    // An offset of -1 with no plans wraps to 0 and lands here, as does a sum of 2^31. The restart
    // rewrites the offset, so later plans count on from 1.
    if (next < 1 || next > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        SetNextTapeNumber(1);
        return 1;
    }
    return static_cast<std::int32_t>(next);
}

void CProjectSettings::SetNextTapeNumber(std::int32_t next)
{
    // Solves the sum in GetNextTapeNumber for the offset: next 1 with 3 plans made stores -3, and
    // -3 + 3 + 1 gives 1 again. Unsigned arithmetic keeps the subtraction free of signed overflow.
    tapeNumberOffset = static_cast<std::int32_t>(static_cast<std::uint32_t>(next) -
                                                 PostProcessorPlanCount(planCounts) - 1);
}

bool operator==(const CProjectSettings& a, const CProjectSettings& b)
{
    return a.projectDirectory == b.projectDirectory && a.tapeDirectory == b.tapeDirectory &&
           a.toolsheetDirectory == b.toolsheetDirectory && a.prefix == b.prefix &&
           a.engineer == b.engineer && a.defaultsProfileName == b.defaultsProfileName &&
           a.tapeNumberOffset == b.tapeNumberOffset && a.sparkGap == b.sparkGap &&
           a.comments == b.comments && a.toolDatabase == b.toolDatabase &&
           a.material == b.material && a.materialCuttingSpeed == b.materialCuttingSpeed &&
           a.userVariables == b.userVariables && a.planCounts == b.planCounts;
}

EntityArchive& ReadPlanCounts(EntityArchive& archive, CProjectSettings::PlanCounts& counts)
{
    // Entries already in counts stay unless the archive names their type; a type listed twice
    // keeps its last count.
    const std::size_t count = archive.ReadBoundedCount(kMinPlanCountBytes);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t type = 0;
        archive.ReadUInt32(type);
        counts[static_cast<std::int32_t>(type)] = ReadCountValue32(archive);
    }
    return archive;
}

EntityArchive& ReadNamedValues(EntityArchive& archive, std::map<CString, CString>& values)
{
    const std::size_t count = archive.ReadBoundedCount(kMinNamedValueBytes);
    for (std::size_t i = 0; i < count; ++i) {
        CString name;
        CString value;
        archive.ReadString(name).ReadString(value);
        values[std::move(name)] = std::move(value);
    }
    return archive;
}

CString FolderWithSeparator(std::string_view folder)
{
    // An empty folder stays empty, since a lone separator would name the root. Either slash counts
    // as an ending.
    if (folder.empty() || IsSeparator(folder.back()))
        return CString(folder);
    return AppendBackslash(folder);
}
