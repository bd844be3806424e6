// The main of every benchmark executable: Google Benchmark's, with the peak
// resident memory of each case added to its counters. The peak is taken
// while the library runs the case once more for its memory figures: before
// it, writing 5 to /proc/self/clear_refs resets the process's high-water
// mark to what is resident now; after it, VmHWM in /proc/self/status is the
// case's own peak (the process-wide maximum of getrusage cannot be reset).
// The heap that the timing runs freed but malloc kept is handed back to the
// system before the reset: resident still, it would count in every peak.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr const char* kPeakCounter = "peak_resident_MB";

// kB of a field of /proc/self/status, or -1 when it cannot be read.
long long StatusKilobytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atoll(line.c_str() + key.size());
    return -1;
}

class CPeakResident : public benchmark::MemoryManager
{
public:
    void Start() override
    {
        malloc_trim(0);
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        m_reset = clear.good();
    }
    void Stop(Result& result) override
    {
        const long long peak = m_reset ? StatusKilobytes("VmHWM") : -1;
        // Negative when the peak could not be had (the library's own marker
        // for that is declared but not defined in every version).
        result.max_bytes_used = peak < 0 ? -1 : peak * 1024;
    }
    void Stop(Result* result) override { Stop(*result); }

private:
    bool m_reset = false;
};

// Passes every run on to another reporter with the peak of its memory run
// as a counter, so that the table and the JSON file carry it alike.
class CPeakReporter : public benchmark::BenchmarkReporter
{
public:
    explicit CPeakReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner)
        : m_inner(std::move(inner))
    {
    }
    bool ReportContext(const Context& context) override
    {
        m_inner->SetOutputStream(&GetOutputStream());
        m_inner->SetErrorStream(&GetErrorStream());
        return m_inner->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& reports) override
    {
        std::vector<Run> runs = reports;
        for (Run& run : runs)
            if (run.memory_result && run.memory_result->max_bytes_used >= 0)
                run.counters[kPeakCounter] = benchmark::Counter(
                    static_cast<double>(run.memory_result->max_bytes_used) / (1024.0 * 1024.0));
        m_inner->ReportRuns(runs);
    }
    void Finalize() override { m_inner->Finalize(); }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
};

bool WritesFile(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_out=", 16) == 0 && argv[i][16] != '\0')
            return true;
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    const bool toFile = WritesFile(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CPeakResident peak;
    benchmark::RegisterMemoryManager(&peak);
    CPeakReporter display(
        std::unique_ptr<benchmark::BenchmarkReporter>(benchmark::CreateDefaultDisplayReporter()));
    if (toFile) {
        CPeakReporter file(std::make_unique<benchmark::JSONReporter>());
        benchmark::RunSpecifiedBenchmarks(&display, &file);
    } else {
        benchmark::RunSpecifiedBenchmarks(&display);
    }
    benchmark::RegisterMemoryManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
