#pragma once
#include <cfenv>
#include <cstdint>
#include <optional>

#include "Core/EntityTypeNumbers.h"
#include "Core/FloatingPointScope.h"
#include "Platform/CString.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

class CSTLFile;

inline constexpr std::int32_t kParamGeometry = 6806;
inline constexpr std::int32_t kParamVerboseMessages = 6808;
inline constexpr std::int32_t kParamSuppressDialogs = 7440;
inline constexpr std::int32_t kParamUseMarlstoneReader = 7989;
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

// The loading steps of the loader, in the order of their declaration below.
enum class ELoaderStep
{
    kEntityArchive,
    kIGES,
    kVDA,
    kKVDatabase,
    kSTL,
    kGeneralSTL,  // the STL read that follows a first attempt that failed
    kTRI,
    kTTR,
    kHMT,
    kRAW,
    kCLD,
    kParasolid,
    kSolidWorks,
    kVeldra,
    kCATIAV4,
    kCATIAV5,
};
const char* LoaderStepName(ELoaderStep step);

// Told of every step the loader tries, before it runs, on the worker thread;
// an answer given takes the step's place: its result (LoadIGES's 0, 1 or 2,
// else 1 loaded and 0 not) and its handled flag. Tests watch the order.
class ILoaderStepObserver
{
public:
    struct SAnswer
    {
        int result = 0;
        bool handled = false;
    };
    virtual ~ILoaderStepObserver() = default;
    virtual std::optional<SAnswer> Trying(ELoaderStep step) = 0;
};
// Installs the observer (null: none) and answers the one before.
ILoaderStepObserver* SetLoaderStepObserver(ILoaderStepObserver* observer);

// Runs a loader plan on the queue's worker: the step of the file name's kind
// first, then a general STL read, then every other step in a fixed order.
// The outside kernels (Parasolid, SolidWorks, Veldra, CATIA) have no library
// on this platform: their steps decline every file.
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
    bool LoadVDA(LiveWorkUnit* workUnit);
    bool LoadKVDatabase(LiveWorkUnit* workUnit);
    // The mesh steps: each reads "FileName" with its format's reader when
    // the reader's test (run without collecting errors) holds, adds what it
    // made to "Geometry" and hands the file's properties to the database.
    // A file that cannot be opened raises the file exception.
    bool LoadSTL(LiveWorkUnit* workUnit);
    bool LoadRAW(LiveWorkUnit* workUnit);
    bool LoadTRI(LiveWorkUnit* workUnit);
    bool LoadTTR(LiveWorkUnit* workUnit);
    bool LoadHMT(LiveWorkUnit* workUnit);
    // CL data: toolpath collections, no progress and no properties.
    bool LoadCLD();
    // The kernel steps; knownKind is true when the file's name is of the
    // step's kind, handled is set when the loader recognised the file.
    bool LoadParasolid(LiveWorkUnit* workUnit);
    bool LoadSolidWorks(bool knownKind, bool& handled, LiveWorkUnit* workUnit);
    bool LoadVeldra(bool& handled, LiveWorkUnit* workUnit);
    bool LoadCATIAV4(LiveWorkUnit* workUnit);
    bool LoadCATIAV5(LiveWorkUnit* workUnit);

private:
    // The steps that read the file, which Evaluate runs.
    bool LoadFileSteps(LiveWorkUnit* workUnit);
    // The step through the observer: its result and handled flag.
    template <class Run> int Try(ELoaderStep step, bool& handled, Run run);
    // One step of the fallback chain; true when it loaded the file.
    bool TryInChain(ELoaderStep step, LiveWorkUnit* workUnit);
    bool LoadSTLFile(CSTLFile& file, LiveWorkUnit* workUnit);
    template <class File, class Test>
    bool LoadMeshFile(File& file, Test isOfKind, LiveWorkUnit* workUnit);
    // A file read whole as the kind named gave nothing: logged, and no
    // other reader tries it. Answers false.
    bool NothingInFile(const char* readAs);

    // The native database step said already that the file is no valid one.
    bool m_kvRefusalReported = false;
    // An STL file cut short was told as such, which says more than that no
    // reader knows it.
    bool m_cutShortReported = false;
    // A reader took the file and found nothing in it to load, and said so:
    // no other reader is tried on it.
    bool m_nothingToLoadReported = false;
};
