/*
 * Lets the problem reporter question one plan of a database through the source interface. The
 * source holds only a database reference and a key, so each answer is read when asked for, and the
 * database must outlive it.
 */
#include "plans/Framework/DatabaseProblemReport.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/HeapContainers.h"
#include "Core/MessageTable.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/PlanDependencies.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanMacroWriter.h"

namespace {
constexpr std::int32_t kDocumentFileName = 6807;
}  // namespace

std::int32_t CDatabasePlanSource::PlanEntityType() const
{
    return m_database.GetEntityStore().GetEntityType(m_planKey);
}

CString CDatabasePlanSource::PlanTypeName() const
{
    // A type without a registration leaves the name empty.
    const EntityTypeRegistration* type = CDatabaseFactory::Instance().Find(PlanEntityType());
    CString name;
    if (type)
        LoadResourceString(name, CMessageTable::Main(), type->nameId);
    return name;
}

bool CDatabasePlanSource::WritePlanMacro(std::FILE* file) const
{
    // The leading :: reaches the free function, which the member's name hides here.
    return ::WritePlanMacro(m_database, m_planKey, file);
}

std::vector<CString> CDatabasePlanSource::InputDocuments() const
{
    TArray<CEntityKey> keys;
    OrderEntityDependencies(m_database, m_planKey, {}, keys);
    std::vector<CString> documents;
    // Evaluates the file name, so a computed one gives its value; a loader without a value still
    // adds an empty entry.
    for (const CEntityKey key : keys)
        if (m_database.GetEntityStore().GetEntityType(key) == kTypeDatabaseLoaderPlan)
            documents.push_back(EvaPlan(m_database, key).GetStringParameter(kDocumentFileName));
    return documents;
}

CString CDatabasePlanSource::ProjectFolder() const
{
    CString folder = m_database.GetProjectSettings().projectDirectory;
    // "/work/parts/" becomes "/work/parts", while "/" alone stays, as cutting it would leave no
    // folder.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void MakeProblemReport(CEntityDatabase& database, CEntityKey planKey, bool systemReport,
                       const CString& userComments, bool includeInputDocuments)
{
    SProblemReportOptions options;
    options.systemReport = systemReport;
    options.userComments = userComments;
    options.includeInputDocuments = includeInputDocuments;
    // The temporary source lives until this call returns.
    MakeProblemReport(CDatabasePlanSource(database, planKey), options);
}
