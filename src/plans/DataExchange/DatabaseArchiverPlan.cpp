/*
 * Writes a chosen set of database entities to an archive file, and holds the rule for which
 * folders a plan may write into. The constructor declares inputs and parameters, and Evaluate
 * reads them back by the same parameter numbers when the plan runs. Evaluate collects the keys,
 * checks the path, writes the archive through a temporary descriptor and then puts it in the
 * target's place, so a refused path aborts before any archive is begun. CheckArchivePath only
 * supplies the archive wording and message id to CheckOutputFilePath, which does the checking.
 */
#include "plans/DataExchange/DatabaseArchiverPlan.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/SafeFileReplace.h"
#include "PostProcessing/OutputFile.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/PlanWords.h"

namespace {
constexpr std::int32_t kParamMarkClean = 6884;
constexpr std::int32_t kParamCompressionLevel = 6885;

const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

}  // namespace

CDatabaseArchiverPlan::CDatabaseArchiverPlan() : CSimplePlan(kTypeDatabaseArchiverPlan)
{
    const SPlanWords& words = PlanWords();
    const CString& yes = words.alwaysTrue;
    const CString& undocumented = words.undocumentedParameter;
    DeclareInput(kParamArchiverBlockingPlans, kInputDependent, kNoEntity, false, undocumented);
    DeclareInput(kParamEntities, kInputIndependent, kNoEntity, false, undocumented);
    DeclareParameter(kParamFileName, kString, kUnitFileText,
                     "GetProjectDirectory() + GetProjectPrefix() + \".hba\"", yes, yes,
                     "A filename.", 0);
    DeclareParameter(kParamMarkClean, kBool, kUnitPlain, "true", yes, yes, undocumented, 0);
    DeclareIntegerParameter(kParamCompressionLevel, EntityArchiveFile::kDefaultCompressionLevel,
                            yes, yes, undocumented, 0);
}

EvaDatabaseArchiverPlan::EvaDatabaseArchiverPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaDatabaseArchiverPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityKey entitiesKey = kNoEntity;
    TryGetEntityKeyParameter(kParamEntities, entitiesKey);
    std::vector<CEntityKey> keys;
    {
        // An unset or wrong input raises here, before the file is touched.
        CEntityHolderR<CEntityCollection> entities(&Database(), entitiesKey);
        // The keys are copied out, so the collection's read holder is released at the end of this
        // block and is not held during the writing.
        keys = entities->GetMembers().Elements();
    }
    const CString fileName = GetStringParameter(kParamFileName);
    CheckArchivePath(Database(), fileName);
    const int compressionLevel = GetIntParameter(kParamCompressionLevel);
    // The target is replaced only once the whole archive is written.
    CSafeFileReplace target(fileName);
    {
        EntityArchiveFile archive(&Database(), target.TempDescriptor(), fileName, compressionLevel);
        // Leaving here, or by an exception from the loop below, skips Commit and Finish, and the
        // database keeps its modified state.
        if (!archive.Open())
            return false;
        archive.ExpectKeys(keys);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // A key listed twice, or written already as another's reference,
            // is written once.
            if (keys[i] != kNoEntity)
                archive.WriteEntity(keys[i], true);
            // Progress counts positions in the list, not entities written, so empty and repeated
            // keys advance it too: four keys report 0 to 3 of 4.
            if (workUnit)
                workUnit->SetProgress(i, keys.size());
        }
        archive.Close();
    }
    target.Commit();
    // Only a file that has taken the target's place makes the database clean.
    target.Finish();
    if (GetBoolParameter(kParamMarkClean))
        Database().SetModified(false);
    return true;
}

void CheckArchivePath(const CEntityDatabase& database, const CString& path)
{
    CheckOutputFilePath(database, path, "archive file", "the project may be saved to",
                        kMsgArchiveFolderNotAllowed);
}

void CheckOutputFilePath(const CEntityDatabase& database, const CString& path,
                         const char* fileWords, const char* folderWords, int messageId)
{
    namespace fs = std::filesystem;
    const fs::path target = fs::absolute(fs::path(path));
    // A path that ends in a slash, such as "out/", has an empty filename and names no file to
    // write.
    bool refused = target.filename().empty();
    // Whole components of the path as given are compared: "out/../x.hba" is refused wherever it
    // would lead, while "a..b.hba" passes.
    for (const fs::path& part : fs::path(path))
        refused = refused || part == "..";
    if (!refused) {
        std::vector<fs::path> allowed = AllowedOutputFolders(&database);
        std::error_code error;
        const CString databaseName = database.GetDatabaseName();
        // A database without a name has no folder of its own to add, and one whose folder cannot
        // be resolved adds none either.
        if (!databaseName.empty()) {
            const fs::path folder =
                fs::canonical(fs::absolute(fs::path(databaseName)).parent_path(), error);
            if (!error)
                allowed.push_back(folder);
        }
        // The parent is resolved, not the target, because canonical fails on a path that does not
        // exist and the file may be new. Links are followed, so the real folder is what gets
        // compared. A success clears any error left by the call above.
        const fs::path folder = fs::canonical(target.parent_path(), error);
        refused = error || std::none_of(allowed.begin(), allowed.end(), [&](const fs::path& root) {
                      // A folder is allowed when every component of the root matches its start:
                      // root "/a/b" accepts "/a/b" and "/a/b/c", but "/a/bc" stops at the second
                      // name, which a plain text prefix would let through.
                      const auto [rootEnd, folderAt] =
                          std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
                      return rootEnd == root.end();
                  });
    }
    // A folder that is not there is not one the user meant to keep the file
    // out of: the folder, not the project's, is what to change, told as
    // every other writer tells it.
    if (refused && !target.filename().empty())
        ExistingOutputFolder(target);
    if (refused) {
        CLogFilePtr(kLogError, &database)
            .AppendText("The ")
            .AppendText(fileWords)
            .AppendText(" \"")
            .AppendString(path)
            .AppendText("\" is not in a folder that ")
            .AppendText(folderWords)
            .AppendText(".");
        // The exception carries only the message id, so the path is told in the log line above.
        throw CPlanAbortException(messageId);
    }
}
