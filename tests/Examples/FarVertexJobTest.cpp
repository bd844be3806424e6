#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Host/HostRecording.h"
#include "Support/FarVertexMeshes.h"
#include "Support/WholeJob.h"

namespace {
// Far more than the job on a small part takes, far less than a grid filed
// at its cell cap asks for.
constexpr rlim_t kAddressSpace = rlim_t{3} << 30;  // bytes
constexpr long kPeakResidentKilobytes = 3L << 20;

// The address sanitizer reserves terabytes of shadow at start, so a limit
// of the address space fails every later mapping; there the child's peak
// resident size alone holds the bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMayLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMayLimitAddressSpace = false;
#else
constexpr bool kMayLimitAddressSpace = true;
#endif
#else
constexpr bool kMayLimitAddressSpace = true;
#endif
// Ends a child that hangs; the job takes seconds.
constexpr unsigned kChildSeconds = 240;

// The whole job over the mesh in a child whose address space is limited:
// "program" when it posted a program, else the failure messages of its
// plans, one a line; empty when the child did not end of itself, and its
// peak when that passed the bound.
std::string JobInLimitedMemory(const std::string& mesh)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        ::alarm(kChildSeconds);
        if (kMayLimitAddressSpace) {
            const rlimit limit{kAddressSpace, kAddressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        std::string told;
        {
            const SWholeJobFolder folder(KAVREL_SOURCE_DIR);
            CRecordingHost host;
            host.AskForModelSummaries();
            host.AskForSummaries();
            host.AskForMessages();
            folder.Run(host, mesh);
            if (std::filesystem::exists(folder.Program()))
                told = "program";
            for (const SHostRecord& record : host.records)
                if (record.code == HostRecord::kPlanMessage) {
                    const std::uint8_t* data = record.data.data();
                    const auto count = HostRecord::Read<std::uint32_t>(data, 16);
                    told += "\n" + std::string(reinterpret_cast<const char*>(data) +
                                                   HostRecord::kPlanMessageTextOffset,
                                               count);
                }
        }
        std::size_t written = 0;
        while (written < told.size()) {
            const ssize_t n = ::write(pipe[1], told.data() + written, told.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        ::_exit(written == told.size() ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string told;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return "";
    if (usage.ru_maxrss > kPeakResidentKilobytes)
        return "peak resident " + std::to_string(usage.ru_maxrss) + " kB";
    return told;
}
}  // namespace

// A mesh with a vertex far out beside a small part runs in the memory the
// part needs, and ends with a posted program or says what to change.
TEST(FarVertexJob, EndsInBoundedMemoryWithAProgramOrTheReason)
{
    for (const auto& [name, mesh] : FarVertexMeshes()) {
        SCOPED_TRACE(name);
        const std::string told = JobInLimitedMemory(mesh);
        ASSERT_NE(told, "") << "the job did not end of itself";
        // A ball sized by the far box is refused with the measure and what
        // to give instead; measures too long for the macro's numbers leave
        // the raster's own, whose pattern over the far box is refused with
        // what to change.
        const bool posted = told.rfind("program", 0) == 0;
        const bool refused = told.find("Give it a value within") != std::string::npos ||
                             told.find("make the stepover larger") != std::string::npos;
        EXPECT_TRUE(posted || refused) << told;
    }
}
