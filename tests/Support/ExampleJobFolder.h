#pragma once
#include <filesystem>
#include <fstream>

// Lays out a folder for kavrel to run the examples' jobs in: settings,
// temporary and state folders, a link to the project's examples/, and user
// settings that register examples/gcode-post.mco as the post "G-code".
inline void PrepareExampleJobFolder(const std::filesystem::path& root,
                                    const std::filesystem::path& source)
{
    namespace fs = std::filesystem;
    for (const char* sub : {"settings/user", "temp", "state"})
        fs::create_directories(root / sub);
    fs::create_directory_symlink(source / "examples", root / "examples");
    std::ofstream(root / "settings/user/settings")
        << "[SOFTWARE\\VLD\\Kavrel\\kernel\\PostProcessors\\G-code]\n"
        << "\"Type\"=dword:00000003\n"
        << "\"Filename\"=\"" << (source / "examples/gcode-post.mco").string() << "\"\n"
        << "\"Description\"=\"G-code\"\n";
}
