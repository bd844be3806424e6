#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Host/HostLog.h"
#include "Host/KLVHBPlanTranslator.h"
#include "plans/Framework/PlanScheduler.h"
#include "Platform/CString.h"

class CKLVHBInterface;
class CPlanBaseDlg;

// The object behind one host interface: it owns the session's database, runs
// host macros, waits for the plans they queue while reporting progress, and
// keeps the result entities whose 1-based positions are the host's tags.
// Every step runs on the host's thread and turns any exception below it into
// error 105 and a false answer; plans run on the database's worker.
// The database is read from and written to its archive file by loader and
// archiver plans on the worker, the session's tags by a session frame window.
class CKLVHBSession
{
public:
    // fileName: the database archive file; empty for none.
    CKLVHBSession(CKLVHBInterface* receiver, CString fileName);
    virtual ~CKLVHBSession();  // frees the thread's private heap, shuts the database down
    CKLVHBSession(const CKLVHBSession&) = delete;
    CKLVHBSession& operator=(const CKLVHBSession&) = delete;

    bool Open();
    bool RunMacro(const CString& macroPath, std::uint32_t* tags, std::uint32_t& tagCount,
                  const std::uint32_t* inputTags, std::uint32_t inputCount,
                  std::uint32_t targetTag);
    bool ReadTag(std::uint32_t tag);
    bool Close();
    // Any thread: stops the macro and the plans of the step running now and
    // makes every later step answer false without an error record.
    void Cancel();
    // Toolpaths come with their tools and post-processor plans with their
    // tape files (records 1800 and 1900).
    void AskForSummaries() { m_translator.SwitchSummariesOn(); }
    // Each plan waited for is told as it starts and ends (record 2000), a
    // failed one with its message and its empty inputs, and the log's
    // warning and error lines come as records instead of on standard error.
    void AskForMessages();
    // Loader, top-detection and tessellation plans translate as the summary
    // of their model (record 2100).
    void AskForModelSummaries() { m_translator.SwitchModelSummariesOn(); }
    // Loads the model file, keeps its top-level surfaces and tessellates
    // them within tolerance (mm), then sends the model's summary.
    bool ReadModel(const CString& modelPath, double tolerance);

    CEntityDatabase& Database() { return m_database; }
    const EntityList& SessionEntities() const { return m_entities; }
    CString LogFilePath() const { return m_logWindow.LogFilePath(); }
    bool IsOpen() const { return m_open; }
    bool IsDirty() const { return m_dirty; }

private:
    template <class TStep> bool Guarded(TStep step);
    bool LoadDatabase();
    // "FileName" of a file plan's dialog becomes the session's file.
    void SetFileName(CPlanBaseDlg& dialog);
    // Queues a plan a dialog made and counts it for its kind.
    void SubmitPlan(CEntityKey plan);
    // The tags and second list from the archive's one session frame window.
    bool RestoreEntityLists();
    bool RunMacroFile(const CString& macroPath, std::uint32_t* tags, std::uint32_t& tagCount,
                      const std::uint32_t* inputTags, std::uint32_t inputCount,
                      std::uint32_t targetTag);
    bool CallMain(const CString& macroPath, CEntityKey target, EntityList& inputs,
                  EntityList& results);
    // Cancels every unfinished plan and removes the entries that ended.
    void DropUnfinishedPlans();
    bool WaitForPlans();
    // The state the last wait saw the plan in last; 0 for one it never saw.
    std::int32_t LastState(CEntityKey plan) const;
    // What the host is told of one queued plan as its state moves on; true
    // when the plan has ended.
    struct SPlanWatch
    {
        bool started = false;
        bool ended = false;
        std::chrono::steady_clock::time_point start;
    };
    void TellPlan(const SPlanEntryState& entry, std::uint32_t type, SPlanWatch& watch);
    // The plan's inputs that hold nothing and explain a record it missed
    // (failedRead, or 0: the parameter whose record it was).
    std::vector<CString> EmptyInputsOf(CEntityKey plan, std::int32_t failedRead);
    // Tells the host the empty inputs, and the inputs given a folder of
    // plans where the plan reads one plan's output.
    void TellEmptyInputs(CEntityKey plan, std::uint32_t type, const std::vector<CString>& empty);
    // The log lines kept for the host since the last call, but the error
    // lines that repeat a failure it was told of.
    void SendHostLines();
    CEntityKey BuildPlan(std::int32_t kind, const StringList& inputNames, const EntityList& inputs,
                         const StringList& names, const StringList& values);
    void NoteCloseRequest();
    bool TranslateTag(std::uint32_t tag);
    bool SaveDatabase();
    void LogError(int messageId, const CString& first, const CString& second = {});

    CKLVHBInterface* m_receiver;
    CString m_fileName;
    bool m_open = false;
    bool m_dirty = false;  // results came since the last save
    CEntityDatabase m_database;
    CHostLogWindow m_logWindow;          // after the database, whose error log it feeds
    EntityList m_entities{false};        // tag n is element n - 1
    EntityList m_secondEntities{false};  // kept beside the first in a saved session
    CKLVHBPlanTranslator m_translator;
    std::atomic<bool> m_cancelled{false};
    bool m_messages = false;
    std::map<CEntityKey, SPlanWatch> m_watches;       // of the plans of one wait
    std::map<CEntityKey, std::int32_t> m_lastStates;  // the last seen of each plan of one wait
};
