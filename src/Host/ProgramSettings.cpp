/*
 * Picks a usable folder for temporary files, testing the stored setting on every call and
 * replacing it when the test fails.
 */
#include "Host/ProgramSettings.h"

#include <filesystem>
#include <unistd.h>

#include "Core/ReleaseList.h"
#include "Host/RegistryKeys.h"

namespace {
constexpr const char* kTemporaryFilesFolder = "TemporaryFilesFolder";
}  // namespace

CProgramSettings& CProgramSettings::Instance()
{
    return BuiltOnFirstUse<CProgramSettings>();
}

CString CProgramSettings::GetTemporaryFilesFolder() const
{
    CString folder = ReadString(RegistryKeys().settings, kTemporaryFilesFolder);
    if (folder.empty() || ::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
        std::error_code error;
        folder = std::filesystem::temp_directory_path(error).string();
        // The "./" fallback is not stored, so the next call looks for a proper folder again.
        if (error || folder.empty())
            folder = "./";
        else
            SetTemporaryFilesFolder(folder);
    }
    // Each path above leaves folder non-empty, so back() is valid; "/tmp" becomes "/tmp/".
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

void CProgramSettings::SetTemporaryFilesFolder(std::string_view folder) const
{
    WriteString(RegistryKeys().settings, kTemporaryFilesFolder, folder, false);
}
