#pragma once
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "Platform/CString.h"

class EntityArchive;

// The project-wide settings of one database: folders, prefix and engineer,
// the defaults profile, tape numbering, spark gap, comments, tool database,
// material, user variables and the number of plans made per plan type. The
// database owns one; the archive file carries a copy in its header. Plain
// data: whoever shares one between threads guards it.
class CProjectSettings
{
public:
    static constexpr std::uint32_t kClassVersion = 3;

    using UserVariables = std::map<std::int64_t, std::pair<CString, CString>>;  // (value, comment)
    using PlanCounts = std::map<std::int32_t, std::uint32_t>;

    // Folders, prefix and engineer from the host's executable and the user.
    CProjectSettings();
    CProjectSettings(const CProjectSettings&) = default;
    CProjectSettings& operator=(const CProjectSettings&) = default;
    virtual ~CProjectSettings();

    void Save(EntityArchive& archive) const;
    // A record of class version 1, 2 or 3; any other raises 5712.
    void Load(EntityArchive& archive);
    // The settings fields that archive headers of versions 2 to 5 carry in
    // place of a record; other fields keep what they hold.
    void LoadFromOlderHeader(EntityArchive& archive, std::uint32_t headerVersion);

    // The folder, whole, with a trailing separator.
    void SetProjectDirectory(std::string_view folder);
    void SetTapeDirectory(std::string_view folder);
    void SetToolsheetDirectory(std::string_view folder);
    void SetUserVariables(const UserVariables& variables) { userVariables = variables; }
    // Keeps, per plan type, the larger of the two counts.
    void MergePlanCounts(const PlanCounts& counts);
    // One past the offset and the post-processor plans made; a result outside
    // 1 to 2^31 - 1 restarts the numbering at 1.
    std::int32_t GetNextTapeNumber();
    void SetNextTapeNumber(std::int32_t next);

    CString projectDirectory;
    CString tapeDirectory;
    CString toolsheetDirectory;
    CString prefix;
    CString engineer;
    CString defaultsProfileName;
    std::int32_t tapeNumberOffset = 0;
    double sparkGap = 0;
    CString comments;
    CString toolDatabase;
    CString material;
    double materialCuttingSpeed = 150000.0;
    UserVariables userVariables;  // indexed from 1
    PlanCounts planCounts;
};

bool operator==(const CProjectSettings& a, const CProjectSettings& b);

// The readers of the older layouts: a type-number-to-count map and a
// name-to-value map (a repeated name keeps the last value).
EntityArchive& ReadPlanCounts(EntityArchive& archive, CProjectSettings::PlanCounts& counts);
EntityArchive& ReadNamedValues(EntityArchive& archive, std::map<CString, CString>& values);

// The folder text as the settings keep it: whole, with a trailing separator
// when it lacks one. Folders are not cut to a fixed buffer: a cut path would
// name another folder.
CString FolderWithSeparator(std::string_view folder);

// The parameters of a Project Settings plan that carry the settings.
inline constexpr std::int32_t kParamProjectDefaultsProfileName = 6850;
inline constexpr std::int32_t kParamProjectDirectory = 7019;
inline constexpr std::int32_t kParamProjectPrefix = 7020;
inline constexpr std::int32_t kParamProjectComments = 7022;
inline constexpr std::int32_t kParamProjectEngineer = 7269;
inline constexpr std::int32_t kParamProjectTapeDirectory = 7448;
inline constexpr std::int32_t kParamProjectNextTapeNumber = 7451;
inline constexpr std::int32_t kParamSparkGapValue = 7454;
inline constexpr std::int32_t kParamProjectMaterial = 7592;
inline constexpr std::int32_t kParamProjectToolDatabase = 7637;
inline constexpr std::int32_t kParamProjectUserVariablesName = 7707;
inline constexpr std::int32_t kParamProjectUserVariablesValue = 7708;
inline constexpr std::int32_t kParamProjectMaterialCuttingSpeed = 7820;
inline constexpr std::int32_t kParamProjectToolsheetDirectory = 7858;
inline constexpr std::int32_t kParamProjectUserVariablesComment = 8034;
