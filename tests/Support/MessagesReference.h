#pragma once
#include <string>

// The text of docs/MESSAGES.md: the warnings and errors a user can meet,
// from the library's message table, with what each family means and what
// to change.
std::string MessagesReferenceText();
