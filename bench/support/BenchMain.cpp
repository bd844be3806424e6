// The main of every benchmark executable: Google Benchmark's, with the peak
// resident memory of each case added to its counters. The peak is taken
// while the library runs the case once more for its memory figures: before
// it, writing 5 to /proc/self/clear_refs resets the process's high-water
// mark to what is resident now; after it, VmHWM in /proc/self/status is the
// case's own peak (the process-wide maximum of getrusage cannot be reset).
// The heap that the timing runs freed but malloc kept is handed back to the
// system before the reset: resident still, it would count in every peak.
// The resident memory just after the reset is kept too: the peak less it is
// what the case itself added, and a case that sets a "memory_bound_MB"
// counter gets that growth over its bound as "peak_over_bound".
// The peaks are kept here, one per memory run in the order they ran, and
// handed to the runs of a case as it is reported: the library's own results
// of every repetition but the last point into storage it has moved since.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr const char* kPeakCounter = "peak_resident_MB";
constexpr const char* kGrowthCounter = "peak_above_start_MB";
constexpr const char* kBoundCounter = "memory_bound_MB";
constexpr const char* kRatioCounter = "peak_over_bound";
constexpr double kMegabyte = 1024.0 * 1024.0;

// A memory run's peak and the resident memory it started from, in bytes;
// both -1 when the peak could not be had.
struct SPeak
{
    long long peak = -1;
    long long start = -1;
};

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
        m_start = m_reset ? StatusKilobytes("VmRSS") : -1;
    }
    void Stop(Result& result) override
    {
        const long long peak = m_reset ? StatusKilobytes("VmHWM") : -1;
        // Negative when the peak could not be had (the library's own marker
        // for that is declared but not defined in every version).
        result.max_bytes_used = peak < 0 ? -1 : peak * 1024;
        m_peaks.push_back({result.max_bytes_used, peak < 0 || m_start < 0 ? -1 : m_start * 1024});
    }
    void Stop(Result* result) override { Stop(*result); }

    // The peaks of the count memory runs that ran first and were not taken
    // yet, oldest first; all of them when fewer are left.
    std::vector<SPeak> Take(std::size_t count)
    {
        const std::size_t taken = count < m_peaks.size() ? count : m_peaks.size();
        std::vector<SPeak> peaks(m_peaks.begin(), m_peaks.begin() + taken);
        m_peaks.erase(m_peaks.begin(), m_peaks.begin() + taken);
        return peaks;
    }

private:
    bool m_reset = false;
    long long m_start = -1;  // kB
    std::deque<SPeak> m_peaks;
};

// Passes every run on to another reporter with the peak of its memory run
// as a counter, so that the table and the JSON file carry it alike.
class CPeakReporter : public benchmark::BenchmarkReporter
{
public:
    // The display and the file reporter each see every batch of runs, in
    // the same order: the first to see one takes its peaks, kept in batches
    // for the other.
    CPeakReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, CPeakResident& peaks,
                  std::vector<std::vector<SPeak>>& batches)
        : m_inner(std::move(inner)), m_peaks(peaks), m_batches(batches)
    {
    }
    bool ReportContext(const Context& context) override
    {
        m_inner->SetOutputStream(&GetOutputStream());
        m_inner->SetErrorStream(&GetErrorStream());
        return m_inner->ReportContext(context);
    }
    // The repetitions of a case come in the order they ran, each after its
    // memory run, and are reported together once the last has run; the
    // aggregates after them had no memory run. Only the presence of the
    // library's result is looked at, never what it points to.
    void ReportRuns(const std::vector<Run>& reports) override
    {
        std::vector<Run> runs = reports;
        std::size_t measured = 0;
        for (const Run& run : runs)
            measured += run.run_type == Run::RT_Iteration && run.memory_result ? 1 : 0;
        if (m_seen == m_batches.size())
            m_batches.push_back(m_peaks.Take(measured));
        const std::vector<SPeak>& peaks = m_batches[m_seen++];
        // A count that does not match (repetitions of cases interleaved)
        // leaves the counter out rather than give a case another's peak.
        if (peaks.size() == measured) {
            std::size_t next = 0;
            for (Run& run : runs) {
                if (run.run_type != Run::RT_Iteration || !run.memory_result)
                    continue;
                const SPeak& peak = peaks[next++];
                if (peak.peak >= 0)
                    run.counters[kPeakCounter] =
                        benchmark::Counter(static_cast<double>(peak.peak) / kMegabyte);
                if (peak.start < 0)
                    continue;
                const double growth = static_cast<double>(peak.peak - peak.start) / kMegabyte;
                run.counters[kGrowthCounter] = benchmark::Counter(growth);
                const auto bound = run.counters.find(kBoundCounter);
                if (bound != run.counters.end() && bound->second.value > 0)
                    run.counters[kRatioCounter] = benchmark::Counter(growth / bound->second.value);
            }
        }
        m_inner->ReportRuns(runs);
    }
    void Finalize() override { m_inner->Finalize(); }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
    CPeakResident& m_peaks;
    std::vector<std::vector<SPeak>>& m_batches;
    std::size_t m_seen = 0;  // batches this reporter was given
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
    std::vector<std::vector<SPeak>> batches;
    CPeakReporter display(
        std::unique_ptr<benchmark::BenchmarkReporter>(benchmark::CreateDefaultDisplayReporter()),
        peak, batches);
    if (toFile) {
        CPeakReporter file(std::make_unique<benchmark::JSONReporter>(), peak, batches);
        benchmark::RunSpecifiedBenchmarks(&display, &file);
    } else {
        benchmark::RunSpecifiedBenchmarks(&display);
    }
    benchmark::RegisterMemoryManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
