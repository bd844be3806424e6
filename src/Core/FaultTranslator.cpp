#include "Core/FaultTranslator.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <ucontext.h>

#include "Core/CrashReport.h"
#include "Core/Exceptions.h"
#include "Core/MemoryStatus.h"
#include "Platform/Debugger.h"

namespace {
constexpr int kTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
// The signals of hardware faults; only the first two are translated, the
// others are reported and handed on.
constexpr int kFaultSignals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL};
constexpr std::size_t kSignalCount = std::size(kFaultSignals);

// Initial-exec: the handler reads it, and a signal handler must not be the
// first to touch dynamically allocated thread-local storage.
thread_local int t_guardDepth __attribute__((tls_model("initial-exec"))) = 0;

struct SSavedActions
{
    bool saved = false;
    struct sigaction actions[kSignalCount];
};

SSavedActions g_saved[2];  // by owner
std::mutex g_guardLock;    // over g_guardCount and the guards' installation
int g_guardCount = 0;
std::new_handler g_previousNewHandler = nullptr;

void FaultSignalHandler(int signal, siginfo_t* info, void* context);

bool IsOwnHandler(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == FaultSignalHandler;
}

std::size_t SignalIndex(int signal)
{
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (kFaultSignals[i] == signal)
            return i;
    return 0;
}

// The handler a fault that no guard catches goes on to: the first saved one
// that is not the library's own (the filter's first: it was saved at load),
// else the system's default.
struct sigaction PreviousAction(int signal)
{
    const std::size_t index = SignalIndex(signal);
    for (const SSavedActions& saved : g_saved)
        if (saved.saved && !IsOwnHandler(saved.actions[index]))
            return saved.actions[index];
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    return fallback;
}

std::uint32_t FloatingPointCode(int code)
{
    switch (code) {
    case FPE_INTDIV:
        return kExceptionIntDivideByZero;
    case FPE_INTOVF:
        return kExceptionIntOverflow;
    case FPE_FLTDIV:
        return kExceptionFltDivideByZero;
    case FPE_FLTOVF:
        return kExceptionFltOverflow;
    case FPE_FLTUND:
        return 0xC0000093;
    case FPE_FLTRES:
        return 0xC000008F;
    case FPE_FLTSUB:
        return 0xC000008C;
    default:
        return kExceptionFltInvalidOperation;
    }
}

SExceptionRecord RecordOfSignal(int signal, const siginfo_t* info, const ucontext_t* context)
{
    SExceptionRecord record;
    const auto faultAddress = reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr);
#if defined(__x86_64__)
    if (context)
        record.instructionAddress =
            static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    // Bit 1 of the page-fault error code tells a write from a read.
    const bool write = context && (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    const bool write = false;
#endif
    switch (signal) {
    case SIGFPE:
        record.code = FloatingPointCode(info ? info->si_code : 0);
        break;
    case SIGSEGV:
    case SIGBUS:
        record.code = signal == SIGSEGV ? kExceptionAccessViolation : kExceptionInPageError;
        record.parameterCount = 2;
        record.parameters[0] = write ? 1 : 0;
        record.parameters[1] = faultAddress;
        break;
    default:
        record.code = kExceptionIllegalInstruction;
        break;
    }
    return record;
}

// The handler starts with the system's clean floating-point state, and the
// exception leaves the handler without the state being put back: clear the
// status and load the interrupted code's control words, traps included.
void ResetFloatingPoint(const ucontext_t* context)
{
#if defined(__x86_64__)
    if (!context || !context->uc_mcontext.fpregs)
        return;
    std::uint32_t mxcsr = context->uc_mcontext.fpregs->mxcsr & ~std::uint32_t{0x3F};
    std::uint16_t control = context->uc_mcontext.fpregs->cwd;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(control));
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#else
    (void)context;
    std::feclearexcept(FE_ALL_EXCEPT);
#endif
}

void FaultSignalHandler(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    auto* ucontext = static_cast<ucontext_t*>(context);
    const SExceptionRecord record = RecordOfSignal(signal, info, ucontext);
    // Only a fault of the thread's own instruction can become an exception:
    // a signal sent by kill arrives between any two instructions.
    const bool synchronous = info && info->si_code > 0;
    if (synchronous && t_guardDepth > 0 && (signal == SIGFPE || signal == SIGSEGV)) {
        ResetFloatingPoint(ucontext);
        WriteCrashReport(record);
        if (ucontext)
            ::pthread_sigmask(SIG_SETMASK, &ucontext->uc_sigmask, nullptr);
        throw CStructuredException(record.code, record);
    }
    WriteCrashReport(record);
    struct sigaction previous = PreviousAction(signal);
    // Ignoring a fault would run the faulting instruction for ever.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
        previous.sa_handler = SIG_DFL;
    ::sigaction(signal, &previous, nullptr);
    // A fault comes back at once when its instruction runs again, now to the
    // previous handler; a sent signal is sent again.
    if (!synchronous)
        ::raise(signal);
    errno = savedErrno;
}
}  // namespace

void InstallFaultSignals(EFaultSignalOwner owner)
{
    SSavedActions& saved = g_saved[static_cast<int>(owner)];
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = FaultSignalHandler;
    // No deferring: the handler leaves by an exception, never by returning
    // through the system, so the signal must not stay blocked.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kFaultSignals[i], &action, &saved.actions[i]);
    saved.saved = true;
}

void RestoreFaultSignals(EFaultSignalOwner owner)
{
    SSavedActions& saved = g_saved[static_cast<int>(owner)];
    if (!saved.saved)
        return;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kFaultSignals[i], &saved.actions[i], nullptr);
    saved.saved = false;
}

CFaultGuard::CFaultGuard()
{
    std::fegetenv(&m_environment);
    {
        std::lock_guard lock(g_guardLock);
        if (g_guardCount++ == 0) {
            InstallFaultSignals(EFaultSignalOwner::faultGuard);
            g_previousNewHandler = std::set_new_handler(OutOfMemoryNewHandler);
        }
    }
    ++t_guardDepth;
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(kTraps);
}

CFaultGuard::~CFaultGuard()
{
    std::fesetenv(&m_environment);
    --t_guardDepth;
    std::lock_guard lock(g_guardLock);
    if (--g_guardCount == 0) {
        std::set_new_handler(g_previousNewHandler);
        RestoreFaultSignals(EFaultSignalOwner::faultGuard);
    }
}

bool IsFaultGuarded()
{
    return t_guardDepth > 0;
}

int OutOfMemoryHandler(std::size_t size)
{
    DumpMemoryMap();
    SMemoryStatus status;
    GetMemoryStatus(status);
    char line[200];
    std::snprintf(line, sizeof line,
                  "new failed trying to service request for %u bytes. dwTotalVirtual: %u "
                  "dwAvailVirtual: %u\n",
                  static_cast<unsigned>(size & 0xFFFFFFFFu),
                  static_cast<unsigned>(status.totalVirtual & 0xFFFFFFFFu),
                  static_cast<unsigned>(status.availableVirtual & 0xFFFFFFFFu));
    OutputDebugText(line);
    BreakIntoDebugger();
    return 0;
}

void OutOfMemoryNewHandler()
{
    OutOfMemoryHandler(0);
    throw std::bad_alloc();
}
