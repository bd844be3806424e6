// kavrel: the host program of the engine. It runs a macro through the
// library's exported entry (or its host interface when a database file is
// named), decodes every record it receives, shows progress and errors on
// standard error and writes the results as text.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Host/HostRecords.h"
#include "Host/KLVHBInterface.h"

namespace {
constexpr int kExitSuccess = 0;
constexpr int kExitErrorRecord = 1;   // the library sent an error record
constexpr int kExitUsage = 2;         // bad command line, macro or output file
constexpr int kExitSignalBase = 128;  // plus the signal that cancelled the run
// Room for the results of one macro run on a named database; without one, as
// much as the library's own one-shot entry gives.
constexpr std::uint32_t kTagRoom = 1000;
constexpr std::uint32_t kEntryTagRoom = 10;

const char* const kHelp =
    "Usage: kavrel MACRO.mco [--database FILE.hba] [--output FILE] [--log FILE]\n"
    "\n"
    "Runs the function \"main\" of a macro file in the engine and writes what the\n"
    "entities it returns hold as text: boundaries as their points and arcs,\n"
    "toolpaths as their moves with move kinds and feed rates, stock models as\n"
    "triangles, each result under its tag.\n"
    "\n"
    "  --database FILE.hba  run the macro in a session over this database file;\n"
    "                       without it the macro runs once without a database file\n"
    "  --output FILE        write the results to FILE instead of standard output\n"
    "  --log FILE           append the engine's log lines to FILE; - for standard\n"
    "                       error only\n"
    "  --help               show this text\n"
    "\n"
    "Progress of running plans and every error the engine reports (with its code\n"
    "and meaning) go to standard error, and so do the engine's warning and error\n"
    "lines (macro compile messages with file and line, run-time errors, failed\n"
    "plans) unless KAVREL_LOG_STDERR=0. Every log line of every run is appended to\n"
    "one log file, $XDG_STATE_HOME/kavrel/kavrel.log (~/.local/state/kavrel/\n"
    "kavrel.log when XDG_STATE_HOME is not set), rotated at 10 MB with three old\n"
    "files kept.\n"
    "\n"
    "Ctrl-C (or SIGTERM) cancels the run: the macro and its plans stop, nothing is\n"
    "saved, and a second Ctrl-C ends kavrel at once.\n"
    "\n"
    "Geometry records arrive scrambled; kavrel decodes them with the encoding it\n"
    "shares with the engine. The scrambling is no protection.\n"
    "\n"
    "Exit status: 0 when no error record arrived, 1 when one did, 2 for a bad\n"
    "command line, a macro file that cannot be read or an output file that cannot\n"
    "be written, 130 when cancelled by Ctrl-C and 143 by SIGTERM.\n";

// What the run has printed so far, for the callback of entry, which carries
// no user data.
struct SRun
{
    std::FILE* out = stdout;
    bool errorSeen = false;
    bool progressShown = false;  // a progress line waits for its line feed
    std::uint32_t results = 0;
};
SRun g_run;

// The first SIGINT or SIGTERM; 0 while none came.
std::atomic<int> g_cancelSignal{0};

// Six decimals: finer than any machine moves, and the rounding noise of the
// engine's rotations stays below them instead of hiding the numbers.
std::string Number(double value)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string number(text);
    if (const std::size_t point = number.find('.'); point != std::string::npos) {
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.')
            number.pop_back();
    }
    return number == "-0" ? "0" : number;
}

std::string Vector(const std::uint8_t* data, std::size_t offset)
{
    // Appended piece by piece: a literal joined to a temporary string makes
    // GCC 12 warn of an overlapping copy that cannot happen.
    std::string text = "(";
    text += Number(HostRecord::Read<double>(data, offset));
    text += ", ";
    text += Number(HostRecord::Read<double>(data, offset + 8));
    text += ", ";
    text += Number(HostRecord::Read<double>(data, offset + 16));
    text += ")";
    return text;
}

std::string Arc(const std::uint8_t* data, std::size_t offset)
{
    return "centre " + Vector(data, offset) + " radius " +
           Number(HostRecord::Read<double>(data, offset + 24)) + " normal " +
           Vector(data, offset + 32) + " from " + Vector(data, offset + 56) + " to " +
           Vector(data, offset + 80);
}

std::string MoveKind(const std::uint8_t* data, std::size_t offset)
{
    return " kind " + std::to_string(HostRecord::Read<std::uint32_t>(data, offset));
}

void EndProgressLine()
{
    if (g_run.progressShown) {
        std::fputc('\n', stderr);
        g_run.progressShown = false;
    }
}

void ShowProgress(std::uint32_t planType, std::uint32_t percent)
{
    constexpr int kBarWidth = 30;
    const int filled = static_cast<int>(percent > 100 ? 100 : percent) * kBarWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3u%% plan %u", std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, ' ').c_str(), percent, planType);
    g_run.progressShown = true;
}

