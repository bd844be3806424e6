#pragma once
#include <atomic>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Core/CountedPtr.h"
#include "Core/HeapContainers.h"
#include "Core/LogFile.h"
#include "Core/ValueList.h"
#include "Core/EntityKey.h"
#include "Database/EntityStore.h"
#include "Database/HoleShapeDescriptor.h"
#include "Database/ProjectSettings.h"
#include "Database/InputFileProperties.h"
#include "Platform/Event.h"
#include "Core/SettingsStore.h"
#include "Templates/DtbObjectPtr.h"

class CPlanScheduler;

struct SRequiredBody
{
    double length = 0;
    RealList shaftDefinition{false};
    CString holderName;
};
class EntityPageFile;
class IDatabasePlanQueue;

// Collects the error lines of a database's log until the host session takes
// them, so that load errors, checksum failures and macro compile errors reach
// the host's error records. Any thread may post; the host thread takes.
class CDatabaseErrorLog : public ILogWindow
{
public:
    void PostLogLine(std::int32_t level, std::unique_ptr<CString> line) override;
    // The lines posted since the last call, oldest first.
    std::vector<CString> TakeLines();

private:
    std::mutex m_mutex;
    std::vector<CString> m_lines;
};

// The parameters of a Project Settings plan as the project settings read
// them: each answers whether the parameter gave a value.
struct EntityArchiveHeader;

class IProjectSettingsParameters
{
public:
    virtual ~IProjectSettingsParameters() = default;
    virtual bool TryGetInt(std::int32_t id, int& value) = 0;
    virtual bool TryGetReal(std::int32_t id, double& value) = 0;
    virtual bool TryGetString(std::int32_t id, CString& value) = 0;
    virtual CString GetString(std::int32_t id) = 0;
    virtual bool GetStringList(std::int32_t id, StringList& list) = 0;
};

// Those parameters read through a plan evaluator.
template <class TEvaluator>
class TProjectSettingsParameters final : public IProjectSettingsParameters
{
public:
    explicit TProjectSettingsParameters(TEvaluator& evaluator) : m_evaluator(evaluator) {}

    bool TryGetInt(std::int32_t id, int& value) override
    {
        return m_evaluator.TryGetIntParameter(id, value);
    }
    bool TryGetReal(std::int32_t id, double& value) override
    {
        return m_evaluator.TryGetRealParameter(id, value);
    }
    bool TryGetString(std::int32_t id, CString& value) override
    {
        return m_evaluator.TryGetStringParameter(id, value);
    }
    CString GetString(std::int32_t id) override { return m_evaluator.GetStringParameter(id); }
    bool GetStringList(std::int32_t id, StringList& list) override
    {
        return m_evaluator.GetStringListParameter(id, list);
    }

private:
    TEvaluator& m_evaluator;
};

// The database of one host session: it owns the paging file, the entity
// store, the stop event that ends the threads it started, the plan queue with
// its worker, and the entities that exist once per type (shared attributes,
// default colours, singleton plans). Every entity is created through it. Any
// thread of the session may call it; the maps it keeps have leaf locks of
// their own, never held together with another lock.
class CEntityDatabase : public ILogContext
{
public:
    static constexpr std::int32_t kSystemColorCount = 5;

    // Builds the paging file, the store with its two lazy threads, the plan
    // queue with one worker and the five system colours, then loads the plan
    // defaults profile the settings name.
    CEntityDatabase();
    explicit CEntityDatabase(const SPagingEnvironment& paging);
    ~CEntityDatabase();  // Shutdown
    CEntityDatabase(const CEntityDatabase&) = delete;
    CEntityDatabase& operator=(const CEntityDatabase&) = delete;

    // Sets the stop event, cancels the queue, joins every plan thread, then
    // deletes the store (which joins its own threads) and the paging file.
    void Shutdown();

