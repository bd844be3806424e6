#pragma once
#include <string_view>

#include "Platform/CString.h"

// Path operations of the library. Paths are UTF-8 text with native
// separators; text that comes from macros and settings may use "\" as well,
// so every splitter accepts both. The parts are those of a path splitter:
// folder with its trailing separator, name, extension with its dot.
// Every operation may be called from any thread.

CString GetFolderOfPath(std::string_view path);  // "/data/part.igs" gives "/data/"
CString GetFileName(std::string_view path);      // name and extension
CString GetExtension(std::string_view path);     // with its dot, or empty
CString RemoveExtension(std::string_view path);
CString ReplaceExtension(std::string_view path, std::string_view extension);
// The text followed by one native separator, always added.
CString AppendBackslash(std::string_view text);
// The folder, a separator unless it ends with one, and the name. An empty
// folder raises.
CString JoinPath(std::string_view folder, std::string_view name);
bool FileExists(std::string_view path);

// An existing absolute path with every component spelled as stored on disk
// (a component that only matches ignoring case takes the stored spelling),
// without a trailing separator; a missing component is dropped. The root
// alone gives the empty text, as a drive alone would.
CString GetCanonicalPath(std::string_view path);

// The file of the loaded module that holds address; a null address means
// the process's main executable. Empty when the system cannot tell.
CString GetModuleFilePath(const void* address);
CString GetModuleFolder(const void* address);
// The host process's main executable, not this library.
CString GetExecutablePath();
CString GetExecutableFolder();
// For tests only: GetExecutableFolder answers this folder (with its trailing
// separator) instead, so that a test sees the files the library makes beside
// the program made in a scratch folder. The empty text ends it.
void SetExecutableFolderForTests(std::string_view folder);
CString GetCurrentFolder();
void SetCurrentFolder(std::string_view folder);

// Makes a new, empty file with a unique name (the first three characters of
// prefix, a unique part, ".tmp"), exclusively and readable by the user only,
// and answers its full path. Without a folder it uses the temporary-files
// folder of the program settings. Empty when no file could be made.
CString MakeTempFileName(std::string_view folder, std::string_view prefix);

// The user's default locale name, such as "en_GB", from the environment.
CString UserDefaultLocale();
// The pattern with its "%s" replaced by the three-letter language name of a
// locale ("ENG" for en_GB, "DEU" for de_DE); empty text for a locale the
// table does not know.
CString FormatWithLanguage(std::string_view locale, std::string_view pattern);
// The first readable file among the pattern formatted for the locale, for
// the locale's language with its default country, and for the empty text
// (answered whether readable or not). "Tips%s.txt" gives TipsENG.txt,
// TipsENU.txt or Tips.txt.
CString FindLanguageFile(std::string_view pattern, std::string_view locale = UserDefaultLocale());
