/*
 * Reads Parasolid data through an installed kernel and writes it to the entity database as trimmed
 * surfaces. RunSession takes the loader lock, then the kernel lock, opens a session scope, starts
 * the kernel and runs the callback of LoadFile or LoadStreamFiles. There LoadBodies turns a file
 * into bodies and hands their faces to LoadFace, which builds the surface, its loops with their
 * curves, and the trimmed surface that refers to them. These steps write to m_database and list
 * keys through AddKey, so they need the pointers that RunSession sets. The signal handler reaches
 * the running kernel through a global of the session scope.
 */
#include "ParasolidGeometry/ParasolidLoader.h"

#include <algorithm>
#include <cctype>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "Core/FileTypes.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Paths.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Database/SourceEntity.h"
#include "Tessellation/ColorDefinition.h"
#include "Templates/EntityHolder.h"

namespace {
constexpr std::int32_t kFileTypeParasolid = 15;
// Shared by assembly instances and stream placements, so both ways of moving a body use the same
// tolerance.
constexpr double kTransformTolerance = 1e-4;
// Counts the first call too: one attempt and at most four retries with a changed tolerance.
constexpr int kTrimmedOutputCalls = 5;

std::mutex& BackendLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out the slot itself, not a copy, so callers must hold BackendLock for as long as they
// touch it.
std::shared_ptr<IParasolidKernel>& Backend()
{
    static std::shared_ptr<IParasolidKernel> backend;
    return backend;
}

// The session's kernel and the handler it displaced, for the signal
// handler; both set only while the kernel lock is held.
IParasolidKernel* g_sessionKernel = nullptr;
// Filled when the session scope installs its handler; read by the scope's destructor and by the
// handler when it passes a signal on.
struct sigaction g_previousAction;

CString LowerExtension(const CString& path)
{
    // A numeric version suffix ("part.x_t.2") is not the kind of the file.
    CString extension = GetTypeExtension(path);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The kernel session of one load: entered after the locks are taken, left
// (session stopped, signal handler put back) however the load ends.
class CParasolidSessionScope
{
public:
    // The kernel pointer is set before the handler goes in, so a signal that arrives right after
    // installation already finds the kernel.
    explicit CParasolidSessionScope(IParasolidKernel& kernel) : m_kernel(kernel)
    {
        g_sessionKernel = &kernel;
        // No flags are set, so the handler stays installed after a signal and SIGFPE is blocked
        // while it runs.
        struct sigaction action = {};
        action.sa_handler = &FRU_signal_handler;
        sigemptyset(&action.sa_mask);
        sigaction(SIGFPE, &action, &g_previousAction);
    }
    // The handler and the kernel pointer stay in place until StopSession has returned, so a fault
    // while stopping is still handled. The header table is emptied here, which is why LoadFile
    // copies it inside its callback.
    ~CParasolidSessionScope()
    {
        ClearFrustrumHeaderTable();
        m_kernel.StopSession();
        sigaction(SIGFPE, &g_previousAction, nullptr);
        g_sessionKernel = nullptr;
    }
    // A copy would stop the session and restore the handler a second time.
    CParasolidSessionScope(const CParasolidSessionScope&) = delete;
    CParasolidSessionScope& operator=(const CParasolidSessionScope&) = delete;

private:
    IParasolidKernel& m_kernel;
};

}  // namespace

std::mutex& ParasolidLoaderLock()
{
    static std::mutex lock;
    return lock;
}

std::mutex& ParasolidKernelLock()
{
    static std::mutex lock;
    return lock;
}

// Replaces the kernel for later loads only: a running load holds its own shared pointer and
// finishes on the old one. If the old kernel has no other owner it is destroyed here, under
// BackendLock.
void InstallParasolidKernel(std::shared_ptr<IParasolidKernel> kernel)
{
    const std::lock_guard guard(BackendLock());
    Backend() = std::move(kernel);
}

// Returns an owning copy, so the kernel lives on after the lock is released; null when none is
// installed.
std::shared_ptr<IParasolidKernel> InstalledParasolidKernel()
{
    const std::lock_guard guard(BackendLock());
    return Backend();
}

void FRU_signal_handler(int signalNumber)
{
    // The kernel is left with every trap masked and no flag standing, as
    // its arithmetic expects.
    std::feclearexcept(FE_ALL_EXCEPT);
    fenv_t environment;
    std::feholdexcept(&environment);
    bool inKernel = false;
    bool inCallback = false;
    // A query that fails counts as being outside the kernel, so the signal goes on to the previous
    // handler.
    if (g_sessionKernel && g_sessionKernel->IsInKernel(inKernel, inCallback) == 0 && inKernel) {
        g_sessionKernel->AbortSession(FrustrumInCallback() ? kPKAbortInFrustrum : kPKAbortInKernel);
        return;
    }
    // Not the kernel's fault: the handler that was there before takes it.
    sigaction(signalNumber, &g_previousAction, nullptr);
    // The signal is blocked while this handler runs, so the raised one stays pending and reaches
    // the restored handler once this one returns.
    std::raise(signalNumber);
}

bool StartParasolidSession(IParasolidKernel& kernel)
{
    // Static, so both tables stay valid after this call, for as long as a session may refer to
    // them.
    static const SFrustrumTable frustrum;
    static const SDeltaStoreTable deltas;
    // The chain stops at the first nonzero code and undoes nothing itself; the caller's session
    // scope still calls StopSession on that path.
    return kernel.RegisterErrorCallbacks(&FRU_error_handler) == 0 &&
           kernel.RegisterDeltaCallbacks(deltas) == 0 && kernel.SetUnicode(true) == 0 &&
           kernel.RegisterFrustrum(frustrum) == 0 &&
           kernel.StartSession(SPKSessionStartOptions{}) == 0;
}

// Appends to bodies and never clears it. The result tells whether the list holds anything at the
// end, including entries that were there before the call.
bool ExpandAssemblies(IParasolidKernel& kernel, const std::vector<PKTag>& tags,
                      std::vector<PKTag>& bodies)
{
    for (const PKTag tag : tags) {
        std::int32_t classToken = 0;
        // A tag whose class cannot be read is passed on as a body instead of being dropped;
        // LoadBodies then warns if its faces cannot be read.
        if (kernel.AskClass(tag, classToken) != 0 || classToken != kPKClassAssembly) {
            bodies.push_back(tag);
            continue;
        }
        // Parts are read from the level assembly and not from the tag itself, so there is no
        // recursion here: one pass over parts and transforms places them all.
        PKTag level = 0;
        kernel.MakeLevelAssembly(tag, level);
        std::vector<PKTag> parts, transforms;
        if (kernel.AskPartsTransforms(level, parts, transforms) != 0)
            continue;
        // Arrays of unequal length are read only as far as both go.
        const std::size_t count = std::min(parts.size(), transforms.size());
        // TransformBody moves a part in place, so the original must stay unmoved until its last
        // use. For parts A, B, A the first A is copied and the copy moved, B is moved itself, and
        // the last A is moved itself.
        for (std::size_t j = 0; j < count; ++j) {
            PKTag part = parts[j];
            // The last instance of a part moves the received part itself.
            if (std::find(parts.begin() + static_cast<std::ptrdiff_t>(j) + 1,
                          parts.begin() + static_cast<std::ptrdiff_t>(count),
                          part) != parts.begin() + static_cast<std::ptrdiff_t>(count)) {
                // A copy that comes back as 0 fails the test below, and the instance is skipped
                // with a warning.
                PKTag copy = 0;
                kernel.CopyEntity(part, copy);
                part = copy;
            }
            if (part != 0 && kernel.TransformBody(part, transforms[j], kTransformTolerance) == 0)
                bodies.push_back(part);
            else
                CLogFilePtr(kLogWarning, GetThreadDatabase())
                    .AppendText("An assembly instance could not be placed and is skipped");
        }
    }
    return !bodies.empty();
}

// Success is judged by the list and not by the receive code, so a file that was read but holds no
// body also gives false. The list is appended to; a caller that wants the result for this file
// alone passes it empty, as LoadBodies does.
bool ReceiveParasolidFile(IParasolidKernel& kernel, const CString& path, std::vector<PKTag>& bodies)
{
    const CString extension = LowerExtension(path);
    if (extension == ".x_t" || extension == ".x_b") {
        SPKPartReceiveOptions options;
        options.format = extension == ".x_t" ? kPKFormatText : kPKFormatBinary;
        std::vector<PKTag> parts;
        if (kernel.ReceiveParts(path, options, parts) == 0)
            ExpandAssemblies(kernel, parts, bodies);
        return !bodies.empty();
    }
    SPKPartitionReceiveOptions options;
    // Only ".p_t" is read as text; any other extension that gets here, such as ".p_b", is read as
    // binary.
    options.format = extension == ".p_t" ? kPKFormatText : kPKFormatBinary;
    PKTag partition = 0;
    if (kernel.ReceivePartition(path, options, partition) != 0)
        return false;
    // Bodies and assemblies are asked for separately, and one query failing does not discard what
    // the other one finds.
    std::vector<PKTag> found;
    if (kernel.AskPartitionBodies(partition, found) == 0)
        bodies.insert(bodies.end(), found.begin(), found.end());
    std::vector<PKTag> assemblies;
    if (kernel.AskPartitionAssemblies(partition, assemblies) == 0)
        ExpandAssemblies(kernel, assemblies, bodies);
    return !bodies.empty();
}

CParasolidLoader::CParasolidLoader(std::unique_ptr<CInputFileProperties> properties)
    : m_properties(std::move(properties))
{
}

// Both pointers were borrowed from the caller of the last load, so they are cleared and not
// deleted.
CParasolidLoader::~CParasolidLoader()
{
    m_keys = nullptr;
    m_database = nullptr;
}

void CParasolidLoader::Warn(const char* text) const
{
    CLogFilePtr(kLogWarning, m_database).AppendText(text);
}

// Called for surfaces, curves, loops and trimmed surfaces once they are committed. Colour
// definitions do not pass through here, so they are missing from the caller's list.
void CParasolidLoader::AddKey(CEntityKey key)
{
    if (m_keys)
        m_keys->Add(key);
}

// The backend is asked before anything is made: a kernel that is missing or
// does not start leaves the database as it was.
bool CParasolidLoader::RunSession(CEntityDatabase& database, EntityList& keys,
                                  const std::function<bool(IParasolidKernel&)>& load)
{
    // Declared first so that it is destroyed last: the session scope below keeps only a reference
    // to the kernel.
    const std::shared_ptr<IParasolidKernel> kernel = InstalledParasolidKernel();
    const std::lock_guard loaderGuard(ParasolidLoaderLock());
    m_keys = &keys;
    m_database = &database;
    const std::lock_guard kernelGuard(ParasolidKernelLock());
    if (!kernel) {
        CLogFilePtr(kLogError, &database).AppendText("The Parasolid kernel cannot be started");
        return false;
    }
    // Declared after the kernel lock, so the session is stopped and the handler restored before
    // the lock is released, also when the start fails or the load throws.
    const CParasolidSessionScope session(*kernel);
    if (!StartParasolidSession(*kernel)) {
        CLogFilePtr(kLogError, &database).AppendText("The Parasolid kernel cannot be started");
        return false;
    }
    return load(*kernel);
}

bool CParasolidLoader::LoadFile(CEntityDatabase& database, const CString& path, EntityList& keys,
                                LiveWorkUnit& workUnit)
{
    if (DetectFileType(path) != kFileTypeParasolid)
        return false;
    return RunSession(database, keys, [&](IParasolidKernel& kernel) {
        // A source key set by the caller is kept. Otherwise the source entity is made only now,
        // with the session running, and before any geometry that refers to it.
        if (m_sourceKey == kNoEntity)
            CreateSourceEntity(m_sourceKey, database, path, "", "", 1.0f);
        m_defaultColor = CreateDefaultColor();
        const bool loaded = LoadBodies(kernel, path, workUnit, nullptr);
        // The header must be copied inside the callback, because the session's end clears the
        // table. Properties of another type, or ones already taken by the caller, make the cast
        // null and are left alone.
        if (loaded)
            if (auto* properties = dynamic_cast<CParasolidFileProperties*>(m_properties.get()))
                properties->CopyHeader(FrustrumHeaderTable());
        return loaded;
    });
}

bool CParasolidLoader::LoadStreamFiles(CEntityDatabase& database,
                                       const std::vector<SParasolidStreamRecord>& records,
                                       EntityList& keys, LiveWorkUnit& workUnit)
{
    return RunSession(database, keys, [&](IParasolidKernel& kernel) {
        m_defaultColor = CreateDefaultColor();
        bool made = false;
        bool warned = false;
        const std::size_t count = records.size();
        for (std::size_t j = 0; j < count; ++j) {
            // The share of the parent's progress reached after this record: with four records it
            // is 0.25, 0.5, 0.75 and 1. An empty list never gets to the division.
            const float end = static_cast<float>(j + 1) / static_cast<float>(count);
            LiveWorkUnit child(workUnit, end);
            std::error_code error;
            // The overload with an error code does not throw; a file that is missing or cannot be
            // queried is skipped without a warning, and progress still moves on.
            if (std::filesystem::exists(records[j].path, error)) {
                const bool loaded =
                    LoadBodies(kernel, records[j].path, child,
                               records[j].hasTransform ? &records[j].transform : nullptr);
                if (!loaded && !warned) {
                    Warn("One or more SolidWorks geometry types do not include any body");
                    warned = true;
                }
                // One record that made something is enough for success; later failures do not take
                // it back.
                made = made || loaded;
            }
            workUnit.SetProgress(end);
        }
        return made;
    });
}

bool CParasolidLoader::LoadBodies(IParasolidKernel& kernel, const CString& path,
                                  LiveWorkUnit& workUnit, const PKMatrix* transform)
{
    std::vector<PKTag> bodies;
    if (!ReceiveParasolidFile(kernel, path, bodies))
        return false;
    // A definition that is not found stays 0, which makes GetFaceColorKey return the default color
    // for every face.
    PKTag colorDefinition = 0;
    if (kernel.FindAttributeDefinition("SDL/TYSA_COLOUR", colorDefinition) != 0)
        colorDefinition = 0;
    // This first pass only counts faces, to have a total for the progress. A body that cannot be
    // read adds nothing here and is warned about in the second pass.
    std::uint64_t faceCount = 0;
    for (const PKTag body : bodies) {
        std::vector<PKTag> faces;
        if (kernel.AskBodyFaces(body, faces) == 0)
            faceCount += faces.size();
    }
    // Created once and applied to each body. If it cannot be made, or comes back as 0, every body
    // is skipped with a warning and the result is false.
    PKTag kernelTransform = 0;
    bool placeable = true;
    if (transform)
        placeable =
            kernel.CreateTransform(*transform, kernelTransform) == 0 && kernelTransform != 0;
    bool made = false;
    std::uint64_t done = 0;
    for (const PKTag body : bodies) {
        // A body that cannot be put where it belongs is left out rather than
        // loaded in the wrong place.
        if (transform &&
            (!placeable || kernel.TransformBody(body, kernelTransform, kTransformTolerance) != 0)) {
            Warn("One or more Parasolid geometries could not be placed and are skipped");
            continue;
        }
        std::vector<PKTag> faces;
        if (kernel.AskBodyFaces(body, faces) != 0) {
            Warn("One or more Parasolid geometries are not valid");
            continue;
        }
        for (const PKTag face : faces) {
            if (face != 0 && LoadFace(kernel, face, colorDefinition))
                made = true;
            // The total is always greater than the faces done, so it is never zero and progress
            // stays below one here. With 10 counted faces the tenth reports 9 of 10; if more turn
            // up, the thirteenth reports 12 of 13.
            workUnit.SetProgress(done, std::max<std::uint64_t>(faceCount, done + 1));
            ++done;
        }
    }
    return made;
}

bool CParasolidLoader::LoadFace(IParasolidKernel& kernel, PKTag face, PKTag colorDefinition)
{
    // A failed query counts as the forward orientation, so the face is still loaded.
    PKTag orientedSurface = 0;
    bool orientation = true;
    if (kernel.AskOrientedSurface(face, orientedSurface, orientation) != 0)
        orientation = true;

    // Lives outside the retry loop so that tolerance changes add up: from t, the answers loose,
    // loose, tight give 2t, 4t, 2t. Any other error ends the loop at once.
    SPKTrimmedSurfaceOptions options;
    PKTag surface = 0;
    SPKTrimData trimming;
    bool output = false;
    for (int call = 0; call < kTrimmedOutputCalls && !output; ++call) {
        bool sense = false;
        // Emptied before each call, so nothing left by a failed attempt mixes with the next
        // output.
        trimming = SPKTrimData{};
        const int code = kernel.OutputSurfaceTrimmed(face, options, surface, sense, trimming);
        if (code == 0)
            output = true;
        else if (code == kPKErrorTrimLooseTolerance)
            options.retryTolerance *= 2;
        else if (code == kPKErrorTrimTightTolerance)
            options.retryTolerance /= 2;
        else
            break;
    }
    const std::size_t n = trimming.curves.size();
    // Trimming arrays that do not run parallel cannot be read safely.
    if (!output || trimming.loops.size() != n || trimming.sets.size() != n) {
        Warn("One or more faces can not be loaded into Kavrel");
        return false;
    }
    // Without curves there is no set to bound: the face makes nothing.
    if (n == 0)
        return false;

    // Colour and surface are created only after all checks on the trimming data, so a refused face
    // leaves nothing in the database.
    const CEntityKey colorKey = GetFaceColorKey(kernel, face, colorDefinition);
    const CEntityKey surfaceKey = CreateBSplineSurface(kernel, surface);
    const std::int32_t lastSet = trimming.sets[n - 1];
    std::int32_t loopNumber = 0;
    std::size_t curveIndex = 0;
    std::vector<CEntityKey> loopKeys;
    // One trimmed surface per set, all sharing surfaceKey. With sets 0,0,0,1 and loops 0,0,1,2,
    // set 0 takes loop 0 (curves 0 and 1) and loop 1 (curve 2), and set 1 takes loop 2 (curve 3).
    // This relies on curves sorted by set and loop, with loop numbers running on across sets.
    for (std::int32_t set = 0; set <= lastSet; ++set) {
        do {
            loopKeys.push_back(
                CreateBoundaryLoop(kernel, surfaceKey, trimming, curveIndex, loopNumber));
            ++loopNumber;
        } while (curveIndex < n && trimming.sets[curveIndex] == set);
        const CEntityKey trimmed = CreateTrimmedSurface(surfaceKey, loopKeys, orientation);
        {
            CEntityAttributesHolderW attributes;
            attributes.Acquire(m_database, trimmed, true);
            char name[16];
            std::snprintf(name, sizeof name, "%d", face);
            attributes->SetName(name);
            if (colorKey != kNoEntity) {
                EntityList colours(false);
                colours.Add(colorKey);
                FillFromList(attributes->colours, colours);
            }
        }
        // Only the keys start afresh for the next set; curveIndex and loopNumber carry on through
        // the whole face.
        loopKeys.clear();
    }
    return true;
}

// Gives kNoEntity, with nothing created, for a zero tag or a surface whose B-surface form cannot
// be read.
CEntityKey CParasolidLoader::CreateBSplineSurface(IParasolidKernel& kernel, PKTag surface)
{
    if (surface == 0)
        return kNoEntity;
    SPKBSurfaceForm form;
    if (kernel.AskBSurface(surface, form) != 0)
        return kNoEntity;
    CEntityKey key = kNoEntity;
    {
        // The holder supplies the key. Its block ends before CommitEntity, so the holder is gone
        // when the entity is committed; the other Create methods follow the same order.
        CEntityHolderW<CPKRationalBSplineSurface> entity(m_database, kTypePKRationalBSplineSurface,
                                                         key);
        entity->SetSourceKey(m_sourceKey);
        entity->SetFromStandardForm(form);
    }
    m_database->GetEntityStore().CommitEntity(key);
    AddKey(key);
    return key;
}

CEntityKey CParasolidLoader::CreateSPCurve(IParasolidKernel& kernel, const SPKTrimData& trimming,
                                           std::size_t curveIndex)
{
    const PKTag curve = trimming.curves[curveIndex];
    std::int32_t classToken = 0;
    if (kernel.AskClass(curve, classToken) != 0 || classToken != kPKClassSPCurve)
        return kNoEntity;
    PKTag surface = 0, bcurve = 0;
    if (kernel.AskSPCurve(curve, surface, bcurve) != 0)
        return kNoEntity;
    // Must come before AskBCurve, so that the form stored in the entity is the one with clamped
    // knots.
    kernel.ClampKnots(bcurve);
    SPKBCurveForm form;
    if (kernel.AskBCurve(bcurve, form) != 0 || kernel.AskClass(bcurve, classToken) != 0 ||
        classToken != kPKClassBCurve)
        return kNoEntity;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CPKSPCurve> entity(m_database, kTypePKSPCurve, key);
        entity->SetSourceKey(m_sourceKey);
        entity->SetFromStandardForm(form);
    }
    m_database->GetEntityStore().CommitEntity(key);
    AddKey(key);
    return key;
}

