#include "Macro/MacroLexer.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>

#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroMessages.h"
#include "Platform/Utf16.h"

namespace {
constexpr int kEndOfSource = -1;

bool IsBlank(int c)
{
    return (c >= 9 && c <= 13) || c == ' ';
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsWordCharacter(int c)
{
    return IsLetter(c) || IsDigit(c);
}

bool IsExponentMark(int c)
{
    return c == 'D' || c == 'd' || c == 'E' || c == 'e';
}

bool IsSingleCharacterToken(int c)
{
    return c > 0 && c < 128 &&
           std::string_view("=+-*/^%<>[],(){};!?:").find(static_cast<char>(c)) !=
               std::string_view::npos;
}

// Keywords win over identifiers of the same text; "include" is handled apart.
const std::map<std::string_view, EMacroToken>& Keywords()
{
    static const std::map<std::string_view, EMacroToken> keywords = {
        {"sorted", EMacroToken::Sorted},
        {"unsorted", EMacroToken::Unsorted},
        {"const", EMacroToken::Const},
        {"void", EMacroToken::Void},
        {"bool", EMacroToken::Bool},
        {"int", EMacroToken::Int},
        {"real", EMacroToken::Real},
        {"entity", EMacroToken::Entity},
        {"string", EMacroToken::String},
        {"point", EMacroToken::Point},
        {"boolList", EMacroToken::BoolList},
        {"intList", EMacroToken::IntList},
        {"realList", EMacroToken::RealList},
        {"pointList", EMacroToken::PointList},
        {"entityList", EMacroToken::EntityList},
        {"stringList", EMacroToken::StringList},
        {"intSet", EMacroToken::IntSet},
        {"realSet", EMacroToken::RealSet},
        {"entitySet", EMacroToken::EntitySet},
        {"stringSet", EMacroToken::StringSet},
        {"if", EMacroToken::If},
        {"else", EMacroToken::Else},
        {"while", EMacroToken::While},
        {"do", EMacroToken::Do},
        {"for", EMacroToken::For},
        {"in", EMacroToken::In},
        {"return", EMacroToken::Return},
    };
    return keywords;
}

// The list opener of a type letter, or End for another character.
EMacroToken ListOpenerOf(int letter)
{
    switch (letter) {
    case 'b':
    case 'B':
        return EMacroToken::BoolListOpen;
    case 'i':
    case 'I':
        return EMacroToken::IntListOpen;
    case 'r':
    case 'R':
        return EMacroToken::RealListOpen;
    case 'e':
    case 'E':
        return EMacroToken::EntityListOpen;
    case 's':
    case 'S':
        return EMacroToken::StringListOpen;
    case 'p':
    case 'P':
        return EMacroToken::PointListOpen;
    default:
        return EMacroToken::End;
    }
}

int Code(EMacroToken token)
{
    return static_cast<int>(token);
}
}  // namespace

MacroLanguageLexer::MacroLanguageLexer(CMacroEnvironment& environment) : m_environment(environment)
{
}

MacroLanguageLexer::~MacroLanguageLexer() = default;

int MacroLanguageLexer::Scan()
{
    for (;;) {
        const int c = Input();
        if (c == kEndOfSource) {
            if (EndOfInput()) {
                m_start = EStart::Initial;
                m_atEnd = true;
                return Code(EMacroToken::End);
            }
            continue;
        }
        m_match.assign(1, static_cast<char16_t>(c));
        const int token = m_start == EStart::Include ? ScanInclude(c) : ScanInitial(c);
        // Braces are counted as scanned, so that an input ending inside a
        // block can say which one it ended in.
        if (token == '{')
            m_openBlocks.push_back(m_line);
        else if (token == '}' && !m_openBlocks.empty())
            m_openBlocks.pop_back();
        if (token != kNoToken) {
            m_endedInComment = false;
            return token;
        }
    }
}

void MacroLanguageLexer::PushScope()
{
    m_scopes.push_back(std::make_shared<CMacroSymbolTable>());
}

CMacroSymbolTablePtr MacroLanguageLexer::PopScope()
{
    if (m_scopes.empty())
        return std::make_shared<CMacroSymbolTable>();
    CMacroSymbolTablePtr scope = std::move(m_scopes.back());
    m_scopes.pop_back();
    return scope;
}

void MacroLanguageLexer::ClearScopes()
{
    m_scopes.clear();
}

void MacroLanguageLexer::ReportError(const CString& text)
{
    m_environment.Report(FormatMacroMessageLine(kMsgErrorLine, m_sourceName, m_line, text));
}

void MacroLanguageLexer::ReportScanError(const CString& text)
{
    ReportError(text);
    m_environment.NoteScanError();
}

void MacroLanguageLexer::ReportWarning(const CString& text)
{
    m_environment.Report(FormatMacroMessageLine(kMsgWarningLine, m_sourceName, m_line, text));
}

void MacroLanguageLexer::IncludeHook(const CString&) {}

void MacroLanguageLexer::Reset()
{
    ResetScanner(1);
    m_atEnd = false;
    m_endedInComment = false;
    m_openBlocks.clear();
}

void MacroLanguageLexer::ResetScanner(std::int32_t line)
{
    m_start = EStart::Initial;
    m_line = line;
    m_pushBack.clear();
    m_match.clear();
    m_text.clear();
}

int MacroLanguageLexer::Input()
{
    int c;
    if (!m_pushBack.empty()) {
        c = m_pushBack.back();
        m_pushBack.pop_back();
    } else {
        c = ReadRawChar();
    }
    if (c == '\n')
        ++m_line;
    return c;
}

void MacroLanguageLexer::Unput(int c)
{
    if (c == kEndOfSource)
        return;
    m_pushBack.push_back(c);
    if (c == '\n')
        --m_line;
}

// Adds the next character to the match when it is accepted, else puts it back.
bool MacroLanguageLexer::Take(bool (*accepts)(int))
{
    const int c = Input();
    if (c != kEndOfSource && accepts(c)) {
        m_match.push_back(c);
        return true;
    }
    Unput(c);
    return false;
}

// Gives back the characters of the match from index from on, as a scanner does
// with what it read beyond its last accepting state.
void MacroLanguageLexer::PushBackFrom(std::size_t from)
{
    while (m_match.size() > from) {
        Unput(m_match.back());
        m_match.pop_back();
    }
}

void MacroLanguageLexer::AcceptText()
{
    m_text = FromUtf16(m_match);
}

int MacroLanguageLexer::ScanInitial(int c)
{
    if (IsBlank(c)) {
        while (Take(IsBlank)) {
        }
        AcceptText();
        return kNoToken;
    }
    if (IsDigit(c) || c == '.')
        return Number();
    if (IsLetter(c))
        return Word();
    switch (c) {
    case '/': {
        const int next = Input();
        if (next == '*' || next == '/') {
            m_match.push_back(next);
            if (next == '*')
                BlockComment();
            else
                LineComment();
            return kNoToken;
        }
        Unput(next);
        break;
    }
    case '"':
        return StringLiteral();
    case '[':
        return ListOpener();
    case '+':
        return Pair('=', EMacroToken::PlusAssign, c);
    case '<':
        return Pair('=', EMacroToken::LessEqual, c);
    case '>':
        return Pair('=', EMacroToken::GreaterEqual, c);
    case '=':
        return Pair('=', EMacroToken::Equal, c);
    case '!':
        return Pair('=', EMacroToken::NotEqual, c);
    case '&':
        return Pair('&', EMacroToken::And, Code(EMacroToken::Reference));
    case '|':
        return Pair('|', EMacroToken::Or, kNoToken);
    default:
        break;
    }
    AcceptText();
    // A character that no rule matches is skipped.
    return IsSingleCharacterToken(c) ? c : kNoToken;
}

// After the include keyword: blanks, then a quoted file name. Anything else up
// to the next double quote is one bad name.
int MacroLanguageLexer::ScanInclude(int c)
{
    if (c == '"') {
        int next;
        while ((next = Input()) != kEndOfSource && next != '"' && next != '\t' && next != '\n' &&
               next != '\r')
            m_match.push_back(next);
        if (next != '"') {
            // No closing quote on the line: the quote is skipped alone.
            Unput(next);
            PushBackFrom(1);
            AcceptText();
            return kNoToken;
        }
        m_match.erase(m_match.begin());
        AcceptText();
        m_start = EStart::Initial;
        IncludeHook(m_text);
        return kNoToken;
    }
    bool blanksOnly = c == ' ' || c == '\t';
    int next;
    while ((next = Input()) != kEndOfSource && next != '"') {
        m_match.push_back(next);
        blanksOnly = blanksOnly && (next == ' ' || next == '\t');
    }
    Unput(next);
    AcceptText();
    if (blanksOnly)
        return kNoToken;
    ReportScanError(MessageText(kMsgBadIncludeFilename));
    m_start = EStart::Initial;
    return kNoToken;
}

void MacroLanguageLexer::BlockComment()
{
    AcceptText();
    const std::int32_t opened = m_line;
    int previous = 0;
    for (;;) {
        const int c = Input();
        if (c == kEndOfSource) {
            ReportScanError(MessageText(kMsgEndOfFileInComment, opened));
            m_endedInComment = true;
            return;
        }
        if (previous == '*' && c == '/')
            return;
        previous = c;
    }
}

// A line comment ends before its line feed, or at the end of the input: a
// comment on the last line of a file is still a comment.
void MacroLanguageLexer::LineComment()
{
    while (Take([](int c) { return c != '\n'; })) {
    }
    AcceptText();
}

int MacroLanguageLexer::StringLiteral()
{
    bool closed = false;
    int failed = kEndOfSource;
    for (;;) {
        const int c = Input();
        if (c == '"') {
            m_match.push_back(c);
            closed = true;
            break;
        }
        if (c == kEndOfSource || c == '\n') {
            failed = c;
            break;
        }
        m_match.push_back(c);
        if (c == '\\') {
            // An escape of another letter (a backslash of a Windows path) is
            // told with the string as an invalid escape; only the end of the
            // line or file leaves the string unterminated.
            const int escaped = Input();
            if (escaped == kEndOfSource || escaped == '\n') {
                failed = escaped;
                break;
            }
            m_match.push_back(escaped);
        }
    }
    if (!closed) {
        // An unterminated string matches no rule: the opening quote is
        // skipped and the rest scanned as ordinary input. Its words then
        // read as names never declared, so the quote is named first.
        Unput(failed);
        PushBackFrom(1);
        ReportScanError(MessageText(kMsgUnterminatedString, m_line));
        AcceptText();
        return kNoToken;
    }
    std::u16string processed;
    for (std::size_t i = 1; i + 1 < m_match.size(); ++i) {
        char16_t c = m_match[i];
        if (c == '\\') {
            c = m_match[++i];
            switch (c) {
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            case 't':
                c = '\t';
                break;
            case '"':
            case '\\':
                break;
            default:
                ReportScanError(
                    MessageText(kMsgInvalidEscape,
                                c < 128 ? std::string(1, static_cast<char>(c)).c_str() : "?"));
                break;
            }
        }
        processed.push_back(c);
    }
    m_match = std::move(processed);
    AcceptText();
    m_value.text = m_text.c_str();
    return Code(EMacroToken::StringLiteral);
}

// "[", blanks, a type letter, blanks, ":" - else the bracket alone.
int MacroLanguageLexer::ListOpener()
{
    while (Take(IsBlank)) {
    }
    const int letter = Input();
    const EMacroToken opener = ListOpenerOf(letter);
    if (opener != EMacroToken::End) {
        m_match.push_back(letter);
        while (Take(IsBlank)) {
        }
        if (Take([](int c) { return c == ':'; })) {
            AcceptText();
            return Code(opener);
        }
    } else {
        Unput(letter);
    }
    PushBackFrom(1);
    AcceptText();
    return '[';
}

// digits; digits "." digits-opt exponent-opt; "." digits exponent-opt; digits
// exponent - the longest of them.
int MacroLanguageLexer::Number()
{
    bool real = false;
    if (m_match[0] == '.') {
        if (!Take(IsDigit)) {
            AcceptText();
            return kNoToken;  // a lone full stop
        }
        real = true;
    }
    while (Take(IsDigit)) {
    }
    if (!real && Take([](int c) { return c == '.'; })) {
        real = true;
        while (Take(IsDigit)) {
        }
    }
    real = Exponent() || real;
    AcceptText();
    if (real) {
        m_value.real = 0;
        ParseReal(m_text, ".", m_value.real);
        return Code(EMacroToken::RealLiteral);
    }
    std::int64_t value = 0;
    for (const char digit : m_text) {
        value = value * 10 + (digit - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            ReportError(MessageText(kMsgIntegerTooLarge, m_text.c_str()));
            return Code(EMacroToken::Error);
        }
    }
    m_value.integer = static_cast<std::int32_t>(value);
    return Code(EMacroToken::IntegerLiteral);
}

// An exponent mark, an optional sign and at least one digit; nothing of it is
// kept when the digits are missing.
bool MacroLanguageLexer::Exponent()
{
    const std::size_t start = m_match.size();
    if (!Take(IsExponentMark))
        return false;
    Take([](int c) { return c == '+' || c == '-'; });
    if (!Take(IsDigit)) {
        PushBackFrom(start);
        return false;
    }
    while (Take(IsDigit)) {
    }
    return true;
}

int MacroLanguageLexer::Word()
{
    while (Take(IsWordCharacter)) {
    }
    AcceptText();
    if (m_text == "true" || m_text == "false") {
        m_value.boolean = m_text == "true";
        return Code(EMacroToken::BoolLiteral);
    }
    if (m_text == "include") {
        m_start = EStart::Include;
        return kNoToken;
    }
    const auto& keywords = Keywords();
    const auto keyword = keywords.find(m_text);
    if (keyword != keywords.end())
        return Code(keyword->second);
    m_value.symbol = Bind(m_text);
    return Code(EMacroToken::Identifier);
}

// A two-character operator when second follows, else the single token (or a
// skipped character for kNoToken).
int MacroLanguageLexer::Pair(int second, EMacroToken pair, int single)
{
    const bool paired = Take([](int) { return true; });
    if (paired && m_match.back() != second)
        PushBackFrom(1);
    AcceptText();
    return m_match.size() == 2 ? Code(pair) : single;
}

CMacroSymbol* MacroLanguageLexer::Bind(const CString& name)
{
    for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope)
        if (CMacroSymbol* symbol = (*scope)->Find(name))
            return symbol;
    CMacroSymbolTable& globals = m_environment.Symbols();
    if (m_globalLookup || m_scopes.empty())
        if (CMacroSymbol* symbol = globals.Find(name))
            return symbol;
    CMacroSymbol* symbol = m_scopes.empty() ? globals.Insert(name, m_environment.NextGlobalId())
                                            : m_scopes.back()->Insert(name, 0);
    if (symbol) {
        symbol->sourceName = m_sourceName;
        symbol->sourceLine = m_line;
    }
    return symbol;
}
