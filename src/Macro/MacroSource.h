#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Macro/MacroLexer.h"
#include "Platform/CString.h"

// Macro source held in memory: the built-in declarations and code compiled
// from strings. The text ends at its first zero. Include directives are read
// and ignored.
class CMacroLanguageStringLexer : public MacroLanguageLexer
{
public:
    using MacroLanguageLexer::MacroLanguageLexer;
    void SetText(const char* text);  // UTF-8; copied

protected:
    int ReadRawChar() override;
    bool EndOfInput() override;

private:
    std::u16string m_text;
    std::size_t m_position = 0;
};

// One macro source file, mapped read-only and read as UTF-16: in place after a
// little-endian byte-order mark, else converted once from 8-bit text.
class CMacroUnicodeIncludeFile
{
public:
    CMacroUnicodeIncludeFile() = default;
    CMacroUnicodeIncludeFile(const CMacroUnicodeIncludeFile&) = delete;
    CMacroUnicodeIncludeFile& operator=(const CMacroUnicodeIncludeFile&) = delete;
    ~CMacroUnicodeIncludeFile();

    // False with error set to the system's error number when the file cannot
    // be opened, or with error 0 when it cannot be mapped (an empty file). A
    // file that did not open reads as an empty one.
    bool Open(const CString& path, int& error);
    // The next UTF-16 unit, -1 at the end; counts the line feeds read.
    int ReadChar();

    const CString& PathName() const { return m_path; }
    std::int32_t LineCount() const { return m_lineCount; }

private:
    void Close();

    CString m_path;
    void* m_view = nullptr;
    std::size_t m_size = 0;  // bytes mapped
    const char16_t* m_position = nullptr;
    const char16_t* m_end = nullptr;
    std::u16string m_converted;  // the text of an 8-bit file
    std::int32_t m_lineCount = 0;
};

// Macro source files with nested include files. Each included file is
// searched along the folder list given at construction; a file already open
// on the include stack is not opened again.
class CMacroLanguageFileLexer : public MacroLanguageLexer
{
public:
    CMacroLanguageFileLexer(CMacroEnvironment& environment, CString searchPath);
    ~CMacroLanguageFileLexer() override;

    // Opens a file on top of the include stack and starts scanning it at its
    // first line. A file that cannot be opened is reported; an empty one is
    // not, and stays on the stack to end at once.
    bool OpenSourceFile(const CString& path);
    // Whether the file is one of those being read, the first among them.
    bool IsOpen(const CString& path) const;

protected:
    int ReadRawChar() override;
    bool EndOfInput() override;
    void IncludeHook(const CString& name) override;

private:
    std::vector<std::unique_ptr<CMacroUnicodeIncludeFile>> m_includes;  // the last is read
    CString m_searchPath;
};

// The full path of name found in the first of the folders (separated by ";")
// that holds it, as the system's path search does: an empty folder of the
// list is the current folder, an absolute name is taken as it is. Both "\"
// and "/" separate folders in name and folders.
std::optional<CString> SearchPathList(const CString& name, const CString& folders);
// The folders of such a list, each once, in the order they are searched; the
// current folder stands for an empty one.
std::vector<std::filesystem::path> SearchFolders(const CString& folders);
// Those folders as a user reads them: full paths separated by commas.
CString SearchFoldersText(const CString& folders);