// curveIndex is the caller's cursor: it is moved past every curve that carries loopNumber and left
// on the first curve of the next loop, or at the end.
CEntityKey CParasolidLoader::CreateBoundaryLoop(IParasolidKernel& kernel, CEntityKey surfaceKey,
                                                const SPKTrimData& trimming,
                                                std::size_t& curveIndex, std::int32_t loopNumber)
{
    std::vector<CEntityKey> curveKeys;
    const std::size_t n = std::min(trimming.curves.size(), trimming.loops.size());
    while (curveIndex < n && trimming.loops[curveIndex] == loopNumber) {
        // A curve that cannot be made still takes its place as kNoEntity, so the entries keep the
        // order and number of the kernel's curves.
        curveKeys.push_back(CreateSPCurve(kernel, trimming, curveIndex));
        ++curveIndex;
    }
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CPKBoundaryLoop> entity(m_database, kTypePKBoundaryLoop, key);
        entity->SetSourceKey(m_sourceKey);
        entity->surfaceKey = surfaceKey;
        entity->curveKeys = std::move(curveKeys);
    }
    m_database->GetEntityStore().CommitEntity(key);
    AddKey(key);
    return key;
}

CEntityKey CParasolidLoader::CreateTrimmedSurface(CEntityKey surfaceKey,
                                                  const std::vector<CEntityKey>& loopKeys,
                                                  bool orientation)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CPKTrimmedSurface> entity(m_database, kTypePKTrimmedSurface, key);
        entity->SetSourceKey(m_sourceKey);
        entity->surfaceKey = surfaceKey;
        entity->loopKeys = loopKeys;
        entity->orientation = orientation;
    }
    m_database->GetEntityStore().CommitEntity(key);
    AddKey(key);
    return key;
}

