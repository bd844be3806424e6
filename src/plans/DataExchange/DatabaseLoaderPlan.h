#pragma once
#include <cstdint>

#include "Platform/CString.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

inline constexpr std::int32_t kTypeDatabaseLoaderPlan = 5153;
inline constexpr std::int32_t kParamGeometry = 6806;
// The loader's file-type code of the program's own database archives, the
// code the file kinds give them.
inline constexpr std::int32_t kFileTypeEntityArchive = 16;

// Non-zero when the file at path is not of the loader's file type, by the
// file kinds' content rule for that type; for the entity archive type it is
// zero only when the archive reader accepts the file's header and directory.
// Any thread.
int CheckFileOfType(const CString& path, std::int32_t fileType);

// The plan that reads one file into the database and collects the keys of
// what it made in its output "Geometry". Locked like any entity.
class CDatabaseLoaderPlan : public CSimplePlan
{
public:
    CDatabaseLoaderPlan();
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Runs a loader plan on the queue's worker.
// Placeholder: only the program's own entity archives, IGES files and the
// triangle meshes are read; other file kinds (VDA-FS, CL data, the outside
// kernels) load nothing and the plan fails.
class EvaDatabaseLoaderPlan : public EvaPlan
{
public:
    EvaDatabaseLoaderPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
    // Reads the archive that "FileName" names into the database and adds what
    // it made to "Geometry"; false when the file is no such archive. A file
    // that cannot be read at all raises.
    bool LoadEntityArchive(LiveWorkUnit* workUnit);
    // Loads "FileName" as an IGES file and adds what it loaded to "Geometry":
    // 0 loaded, 1 not an IGES file or not loaded, 2 not readable. A file that
    // cannot be opened is logged, not raised.
    int LoadIGES(LiveWorkUnit* workUnit);
    // The mesh steps: each reads "FileName" with its format's reader when
    // the reader's test (run without collecting errors) holds, adds what it
    // made to "Geometry" and hands the file's properties to the database.
    // A file that cannot be opened raises the file exception.
    bool LoadSTL(LiveWorkUnit* workUnit);
    bool LoadRAW(LiveWorkUnit* workUnit);
    bool LoadTRI(LiveWorkUnit* workUnit);
    bool LoadTTR(LiveWorkUnit* workUnit);
    bool LoadHMT(LiveWorkUnit* workUnit);

private:
    // The mesh step of a file-type code; false for codes of no mesh.
    bool LoadMeshOfType(std::int32_t fileType, LiveWorkUnit* workUnit);
    template <class File, class Test>
    bool LoadMeshFile(File& file, Test isOfKind, LiveWorkUnit* workUnit);
};
