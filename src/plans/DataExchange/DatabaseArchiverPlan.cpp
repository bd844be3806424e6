#include "plans/DataExchange/DatabaseArchiverPlan.h"

#include <vector>

#include "Core/LiveWorkUnit.h"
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
    DeclareIntegerParameter(kParamCompressionLevel, 1, yes, yes, undocumented, 0);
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
        keys = entities->GetMembers().Elements();
    }
    const CString fileName = GetStringParameter(kParamFileName);
    const int compressionLevel = GetIntParameter(kParamCompressionLevel);
    SaveEntityArchive(Database(), fileName, keys, compressionLevel);
    if (GetBoolParameter(kParamMarkClean))
        Database().SetModified(false);
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
