#include "Support/TestMeshes.h"

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {
namespace fs = std::filesystem;

// The package's own top folders: a name under one of them is never skipped.
const char* const kPackageFolders[] = {"objects", "polytopes", "broken", "misc"};

bool SharedHidden()
{
    const char* hide = std::getenv("KAVREL_TEST_HIDE_SHARED");
    return hide && *hide && std::strcmp(hide, "0") != 0;
}

bool IsFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}
}  // namespace

STestMesh FindTestMesh(const std::string& name)
{
    STestMesh mesh;
    const fs::path package = KAVREL_TEST_MESH_PACKAGE;
    const fs::path shared = fs::path(KAVREL_SOURCE_DIR).parent_path() / "shared";
    const std::string top = fs::path(name).begin()->string();
    for (const char* folder : kPackageFolders)
        mesh.ofPackage = mesh.ofPackage || top == folder;
    if (IsFile(package / name)) {
        mesh.path = package / name;
        return mesh;
    }
    if (mesh.ofPackage) {
        mesh.missing = "no test mesh " + name + " in " + package.string() +
                       (IsFile(package / "package.json")
                            ? ": the package holds no such file"
                            : ": the test-mesh package is not installed; run scripts/install-deps");
        return mesh;
    }
    if (!SharedHidden() && IsFile(shared / name)) {
        mesh.path = shared / name;
        return mesh;
    }
    mesh.missing = "no test mesh " + name + " in " + package.string() + " nor in " +
                   shared.string() + (SharedHidden() ? " (hidden by KAVREL_TEST_HIDE_SHARED)" : "");
    return mesh;
}
