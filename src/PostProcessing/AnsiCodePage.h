#pragma once
#include <string>
#include <string_view>

// Text in the ANSI code page of NC output, Windows-1252: tape files and the
// text packed into CL data words. A character the code page lacks becomes its
// default character "?", and replaced, when given, is set. Any thread.
std::string ToAnsiCodePage(std::string_view utf8, bool* replaced = nullptr);
// True when every byte is below 0x80: such text is its own code page text.
bool IsAscii(std::string_view utf8);
