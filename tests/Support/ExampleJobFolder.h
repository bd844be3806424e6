#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// What a shop makes of an example post for its machine: a copy of the post
// written into the job's folder as file, each setting at its top (a global
// by name) given the value the copy writes in place of its own, and
// registered as the post name beside "G-code". The example stays as it is.
// Raises std::runtime_error for a setting the post does not declare.
inline void RegisterShopPost(const std::filesystem::path& root, const std::filesystem::path& post,
                             const std::string& file, const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& settings)
{
    std::ifstream in(post, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const auto& [global, value] : settings) {
        // The declaration starts its line: a type, the name, " = ".
        std::size_t at = 0, from = std::string::npos;
        while ((at = text.find(" " + global + " = ", at)) != std::string::npos) {
            const std::size_t line = text.rfind('\n', at) + 1;
            if (text.find_first_of(" \t", line) == at) {
                from = at + global.size() + 4;
                break;
            }
            ++at;
        }
        if (from == std::string::npos)
            throw std::runtime_error(post.string() + " declares no setting " + global);
        const std::size_t end =
            text[from] == '"' ? text.find("\";", from + 1) + 1 : text.find(';', from);
        text.replace(from, end - from, value);
    }
    std::ofstream(root / file, std::ios::binary) << text;
    std::ofstream(root / "settings/user/settings", std::ios::app)
        << "[SOFTWARE\\VLD\\Kavrel\\kernel\\PostProcessors\\" << name << "]\n"
        << "\"Type\"=dword:00000003\n"
        << "\"Filename\"=\"" << (root / file).string() << "\"\n"
        << "\"Description\"=\"" << name << "\"\n";
}
