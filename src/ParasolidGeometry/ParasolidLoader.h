#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/FloatingPointScope.h"
#include "Core/ValueList.h"
#include "ParasolidGeometry/ParasolidFileProperties.h"
#include "ParasolidGeometry/ParasolidKernel.h"
#include "Platform/CString.h"

class CEntityDatabase;
class LiveWorkUnit;

// Serialises whole loads; taken before the kernel lock.
std::mutex& ParasolidLoaderLock();
// Held for a whole kernel session, so that the kernel and our callbacks
// never run on two threads at once.
std::mutex& ParasolidKernelLock();

// The floating-point signal handler installed while a session runs: a fault
// inside the kernel aborts the kernel's operation; any other is handed to
// the handler that was there before, which is put back first.
void FRU_signal_handler(int signalNumber);

// An extracted stream file and its placement.
struct SParasolidStreamRecord
{
    CString path;
    bool hasTransform = false;
    PKMatrix transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Begins a kernel session; true when the five registrations and the start
// all succeeded, stopping at the first failure.
bool StartParasolidSession(IParasolidKernel& kernel);
// Parts (".x_t", ".x_b") or a partition (any other extension) into bodies;
// true when any body came.
bool ReceiveParasolidFile(IParasolidKernel& kernel, const CString& path,
                          std::vector<PKTag>& bodies);
// Assemblies flattened into placed bodies; other tags pass as they are.
bool ExpandAssemblies(IParasolidKernel& kernel, const std::vector<PKTag>& tags,
                      std::vector<PKTag>& bodies);

// Reads Parasolid transmit files through the kernel into trimmed surfaces
// (3003) over B-surfaces (3000), bounded by loops (3002) of curves in the
// surface's parameter space (3001). Without a kernel it only says so. The
// kernel's arithmetic runs with every trap masked for the loader's life;
// the caller's floating-point environment comes back when it goes.
class CParasolidLoader
{
public:
    struct SColorRecord
    {
        float red = 0, green = 0, blue = 0;
        CEntityKey key = kNoEntity;
    };

    // Owns the properties until the caller takes them.
    explicit CParasolidLoader(std::unique_ptr<CInputFileProperties> properties);
    virtual ~CParasolidLoader();
    CParasolidLoader(const CParasolidLoader&) = delete;
    CParasolidLoader& operator=(const CParasolidLoader&) = delete;

    // One transmit file; true when at least one entity was made. Nothing is
    // created when the file is not of the kind or the kernel does not start.
    bool LoadFile(CEntityDatabase& database, const CString& path, EntityList& keys,
                  LiveWorkUnit& workUnit);
    // The stream files that exist, each at its transform; no source entity
    // is made (the caller sets the source key). True only when an entity
    // was made.
    bool LoadStreamFiles(CEntityDatabase& database,
                         const std::vector<SParasolidStreamRecord>& records, EntityList& keys,
                         LiveWorkUnit& workUnit);

    std::unique_ptr<CInputFileProperties> TakeProperties() { return std::move(m_properties); }
    CInputFileProperties* Properties() const { return m_properties.get(); }
    CEntityKey SourceKey() const { return m_sourceKey; }
    void SetSourceKey(CEntityKey key) { m_sourceKey = key; }
    CEntityKey DefaultColor() const { return m_defaultColor; }
    const std::vector<SColorRecord>& ColorCache() const { return m_colorCache; }

    // The steps of a load, on a running session.
    bool LoadBodies(IParasolidKernel& kernel, const CString& path, LiveWorkUnit& workUnit,
                    const PKMatrix* transform);
    bool LoadFace(IParasolidKernel& kernel, PKTag face, PKTag colorDefinition);
    CEntityKey CreateBSplineSurface(IParasolidKernel& kernel, PKTag surface);
    CEntityKey CreateBoundaryLoop(IParasolidKernel& kernel, CEntityKey surfaceKey,
                                  const SPKTrimData& trimming, std::size_t& curveIndex,
                                  std::int32_t loopNumber);
    CEntityKey CreateSPCurve(IParasolidKernel& kernel, const SPKTrimData& trimming,
                             std::size_t curveIndex);
    CEntityKey CreateTrimmedSurface(CEntityKey surfaceKey, const std::vector<CEntityKey>& loopKeys,
                                    bool orientation);
    CEntityKey CreateDefaultColor();
    CEntityKey GetFaceColorKey(IParasolidKernel& kernel, PKTag face, PKTag colorDefinition);

private:
    bool RunSession(CEntityDatabase& database, EntityList& keys,
                    const std::function<bool(IParasolidKernel&)>& load);
    void Warn(const char* text) const;
    void AddKey(CEntityKey key);

    const CFloatingPointEnvironmentScope m_environment;
    CEntityKey m_defaultColor = kNoEntity;
    std::vector<SColorRecord> m_colorCache;
    EntityList* m_keys = nullptr;
    CEntityDatabase* m_database = nullptr;
    std::unique_ptr<CInputFileProperties> m_properties;
    CEntityKey m_sourceKey = kNoEntity;
};