void ShowError(const std::uint8_t* data)
{
    // What a cancelled run fails with is the cancellation, told once at the end.
    if (g_cancelSignal)
        return;
    const auto detail = HostRecord::Read<std::uint32_t>(data, 0);
    const auto code = HostRecord::Read<std::uint32_t>(data, 4);
    const char* meaning = HostRecord::ErrorMeaning(code);
    std::fprintf(stderr, "kavrel: error %u (%s)", code, meaning ? meaning : "unknown");
    if (detail)
        std::fprintf(stderr, ", plan type %u", detail);
    std::fputc('\n', stderr);
    g_run.errorSeen = true;
}

void Line(const std::string& text)
{
    std::fprintf(g_run.out, "%s\n", text.c_str());
}

void ReceiveRecord(std::uint32_t code, void* pointer)
{
    std::vector<std::uint8_t> record(HostRecord::DataSize(code));
    if (pointer && !record.empty()) {
        const auto* bytes = static_cast<const std::uint8_t*>(pointer);
        if (HostRecord::IsScrambled(code))
            HostRecord::Unscramble(bytes, record.size(), record.data());
        else
            std::memcpy(record.data(), bytes, record.size());
    }
    const std::uint8_t* data = record.data();
    if (code == HostRecord::kProgress) {
        if (pointer)
            ShowProgress(HostRecord::Read<std::uint32_t>(data, 0),
                         HostRecord::Read<std::uint32_t>(data, 4));
        return;
    }
    EndProgressLine();
    const bool hasData = pointer || record.empty();
    if (!hasData) {
        Line("record " + std::to_string(code) + " without data");
        return;
    }
    switch (code) {
    case HostRecord::kError:
        ShowError(data);
        break;
    case HostRecord::kToolpathHeader:
        ++g_run.results;
        Line("toolpaths: " + std::to_string(HostRecord::Read<std::uint32_t>(data, 0)) +
             " straight, " + std::to_string(HostRecord::Read<std::uint32_t>(data, 4)) +
             " helical or vertical arcs, " +
             std::to_string(HostRecord::Read<std::uint32_t>(data, 8)) + " frags");
        break;
    case HostRecord::kPoint:
        Line("  point " + Vector(data, 0) + MoveKind(data, 24));
        break;
    case HostRecord::kArc:
        Line(std::string("  ") + (HostRecord::Read<std::uint16_t>(data, 108) ? "helix " : "arc ") +
             Arc(data, 0) + MoveKind(data, 104));
        break;
    case HostRecord::kNewLevel:
        Line("  new level");
        break;
    case HostRecord::kEndOfToolpaths:
        Line("end of toolpaths");
        break;
    case HostRecord::kBoundaryBegin:
        ++g_run.results;
        Line("boundary");
        break;
    case HostRecord::kBoundaryPoint:
        Line("  point " + Vector(data, 0));
        break;
    case HostRecord::kBoundaryArc:
        Line("  arc " + Arc(data, 0));
        break;
    case HostRecord::kBoundaryEnd:
        Line("end of boundary");
        break;
    case HostRecord::kRapidBreak:
        Line("  rapid break");
        break;
    case HostRecord::kFeedPoint:
        Line("  feed " + Number(HostRecord::Read<double>(data, 0)) + " point " + Vector(data, 8) +
             MoveKind(data, 32));
        break;
    case HostRecord::kFeedArc:
        Line("  feed " + Number(HostRecord::Read<double>(data, 0)) +
             (HostRecord::Read<std::uint16_t>(data, 116) ? " helix " : " arc ") + Arc(data, 8) +
             MoveKind(data, 112));
        break;
    case HostRecord::kStockModelBegin:
        ++g_run.results;
        Line("stock model");
        break;
    case HostRecord::kTriangle:
        Line("  triangle " + Vector(data, 0) + " " + Vector(data, 24) + " " + Vector(data, 48));
        break;
    case HostRecord::kStockModelEnd:
        Line("end of stock model");
        break;
    default:
        Line("record " + std::to_string(code));
        break;
    }
}

// The host interface: every record goes to the printer.
class CPrintingHost : public CKLVHBInterface
{
public:
    using CKLVHBInterface::CKLVHBInterface;
    void ReceiveRecord(std::uint32_t code, void* data) override { ::ReceiveRecord(code, data); }
};

