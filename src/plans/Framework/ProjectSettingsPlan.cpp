/*
 * Declares the project settings plan from a table, stores it in archives and applies it to the
 * database. The constructor turns every row of kDeclarations into a parameter, so a setting is
 * changed in the table and not in the code. Save and Load put a class version before the plan's
 * common record and must keep the same order. Evaluate hands the evaluator itself to the database,
 * which does the applying.
 */
#include "plans/Framework/ProjectSettingsPlan.h"

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/PlanArchive.h"

namespace {
constexpr CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
constexpr CMacroType kInteger{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
constexpr CMacroType kReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
// Without the singlet flag the parameter holds a list; the three user variable parameters use it,
// and they are paired by position.
constexpr CMacroType kStringList{0, MACRO_TYPE_STRING};
// Help text for the rows that have no description of their own.
constexpr const char* kUndocumented = "Kavrel undocumented parameter";

// One parameter in the form DeclareParameter takes. The rows point at string literals, which live
// as long as the program, so nothing here owns its text.
struct SDeclaration
{
    std::int32_t id;
    CMacroType type;
    std::int32_t unitKind;
    // Macro text, not a value: a call that reads a current setting, such as GetProjectPrefix(), or
    // one that names another parameter of this plan, such as ProjectDirectory().
    const char* defaultText;
    // Macro text as well; a plain "true" marks a parameter without a check.
    const char* validation;
    const char* helpText;
};

// In declaration order. The tape folder defaults to the project folder
// parameter and the toolsheet folder to the tape folder parameter, so a plan
// that only names a project folder moves all three.
const SDeclaration kDeclarations[] = {
    {kParamProjectDirectory, kString, kUnitFileText, "GetProjectDirectory()", "true",
     "The directory the project information defaults to."},
    {kParamProjectPrefix, kString, kUnitPlain, "GetProjectPrefix()", "DDV_TextNotEmpty(%1)",
     "The prefix for the project."},
    {kParamProjectEngineer, kString, kUnitPlain, "GetProjectEngineer()", "true",
     "The name of the engineer for the project."},
    {kParamProjectTapeDirectory, kString, kUnitFileText, "ProjectDirectory()", "true",
     "The tape file directory for the project."},
    {kParamProjectToolsheetDirectory, kString, kUnitFileText, "ProjectTapeDirectory()", "true",
     kUndocumented},
    {kParamProjectNextTapeNumber, kInteger, kUnitPlain, "GetProjectNextTapeNumber()",
     "DDV_MinInt(%1, 1)", "The next tape file number for the project."},
    {kParamSparkGapValue, kReal, kUnitDistance, "SparkGap()", "true",
     "The project wide spark gap value."},
    {kParamProjectComments, kString, kUnitPlain, "GetProjectComment()", "true",
     "The comment for the overall project."},
    {kParamProjectDefaultsProfileName, kString, kUnitPlain, "GetProjectDefaultsProfileName()",
     "true", "The defaults profile for the project."},
    {kParamProjectToolDatabase, kString, kUnitPlain, "GetProjectToolDatabase()", "true",
     "The default tool database for the project."},
    {kParamProjectMaterial, kString, kUnitPlain, "GetProjectMaterial()", "true",
     "The material name being used for the project."},
    {kParamProjectMaterialCuttingSpeed, kReal, kUnitDistance, "GetProjectMaterialCuttingSpeed()",
     "true", "The material cutting speed for the project."},
    {kParamProjectUserVariablesName, kStringList, kUnitPlain, "UserVariablesName()", "true",
     "The names of the user variables for the project.  1:1 mapping with "
     "ProjectUserVariablesValue."},
    {kParamProjectUserVariablesValue, kStringList, kUnitPlain, "UserVariablesValue()", "true",
     "The values of the user variables for the project.  1:1 mapping with "
     "ProjectUserVariablesName."},
    {kParamProjectUserVariablesComment, kStringList, kUnitPlain, "UserVariablesComment()", "true",
     kUndocumented},
};

}  // namespace

CProjectSettingsPlan::CProjectSettingsPlan() : CPlanBase(kTypeProjectSettingsPlan)
{
    // The "true" after the validation and the closing 0 are the same for every row, so they have
    // no field in the table.
    for (const SDeclaration& d : kDeclarations)
        DeclareParameter(d.id, d.type, d.unitKind, d.defaultText, d.validation, "true", d.helpText,
                         0);
}

void CProjectSettingsPlan::Save(EntityArchive& archive)
{
    // Written first because Load has to judge the version before it reads any of the plan.
    archive.WriteUInt32(kClassVersion);
    WritePlanToArchive(archive, *this);
}

void CProjectSettingsPlan::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    // Only an exact match passes, so 0 is refused just as 2 is. Raising kClassVersion alone would
    // therefore shut out the records already saved with 1.
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadPlanFromArchive(archive, *this);
}

EvaProjectSettingsPlan::EvaProjectSettingsPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaProjectSettingsPlan::Evaluate(LiveWorkUnit* workUnit)
{
    Database().ApplyProjectSettingsPlan(*this);
    // The work unit may be null; progress is reported only once the settings have been applied.
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
