#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "Database/EntityDatabase.h"
#include "IGES/IGESLoad.h"

// One directory entry of a generated file: its type, parameter text (with
// the type number, ended by ";"), status and directory colour field.
struct SGeneratedEntry
{
    int type;
    std::string text;
    std::string status = "00000000";
    long colour = 0;
};

inline std::string GeneratedLine(std::string data, char section, long number)
{
    char tail[24];
    std::snprintf(tail, sizeof tail, "%c%7ld\r\n", section, number);
    data.resize(72, ' ');
    return data + tail;
}

inline std::string GeneratedField(long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%8ld", value);
    return text;
}

// An IGES file of count entries; entry (n, directory number) gives entry n.
// Parameter texts are cut after a delimiter into lines of 64 columns.
inline std::string GeneratedIGES(long count,
                                 const std::function<SGeneratedEntry(long, long)>& entry)
{
    std::string file = GeneratedLine("Generated for timing the load", 'S', 1);
    const std::string global = "1H,,1H;,4Hpart,8Hpart.igs,5Hbench,3H1.0,32,38,6,308,15,4Hpart,1.0,"
                               "2,2HMM,1,0.1,15H20261215.120000,0.001,100.0,,,11,0,"
                               "15H20261215.120000;";
    long globalLines = 0;
    for (std::size_t i = 0; i < global.size(); i += 72)
        file += GeneratedLine(global.substr(i, 72), 'G', ++globalLines);
    std::string parameters;
    long parameterLines = 0;
    for (long n = 0; n < count; ++n) {
        const long number = 2 * n + 1;
        const SGeneratedEntry e = entry(n, number);
        char back[24];
        std::snprintf(back, sizeof back, " %7ld", number);
        const long first = parameterLines + 1;
        std::string text = e.text;
        while (!text.empty()) {
            std::size_t cut = text.size();
            if (cut > 64) {
                cut = text.rfind(',', 63) + 1;
                if (cut == 0 || cut > 64)
                    cut = 64;
            }
            std::string data = text.substr(0, cut);
            data.resize(64, ' ');
            parameters += GeneratedLine(data + back, 'P', ++parameterLines);
            text.erase(0, cut);
        }
        file += GeneratedLine(GeneratedField(e.type) + GeneratedField(first) + GeneratedField(0) +
                                  GeneratedField(0) + GeneratedField(0) + GeneratedField(0) +
                                  GeneratedField(0) + GeneratedField(0) + e.status,
                              'D', number);
        file +=
            GeneratedLine(GeneratedField(e.type) + GeneratedField(0) + GeneratedField(e.colour) +
                              GeneratedField(parameterLines - first + 1) + GeneratedField(0) +
                              std::string(24, ' ') + GeneratedField(0),
                          'D', number + 1);
    }
    file += parameters;
    char terminate[96];
    std::snprintf(terminate, sizeof terminate, "S%7dG%7ldD%7ldP%7ld", 1, globalLines, 2 * count,
                  parameterLines);
    return file + GeneratedLine(terminate, 'T', 1);
}

// Times loads of the bytes, written once to a temporary file, into a fresh
// database each; a load that does not take all count entries (or the
// number of entities it is to make, when given) is an error.
// One untimed load goes first: a large file gets a single timed iteration,
// small ones many, and without it only the large one would pay for the
// process heap's first growth and its page faults, which is no cost per
// entity that grows with the count. The counter per_entity is the time of
// one entity.
inline void TimeGeneratedLoad(benchmark::State& state, const std::string& name, long count,
                              const std::string& bytes, long made = -1)
{
    const long expected = made < 0 ? count : made;
    const std::string path =
        (std::filesystem::temp_directory_path() / (name + std::to_string(count) + ".igs")).string();
    std::ofstream(path, std::ios::binary) << bytes;
    const auto load = [&](CEntityDatabase& database) {
        EntityList loaded(true);
        SIGESLoadRequest request;
        request.fileName = path;
        const int result = LoadIGESFile(database, request, nullptr, loaded);
        return result == kIGESLoaded && loaded.Size() == static_cast<std::uint64_t>(expected);
    };
    {
        CEntityDatabase warmUp;
        load(warmUp);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<CEntityDatabase>();
        state.ResumeTiming();
        const bool whole = load(*database);
        state.PauseTiming();
        if (!whole)
            state.SkipWithError("the generated file did not load whole");
        database.reset();
        state.ResumeTiming();
    }
    state.counters["per_entity"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}