    // Creates an entity under key when it is free, else under a new key; key
    // receives the key used in every case. False, with no entity under the
    // key, for a type the factory cannot create. The entity is not committed.
    bool CreateEntity(std::uint32_t typeNumber, CEntityKey& key);
    // The creation step alone: no attributes key, the modified flag stays.
    bool CreateEntityObject(std::uint32_t typeNumber, CEntityKey& key);
    // The type's shared attributes, made on first request.
    CEntityKey GetTypeAttributes(std::int32_t typeNumber);
    // The type's default colours, made on first request.
    EntityList GetDefaultColorKeys(std::int32_t typeNumber);
    // The same without making any: none when the type has no list yet.
    std::optional<EntityList> FindDefaultColorKeys(std::int32_t typeNumber);
    void CopyDefaultColorKeys(std::int32_t typeNumber, MSet<CEntityKey>& target);
    // The plan carrying the profile's defaults of the type, else one entity of
    // the type made on first request; raises 5707 when it cannot be made.
    CEntityKey GetSingletonEntity(std::int32_t typeNumber);
    // Every key the two singleton tables hold: the profile's default plans,
    // then those made on request.
    std::vector<CEntityKey> SingletonEntityKeys();
    // The plan of the kind that holds its declared defaults, made, committed
    // and entered in the table on first request; raises 5707 when it cannot
    // be made. Host thread only.
    CEntityKey GetDefaultPlan(std::int32_t typeNumber);
    // Makes key the kind's saved default plan, replacing an earlier entry.
    void SetSavedDefaultPlan(std::int32_t typeNumber, CEntityKey key);
    // The plans of the kind made so far, in the project settings; the
    // plan-building callers raise it after each new plan.
    std::uint32_t GetPlanCount(std::int32_t typeNumber) const;
    void RaisePlanCount(std::int32_t typeNumber);
    // The tool body a toolpath plan was measured to need, by the plan's key;
    // a cutting parameters plan made for that toolpath carries it.
    void SetRequiredBody(CEntityKey toolpathPlan, SRequiredBody body);
    std::optional<SRequiredBody> FindRequiredBody(CEntityKey toolpathPlan) const;
    // Replaces the plan-defaults map; the host may read it meanwhile.
    void SetPlanDefaults(std::map<std::int32_t, CEntityKey> planDefaults);
    std::optional<CEntityKey> FindPlanDefaults(std::int32_t typeNumber);
    // Replaces the plan-defaults map by one new plan per plan type of the
    // named profile, keeping the Project Settings plan's entry. False, with
    // nothing changed, for an empty name or (without force) the current
    // profile in any letter case; false, with the current name emptied, when
    // neither hive has the profile. Creation errors (5707, 5718, 5726) leave
    // the entries made so far and the current name as it was.
    bool LoadPlanDefaultsProfile(const CString& profileName, bool force);
    // The defaults plan of the type that one key of the profile names; a key
    // of no plan type, or without string values, makes none.
    void LoadPlanDefaultsOfType(ESettingsHive hive, const CString& profilePath,
                                const CString& subkeyName);
    // A new plan collection of every queued plan in queue order; the null key
    // when the queue is empty.
    CEntityKey MakeQueuedPlansCollection();
    // The listed entities and everything they read, each after what it reads
    // (OrderByDependencies); excludedTypes ascending. Defined with it.
    void CollectInDependencyOrder(const EntityList& entities,
                                  const std::vector<std::int32_t>& excludedTypes,
                                  TArray<CEntityKey>& result);
    // The group of the plan kind behind a key (0 for no plan kind); plans that
    // work on the output of one source plan take their source's group, and a
    // surface tessellation of a stock model counts as a stock model.
    std::int32_t ResolvePlanGroup(CEntityKey key);
    // The type number behind a key, following the same source plans.
    std::int32_t ResolvePlanKind(CEntityKey key);
    // Runs a ready queued plan at once on a thread "Worker_S". False for the
    // null key and a plan not queued; true without a thread for one that is
    // queued but not ready.
    bool StartSingleExecutioner(CEntityKey planKey);

