#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Database/EntityDatabase.h"
#include "IGES/IGESLoad.h"

namespace {

std::string Line(std::string data, char section, long number)
{
    char tail[24];
    std::snprintf(tail, sizeof tail, "%c%7ld\r\n", section, number);
    data.resize(72, ' ');
    return data + tail;
}

std::string Field(long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%8ld", value);
    return text;
}

// An IGES file of count entries: matrices, every tenth a colour definition
// that the matrices after it point to, every seventh a 202 null entity.
std::string GeneratedFile(long count)
{
    std::string file = Line("Generated for timing the load", 'S', 1);
    const std::string global = "1H,,1H;,4Hpart,8Hpart.igs,5Hbench,3H1.0,32,38,6,308,15,4Hpart,1.0,"
                               "2,2HMM,1,0.1,15H20261215.120000,0.001,100.0,,,11,0,"
                               "15H20261215.120000;";
    long globalLines = 0;
    for (std::size_t i = 0; i < global.size(); i += 72)
        file += Line(global.substr(i, 72), 'G', ++globalLines);
    std::string parameters;
    long colour = 0;
    for (long n = 0; n < count; ++n) {
        const long number = 2 * n + 1;
        int type = 124;
        std::string text = "124,1.,0.,0.," + std::to_string(n) + ".,0.,1.,0.,2.,0.,0.,1.,3.;";
        std::string status = "00000000";
        if (n % 10 == 0) {
            type = 314;
            text = "314,10.,50.,90.,4HTEAL;";
            status = "00000200";
            colour = number;
        } else if (n % 7 == 0) {
            type = 202;
            text = "202,0,0;";
        }
        char back[16];
        std::snprintf(back, sizeof back, " %7ld", number);
        text.resize(64, ' ');
        parameters += Line(text + back, 'P', n + 1);
        file += Line(Field(type) + Field(n + 1) + Field(0) + Field(0) + Field(0) + Field(0) +
                         Field(0) + Field(0) + status,
                     'D', number);
        file += Line(Field(type) + Field(0) + Field(type == 314 ? 0 : -colour) + Field(1) +
                         Field(0) + std::string(24, ' ') + Field(0),
                     'D', number + 1);
    }
    file += parameters;
    char terminate[64];
    std::snprintf(terminate, sizeof terminate, "S%7dG%7ldD%7ldP%7ld", 1, globalLines, 2 * count,
                  count);
    return file + Line(terminate, 'T', 1);
}

void LoadGeneratedFile(benchmark::State& state)
{
    const long count = state.range(0);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kavrel-bench-" + std::to_string(count) + ".igs"))
                                 .string();
    std::ofstream(path, std::ios::binary) << GeneratedFile(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<CEntityDatabase>();
        EntityList loaded(true);
        SIGESLoadRequest request;
        request.fileName = path;
        state.ResumeTiming();
        const int result = LoadIGESFile(*database, request, nullptr, loaded);
        state.PauseTiming();
        if (result != kIGESLoaded || loaded.Size() != static_cast<std::uint64_t>(count))
            state.SkipWithError("the generated file did not load whole");
        database.reset();
        state.ResumeTiming();
    }
    state.counters["per_entity"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}

BENCHMARK(LoadGeneratedFile)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
