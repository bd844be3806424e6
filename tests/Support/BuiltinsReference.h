#pragma once
#include <map>
#include <string>
#include <vector>

// The text of docs/BUILTINS.md: every built-in function a macro may call, as
// the engine's declaration table holds it, grouped by the family of handlers
// that binds it, each with its description. Any thread may call it.
std::string BuiltinsReferenceText();

// The descriptions by built-in name (tests/Support/BuiltinDescriptions.cpp).
const std::map<std::string, const char*>& BuiltinDescriptions();

// What keeps the page from being whole: a declared built-in without a
// description, a description of a name nothing declares, a built-in no
// family of the page binds. Empty when the page is whole.
std::vector<std::string> BuiltinsReferenceFaults();
