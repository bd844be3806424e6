#include "Host/KLVHBSession.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <new>
#include <optional>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/SettingsStore.h"
#include "Core/ThreadHeap.h"
#include "Database/DatabaseFactory.h"
#include "Database/DatabaseMessages.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityArchiveFileProperties.h"
#include "Database/ScopedSchedulerPause.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Host/HostMessages.h"
#include "Host/HostRecords.h"
#include "Host/ProgramDocuments.h"
#include "Macro/MacroFileLookup.h"
#include "Macro/RunMacroFile.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/DataExchange/DatabaseArchiverPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Framework/EmptyInputs.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/Utility/PlanOfPlans.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Utility/DetectTopPlans.h"

namespace {
constexpr std::int32_t kCategoryBoundaryPlans = 5;

// While plans run the host hears of their progress this often; a plan that
// starts or ends wakes the wait at once.
constexpr std::chrono::milliseconds kProgressInterval{200};

bool FileExists(const CString& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}
}  // namespace

CKLVHBSession::CKLVHBSession(CKLVHBInterface* receiver, CString fileName)
    : m_receiver(receiver), m_fileName(std::move(fileName)), m_logWindow(m_database.GetErrorLog()),
      m_translator(&m_database, receiver)
{
    m_database.SetLogSink(
        std::make_unique<LogSink>("Database", LogSink::kWindowMode, &m_logWindow));
    // The lines that led to an error come before it.
    m_translator.SetBeforeError([this] { SendHostLines(); });
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

CKLVHBSession::~CKLVHBSession()
{
    DestroyThreadHeap();
    m_receiver = nullptr;
    m_database.Shutdown();
    // The log window goes before the database: nothing may post to it then.
    m_database.SetLogSink(nullptr);
}

template <class TStep> bool CKLVHBSession::Guarded(TStep step)
{
    if (m_cancelled)
        return false;
    try {
        const bool answer = step();
        SendHostLines();
        return answer;
    } catch (const CException& exception) {
        CLogFilePtr(kLogError, &m_database).AppendString(ExceptionText(exception));
    } catch (const std::bad_alloc&) {
        // A macro that builds a list past the memory left: the user is told
        // so, not that something unknown happened.
        CLogFilePtr(kLogError, &m_database).AppendString(MessageText(kMsgNotEnoughMemory));
    } catch (...) {
        CLogFilePtr(kLogError, &m_database).AppendString(MessageText(kMsgUnknownException));
    }
    try {
        SendHostLines();
        m_translator.SendError(HostRecord::kErrorInternal, 0);
    } catch (...) {
        // The host's receiver raised: there is nobody left to tell.
    }
    return false;
}

void CKLVHBSession::LogError(int messageId, const CString& first, const CString& second)
{
    CLogFilePtr(kLogError, &m_database)
        .AppendString(MessageText(messageId, first.c_str(), second.c_str()));
}

bool CKLVHBSession::Open()
{
    return Guarded([&] {
        if (m_open) {
            m_translator.SendError(HostRecord::kErrorWrongState, 0);
            return false;
        }
        m_translator.SwitchScrambleOn();
        // Settings are read on the host's thread too, which has no log: a
        // line of theirs that cannot be read is told here.
        for (const CString& text : UnreadableSettingsLines())
            CLogFilePtr(kLogWarning, &m_database).AppendString(text);
        // Macros ask for the name of the file the session works on.
        if (!m_fileName.empty())
            m_database.SetDatabaseName(m_fileName);
        if (m_fileName.empty() || !FileExists(m_fileName)) {
            // The database stays empty; a later save makes the file.
            m_open = true;
            return true;
        }
        if (!LoadDatabase())
            return false;
        m_open = true;
        return true;
    });
}

bool CKLVHBSession::LoadDatabase()
{
    if (CheckFileOfType(m_fileName, kFileTypeEntityArchive) != 0) {
        const CString damage = ArchiveDamage(m_fileName);
        std::error_code error;
        if (std::filesystem::file_size(m_fileName, error) == 0 && !error)
            LogError(kMsgHostDatabaseEmpty, m_fileName);
        else if (damage.empty())
            LogError(kMsgHostNotAnArchive, m_fileName);
        else
            LogError(kMsgHostArchiveDamaged, m_fileName, damage);
        m_translator.SendError(HostRecord::kErrorWrongState, 0);
        return false;
    }
    CEntityKey loader = kNoEntity;
    {
        const std::unique_ptr<CPlanBaseDlg> dialog = CPlanDlgFactory::Instance()->Create(
            &m_database, m_database.GetSingletonEntity(kTypeDatabaseLoaderPlan));
        SetFileName(*dialog);
        dialog->BuildPlan(loader, true, false);
    }
    SubmitPlan(loader);
    if (!WaitForPlans())
        return false;
    // A file read only in part is not the database saved: the session would
    // save the part back over the whole when it ends.
    for (const CountedPtr<CInputFileProperties>& properties : m_database.GetInputFileProperties())
        if (const auto* archive =
                dynamic_cast<const EntityArchiveFileProperties*>(properties.get());
            archive && archive->skippedRecords != 0) {
            LogError(
                kMsgHostArchiveDamaged, m_fileName,
                MessageText(kMsgArchiveEntitiesSkipped, static_cast<int>(archive->skippedRecords)));
            m_translator.SendError(HostRecord::kErrorWrongState, 0);
            return false;
        }
    return RestoreEntityLists();
}

void CKLVHBSession::SetFileName(CPlanBaseDlg& dialog)
{
    const CString quoted = QuoteMacroString(m_fileName);
    dialog.InitParameterValue(kParamFileName, quoted);
    dialog.SetParameterValue(kParamFileName, quoted);
    // The dialog's controls show what its evaluator now holds.
    dialog.PreparePages();
}

void CKLVHBSession::SubmitPlan(CEntityKey plan)
{
    SubmitCountedPlan(m_database, plan);
}

bool CKLVHBSession::RestoreEntityLists()
{
    if (!m_entities.IsEmpty() || !m_secondEntities.IsEmpty()) {
        LogError(kMsgHostSessionListsInUse, m_fileName);
        m_translator.SendError(HostRecord::kErrorInternal, 0);
        return false;
    }
    int sessionWindows = 0;
    CEntityKey last = kNoEntity;
    const EntityList windows = m_database.GetEntityStore().GetKeysOfType(kTypeFrameWindowEntity);
    for (const CEntityKey key : windows.Elements()) {
        CEntityHolderR<CFrameWindowEntity> window(&m_database, key);
        if (window->kind == kFrameWindowKindSession) {
            ++sessionWindows;
            last = key;
        }
    }
    if (sessionWindows != 1) {
        CLogFilePtr(kLogError, &m_database)
            .AppendString(
                MessageText(kMsgHostSessionWindowCount, m_fileName.c_str(), sessionWindows));
        m_translator.SendError(HostRecord::kErrorInternal, 0);
        return false;
    }
    CEntityHolderR<CFrameWindowEntity> window(&m_database, last);
    m_entities.Unite(window->plans);
    m_secondEntities.Unite(window->secondList);
    return true;
}

bool CKLVHBSession::RunMacro(const CString& macroPath, std::uint32_t* tags, std::uint32_t& tagCount,
                             const std::uint32_t* inputTags, std::uint32_t inputCount,
                             std::uint32_t targetTag)
{
    return Guarded([&] {
        if (macroPath.empty() || (!tags && tagCount != 0) || (!inputTags && inputCount != 0)) {
            m_translator.SendError(HostRecord::kErrorBadArgument, 0);
            return false;
        }
        if (!m_open) {
            m_translator.SendError(HostRecord::kErrorWrongState, 0);
            return false;
        }
        m_translator.SwitchScrambleOn();
        return RunMacroFile(macroPath, tags, tagCount, inputTags, inputCount, targetTag);
    });
}

bool CKLVHBSession::RunMacroFile(const CString& macroPath, std::uint32_t* tags,
                                 std::uint32_t& tagCount, const std::uint32_t* inputTags,
                                 std::uint32_t inputCount, std::uint32_t targetTag)
{
    if (!FileExists(macroPath)) {
        m_translator.SendError(HostRecord::kErrorBadArgument, 0);
        return false;
    }
    const std::vector<CEntityKey>& tagged = m_entities.Elements();
    EntityList inputs(false);
    for (std::uint32_t i = 0; i < inputCount; ++i) {
        if (inputTags[i] == 0 || inputTags[i] > tagged.size()) {
            m_translator.SendError(HostRecord::kErrorBadArgument, 0);
            return false;
        }
        inputs.Add(tagged[inputTags[i] - 1]);
    }
    CEntityKey target = kNoEntity;
    if (targetTag != 0) {
        if (targetTag > tagged.size()) {
            m_translator.SendError(HostRecord::kErrorBadArgument, 0);
            return false;
        }
        target = tagged[targetTag - 1];
        const std::int32_t type = m_database.GetEntityStore().GetEntityType(target);
        if (GetEntityCategory(type) != kCategoryBoundaryPlans) {
            m_translator.SendError(HostRecord::kErrorBadArgument, 0);
            return false;
        }
    }

    EntityList results(false);
    // Plans that "main" queues start only once it has returned and its
    // results have passed the checks below.
    std::optional<ScopedSchedulerPause> pause(std::in_place, m_database);
    if (!CallMain(macroPath, target, inputs, results)) {
        if (!m_cancelled)
            m_translator.SendError(HostRecord::kErrorMacroFailed, 0);
        // The plans queued before the failure still run; the host hears of
        // them rather than leaving them to run unwatched after the step.
        pause.reset();
        WaitForPlans();
        return false;
    }
    // A null key is no plan and has nothing to show: it is left out, as a
    // list with no plans is, and told, since a plan was most likely meant.
    EntityList returned(false);
    for (const CEntityKey key : results.Elements())
        if (key != kNoEntity)
            returned.Add(key);
    if (returned.Size() != results.Size()) {
        CLogFilePtr(kLogWarning, &m_database)
            .AppendString(MessageText(kMsgHostResultNullKey,
                                      std::to_string(results.Size() - returned.Size()).c_str(),
                                      std::to_string(results.Size()).c_str()));
        results = returned;
    }
    bool translatable = results.Size() <= tagCount;
    if (!translatable)
        LogError(kMsgHostTooManyResults, std::to_string(results.Size()), std::to_string(tagCount));
    for (const CEntityKey key : results.Elements()) {
        if (!translatable || m_translator.CanTranslate(key))
            continue;
        translatable = false;
        const auto type = m_database.GetEntityStore().GetEntityType(key);
        CString label = m_database.GetPlanScheduler().PlanName(key);
        if (label.empty())
            label = EntityKindTitle(type);
        bool plan = false;
        {
            CDtbObjectPtrR<CEntityBase> held = m_database.AcquireForRead(key, true);
            plan = dynamic_cast<const CPlanBase*>(held.Get()) != nullptr;
        }
        // Geometry returned for a plan needs the plan that makes it, not
        // another kind of plan.
        LogError(plan ? kMsgHostResultNotShown : kMsgHostResultNotAPlan, label,
                 EntityKindText(type, ", "));
    }
    if (!translatable) {
        DropUnfinishedPlans();
        m_translator.SendError(HostRecord::kErrorBadArgument, 0);
        return false;
    }
    pause.reset();
    if (!WaitForPlans())
        return false;

    tagCount = static_cast<std::uint32_t>(results.Size());
    if (results.IsEmpty())
        return true;
    const auto first = static_cast<std::uint32_t>(m_entities.Size());
    m_entities.Unite(results);
    for (std::uint32_t i = 0; i < tagCount; ++i)
        tags[i] = first + i + 1;
    m_dirty = true;
    return true;
}

bool CKLVHBSession::CallMain(const CString& macroPath, CEntityKey target, EntityList& inputs,
                             EntityList& results)
{
    bool ran = false;
    try {
        ran = ::RunMacroFile(&m_database, macroPath, "main", target, inputs, results, &m_logWindow,
                             &m_cancelled);
    } catch (const CException& exception) {
        // The run-time error names the file and line; the host reads it in
        // the log.
        CLogFilePtr(kLogError, &m_database).AppendString(ExceptionText(exception));
        return false;
    }
    if (!ran && !m_cancelled)
        LogError(kMsgHostMacroFailed, macroPath);
    return ran;
}

void CKLVHBSession::DropUnfinishedPlans()
{
    CPlanScheduler& queue = m_database.GetPlanScheduler();
    queue.CancelUnfinished(true);
    queue.RemoveEntries(kPlanCancelled);
}

bool CKLVHBSession::WaitForPlans()
{
    CPlanScheduler& queue = m_database.GetPlanScheduler();
    CEntityStore& store = m_database.GetEntityStore();
    bool stopped = false;
    m_watches.clear();
    m_lastStates.clear();
    for (;;) {
        // Taken before the states are read: a change after the look wakes
        // the wait below at once.
        const std::uint64_t seen = queue.StateGeneration();
        // Asked before the states are read: a plan that fails between a look
        // at the states and this question would otherwise go unreported.
        const bool allFinished = queue.IsAllFinished();
        if (!stopped && m_cancelled) {
            stopped = true;
            queue.CancelUnfinished(true);
        }
        // The receiver runs without the queue's lock: a slow host must not
        // hold up the worker, and one that calls back cannot deadlock.
        std::vector<SPlanEntryState> states;
        if (!stopped || m_messages)
            states = queue.GetEntryStates();
        // A plan logs its lines before it ends, so the lines taken after its
        // end was seen hold every one of them, and go before the news of the
        // end; the error lines that repeat the failure the news carries are
        // left out.
        SendHostLines();
        bool stopNow = false;
        for (const SPlanEntryState& entry : states) {
            const auto type = static_cast<std::uint32_t>(store.GetEntityType(entry.planKey));
            m_lastStates[entry.planKey] = entry.state;
            if (m_messages) {
                // Once the run stops, only the plans that ran are told how
                // they ended: the others were never the host's to watch.
                SPlanWatch& watch = m_watches[entry.planKey];
                if (!(stopped || stopNow) || watch.started)
                    TellPlan(entry, type, watch);
            }
            if (stopped || stopNow)
                continue;
            switch (entry.state) {
            case 0:
            case kPlanBlocked:
            case kPlanReady:
            case kPlanSuspended:
            case kPlanCompleted:
            case kPlanCancelled:
            case kPlanBlockedToFail:
            case kPlanBlockedToCancel:
                break;
            case kPlanRunning:
                stopNow =
                    m_translator.SendProgress(type, static_cast<std::uint32_t>(entry.percent)) != 0;
                break;
            case kPlanFailed:
                m_translator.SendError(HostRecord::kErrorPlanFailed, type);
                stopNow = true;
                break;
            default:
                m_translator.SendError(HostRecord::kErrorInternal, type);
                stopNow = true;
                break;
            }
        }
        if (stopNow) {
            stopped = true;
            queue.CancelUnfinished(true);
        }
        SendHostLines();
        if (allFinished)
            break;
        queue.WaitForStateChange(seen, kProgressInterval);
    }
    m_watches.clear();
    queue.RemoveEntries(kPlanFinishedStates);
    NoteCloseRequest();
    return !stopped;
}

std::int32_t CKLVHBSession::LastState(CEntityKey plan) const
{
    const auto found = m_lastStates.find(plan);
    return found == m_lastStates.end() ? 0 : found->second;
}

void CKLVHBSession::AskForMessages()
{
    m_messages = true;
    m_logWindow.KeepLinesForHost();
}

void CKLVHBSession::TellPlan(const SPlanEntryState& entry, std::uint32_t type, SPlanWatch& watch)
{
    const std::int32_t state = entry.state;
    // A plan failed by a failed input never ran.
    const bool ran = (state & (kPlanRunning | kPlanSuspended | kPlanCompleted)) != 0 ||
                     (state == kPlanFailed && !entry.failureText.empty());
    const bool starts = !watch.started && ran;
    const bool ends = !watch.ended && (state & kPlanFinishedStates) != 0;
    if (!starts && !ends)
        return;
    const auto now = std::chrono::steady_clock::now();
    CString label = m_database.GetPlanScheduler().PlanName(entry.planKey);
    if (label.empty())
        label = EntityKindTitle(static_cast<std::int32_t>(type));
    if (starts) {
        watch.started = true;
        watch.start = now;
        m_translator.SendPlanMessage(HostRecord::kMessageStarted, type, 0, label);
    }
    if (!ends)
        return;
    watch.ended = true;
    const double seconds =
        watch.started ? std::chrono::duration<double>(now - watch.start).count() : 0.0;
    const std::uint32_t kind = state == kPlanCompleted ? HostRecord::kMessageCompleted
                               : state == kPlanFailed  ? HostRecord::kMessageFailed
                                                       : HostRecord::kMessageCancelled;
    m_translator.SendPlanMessage(kind, type, seconds, label);
    if (state != kPlanFailed)
        return;
    // An empty input explains only the failure of a plan that found no
    // record where it needed one; naming it beside any other failure would
    // blame an input the plan may well do without. Where it explains it, the
    // failure says what to give it in place of the record it missed.
    std::vector<CString> empty;
    if (entry.failureText.find(MessageText(kMsgRecordNotOfExpectedType)) != CString::npos)
        empty = EmptyInputsOf(entry.planKey, entry.failedRead);
    const CString failure = empty.empty() ? entry.failureText : RecordMissingText(empty);
    if (!failure.empty())
        m_translator.SendPlanMessage(HostRecord::kMessageFailure, type, 0, failure);
    if (entry.failureText.find(MessageText(kMsgRecordNotOfExpectedType)) != CString::npos)
        TellEmptyInputs(entry.planKey, type, empty);
}

std::vector<CString> CKLVHBSession::EmptyInputsOf(CEntityKey plan, std::int32_t failedRead)
{
    CEntityHolderR<CPlanBase> holder(&m_database, plan);
    return EmptyInputNames(m_database, *holder.Get(), {}, failedRead);
}

void CKLVHBSession::TellEmptyInputs(CEntityKey plan, std::uint32_t type,
                                    const std::vector<CString>& empty)
{
    std::vector<CString> folders;
    {
        CEntityHolderR<CPlanBase> holder(&m_database, plan);
        // A folder of plans where the plan reads one plan's output holds
        // members, so no input is empty: the folder is what to change.
        for (const CPlanIORecord& input : holder->Inputs())
            if (input.key != kNoEntity &&
                m_database.GetEntityStore().GetEntityType(input.key) == kTypePlanOfPlans)
                folders.push_back(CParameterFactory::Instance()->GetName(
                    static_cast<std::int32_t>(input.parameterId)));
    }
    for (const CString& name : empty)
        m_translator.SendPlanMessage(HostRecord::kMessageEmptyInput, type, 0, name);
    const CString label = m_database.GetPlanScheduler().PlanName(plan);
    for (const CString& name : folders)
        LogError(kMsgHostInputIsAFolder, name, label);
}

void CKLVHBSession::SendHostLines()
{
    if (!m_messages)
        return;
    const std::vector<CHostLogWindow::SHostLine> lines = m_logWindow.TakeHostLines();
    // A run notes its failure in the queue before it logs the line, so the
    // failures read after the lines were taken hold the one each line
    // repeats, whether or not the states read so far show the plan ended:
    // the failure's own record tells it.
    std::vector<CString> failures;
    if (std::any_of(lines.begin(), lines.end(), [](const auto& line) { return line.error; }))
        failures = m_database.GetPlanScheduler().FailureTexts();
    for (const CHostLogWindow::SHostLine& line : lines) {
        const bool told =
            line.error &&
            std::any_of(failures.begin(), failures.end(), [&](const CString& failure) {
                return line.text.find(failure) != CString::npos;
            });
        if (told)
            continue;
        m_translator.SendPlanMessage(line.error        ? HostRecord::kMessageError
                                     : line.diagnostic ? HostRecord::kMessageDiagnostic
                                                       : HostRecord::kMessageWarning,
                                     0, 0, line.text);
    }
}

CEntityKey CKLVHBSession::BuildPlan(std::int32_t kind, const StringList& inputNames,
                                    const EntityList& inputs, const StringList& names,
                                    const StringList& values)
{
    const std::unique_ptr<CPlanBaseDlg> dialog =
        CPlanDlgFactory::Instance()->Create(&m_database, m_database.GetDefaultPlan(kind));
    if (!dialog)
        ThrowSourceLocationException("Templates\\EntityHolderW", 87, kMsgFailedToCreateEntity);
    dialog->SetInputs(inputNames, inputs);
    dialog->SetParameterValues(names, values);
    CEntityKey key = kNoEntity;
    dialog->BuildPlan(key, true, false);
    SubmitPlan(key);
    return key;
}

bool CKLVHBSession::ReadModel(const CString& modelPath, double tolerance)
{
    return Guarded([&] {
        if (!m_translator.AreModelSummariesOn() || modelPath.empty() || !(tolerance > 0)) {
            m_translator.SendError(HostRecord::kErrorBadArgument, 0);
            return false;
        }
        if (!m_open) {
            m_translator.SendError(HostRecord::kErrorWrongState, 0);
            return false;
        }
        m_translator.SwitchScrambleOn();
        if (!FileExists(modelPath)) {
            m_translator.SendError(HostRecord::kErrorBadArgument, 0);
            return false;
        }
        const auto list = [](std::initializer_list<CString> texts) {
            StringList out(false);
            for (const CString& text : texts)
                out.Add(text);
            return out;
        };
        const auto one = [](CEntityKey key) {
            EntityList out(false);
            out.Add(key);
            return out;
        };
        CEntityKey loader = kNoEntity;
        CEntityKey top = kNoEntity;
        CEntityKey tessellation = kNoEntity;
        {
            // The chain starts once it is whole.
            ScopedSchedulerPause pause(m_database);
            loader = BuildPlan(kTypeDatabaseLoaderPlan, list({}), EntityList(false),
                               list({"FileName", "SuppressDialogs"}),
                               list({QuoteMacroString(modelPath), "true"}));
            top = BuildPlan(kTypeDetectTopSurfacesPlan, list({"Entities"}), one(loader), list({}),
                            list({}));
            tessellation = BuildPlan(kTypeSurfaceTessellationPlan, list({"Geometry"}), one(top),
                                     list({"Tolerance"}), list({FormatParameterReal(tolerance)}));
        }
        if (WaitForPlans())
            return m_translator.TranslateModelSummary(tessellation);
        // A file the loader read is told even when a later plan failed on
        // some of it (a surface it could not tessellate): the summary goes
        // after the failure, from the last plan that ran to its end, and the
        // call still answers the failure.
        if (!m_cancelled && LastState(loader) == kPlanCompleted) {
            const CEntityKey told =
                LastState(tessellation) == kPlanCompleted || LastState(tessellation) == kPlanFailed
                    ? tessellation
                : LastState(top) == kPlanCompleted ? top
                                                   : loader;
            m_translator.TranslateModelSummary(told);
        }
        return false;
    });
}

void CKLVHBSession::Cancel()
{
    m_cancelled = true;
    // Wakes a wait for plans, which then stops.
    m_database.GetPlanScheduler().CancelUnfinished(true);
}

void CKLVHBSession::NoteCloseRequest()
{
    // The session owns the database and the host's tags point into it, so a
    // closer plan cannot take it away; nor can a library end its host. The
    // request is answered in the log, where the host can see it, and
    // dropped so that the next run starts without it.
    if (!m_database.IsCloseRequested())
        return;
    CLogFilePtr(kLogInformation, &m_database)
        .AppendString(MessageText(m_database.IsApplicationCloseRequested()
                                      ? kMsgHostApplicationCloseRequested
                                      : kMsgHostCloseRequested));
    m_database.ClearCloseRequest();
}

bool CKLVHBSession::ReadTag(std::uint32_t tag)
{
    return Guarded([&] {
        if (!m_open) {
            m_translator.SendError(HostRecord::kErrorWrongState, 0);
            return false;
        }
        m_translator.SwitchScrambleOn();
        return TranslateTag(tag);
    });
}

bool CKLVHBSession::TranslateTag(std::uint32_t tag)
{
    if (tag == 0 || tag > m_entities.Size()) {
        m_translator.SendError(HostRecord::kErrorBadArgument, 0);
        return false;
    }
    const CEntityKey key = m_entities.Elements()[tag - 1];
    if (key == kNoEntity || !m_translator.CanTranslate(key)) {
        m_translator.SendError(HostRecord::kErrorBadArgument, 0);
        return false;
    }
    return m_translator.Translate(key);
}

bool CKLVHBSession::Close()
{
    return Guarded([&] {
        if (!m_open) {
            m_translator.SendError(HostRecord::kErrorNotOpen, 0);
            return false;
        }
        m_translator.SwitchScrambleOn();
        if (m_fileName.empty() || !m_dirty)
            return true;
        if (!SaveDatabase())
            return false;
        m_dirty = false;
        return true;
    });
}

bool CKLVHBSession::SaveDatabase()
{
    CEntityStore& store = m_database.GetEntityStore();
    CEntityKey window = kNoEntity;
    {
        CEntityHolderW<CFrameWindowEntity> frame(&m_database, kTypeFrameWindowEntity, window);
        frame->plans = m_entities;
        frame->secondList = m_secondEntities;
        frame->kind = kFrameWindowKindSession;
    }
    store.CommitEntity(window);
    CEntityKey entities = kNoEntity;
    {
        CEntityHolderW<CEntityCollection> collection(&m_database, kTypeEntityCollection, entities);
        EntityList members(false);
        members.Add(window);
        collection->AddKeys(members);
    }
    store.CommitEntity(entities);

    CEntityKey archiver = kNoEntity;
    {
        const std::unique_ptr<CPlanBaseDlg> dialog = CPlanDlgFactory::Instance()->Create(
            &m_database, m_database.GetSingletonEntity(kTypeDatabaseArchiverPlan));
        // The archive is written only after the plans still queued.
        if (const CEntityKey queued = m_database.MakeQueuedPlansCollection(); queued != kNoEntity)
            dialog->SetInputEntity(kParamArchiverBlockingPlans,
                                   BuildPlanOfPlans(m_database, queued));
        dialog->SetInputEntity(kParamEntities, entities);
        SetFileName(*dialog);
        dialog->BuildPlan(archiver, true, false);
    }
    SubmitPlan(archiver);
    return WaitForPlans();
}