namespace {
CEntityKey CreateNamedColor(CEntityDatabase& database, float red, float green, float blue,
                            const char* name)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CColorDefinition> color(&database, kTypeColorDefinition, key);
        color->SetColor(red, green, blue, 1.0f);
    }
    database.GetEntityStore().CommitEntity(key);
    // The name is kept in a separate attributes record, which is reached through the key once the
    // color is committed.
    CEntityAttributesHolderW attributes;
    attributes.Acquire(&database, key, true);
    attributes->SetName(name);
    return key;
}
}  // namespace

// Runs at the start of each load, before any face, because GetFaceColorKey falls back on the key
// it returns.
CEntityKey CParasolidLoader::CreateDefaultColor()
{
    return CreateNamedColor(*m_database, 0.96f, 0.96f, 0.96f, "Parasolid default color");
}

CEntityKey CParasolidLoader::GetFaceColorKey(IParasolidKernel& kernel, PKTag face,
                                             PKTag colorDefinition)
{
    PKTag attribute = 0;
    if (colorDefinition == 0 || kernel.AskFirstAttribute(face, colorDefinition, attribute) != 0 ||
        attribute == 0)
        return m_defaultColor;
    // Exactly three numbers are taken as a color; with any other count the face gets the default.
    std::vector<double> values;
    if (kernel.AskAttributeDoubles(attribute, 0, values) != 0 || values.size() != 3)
        return m_defaultColor;
    const float red = static_cast<float>(values[0]);
    const float green = static_cast<float>(values[1]);
    const float blue = static_cast<float>(values[2]);
    // Compared after narrowing to float, so doubles that differ only beyond float precision share
    // one definition. The cached keys belong to the database they were made in.
    for (const SColorRecord& record : m_colorCache)
        if (record.red == red && record.green == green && record.blue == blue)
            return record.key;
    const CEntityKey key = CreateNamedColor(*m_database, red, green, blue, "Parasolid color");
    m_colorCache.push_back({red, green, blue, key});
    return key;
}
