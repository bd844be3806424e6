/*
 * Gives a test files and settings of its own and puts things back when the objects go out of
 * scope. The sandbox owns a scratch folder and redirects an environment variable to it, so it must
 * outlive whatever reads the settings. The free functions read, write and count files by path.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

// A fresh folder (mkdtemp) removed with everything in it on destruction.
class CScratchFolder
{
public:
    CScratchFolder()
    {
        // mkdtemp writes the unique name over the X's in place, so the pattern has to be a
        // writable string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kavrel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CScratchFolder()
    {
        std::error_code error;
        // A test may have taken away the folder's own permissions, which would stop the removal.
        // The error codes keep the destructor from throwing.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_path, error);
    }
    // A copy would remove the same folder a second time, while the other object still used it.
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Points the settings files at a scratch folder for the life of the object.
class CSettingsSandbox
{
public:
    CSettingsSandbox()
    {
        // The value is copied, since setenv may invalidate the pointer getenv returned; an unset
        // variable stays apart from an empty one.
        if (const char* old = std::getenv("KAVREL_SETTINGS_DIR"))
            m_old = old;
        ::setenv("KAVREL_SETTINGS_DIR", m_folder.Path().c_str(), 1);
    }
    ~CSettingsSandbox()
    {
        if (m_old)
            ::setenv("KAVREL_SETTINGS_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("KAVREL_SETTINGS_DIR");
    }

    const CScratchFolder& Folder() const { return m_folder; }

private:
    // Made before the constructor's body needs its path, and removed only after the destructor's
    // body has restored the variable.
    CScratchFolder m_folder;
    std::optional<std::string> m_old;
};

inline std::string ReadWholeFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // Replaces what the file held; the temporary stream closes it at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::size_t FilesIn(const std::string& folder)
{
    std::size_t n = 0;
    // Counts subfolders as entries but does not go into them; throws when the folder cannot be
    // opened.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}
