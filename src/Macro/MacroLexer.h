#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Macro/MacroSymbol.h"
#include "Platform/CString.h"

class CMacroEnvironment;

// Token codes of the macro language. A single-character token is its
// character code and 0 ends the input.
enum class EMacroToken : int
{
    End = 0,
    // The scan stopped at a lexical error that fails the compilation; the
    // message is already reported.
    Error = 256,
    Identifier = 65537,
    IntegerLiteral,
    RealLiteral,
    BoolLiteral,
    StringLiteral,
    BoolListOpen,
    IntListOpen,
    RealListOpen,
    EntityListOpen,
    StringListOpen,
    PointListOpen,
    Sorted,
    Unsorted,
    Const,
    Reference,
    Void,
    Bool,
    Int,
    Real,
    Entity,
    String,
    Point,
    BoolList,
    IntList,
    RealList,
    PointList,
    EntityList,
    StringList,
    IntSet,
    RealSet,
    EntitySet,
    StringSet,
    PlusAssign,
    LessEqual,
    GreaterEqual,
    Equal,
    NotEqual,
    And,
    Or,
    If,
    Else,
    While,
    Do,
    For,
    In,
    Return,
};

// The value a token leaves for the parser; which field is meaningful depends
// on the token.
struct SMacroTokenValue
{
    CMacroSymbol* symbol = nullptr;  // Identifier
    std::int32_t integer = 0;        // IntegerLiteral
    double real = 0;                 // RealLiteral
    bool boolean = false;            // BoolLiteral
    const char* text = nullptr;      // StringLiteral: the processed text, valid until the next scan
};

// Turns macro source into tokens for the parser and binds every identifier to
// a symbol the moment it is scanned: in the open scopes, innermost first, then
// (with global lookup on) among the environment's globals, else as a new
// symbol of the innermost scope or a new global. The parser opens and closes
// the scopes. The input comes from a derived source as UTF-16 units.
// Problems are reported through the environment, never thrown. One lexer per
// compilation, on the thread that runs it.
class MacroLanguageLexer
{
public:
    explicit MacroLanguageLexer(CMacroEnvironment& environment);
    MacroLanguageLexer(const MacroLanguageLexer&) = delete;
    MacroLanguageLexer& operator=(const MacroLanguageLexer&) = delete;
    virtual ~MacroLanguageLexer();

    // The next token's code (EMacroToken or a character); 0 once the input is
    // exhausted, leaving the token text of the last match.
    int Scan();
    const SMacroTokenValue& Value() const { return m_value; }
    const CString& TokenText() const { return m_text; }
    std::int32_t CurrentLine() const { return m_line; }

    // Always a name interned by the environment.
    const char* SourceName() const { return m_sourceName; }
    void SetSourceName(const char* internedName) { m_sourceName = internedName; }
    // Line 1, empty buffers, normal scanning, no block open.
    void Reset();

    void PushScope();
    // Closes the innermost scope; the caller keeps its table.
    CMacroSymbolTablePtr PopScope();
    void ClearScopes();
    void SetGlobalLookup(bool on) { m_globalLookup = on; }

    // Error and warning lines at the current source name and line.
    void ReportError(const CString& text);
    void ReportWarning(const CString& text);
    // An error that the parse goes on after (a missing include, a comment
    // without its end, an invalid escape, a name declared twice): the text
    // parsed is not the text written, so the environment keeps a note of it.
    void ReportScanError(const CString& text);

    CMacroEnvironment& Environment() const { return m_environment; }
    // Whether the last token was the end of the input.
    bool AtEnd() const { return m_atEnd; }
    // Whether the last thing before the end of the input was a comment
    // with no */, told already.
    bool EndedInComment() const { return m_endedInComment; }
    // The line of the innermost { scanned that no } has closed, or 0.
    std::int32_t OpenBlockLine() const { return m_openBlocks.empty() ? 0 : m_openBlocks.back(); }

protected:
    // The next UTF-16 unit of the source, -1 at its end (again on every call).
    virtual int ReadRawChar() = 0;
    // At the end of the source: true when the input is exhausted, false when
    // scanning goes on (with the file that included the one that ended).
    virtual bool EndOfInput() { return true; }
    // An include directive's file name, as written between the quotes.
    virtual void IncludeHook(const CString& name);

    void ResetScanner(std::int32_t line);

private:
    enum class EStart
    {
        Initial,
        Include,
    };

    static constexpr int kNoToken = -1;  // the rule skips; scanning goes on

    int Input();
    void Unput(int c);
    bool Take(bool (*accepts)(int));
    void PushBackFrom(std::size_t from);
    void AcceptText();

    int ScanInitial(int c);
    int ScanInclude(int c);
    void BlockComment();
    void LineComment();
    int StringLiteral();
    int ListOpener();
    int Number();
    bool Exponent();
    int Word();
    int Pair(int second, EMacroToken pair, int single);
    CMacroSymbol* Bind(const CString& name);

    CMacroEnvironment& m_environment;
    std::vector<CMacroSymbolTablePtr> m_scopes;  // the last is the innermost
    const char* m_sourceName = nullptr;
    bool m_globalLookup = true;

    EStart m_start = EStart::Initial;
    std::int32_t m_line = 1;
    std::vector<int> m_pushBack;  // read from the back
    std::u16string m_match;       // the match being made
    CString m_text;               // the last match, UTF-8
    SMacroTokenValue m_value;
    bool m_atEnd = false;
    bool m_endedInComment = false;
    std::vector<std::int32_t> m_openBlocks;  // lines of the { not yet closed
};
