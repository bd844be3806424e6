#pragma once
#include <string_view>
#include <vector>

#include "Platform/CString.h"

// Text services of several subsystems; any thread may call them.

// The pieces of text between the occurrences of separator (not empty): one
// more piece than occurrences, the last one empty when the text ends with the
// separator.
void SplitString(std::string_view text, std::string_view separator, std::vector<CString>& pieces);

// Whether a character (a Unicode code point) is a letter or a digit.
bool IsAlphanumeric(char32_t character);

// Replaces every whole-word occurrence of word in text, that is one with no
// letter or digit just before or after it; occurrences inside longer words
// are passed over, and the search goes on after each inserted replacement,
// so a replacement that holds the word is not replaced again. Answers whether
// anything was replaced; the text stays as it was when word, replacement or
// text is empty.
bool ReplaceWholeWord(std::string_view word, std::string_view replacement, CString& text);

// Hours, minutes and seconds of a duration in minutes (whole seconds,
// truncated), each of at least two digits, separated by the user's time
// separator: 61.5 gives "01:01:30".
CString FormatDuration(double minutes);
// The time separator of the user's locale (":" in most); empty when it has none.
CString TimeSeparator();

// The candidate a misspelt name most likely meant: the one fewest single
// letter edits away, case aside, when that is at most a third of the name's
// length (at least 1) and the name is not a candidate itself; empty when
// none is near. Of equal ones the first.
CString NearestName(std::string_view name, const std::vector<CString>& candidates);