    // Gives back one read or write count of the key's entity.
    void ReleaseEntity(CEntityKey key);
    // Waits while others hold the entity; empty when the key has no entity.
    CDtbObjectPtrW<CEntityBase> AcquireForWrite(CEntityKey key);
    CDtbObjectPtrR<CEntityBase> AcquireForRead(CEntityKey key, bool wait);
    bool AddObserver(CEntityKey key, CEntityStore::CNotifier* notifier);

    // The composite hole shape entity of a shape (its values rounded as
    // HoleShapeKey rounds them): the one made before for an equal shape, else
    // a new, named, filled and committed one, entered in the index. Raises
    // 5707 when it cannot be made. Any thread: the index is locked only to
    // look up and to enter, never while a shape is made or committed, so a
    // lookup from an observer cannot deadlock; of two threads making one
    // shape at once the first to enter it wins and the other's is erased.
    CEntityKey FindCompositeHoleShape(const SHoleShapeDescriptor& shape);
    // Enters a shape read from an archive; a shape already known keeps its key.
    void AddCompositeHoleShape(const SHoleShapeDescriptor& shape, CEntityKey key);

    // A copy of the project settings, and their replacement; any thread.
    // While a thread applies a Project Settings plan, it reads what it has
    // written so far and every other thread the settings from before.
    CProjectSettings GetProjectSettings() const;
    void SetProjectSettings(const CProjectSettings& settings);
    // Replaces the user variables alone, under the settings lock, so that
    // the other fields keep what any thread wrote meanwhile.
    void SetProjectUserVariables(const CProjectSettings::UserVariables& variables);
    // Writes the settings from the parameters of a Project Settings plan, each
    // field as soon as its parameter is read; other threads see all of them
    // at once when the plan's parameters are read. A parameter that cannot be
    // evaluated leaves its field. Profile load errors leave every field.
    void ApplyProjectSettingsPlan(IProjectSettingsParameters& parameters);
    // The same from the evaluator of the plan.
    template <class TEvaluator>
    requires(!std::derived_from<
             TEvaluator, IProjectSettingsParameters>) void ApplyProjectSettingsPlan(TEvaluator&
                                                                                        evaluator)
    {
        TProjectSettingsParameters<TEvaluator> parameters(evaluator);
        ApplyProjectSettingsPlan(static_cast<IProjectSettingsParameters&>(parameters));
    }
    // The three folders from the file's folder (spelled as on disk), the
    // prefix from its name without extension.
    void SetProjectPath(const CString& path);
    // Loads the other's profile, then takes its fields, keeping the larger
    // plan count per type.
    void CopyProjectSettings(const CProjectSettings& other);
    // The settings an archive's header carries, taken as CopyProjectSettings
    // takes them: a project opened from its archive goes on where it was saved.
    void RestoreProjectSettings(const EntityArchiveHeader& header);
    // The project folder followed directly by the prefix.
    CString GetProjectPath() const;
    // The number the next tape file takes; out of range, the numbering
    // restarts at 1.
    std::int32_t GetNextTapeNumber();
    // The path the database's document was opened or saved under; empty
    // while it has none.
    CString GetDatabaseName() const;
    void SetDatabaseName(const CString& path);
    // Keeps the properties of a file loaded into the database for its life.
    void AddInputFileProperties(CountedPtr<CInputFileProperties> properties);
    std::vector<CountedPtr<CInputFileProperties>> GetInputFileProperties() const;

