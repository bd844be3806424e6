#pragma once
#include "Core/ProblemReport.h"
#include "Core/EntityKey.h"

class CEntityDatabase;

// A plan of a database, as a problem report sees it: its type and name from
// the type table, its macro from the plan macro writer, the documents of the
// loader plans it depends on, and the project folder of the database's
// project settings.
class CDatabasePlanSource : public IProblemReportSource
{
public:
    CDatabasePlanSource(CEntityDatabase& database, CEntityKey planKey)
        : m_database(database), m_planKey(planKey)
    {
    }

    std::int32_t PlanEntityType() const override;
    CString PlanTypeName() const override;
    bool WritePlanMacro(std::FILE* file) const override;
    std::vector<CString> InputDocuments() const override;
    // Without its closing separator.
    CString ProjectFolder() const override;

private:
    CEntityDatabase& m_database;
    CEntityKey m_planKey;
};

// MakeProblemReport for a plan of a database.
void MakeProblemReport(CEntityDatabase& database, CEntityKey planKey, bool systemReport,
                       const CString& userComments, bool includeInputDocuments = false);
