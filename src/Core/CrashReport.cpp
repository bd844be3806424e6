#include "Core/CrashReport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <time.h>
#include <unistd.h>

#include "Core/FaultTranslator.h"
#include "Core/Paths.h"

namespace {
constexpr std::size_t kLineCharacters = 1024;  // a longer line is cut
constexpr std::size_t kReportLines =
    3;  // long enough to hold all of them: only two lines hold paths

char g_reportPath[PATH_MAX] = {};
char g_executablePath[PATH_MAX] = {};
const void* g_executableBase = nullptr;  // where the main program is mapped
bool g_filterInstalled = false;

struct SCodeName
{
    std::uint32_t code;
    const char* name;
};

const SCodeName kCodeNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

void CopyPath(char* out, const char* text)
{
    std::size_t n = std::strlen(text);
    if (n >= PATH_MAX)
        n = PATH_MAX - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Builds the report's text in UTF-8 on the caller's stack, with no call that
// a signal handler may not make, and turns it into UTF-16LE.
class CReportText
{
public:
    void Text(const char* text)
    {
        while (*text)
            Put(*text++);
    }
    void Hex(std::uint64_t value, int digits)
    {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            Put("0123456789ABCDEF"[(value >> shift) & 0xF]);
    }
    void Decimal(unsigned value, int digits)
    {
        char reversed[12];
        int n = 0;
        do {
            reversed[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < 12);
        for (int i = n; i < digits; ++i)
            Put('0');
        while (n > 0)
            Put(reversed[--n]);
    }
    // Ends a line; the next text starts a new one.
    void EndLine(const char* ending)
    {
        Text(ending);
        m_lineBytes = 0;
        m_lineCharacters = 0;
    }

    // The text as UTF-16LE into out (room for twice the text's bytes plus
    // surrogates); answers the byte count.
    std::size_t Utf16(unsigned char* out) const
    {
        std::size_t n = 0;
        for (std::size_t i = 0; i < m_size;) {
            std::uint32_t code = static_cast<unsigned char>(m_text[i]);
            int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
            if (extra > 0)
                code &= 0x3F >> extra;
            ++i;
            for (; extra > 0 && i < m_size; --extra, ++i)
                code = (code << 6) | (static_cast<unsigned char>(m_text[i]) & 0x3F);
            if (code > 0xFFFF) {
                code -= 0x10000;
                n = Unit(out, n, 0xD800 + (code >> 10));
                code = 0xDC00 + (code & 0x3FF);
            }
            n = Unit(out, n, code);
        }
        return n;
    }

    static constexpr std::size_t kCapacity = kLineCharacters * 4 * kReportLines;  // UTF-8 bytes

private:
    static std::size_t Unit(unsigned char* out, std::size_t n, std::uint32_t unit)
    {
        out[n] = static_cast<unsigned char>(unit & 0xFF);
        out[n + 1] = static_cast<unsigned char>((unit >> 8) & 0xFF);
        return n + 2;
    }

    void Put(char c)
    {
        const bool startsCharacter = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (startsCharacter && m_lineCharacters >= kLineCharacters)
            m_cutting = true;
        else if (startsCharacter)
            m_cutting = false;
        if (m_cutting || m_size >= kCapacity)
            return;
        if (startsCharacter)
            ++m_lineCharacters;
        m_text[m_size++] = c;
        ++m_lineBytes;
    }

    char m_text[kCapacity];
    std::size_t m_size = 0;
    std::size_t m_lineBytes = 0;
    std::size_t m_lineCharacters = 0;
    bool m_cutting = false;
};

// The civil date of a count of days since 1970-01-01.
void CivilDate(std::int64_t days, int& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}
}  // namespace

CString CrashReportPathFor(const CString& executable)
{
    const CString report = ReplaceExtension(executable, ".RPT");
    const CString folder = GetFolderOfPath(report);
    if (!executable.empty() && ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0)
        return report;
    const char* temp = std::getenv("TMPDIR");
    return JoinPath(temp && *temp ? temp : "/tmp",
                    executable.empty() ? CString("kavrel.RPT") : GetFileName(report));
}

void InstallCrashReportFilter()
{
    if (g_filterInstalled)
        return;
    const CString executable = GetExecutablePath();
    CopyPath(g_executablePath, executable.c_str());
    Dl_info info;
    if (::dladdr(reinterpret_cast<void*>(::getauxval(AT_ENTRY)), &info) != 0)
        g_executableBase = info.dli_fbase;
    const CString report = CrashReportPathFor(executable);
    CopyPath(g_reportPath, report.c_str());
    InstallFaultSignals(EFaultSignalOwner::crashReportFilter);
    g_filterInstalled = true;
}

void RestoreCrashReportFilter()
{
    if (!g_filterInstalled)
        return;
    RestoreFaultSignals(EFaultSignalOwner::crashReportFilter);
    g_filterInstalled = false;
}

bool IsCrashReportFilterInstalled()
{
    return g_filterInstalled;
}

const char* CrashReportPath()
{
    return g_reportPath;
}

void SetCrashReportPath(const char* path)
{
    CopyPath(g_reportPath, path ? path : "");
}

const char* GetExceptionCodeName(std::uint32_t code)
{
    for (const SCodeName& row : kCodeNames)
        if (row.code == code)
            return row.name;
    return "";
}

bool GetFaultModuleAndSection(std::uintptr_t address, char* nameBuffer, std::size_t bufferSize,
                              std::uint32_t& section, std::uintptr_t& offset)
{
    section = 0;
    offset = 0;
    if (bufferSize > 0)
        nameBuffer[0] = '\0';
    Dl_info info;
    if (::dladdr(reinterpret_cast<void*>(address), &info) == 0 || !info.dli_fbase)
        return false;
    // The main program answers with the name it was started by, which may be
    // relative: its file is the executable.
    const char* name = info.dli_fname ? info.dli_fname : "";
    if (info.dli_fbase == g_executableBase || !*name)
        name = g_executablePath;
    if (!*name || bufferSize == 0)
        return false;
    std::size_t n = std::strlen(name);
    if (n >= bufferSize)
        n = bufferSize - 1;
    std::memcpy(nameBuffer, name, n);
    nameBuffer[n] = '\0';

    const auto* base = static_cast<const unsigned char*>(info.dli_fbase);
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64)
        return false;
    const auto* segments = reinterpret_cast<const Elf64_Phdr*>(base + header->e_phoff);
    // Segment addresses count from the lowest loaded one, which lies at the base.
    std::uint64_t lowest = UINT64_MAX;
    for (int i = 0; i < header->e_phnum; ++i)
        if (segments[i].p_type == PT_LOAD && segments[i].p_vaddr < lowest)
            lowest = segments[i].p_vaddr & ~(std::uint64_t{4095});
    const std::uint64_t relative = address - reinterpret_cast<std::uintptr_t>(base);
    std::uint32_t number = 0;
    for (int i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type != PT_LOAD)
            continue;
        ++number;
        const std::uint64_t start = segments[i].p_vaddr - lowest;
        const std::uint64_t size =
            segments[i].p_filesz > segments[i].p_memsz ? segments[i].p_filesz : segments[i].p_memsz;
        if (relative >= start && relative <= start + size) {
            section = number;
            offset = relative - start;
            return true;
        }
    }
    return false;
}

