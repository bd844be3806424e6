#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "StlMesh.h"

// Registers the benchmark where every mesh it reads is found (the benchmark
// model when none is named). Else it says so on standard error and hands
// back the benchmark unregistered, for the settings chained on it.
inline benchmark::internal::Benchmark* RegisterOnMeshes(const char* name,
                                                        benchmark::internal::Benchmark* bench,
                                                        std::initializer_list<const char*> named)
{
    std::vector<const char*> meshes(named);
    if (meshes.empty())
        meshes.push_back(kBenchModel);
    for (const char* mesh : meshes) {
        std::string missing;
        if (BenchMeshPath(mesh, &missing).empty()) {
            std::fprintf(stderr, "%s is not registered: %s\n", name, missing.c_str());
            return bench;
        }
    }
    return benchmark::internal::RegisterBenchmarkInternal(bench);
}

// BENCHMARK and BENCHMARK_CAPTURE for benchmarks of the benchmark model, or
// of the meshes named after the function.
#define BENCHMARK_ON_MESHES(n, ...)                                                                \
    BENCHMARK_PRIVATE_DECLARE(n) =                                                                 \
        RegisterOnMeshes(#n, new ::benchmark::internal::FunctionBenchmark(#n, n), {__VA_ARGS__})
#define BENCHMARK_CAPTURE_ON_MODEL(func, name, ...)                                                \
    BENCHMARK_PRIVATE_DECLARE(func) = RegisterOnMeshes(                                            \
        #func "/" #name,                                                                           \
        new ::benchmark::internal::FunctionBenchmark(                                              \
            #func "/" #name, [](::benchmark::State& st) { func(st, __VA_ARGS__); }),               \
        {})
