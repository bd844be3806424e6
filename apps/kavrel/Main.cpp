// kavrel: the host program of the engine. It runs a macro through the
// library's exported entry (or its host interface when a database file is
// named), decodes every record it receives, shows progress and errors on
// standard error and writes the results as text.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Host/HostRecords.h"
#include "Host/KLVHBInterface.h"
#include "ProgressDisplay.h"

namespace {
constexpr int kExitSuccess = 0;
constexpr int kExitErrorRecord = 1;   // the library sent an error record
constexpr int kExitUsage = 2;         // bad command line, macro or output file
constexpr int kExitSignalBase = 128;  // plus the signal that cancelled the run
// Room for the results of one macro run on a named database; without one, as
// much as the library's own one-shot entry gives.
constexpr std::uint32_t kTagRoom = 1000;
constexpr std::uint32_t kEntryTagRoom = 10;
// The tessellation tolerance of --model when none is given, in mm.
constexpr double kDefaultTolerance = 0.01;

const char* const kHelp =
    "Usage: kavrel MACRO.mco [--database FILE.hba] [--output FILE] [--log FILE] [--summary]\n"
    "              [--progress=bar|lines|none]\n"
    "       kavrel --model FILE [--tolerance T] [--output FILE] [--log FILE]\n"
    "\n"
    "Runs the function \"main\" of a macro file in the engine and writes what the\n"
    "entities it returns hold as text: boundaries as their points and arcs,\n"
    "toolpaths as their moves with move kinds and feed rates, stock models as\n"
    "triangles, each result under its tag. After the moves of each toolpath comes\n"
    "its summary: tool, number of moves, cutting and rapid length and the time\n"
    "the cutting moves take at the programmed feed rates; a post-processor plan\n"
    "that the macro returns is told as the path of the NC file it wrote, a VRML,\n"
    "RAW or STL writer plan as \"file: PATH, N bytes\" (\"not written\" when it\n"
    "wrote none), and a loader, top-detection or tessellation plan as the summary\n"
    "of its model.\n"
    "\n"
    "  --database FILE.hba  run the macro in a session over this database file;\n"
    "                       without it the macro runs once without a database file\n"
    "  --output FILE        write the results to FILE instead of standard output\n"
    "  --log FILE           append the engine's log lines to FILE; - for standard\n"
    "                       error only, every warning shown, none counted\n"
    "  --summary            leave out the moves and points: only the summaries of\n"
    "                       the toolpaths, the NC files and the other results' headers\n"
    "  --progress=MODE      bar: one line on standard error that names the running\n"
    "                       plan and its percent, redrawn in place; lines: a line\n"
    "                       \"plan LABEL: done in 1.23 s\" (or \"failed\") as each plan\n"
    "                       ends; none: neither. Without it: bar on a terminal, lines\n"
    "                       otherwise\n"
    "  --model FILE         run no macro: load the model file (opened read-only),\n"
    "                       keep its top-level surfaces, tessellate them and print\n"
    "                       what it holds: its kind and declared unit, the entities\n"
    "                       read by family and those refused by message id, the\n"
    "                       top-level surfaces, the triangles and the box in mm\n"
    "  --tolerance T        the tessellation tolerance of --model in mm (0.01)\n"
    "  --help               show this text\n"
    "\n"
    "Every error the engine reports (with its code and meaning) goes to standard\n"
    "error; a failed plan first as one line with its label, its kind's number and\n"
    "the engine's message. So do the engine's warning and error lines (macro\n"
    "compile messages with file and line, run-time errors), unless\n"
    "KAVREL_LOG_STDERR=0; a warning whose words (numbers aside) came before is\n"
    "counted, and told once more at the end as \"warning: (N more) TEXT\", and the\n"
    "diagnostics of the engine's kernels are only counted (\"(N times)\"). Every\n"
    "log line of every run is appended to one log file,\n"
    "$XDG_STATE_HOME/kavrel/kavrel.log (~/.local/state/kavrel/kavrel.log when\n"
    "XDG_STATE_HOME is not set), rotated at 10 MB with three old files kept.\n"
    "\n"
    "Ctrl-C (or SIGTERM) cancels the run: the macro and its plans stop, nothing is\n"
    "saved, and a second Ctrl-C ends kavrel at once.\n"
    "\n"
    "Geometry records arrive scrambled; kavrel decodes them with the encoding it\n"
    "shares with the engine. The scrambling is no protection.\n"
    "\n"
    "Exit status: 0 when no error record arrived, 1 when one did (for --model: 0\n"
    "when something was read, even if a plan failed on a part of it, and 1 when\n"
    "the file was refused), 2 for a bad command line, a macro or model file that\n"
    "cannot be read or an output file that cannot be written, 130 when cancelled\n"
    "by Ctrl-C and 143 by SIGTERM.\n";

// What one toolpath adds up to, from its records: its tool and feed rates
// (record 1800), and the length of every move by move kind.
struct SToolpathSummary
{
    bool toolKnown = false;
    std::uint32_t tool = 0;
    double diameter = 0;
    double cornerRadius = 0;
    std::array<double, 4> feedRates{};  // by move kind: rapid, ramp down, cut, ramp up
    std::array<double, 4> lengths{};
    std::uint64_t moves = 0;
    bool atPoint = false;  // the last record ended at a point that the next move starts from
    double x = 0, y = 0, z = 0;
};

// What the run has printed so far, for the callback of entry, which carries
// no user data.
struct SRun
{
    std::FILE* out = stdout;
    bool summaryOnly = false;
    bool errorSeen = false;
    std::uint32_t results = 0;
    SToolpathSummary toolpath;
    std::unique_ptr<CProgressDisplay> progress;
    bool showLogLines = true;  // KAVREL_LOG_STDERR=0 silences them
    // With --log - no file keeps the lines: a warning counted and not shown
    // would be lost, so each is shown as it comes.
    bool foldWarnings = true;
    CWarningTally warnings;
    // The failed plan told last, until its error record comes.
    struct SFailure
    {
        std::uint32_t type = 0;
        std::string label;
        std::string message;
        std::vector<std::string> emptyInputs;
        bool messageIsWarning = false;  // an error that comes still tells it better
    };
    std::optional<SFailure> failure;
    // The last error and the last warning logged since a plan last failed:
    // the reason of a plan that fails without a text of its own (an error
    // before a warning), whichever of the records comes first.
    std::string lastError;
    std::string lastWarning;
    bool modelRead = false;  // a model summary came with something read
    std::string detail;      // the text of the detail line being built
};
SRun g_run;

// The first SIGINT or SIGTERM; 0 while none came.
std::atomic<int> g_cancelSignal{0};

// Six decimals: finer than any machine moves, and the rounding noise of the
// engine's rotations stays below them instead of hiding the numbers; then
// without trailing zeros. A toolpath prints millions of them: to_chars gives
// the digits of printf's "%.6f" without its locale and stream machinery.
void AppendNumber(std::string& text, double value)
{
    // Room for the largest double in full, with its six decimals.
    char digits[400];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    std::size_t size = static_cast<std::size_t>(written.ptr - digits);
    if (std::memchr(digits, '.', size)) {
        while (digits[size - 1] == '0')
            --size;
        if (digits[size - 1] == '.')
            --size;
    }
    if (size == 2 && digits[0] == '-' && digits[1] == '0') {
        text += '0';
        return;
    }
    text.append(digits, size);
}

std::string Number(double value)
{
    std::string text;
    AppendNumber(text, value);
    return text;
}

void AppendVector(std::string& text, const std::uint8_t* data, std::size_t offset)
{
    text += '(';
    AppendNumber(text, HostRecord::Read<double>(data, offset));
    text += ", ";
    AppendNumber(text, HostRecord::Read<double>(data, offset + 8));
    text += ", ";
    AppendNumber(text, HostRecord::Read<double>(data, offset + 16));
    text += ')';
}

std::string Vector(const std::uint8_t* data, std::size_t offset)
{
    std::string text;
    AppendVector(text, data, offset);
    return text;
}

void AppendArc(std::string& text, const std::uint8_t* data, std::size_t offset)
{
    text += "centre ";
    AppendVector(text, data, offset);
    text += " radius ";
    AppendNumber(text, HostRecord::Read<double>(data, offset + 24));
    text += " normal ";
    AppendVector(text, data, offset + 32);
    text += " from ";
    AppendVector(text, data, offset + 56);
    text += " to ";
    AppendVector(text, data, offset + 80);
}

void AppendMoveKind(std::string& text, const std::uint8_t* data, std::size_t offset)
{
    char digits[16];
    const std::to_chars_result written = std::to_chars(
        digits, digits + sizeof digits, HostRecord::Read<std::uint32_t>(data, offset));
    text += " kind ";
    text.append(digits, written.ptr);
}

constexpr double kPi = 3.14159265358979323846;

std::size_t KindIndex(std::uint32_t kind)
{
    return kind < 4 ? kind : 2;
}

void AddMove(std::uint32_t kind, double length)
{
    g_run.toolpath.lengths[KindIndex(kind)] += length;
    ++g_run.toolpath.moves;
}

void MoveTo(std::uint32_t kind, double x, double y, double z)
{
    SToolpathSummary& t = g_run.toolpath;
    if (t.atPoint)
        AddMove(kind, std::hypot(x - t.x, y - t.y, z - t.z));
    t.atPoint = true;
    t.x = x;
    t.y = y;
    t.z = z;
}

// An arc or helix record (centre, radius, normal, start, end at offset):
// its turn about the normal from start to end, a whole turn when they meet,
// and the rise along the normal.
void ArcTo(const std::uint8_t* data, std::size_t offset, std::uint32_t kind)
{
    auto at = [&](std::size_t o) { return HostRecord::Read<double>(data, offset + o); };
    const double c[3] = {at(0), at(8), at(16)};
    const double radius = at(24);
    const double n[3] = {at(32), at(40), at(48)};
    const double a[3] = {at(56) - c[0], at(64) - c[1], at(72) - c[2]};
    const double b[3] = {at(80) - c[0], at(88) - c[1], at(96) - c[2]};
    const double alongA = a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
    const double alongB = b[0] * n[0] + b[1] * n[1] + b[2] * n[2];
    // The turn of the two radii seen along the normal.
    const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]};
    const double sine = cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2];
    const double cosine = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] - alongA * alongB;
    double turn = std::atan2(sine, cosine);
    if (turn <= 1e-9)
        turn += 2 * kPi;
    AddMove(kind, std::hypot(radius * turn, alongB - alongA));
    SToolpathSummary& t = g_run.toolpath;
    t.atPoint = true;
    t.x = at(80);
    t.y = at(88);
    t.z = at(96);
}

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Duration(double minutes)
{
    const long seconds = std::lround(minutes * 60);
    char text[64];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

// One line per toolpath:
//   summary: tool 1 (diameter 10, corner radius 0), 812 moves, cutting 1234.5 mm,
//   rapid 345.6 mm, 0:12:34 at the programmed feed rates
std::string SummaryLine(const SToolpathSummary& t)
{
    std::string tool = "tool unknown";
    if (t.toolKnown)
        tool = "tool " + std::to_string(t.tool) + " (diameter " + Number(t.diameter) +
               ", corner radius " + Number(t.cornerRadius) + ")";
    const double cutting = t.lengths[1] + t.lengths[2] + t.lengths[3];
    double minutes = 0;
    bool timed = t.toolKnown;
    // Rapids run at the machine's own rate, which no program states.
    for (std::size_t kind = 1; kind < t.lengths.size(); ++kind) {
        if (t.lengths[kind] == 0)
            continue;
        if (t.feedRates[kind] > 0)
            minutes += t.lengths[kind] / t.feedRates[kind];
        else
            timed = false;
    }
    return "summary: " + tool + ", " + std::to_string(t.moves) + " moves, cutting " +
           Fixed(cutting, 1) + " mm, rapid " + Fixed(t.lengths[0], 1) + " mm, " +
           (timed ? Duration(minutes) + " at the programmed feed rates"
                  : std::string("time unknown (no feed rates)"));
}

// Standard error may go where the results go (a terminal, or one file for
// both): what was printed before a line of it is to come before it there
// too. Lines of standard error are few; results are buffered in between.
void FlushResults()
{
    std::fflush(g_run.out);
}

// Takes the bar off the screen: every other line of standard error and of
// the results goes after this.
void ClearProgress()
{
    if (g_run.progress)
        g_run.progress->Clear();
}

// kavrel: plan "Raster Passes 1 [6x3, 0]" (5124) failed: MESSAGE
//   (input ConstraintBoundaries is empty), the inputs the message does not
//   name already
void ShowFailure()
{
    if (!g_run.failure)
        return;
    const SRun::SFailure& f = *g_run.failure;
    std::string line = "kavrel: plan \"" + f.label + "\" (" + std::to_string(f.type) + ") failed";
    if (!f.message.empty())
        line += ": " + WithoutSourceLocation(f.message);
    if (!f.emptyInputs.empty()) {
        std::string names;
        std::size_t count = 0;
        for (const std::string& name : f.emptyInputs)
            if (f.message.find(name) == std::string::npos) {
                names += (names.empty() ? "" : ", ") + name;
                ++count;
            }
        if (count)
            line += count == 1 ? " (input " + names + " is empty)"
                               : " (inputs " + names + " are empty)";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    g_run.failure.reset();
}

void ShowError(const std::uint8_t* data)
{
    // What a cancelled run fails with is the cancellation, told once at the end.
    if (g_cancelSignal)
        return;
    const auto detail = HostRecord::Read<std::uint32_t>(data, 0);
    const auto code = HostRecord::Read<std::uint32_t>(data, 4);
    // A plan that made nothing was named, with its kind, by the line before.
    const bool told =
        (code == HostRecord::kErrorPlanFailed && g_run.failure && g_run.failure->type == detail) ||
        (code == HostRecord::kErrorEmptyResult && g_run.lastError.starts_with("The plan \"") &&
         g_run.lastError.find(" (" + std::to_string(detail) + ", ") != std::string::npos);
    ShowFailure();
    const char* meaning = HostRecord::ErrorMeaning(code);
    std::fprintf(stderr, "kavrel: error %u (%s)", code, meaning ? meaning : "unknown");
    if (detail && !told)
        std::fprintf(stderr, ", plan type %u", detail);
    std::fputc('\n', stderr);
    g_run.errorSeen = true;
}

std::string MessageText(const std::uint8_t* data)
{
    const auto count = std::min<std::size_t>(HostRecord::Read<std::uint32_t>(data, 16),
                                             HostRecord::kPlanMessageTextBytes);
    return std::string(reinterpret_cast<const char*>(data) + HostRecord::kPlanMessageTextOffset,
                       count);
}

void ShowPlanMessage(const std::uint8_t* data)
{
    const auto kind = HostRecord::Read<std::uint32_t>(data, 0);
    const auto type = HostRecord::Read<std::uint32_t>(data, 4);
    const double seconds = HostRecord::Read<double>(data, 8);
    const std::string text = MessageText(data);
    CProgressDisplay* progress = g_run.progress.get();
    switch (kind) {
    case HostRecord::kMessageStarted:
        // The lines a plan logged may come before the news that it started,
        // when both fell between two looks at the queue: what they tell is
        // kept until a failure takes it.
        if (progress)
            progress->PlanStarted(type, text, CProgressDisplay::Clock::now());
        return;
    case HostRecord::kMessageCompleted:
    case HostRecord::kMessageCancelled:
        ClearProgress();
        if (progress)
            progress->PlanEnded(kind == HostRecord::kMessageCompleted ? EPlanEnd::kDone
                                                                      : EPlanEnd::kCancelled,
                                text, seconds);
        if (kind == HostRecord::kMessageCancelled)
            std::fprintf(stderr, "kavrel: plan \"%s\" (%u) cancelled\n", text.c_str(), type);
        return;
    case HostRecord::kMessageFailed:
        ClearProgress();
        ShowFailure();
        if (progress)
            progress->PlanEnded(EPlanEnd::kFailed, text, seconds);
        g_run.failure =
            SRun::SFailure{type,
                           text,
                           g_run.lastError.empty() ? g_run.lastWarning : g_run.lastError,
                           {},
                           g_run.lastError.empty()};
        g_run.lastError.clear();
        g_run.lastWarning.clear();
        return;
    case HostRecord::kMessageFailure:
        if (g_run.failure) {
            g_run.failure->message = text;
            g_run.failure->messageIsWarning = false;
        }
        return;
    case HostRecord::kMessageEmptyInput:
        if (g_run.failure)
            g_run.failure->emptyInputs.push_back(text);
        return;
    case HostRecord::kMessageWarning:
    case HostRecord::kMessageDiagnostic:
        if (kind == HostRecord::kMessageWarning) {
            if (g_run.failure && g_run.failure->message.empty()) {
                g_run.failure->message = WithoutLevelPrefix(text);
                g_run.failure->messageIsWarning = true;
            } else {
                g_run.lastWarning = WithoutLevelPrefix(text);
            }
        }
        if (g_run.showLogLines &&
            (!g_run.foldWarnings ||
             g_run.warnings.Note(text, kind == HostRecord::kMessageDiagnostic))) {
            ClearProgress();
            std::fprintf(stderr, "%s\n", text.c_str());
        }
        return;
    case HostRecord::kMessageError:
        // A plan that failed without a text of its own failed with the
        // error it logged.
        if (g_run.failure && (g_run.failure->message.empty() || g_run.failure->messageIsWarning)) {
            g_run.failure->message = WithoutLevelPrefix(text);
            g_run.failure->messageIsWarning = false;
        } else {
            g_run.lastError = WithoutLevelPrefix(text);
        }
        // The run-time error that ends a cancelled macro is the cancellation.
        // The place an exception was thrown from is for the log file, not
        // for the user reading the line.
        if (g_run.showLogLines && !g_cancelSignal) {
            ClearProgress();
            std::fprintf(stderr, "%s\n", WithoutSourceLocation(text).c_str());
        }
        return;
    default:
        return;
    }
}

void Line(const std::string& text)
{
    // Standard output may be the terminal the bar is on.
    ClearProgress();
    // As far as a NUL byte, as "%s" always wrote it.
    std::fputs(text.c_str(), g_run.out);
    std::fputc('\n', g_run.out);
}

// A line of the moves and points of a result, left out of a summary.
void Detail(const std::string& text)
{
    if (!g_run.summaryOnly)
        Line(text);
}

// The same built in place: the line starting with head in the run's one
// buffer, which keeps its room from line to line; null in a summary, which
// then builds nothing.
std::string* DetailText(const char* head)
{
    if (g_run.summaryOnly)
        return nullptr;
    g_run.detail.assign(head);
    return &g_run.detail;
}

const char* FileKindName(std::uint32_t kind)
{
    switch (kind) {
    case HostRecord::kModelFileIGES:
        return "IGES";
    case HostRecord::kModelFileMesh:
        return "mesh";
    case HostRecord::kModelFileArchive:
        return "database archive";
    case HostRecord::kModelFileVDA:
        return "VDA-FS";
    default:
        return "unknown";
    }
}

// The units of the IGES Global section's unit flag.
std::string UnitName(std::uint32_t flag)
{
    static const char* const names[] = {
        "inch",   "mm", "named by the file", "foot", "mile", "m", "km", "mil",
        "micron", "cm", "microinch"};
    if (flag == 0)
        return "none declared";
    if (flag > std::size(names))
        return "flag " + std::to_string(flag);
    return std::string(names[flag - 1]) + " (flag " + std::to_string(flag) + ")";
}

// model: IGES, unit mm (flag 2)
// entities: 54 surfaces (27 trimmed), 264 curves, 14 points, 0 meshes, 0 refused
// refused by message: 5012 x 3, ...
// top-level surfaces: 27
// triangles: 12345
// box (-60, -40, 0) (60, 40, 39.32)
// beyond the tolerance 0.001: 1 surface, deviation up to 0.0123
void ShowModelSummary(const std::uint8_t* data)
{
    auto u32 = [&](std::size_t offset) { return HostRecord::Read<std::uint32_t>(data, offset); };
    // An IGES file that declares no unit is read in millimetres, which sizes
    // the whole model: the user is told so.
    const bool iges = u32(4) == HostRecord::kModelFileIGES;
    Line(std::string("model: ") + FileKindName(u32(4)) + ", unit " + UnitName(u32(8)) +
         (iges && u32(8) == 0 ? ", read as mm" : ""));
    Line("entities: " + std::to_string(u32(16)) + " surfaces (" + std::to_string(u32(20)) +
         " trimmed), " + std::to_string(u32(24)) + " curves, " + std::to_string(u32(28)) +
         " points, " + std::to_string(u32(32)) + " meshes, " + std::to_string(u32(36)) +
         " refused");
    const std::uint32_t pairs =
        std::min<std::uint32_t>(u32(104), HostRecord::kModelSummaryRefusalPairs);
    if (pairs > 0) {
        std::string refusals;
        for (std::uint32_t i = 0; i < pairs; ++i) {
            const std::size_t at = HostRecord::kModelSummaryRefusalOffset + 8 * i;
            refusals +=
                (i ? ", " : "") + std::to_string(u32(at)) + " x " + std::to_string(u32(at + 4));
        }
        Line("refused by message: " + refusals);
    }
    if (u32(40) != HostRecord::kModelUnknownCount)
        Line("top-level surfaces: " + std::to_string(u32(40)));
    const auto triangles = HostRecord::Read<std::uint64_t>(data, 48);
    if (triangles != ~std::uint64_t{0}) {
        Line("triangles: " + std::to_string(triangles));
        if (triangles > 0)
            Line("box " + Vector(data, 56) + " " + Vector(data, 80));
        // A surface too large for its grid at this tolerance is only
        // approximate: how far it strays is measured and told.
        const std::size_t at = HostRecord::kModelSummaryToleranceOffset;
        const std::uint32_t beyond = u32(at + 8);
        if (beyond > 0)
            Line("beyond the tolerance " + Number(HostRecord::Read<double>(data, at)) + ": " +
                 std::to_string(beyond) + (beyond == 1 ? " surface" : " surfaces") +
                 ", deviation up to " + Number(HostRecord::Read<double>(data, at + 16)));
    }
    // A file of notes, views and drawings holds nothing to machine, and
    // nothing of it was refused: it was read.
    const std::uint32_t read = u32(16) + u32(24) + u32(28) + u32(32);
    g_run.modelRead = g_run.modelRead || read > 0 || u32(36) == 0;
}

void ReceiveRecord(std::uint32_t code, void* pointer)
{
    // Read only when the record came with its data; nothing to clear.
    std::uint8_t record[HostRecord::kLargestDataSize];
    const std::size_t size = HostRecord::DataSize(code);
    if (pointer && size != 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(pointer);
        if (HostRecord::IsScrambled(code))
            HostRecord::Unscramble(bytes, size, record);
        else
            std::memcpy(record, bytes, size);
    }
    const std::uint8_t* data = record;
    if (code == HostRecord::kProgress || code == HostRecord::kPlanMessage ||
        code == HostRecord::kError)
        FlushResults();
    if (code == HostRecord::kProgress) {
        if (pointer && g_run.progress)
            g_run.progress->Progress(HostRecord::Read<std::uint32_t>(data, 0),
                                     HostRecord::Read<std::uint32_t>(data, 4),
                                     CProgressDisplay::Clock::now());
        return;
    }
    if (code == HostRecord::kPlanMessage) {
        if (pointer)
            ShowPlanMessage(data);
        return;
    }
    ClearProgress();
    const bool hasData = pointer || size == 0;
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
        g_run.toolpath = {};
        Line("toolpaths: " + std::to_string(HostRecord::Read<std::uint32_t>(data, 0)) +
             " straight, " + std::to_string(HostRecord::Read<std::uint32_t>(data, 4)) + " arcs, " +
             std::to_string(HostRecord::Read<std::uint32_t>(data, 8)) + " frags");
        break;
    case HostRecord::kToolpathTool: {
        SToolpathSummary& t = g_run.toolpath;
        t.toolKnown = true;
        t.tool = HostRecord::Read<std::uint32_t>(data, 0);
        t.diameter = HostRecord::Read<double>(data, 4);
        t.cornerRadius = HostRecord::Read<double>(data, 12);
        for (std::size_t kind = 0; kind < t.feedRates.size(); ++kind)
            t.feedRates[kind] = HostRecord::Read<double>(data, 20 + 8 * kind);
        break;
    }
    case HostRecord::kPoint:
        MoveTo(HostRecord::Read<std::uint32_t>(data, 24), HostRecord::Read<double>(data, 0),
               HostRecord::Read<double>(data, 8), HostRecord::Read<double>(data, 16));
        if (std::string* text = DetailText("  point ")) {
            AppendVector(*text, data, 0);
            AppendMoveKind(*text, data, 24);
            Line(*text);
        }
        break;
    case HostRecord::kArc:
        ArcTo(data, 0, HostRecord::Read<std::uint32_t>(data, 104));
        if (std::string* text =
                DetailText(HostRecord::Read<std::uint16_t>(data, 108) ? "  helix " : "  arc ")) {
            AppendArc(*text, data, 0);
            AppendMoveKind(*text, data, 104);
            Line(*text);
        }
        break;
    case HostRecord::kNewLevel:
        Detail("  new level");
        break;
    case HostRecord::kEndOfToolpaths:
        Detail("end of toolpaths");
        Line(SummaryLine(g_run.toolpath));
        break;
    case HostRecord::kBoundaryBegin:
        ++g_run.results;
        Line("boundary");
        break;
    case HostRecord::kBoundaryPoint:
        if (std::string* text = DetailText("  point ")) {
            AppendVector(*text, data, 0);
            Line(*text);
        }
        break;
    case HostRecord::kBoundaryArc:
        if (std::string* text = DetailText("  arc ")) {
            AppendArc(*text, data, 0);
            Line(*text);
        }
        break;
    case HostRecord::kBoundaryEnd:
        Detail("end of boundary");
        break;
    case HostRecord::kRapidBreak:
        g_run.toolpath.atPoint = false;
        Detail("  rapid break");
        break;
    case HostRecord::kFeedPoint:
        MoveTo(HostRecord::Read<std::uint32_t>(data, 32), HostRecord::Read<double>(data, 8),
               HostRecord::Read<double>(data, 16), HostRecord::Read<double>(data, 24));
        if (std::string* text = DetailText("  feed ")) {
            AppendNumber(*text, HostRecord::Read<double>(data, 0));
            *text += " point ";
            AppendVector(*text, data, 8);
            AppendMoveKind(*text, data, 32);
            Line(*text);
        }
        break;
    case HostRecord::kFeedArc:
        ArcTo(data, 8, HostRecord::Read<std::uint32_t>(data, 112));
        if (std::string* text = DetailText("  feed ")) {
            AppendNumber(*text, HostRecord::Read<double>(data, 0));
            *text += HostRecord::Read<std::uint16_t>(data, 116) ? " helix " : " arc ";
            AppendArc(*text, data, 8);
            AppendMoveKind(*text, data, 112);
            Line(*text);
        }
        break;
    case HostRecord::kStockModelBegin:
        ++g_run.results;
        Line("stock model");
        break;
    case HostRecord::kTriangle:
        if (std::string* text = DetailText("  triangle ")) {
            AppendVector(*text, data, 0);
            *text += ' ';
            AppendVector(*text, data, 24);
            *text += ' ';
            AppendVector(*text, data, 48);
            Line(*text);
        }
        break;
    case HostRecord::kStockModelEnd:
        Detail("end of stock model");
        break;
    case HostRecord::kTapeFile: {
        ++g_run.results;
        const auto count = std::min<std::size_t>(HostRecord::Read<std::uint32_t>(data, 0),
                                                 HostRecord::kTapeFilePathBytes);
        Line("NC file: " + std::string(reinterpret_cast<const char*>(data) + 4, count));
        break;
    }
    case HostRecord::kWrittenFile: {
        ++g_run.results;
        const auto size = HostRecord::Read<std::uint64_t>(data, 0);
        const auto count = std::min<std::size_t>(HostRecord::Read<std::uint32_t>(data, 8),
                                                 HostRecord::kTapeFilePathBytes);
        Line("file: " + std::string(reinterpret_cast<const char*>(data) + 12, count) + ", " +
             (size == HostRecord::kNoFile ? std::string("not written")
                                          : std::to_string(size) + " bytes"));
        break;
    }
    case HostRecord::kModelSummary:
        ++g_run.results;
        ShowModelSummary(data);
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

// Before ending at once: the results printed so far into a file are kept.
// A pipe or a terminal could block the write, and the end must not wait; nor
// does it wait for the main thread to finish a line it is writing.
void FlushResultsToFile()
{
    struct stat status = {};
    if (::fstat(::fileno(g_run.out), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    if (::ftrylockfile(g_run.out) != 0)
        return;
    ::fflush_unlocked(g_run.out);
    ::funlockfile(g_run.out);
}

// How long a cancelled run may take to wind down before the program ends
// without it: a plan caught in a long step (a read that waits, a fill that
// does not look at the cancel) must not keep the user waiting.
constexpr int kCancelGraceMs = 800;

// Turns SIGINT and SIGTERM into a cancel of the running session. The
// handler only writes the signal's number to a pipe; a thread of the
// program reads it and asks the library to cancel. A second signal, or a run
// still going after the grace time, ends the program at once.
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
            // Once cancelled, the run has the grace time to end.
            struct pollfd pipe = {s_pipe[0], POLLIN, 0};
            const int ready = ::poll(&pipe, 1, g_cancelSignal ? kCancelGraceMs : -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                EndCancelledRun();
            char number = 0;
            const ssize_t got = ::read(s_pipe[0], &number, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || number == 0)
                return;
            if (g_cancelSignal.exchange(number) != 0)
                EndCancelledRun();
            std::lock_guard lock(m_hostLock);
            if (m_host)
                m_host->Cancel();
        }
    }

    [[noreturn]] static void EndCancelledRun()
    {
        FlushResultsToFile();
        // On a terminal the bar may stand on the line: the text starts afresh.
        static constexpr char kCancelled[] = "\nkavrel: cancelled\n";
        const std::size_t skip = ::isatty(STDERR_FILENO) ? 0 : 1;
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, kCancelled + skip, sizeof kCancelled - 1 - skip);
        ::_exit(kExitSignalBase + g_cancelSignal);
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

    host.AskForSummaries();
    host.AskForMessages();
    host.AskForModelSummaries();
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

// The model of --model read by the engine's loader, top detection and
// tessellation, with no macro and no database file.
bool RunModel(const std::string& model, double tolerance, CCancelOnSignal& signals)
{
    CPrintingHost host;
    signals.Watch(&host);
    struct SUnwatch
    {
        CCancelOnSignal& signals;
        ~SUnwatch() { signals.Watch(nullptr); }
    } unwatch{signals};

    host.AskForMessages();
    host.AskForModelSummaries();
    return host.Open() && host.ReadModel(model.c_str(), tolerance) && host.Close();
}

// Why the model file cannot be read; empty when it can. The type is looked
// at before the file is opened, so that a FIFO or a device never blocks, and
// the open does not wait either.
std::string ModelUnreadable(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    if (status.st_size == 0)
        return "the file is empty";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    char byte;
    const bool readable = ::read(fd, &byte, 1) == 1;
    const int error = errno;
    ::close(fd);
    return readable ? std::string() : std::strerror(error);
}

// What keeps a file that the run writes at its end, or appends to as it
// goes, from being written there; empty when nothing does. Told before the
// macro runs, so that a long job does not end in a file it cannot write.
// The log makes its folders where they are missing; the archive does not.
std::string UnwritableFile(const std::string& path, bool folderIsMade)
{
    namespace fs = std::filesystem;
    struct stat status = {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return "it is a folder: give the path of a file in it";
        if (!S_ISREG(status.st_mode))
            return "it is not a regular file";
        return ::access(path.c_str(), W_OK) == 0 ? std::string() : std::strerror(errno);
    }
    const fs::path parent = fs::path(path).parent_path();
    const std::string folder = parent.empty() ? "." : parent.string();
    if (::stat(folder.c_str(), &status) != 0)
        return folderIsMade ? std::string()
                            : "the folder " + folder +
                                  " does not exist: create it, or name a file in one that does";
    if (!S_ISDIR(status.st_mode))
        return folder + " is not a folder: name a file in a folder";
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? std::string() : std::strerror(errno);
}

// The mode the user asked for, or by where standard error goes.
std::optional<EProgressMode> ProgressMode(const std::string& name)
{
    if (name == "bar")
        return EProgressMode::kBar;
    if (name == "lines")
        return EProgressMode::kLines;
    if (name == "none")
        return EProgressMode::kNone;
    return std::nullopt;
}

int TerminalColumns()
{
    winsize size = {};
    return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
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

// A path to read that names a folder, or nothing, is told with what to give
// instead: the file the switch takes, or a path that names it from the
// folder the run starts in.
void TellUnreadable(const std::string& path, const std::string& reason, const char* wanted)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        std::fprintf(stderr, "kavrel: %s is a folder, not a file: give the path of %s.\n",
                     path.c_str(), wanted);
    } else if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored)) &&
               std::filesystem::path(path).is_absolute()) {
        std::fprintf(stderr, "kavrel: cannot read %s: no file has that path. Check the path.\n",
                     path.c_str());
    } else if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
        std::fprintf(stderr,
                     "kavrel: cannot read %s: no file has that path from %s, the folder kavrel "
                     "runs in. Check the path, or give the file's whole path.\n",
                     path.c_str(), std::filesystem::current_path(ignored).c_str());
    } else {
        std::fprintf(stderr, "kavrel: cannot read %s: %s\n", path.c_str(), reason.c_str());
    }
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
    std::string model;
    std::optional<double> tolerance;
    std::optional<EProgressMode> mode;
    // A switch of a value given twice would leave the user to guess which
    // value counts.
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        }
        const std::string name = argument.substr(0, argument.find('='));
        if (name != "--summary" && name.starts_with("--") && !given.insert(name).second)
            return Usage((name + " is given twice: give it once").c_str());
        if (argument == "--summary") {
            g_run.summaryOnly = true;
        } else if (argument.starts_with("--progress=")) {
            mode = ProgressMode(argument.substr(11));
            if (!mode)
                return Usage(
                    ("--progress takes bar, lines or none, not " + argument.substr(11)).c_str());
        } else if (argument == "--database" || argument == "--output" || argument == "--log" ||
                   argument == "--model") {
            if (i + 1 >= argc)
                return Usage((argument + " needs a file name").c_str());
            if (const std::string value = argv[i + 1]; value.starts_with("--"))
                return Usage((argument + " needs a file name, not the switch " + value).c_str());
            (argument == "--database" ? database
             : argument == "--output" ? output
             : argument == "--model"  ? model
                                      : log) = argv[++i];
        } else if (argument == "--tolerance") {
            if (i + 1 >= argc)
                return Usage("--tolerance needs a number of mm");
            char* end = nullptr;
            const double value = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end || !std::isfinite(value) || value <= 0)
                return Usage(
                    (std::string("--tolerance takes a positive number of mm, not ") + argv[i])
                        .c_str());
            tolerance = value;
        } else if (argument.starts_with("--") || (argument.size() > 1 && argument[0] == '-')) {
            return Usage(("unknown switch " + argument).c_str());
        } else if (macro.empty()) {
            macro = argument;
        } else {
            return Usage("only one macro file can be run");
        }
    }
    if (!model.empty() && (!macro.empty() || !database.empty()))
        return Usage("--model runs no macro and no database");
    if (model.empty() && tolerance)
        return Usage("--tolerance goes with --model");
    if (macro.empty() && model.empty())
        return Usage("no macro file given");
    if (!model.empty()) {
        if (const std::string reason = ModelUnreadable(model); !reason.empty()) {
            TellUnreadable(model, reason, "a model file to --model");
            return kExitUsage;
        }
    } else if (int error = 0; !CanRead(macro, error)) {
        TellUnreadable(macro, std::strerror(error), "a macro file (.mco) to run");
        return kExitUsage;
    }
    for (const auto& [name, path] : {std::pair{"--database", &database}, {"--log", &log}})
        if (!path->empty() && *path != "-")
            if (const std::string problem = UnwritableFile(*path, path == &log); !problem.empty()) {
                std::fprintf(stderr, "kavrel: cannot write %s (%s): %s\n", path->c_str(), name,
                             problem.c_str());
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
    g_run.foldWarnings = log != "-";
    // The engine's warning and error lines come as records, shown unless the
    // user silenced them with KAVREL_LOG_STDERR=0.
    if (const char* shown = std::getenv(kLogToStandardErrorVariable))
        g_run.showLogLines = *shown && std::strcmp(shown, "0") != 0;
    if (!mode)
        mode = ::isatty(STDERR_FILENO) ? EProgressMode::kBar : EProgressMode::kLines;
    g_run.progress = std::make_unique<CProgressDisplay>(stderr, *mode, TerminalColumns());

    bool succeeded = false;
    {
        CCancelOnSignal signals;
        succeeded = model.empty() ? Run(macro, database, signals)
                                  : RunModel(model, tolerance.value_or(kDefaultTolerance), signals);
    }
    FlushResults();
    ClearProgress();
    ShowFailure();
    if (g_run.showLogLines)
        for (const std::string& line : g_run.warnings.RepeatLines())
            std::fprintf(stderr, "%s\n", line.c_str());
    if (const int signal = g_cancelSignal) {
        std::fputs("kavrel: cancelled\n", stderr);
        return kExitSignalBase + signal;
    }
    if (succeeded && !g_run.errorSeen && model.empty())
        Line("results: " + std::to_string(g_run.results));
    if (g_run.out != stdout && std::fclose(g_run.out) != 0) {
        std::fprintf(stderr, "kavrel: cannot write %s\n", output.c_str());
        return kExitUsage;
    }
    // A model is read when the summary tells something read, even if a
    // later plan failed on a part of it; the file is refused otherwise.
    if (!model.empty())
        return g_run.modelRead ? kExitSuccess : kExitErrorRecord;
    return g_run.errorSeen || !succeeded ? kExitErrorRecord : kExitSuccess;
}
