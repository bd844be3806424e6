#pragma once
#include "Core/FloatingPointScope.h"
#include "MarlstoneGeometry/MarlstoneParser.h"

// Loads one Veldra part file through the kernel. The kernel's arithmetic
// runs with every trap masked for the loader's life; the caller's
// floating-point environment comes back when it goes.
class CVeldraLoader : public CMarlstoneParser
{
public:
    // placementKey: a transformation for a part taken out of an assembly, or 0.
    CVeldraLoader(CString path, CEntityKey placementKey);

    // True when the load made at least one entity. accepted turns true once
    // the kernel gave a model for the file; it is never reset here. Every
    // failure short of a cancel or running out of memory is logged and
    // answered; those two pass on after the lock and handles are let go.
    bool LoadGeometry(CEntityDatabase& database, EntityList& keys, bool& accepted,
                      LiveWorkUnit& workUnit);

    // The stream of the file, retried once by its lower-case name when the
    // kernel cannot find it; each failure is logged once and passed on.
    KHandle<IKernelStream> OpenFileStream(IKernelSession& session);

private:
    const CFloatingPointEnvironmentScope m_environment;
    CEntityKey m_placementKey;
};
