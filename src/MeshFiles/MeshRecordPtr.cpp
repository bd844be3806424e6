/*
 * Moves a cursor over the text of a mapped mesh file and takes keywords, lines and numbers from
 * it. The readers build on a few primitives that stop without consuming the character that ended
 * them, so the next call decides what it means. The STL and TRI cursors change only how a line is
 * read and ended.
 */
#include "MeshFiles/MeshRecordPtr.h"

#include <cfloat>
#include <cmath>

#include "IGES/IGESRecordPtr.h"

namespace {
bool IsWhiteSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsControl(char c)
{
    const auto code = static_cast<unsigned char>(c);
    // Through unsigned char, a Latin-1 byte such as E9 is 233; as a signed char it would be
    // negative and count as a control character.
    return code < 32 || code == 127;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

CRAWRecordPtr::CRAWRecordPtr(CTextInputOutputFile* file)
    : CTextRecordPtr(file), m_start(file->View())
{
    // The span's end is its last byte, not one past it: 100 bytes run from offset 0 to 99. Empty
    // data adds no span.
    if (file->View() && file->Size() > 0)
        AddSpan(file->View(), file->View() + file->Size() - 1);
}

void CRAWRecordPtr::SkipBlanks()
{
    while (IsWhiteSpace(Current()))
        Advance();
}

bool CRAWRecordPtr::IsDelimiter(char c) const
{
    return c == '\0' || IsWhiteSpace(c);
}

bool CRAWRecordPtr::MatchKeyword(const char* keyword)
{
    SkipBlanks();
    for (; *keyword; ++keyword) {
        if (AtEnd() || Lower(Current()) != *keyword)
            return false;
        Advance();
    }
    // No delimiter is asked for after the word, so "endfacet" can be matched as "end" and then
    // "facet".
    return true;
}

void CRAWRecordPtr::ReadLineHere(CString& line)
{
    line.clear();
    while (!AtEnd() && !IsControl(Current())) {
        AppendLatin1(line, Current());
        Advance();
    }
}

bool CRAWRecordPtr::ReadLine(CString& line)
{
    SkipBlanks();
    ReadLineHere(line);
    return true;
}

bool CRAWRecordPtr::AtNumberStart() const
{
    const char c = Current();
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool CRAWRecordPtr::ReadNumberHere(double& value)
{
    return AtNumberStart() && GetReal(value);
}

bool CRAWRecordPtr::ReadNumber(double& value)
{
    SkipBlanks();
    return ReadNumberHere(value);
}

std::uint64_t CRAWRecordPtr::Consumed() const
{
    const char* position = Position();
    return position && m_start ? static_cast<std::uint64_t>(position - m_start) : 0;
}

bool CSTLRecordPtr::ReadSolidName(CString& name)
{
    name.clear();
    for (;;) {
        const char c = Current();
        if (c == '\r' || c == '\n')
            return !AtEnd();
        if (AtEnd() || IsControl(c))
            return false;
        // Spaces are dropped inside the name too: "my part" becomes "mypart".
        if (c != ' ')
            AppendLatin1(name, c);
        Advance();
    }
}

void CTRIRecordPtr::SkipLineEnd()
{
    while (Current() == '\t' || Current() == '\r' || Current() == ' ')
        Advance();
    // One LF at most, so an empty line after it is still there to be read.
    if (Current() == '\n')
        Advance();
}

bool CTRIRecordPtr::ReadLine(CString& line)
{
    ReadLineHere(line);
    return true;
}

CString TrimTrailingBlanks(CString text)
{
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.pop_back();
    return text;
}

bool ToFiniteFloat(double value, float& out)
{
    // Tested before the cast, since converting a double outside the float range is undefined: 1e39
    // is refused here.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return false;
    out = static_cast<float>(value);
    return true;
}