// Turns SIGINT and SIGTERM into a cancel of the running session. The
// handler only writes the signal's number to a pipe; a thread of the
// program reads it and asks the library to cancel. A second signal ends the
// program at once.
class CCancelOnSignal
{
public:
    CCancelOnSignal()
    {
        if (::pipe2(s_pipe, O_CLOEXEC) != 0)
            return;
        m_watcher = std::thread([this] { ReadSignals(); });
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    ~CCancelOnSignal()
    {
        if (!m_watcher.joinable())
            return;
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        const char stop = 0;
        while (::write(s_pipe[1], &stop, 1) < 0 && errno == EINTR) {
        }
        m_watcher.join();
    }
    CCancelOnSignal(const CCancelOnSignal&) = delete;
    CCancelOnSignal& operator=(const CCancelOnSignal&) = delete;

    // The session a signal cancels; null while there is none.
    void Watch(CKLVHBInterface* host)
    {
        std::lock_guard lock(m_hostLock);
        m_host = host;
        if (host && g_cancelSignal)
            host->Cancel();
    }

private:
    static void OnSignal(int signal)
    {
        const int saved = errno;
        const char number = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &number, 1);
        errno = saved;
    }

    void ReadSignals()
    {
        for (;;) {
            char number = 0;
            const ssize_t got = ::read(s_pipe[0], &number, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || number == 0)
                return;
            if (g_cancelSignal.exchange(number) != 0)
                ::_exit(kExitSignalBase + g_cancelSignal);
            std::lock_guard lock(m_hostLock);
            if (m_host)
                m_host->Cancel();
        }
    }

    static inline int s_pipe[2] = {-1, -1};
    std::thread m_watcher;
    std::mutex m_hostLock;
    CKLVHBInterface* m_host = nullptr;
};

// One session as the library's entry runs it (open, run, read every tag,
// close), over the database file when one is named; true when every step
// succeeded.
bool Run(const std::string& macro, const std::string& database, CCancelOnSignal& signals)
{
    CPrintingHost host(database.empty() ? nullptr : database.c_str());
    signals.Watch(&host);
    struct SUnwatch
    {
        CCancelOnSignal& signals;
        ~SUnwatch() { signals.Watch(nullptr); }
    } unwatch{signals};

    if (!host.Open())
        return false;
    const std::uint32_t room = database.empty() ? kEntryTagRoom : kTagRoom;
    std::vector<std::uint32_t> tags(room);
    std::uint32_t count = room;
    if (!host.RunMacro(macro.c_str(), tags.data(), count, nullptr, 0, 0))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!database.empty())
            Line("tag " + std::to_string(tags[i]));
        if (!host.ReadTag(tags[i]))
            return false;
    }
    return host.Close();
}

// The macro can be opened and read: a missing file is the user's mistake,
// told in the system's words, not a failed run.
bool CanRead(const std::string& path, int& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    char byte;
    const bool readable = ::read(fd, &byte, 1) >= 0;
    error = errno;
    ::close(fd);
    return readable;
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "kavrel: %s\n\n%s", problem, kHelp);
    return kExitUsage;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string macro;
    std::string database;
    std::string output;
    std::string log;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        }
        if (argument == "--database" || argument == "--output" || argument == "--log") {
            if (i + 1 >= argc)
                return Usage((argument + " needs a file name").c_str());
            (argument == "--database" ? database
             : argument == "--output" ? output
                                      : log) = argv[++i];
        } else if (argument.starts_with("--")) {
            return Usage(("unknown switch " + argument).c_str());
        } else if (macro.empty()) {
            macro = argument;
        } else {
            return Usage("only one macro file can be run");
        }
    }
    if (macro.empty())
        return Usage("no macro file given");
    if (int error = 0; !CanRead(macro, error)) {
        std::fprintf(stderr, "kavrel: cannot read %s: %s\n", macro.c_str(), std::strerror(error));
        return kExitUsage;
    }
    if (!output.empty()) {
        g_run.out = std::fopen(output.c_str(), "w");
        if (!g_run.out) {
            std::fprintf(stderr, "kavrel: cannot write %s: %s\n", output.c_str(),
                         std::strerror(errno));
            return kExitUsage;
        }
    }
    if (!log.empty())
        ::setenv(kLogFileVariable, log.c_str(), 1);
    // Without overwriting the user's choice: KAVREL_LOG_STDERR=0 silences it.
    ::setenv(kLogToStandardErrorVariable, "1", 0);

    bool succeeded = false;
    {
        CCancelOnSignal signals;
        succeeded = Run(macro, database, signals);
    }
    EndProgressLine();
    if (const int signal = g_cancelSignal) {
        std::fputs("kavrel: cancelled\n", stderr);
        return kExitSignalBase + signal;
    }
    if (succeeded && !g_run.errorSeen)
        Line("results: " + std::to_string(g_run.results));
    if (g_run.out != stdout && std::fclose(g_run.out) != 0) {
        std::fprintf(stderr, "kavrel: cannot write %s\n", output.c_str());
        return kExitUsage;
    }
    return g_run.errorSeen || !succeeded ? kExitErrorRecord : kExitSuccess;
}
