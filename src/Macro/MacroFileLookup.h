#pragma once
#include "Platform/CString.h"

// Finds a macro file along folders (separated by ";"), adding ".mco" to a
// name without an extension. On success through the search the name becomes
// the full path; answers whether the name then names a readable file.
// Placeholder: the folders are the caller's; the program settings' macro
// search path, the localized lookup and asking the user are not built yet.
bool LocateMacroFile(CString& name, const CString& folders);

// The text as a string literal of the macro language: backslash, double
// quote, line feed, carriage return and tab escaped, so the lexer reads the
// literal back as the same text.
CString QuoteMacroString(const CString& text);
