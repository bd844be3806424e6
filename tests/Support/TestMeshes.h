#pragma once
#include <filesystem>
#include <optional>
#include <string>

// The real meshes the tests and benchmarks read, found by name. A name is a
// path under the test-mesh package that scripts/install-deps unpacks into the
// build's cache ("objects/bunny.bin.stl", "broken/empty.stl") or under the
// team's folder beside the source tree ("models/sphere.stl",
// "bench/mount_rush.stl"). The package is looked in first, then that folder,
// unless the environment variable KAVREL_TEST_HIDE_SHARED is set to anything
// but "" or "0": a run then sees what a fresh clone sees. Any thread.
struct STestMesh
{
    std::optional<std::filesystem::path> path;  // none: found nowhere
    bool ofPackage = false;  // the package holds it: missing, the package is not installed
    std::string missing;     // where it was looked for, when not found
};
STestMesh FindTestMesh(const std::string& name);

// Binds variable (a std::filesystem::path) to the mesh of the name, or ends the
// test: skipped for a mesh only the team's folder holds, failed for one of
// the package, whose absence means that the install step was not run. For
// GoogleTest bodies, which include its header.
#define ASSERT_TEST_MESH(variable, name)                                                           \
    do {                                                                                           \
        const STestMesh testMesh_ = FindTestMesh(name);                                            \
        if (!testMesh_.path) {                                                                     \
            if (testMesh_.ofPackage)                                                               \
                FAIL() << testMesh_.missing;                                                       \
            GTEST_SKIP() << testMesh_.missing;                                                     \
        }                                                                                          \
        variable = *testMesh_.path;                                                                \
    } while (false)
