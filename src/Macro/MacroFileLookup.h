#pragma once
#include <string_view>
#include <vector>

#include "Platform/CString.h"

// Finds a macro file along the macro search path of the program settings,
// adding ".mco" to a name without an extension. On success through the
// search the name becomes the full path; answers whether the name then names
// a readable file.
bool LocateMacroFile(CString& name);

// Asks the user for a macro file the program could not find. The library
// shows no dialogs: its own chooser answers "no file" at once.
class IMacroFileChooser
{
public:
    virtual ~IMacroFileChooser() = default;
    // Starts from the name tried last; true with path set when a file was
    // chosen, false when the user cancelled.
    virtual bool ChooseMacroFile(CString& path) = 0;
};

// The library's chooser: never blocks, never chooses.
IMacroFileChooser& NoMacroFileChooser();

// LocateMacroFile, else the chooser's file when it is readable. A cancelled
// choice leaves the name as it was tried.
bool LocateMacroFileOrAsk(CString& name, IMacroFileChooser& chooser = NoMacroFileChooser());

// The pattern's "%s" filled, in the order to try them, with the three-letter
// language name of the locale, of its language in its default country, and
// with the empty text.
std::vector<CString> LocalizedNames(const CString& pattern, std::string_view locale);

// The first of the localized names that LocateMacroFile finds; else the name
// filled with the empty text, asked of the chooser when it is missing too.
// The pattern then holds the path found, or the last name tried.
bool LocateLocalizedMacroFile(CString& pattern, IMacroFileChooser& chooser = NoMacroFileChooser());

// The text as a string literal of the macro language: backslash, double
// quote, line feed, carriage return and tab escaped, so the lexer reads the
// literal back as the same text.
CString QuoteMacroString(const CString& text);