    CEntityStore& GetEntityStore() { return *m_store; }
    EntityPageFile& GetPageFile() { return *m_pageFile; }
    CEvent& GetStopEvent() { return m_stopEvent; }
    CPlanScheduler& GetPlanScheduler();
    IDatabasePlanQueue& GetPlanQueue() { return *m_planQueue; }
    const CEntityKey* GetSystemColorKeys() const { return m_systemColors; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    LogSink* GetLogSink() const override { return m_logSink.get(); }
    void SetLogSink(std::unique_ptr<LogSink> sink);
    // The error lines of the database's own sink, for the host's records.
    CDatabaseErrorLog& GetErrorLog() { return m_errorLog; }
    // A closer plan's request that the owner close this database, and with
    // closeApplication the application as well. Only recorded: the owner
    // decides when it can honour it. Any thread; a later request with the
    // application flag widens an earlier one, never narrows it.
    void RequestClose(bool closeApplication)
    {
        m_closeRequest.fetch_or(closeApplication ? kCloseDatabase | kCloseApplication
                                                 : kCloseDatabase);
    }
    bool IsCloseRequested() const { return (m_closeRequest & kCloseDatabase) != 0; }
    bool IsApplicationCloseRequested() const { return (m_closeRequest & kCloseApplication) != 0; }
    void ClearCloseRequest() { m_closeRequest = 0; }

private:
    void MakeSystemColors();
    // The profile that "DefaultPlanDefaults" names, forced.
    void LoadStartupPlanDefaults();
    EntityList MakeDefaultColors(std::int32_t typeNumber);
    // The settings a write of this thread goes to: its draft while it applies
    // a plan, else the database's. m_projectMutex held.
    CProjectSettings& WritableProjectSettings();
    void PublishProjectSettingsDraft(const CProjectSettings& draft,
                                     std::optional<std::int32_t> nextTapeNumber);

    CDatabaseErrorLog m_errorLog;  // first: the sink posts to it until the end
    std::unique_ptr<LogSink> m_logSink;
    std::unique_ptr<EntityPageFile> m_pageFile;
    CEvent m_stopEvent{false, true};  // manual reset: set once, at shutdown
    std::unique_ptr<CEntityStore> m_store;
    std::unique_ptr<IDatabasePlanQueue> m_planQueue;  // with every executioner it started

    SpinLockWord m_planDefaultsLock{0};
    std::map<std::int32_t, CEntityKey> m_planDefaults;
    std::map<std::int32_t, CEntityKey> m_onDemand;  // host thread only
    SpinLockWord m_typeAttributesLock{0};
    std::map<std::int32_t, CEntityKey> m_typeAttributes;
    SpinLockWord m_defaultColorLock{0};
    std::map<std::int32_t, EntityList> m_defaultColors;
    // Serialises the first making of a type's shared attributes and default
    // colours, so that two threads never make two sets. Recursive: making
    // colour entities asks for the colour type's attributes.
    std::recursive_mutex m_perTypeCreation;
    CEntityKey m_systemColors[kSystemColorCount] = {};
    // Serialises hole-shape lookups, so that one shape is never made twice;
    // guards the index and the scratch descriptor. Held while the shape is
    // made, and never taken by the making itself.
    std::mutex m_holeShapeMutex;
    std::map<SHoleShapeDescriptor, CEntityKey> m_holeShapes;
    mutable std::mutex m_projectMutex;  // guards the members down to the file properties
    CProjectSettings m_projectSettings;
    std::map<CEntityKey, SRequiredBody> m_requiredBodies;
    CProjectSettings* m_settingsDraft = nullptr;  // of the thread that applies a plan
    std::thread::id m_settingsDraftThread;
    CString m_databaseName;
    std::vector<CountedPtr<CInputFileProperties>> m_inputFileProperties;  // in load order
    std::mutex m_settingsApplyMutex;      // one plan applied at a time; taken before m_projectMutex
    std::atomic<bool> m_modified{false};  // set by the creating and writing threads
    static constexpr int kCloseDatabase = 1;
    static constexpr int kCloseApplication = 2;
    std::atomic<int> m_closeRequest{0};  // set by a closer plan's worker
    bool m_shutDown = false;
};

// Gives back one count of the entity through the store of its database.
void ReleaseEntityReference(CEntityBase& entity);
