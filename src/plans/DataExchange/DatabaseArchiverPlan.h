#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Platform/CString.h"

#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

inline constexpr std::int32_t kParamArchiverBlockingPlans = 6800;
inline constexpr std::int32_t kParamEntities = 6829;

// The plan that writes the members of its "Entities" collection, with what
// they reference, into a database archive once the plans of its blocking
// input have finished. Locked like any entity.
class CDatabaseArchiverPlan : public CSimplePlan
{
public:
    CDatabaseArchiverPlan();
};

// Raises a plan abort, after an error line naming the path, unless the
// archive path lies in the project's folders, the folder of the database's
// own file, the temporary-files folder or an output root of the settings,
// without "..": the name is a macro expression a loaded archive can carry.
void CheckArchivePath(const CEntityDatabase& database, const CString& path);
// The same rule for any file a plan writes: the error line reads "The
// <file words> "<path>" is not in a folder that <folder words>.", and the
// abort carries the message id.
void CheckOutputFilePath(const CEntityDatabase& database, const CString& path,
                         const char* fileWords, const char* folderWords, int messageId);

// Runs an archiver plan on the queue's worker. The archive replaces the file
// only once it is whole: a failure leaves an earlier file as it was.
class EvaDatabaseArchiverPlan : public EvaPlan
{
public:
    EvaDatabaseArchiverPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