void WriteCrashReport(const SExceptionRecord& record)
{
    const int savedErrno = errno;
    if (!g_reportPath[0])
        return;
    CReportText text;
    text.Text("//=====================================================");
    text.EndLine("\r\r\n");
    text.Text("Exception code: ");
    text.Hex(record.code, 8);
    text.Text(" ");
    text.Text(GetExceptionCodeName(record.code));
    text.EndLine("\r\n");

    char module[PATH_MAX];
    std::uint32_t section = 0;
    std::uintptr_t offset = 0;
    GetFaultModuleAndSection(record.instructionAddress, module, sizeof module, section, offset);
    text.Text("Fault address:  ");
    text.Hex(record.instructionAddress & 0xFFFFFFFFu, 8);
    text.Text(" ");
    text.Hex(section, 2);
    text.Text(":");
    text.Hex(offset & 0xFFFFFFFFu, 8);
    text.Text(" ");
    text.Text(module);
    text.EndLine("\r\n");
    text.EndLine("\r\n");
    if (g_executablePath[0]) {
        text.Text("Path: ");
        text.Text(g_executablePath);
        text.EndLine("\r\n");
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t seconds = now.tv_sec;
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const auto secondOfDay = static_cast<unsigned>(seconds - days * 86400);
    int year;
    unsigned month, day;
    CivilDate(days, year, month, day);
    text.Text("Date: ");
    text.Decimal(static_cast<unsigned>(year), 4);
    text.Text("\\");
    text.Decimal(month, 2);
    text.Text("\\");
    text.Decimal(day, 2);
    text.Text(" ");
    text.Decimal(secondOfDay / 3600, 2);
    text.Text(":");
    text.Decimal(secondOfDay / 60 % 60, 2);
    text.Text(":");
    text.Decimal(secondOfDay % 60, 2);
    text.EndLine("\n");

    unsigned char bytes[CReportText::kCapacity * 2];
    const std::size_t size = text.Utf16(bytes);
    // One appending write per report: reports of faults at the same moment
    // land whole, one after the other.
    const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, bytes + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
    }
    errno = savedErrno;
}
