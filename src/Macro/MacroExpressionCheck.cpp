/*
 * Judges a text by its tokens alone, without parsing it. The lexer runs to the end token, and the
 * first statement token, or a closer with nothing open, ends the scan with false.
 */
#include "Macro/MacroExpressionCheck.h"

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroSource.h"

namespace {
// Given to the scratch environment because a null sink would send its messages to the log.
class CDiscardingSink : public IMacroMessageSink
{
public:
    void MacroMessage(const CString&) override {}
};

// The lexer's error token counts here too, so a text it cannot read is refused.
bool IsStatementToken(int token)
{
    switch (static_cast<EMacroToken>(token)) {
    case EMacroToken::Error:
    case EMacroToken::If:
    case EMacroToken::Else:
    case EMacroToken::While:
    case EMacroToken::Do:
    case EMacroToken::For:
    case EMacroToken::Return:
        return true;
    default:
        return token == ';' || token == '{' || token == '}';
    }
}

// Typed list openers share one count with '[', as ']' closes them all.
bool IsListOpener(int token)
{
    switch (static_cast<EMacroToken>(token)) {
    case EMacroToken::BoolListOpen:
    case EMacroToken::IntListOpen:
    case EMacroToken::RealListOpen:
    case EMacroToken::EntityListOpen:
    case EMacroToken::StringListOpen:
    case EMacroToken::PointListOpen:
        return true;
    default:
        return token == '[';
    }
}

}  // namespace

bool IsOneMacroExpression(const CString& text)
{
    // A scratch environment without built-ins: the lexer enters every name
    // it scans as a symbol, which must not reach the environment compiled into.
    CDiscardingSink sink;
    // Declared after the sink, which must outlive it.
    CMacroEnvironment scratch(nullptr, &sink, nullptr, 0);
    CMacroLanguageStringLexer lexer(scratch);
    lexer.SetText(text.c_str());
    lexer.SetSourceName(scratch.InternSourceName(CString()));
    lexer.Reset();
    int parentheses = 0;
    int brackets = 0;
    bool anyToken = false;
    for (int token = lexer.Scan(); token != static_cast<int>(EMacroToken::End);
         token = lexer.Scan()) {
        if (IsStatementToken(token))
            return false;
        anyToken = true;
        if (token == '(')
            ++parentheses;
        else if (token == ')' && --parentheses < 0)
            return false;
        else if (IsListOpener(token))
            ++brackets;
        else if (token == ']' && --brackets < 0)
            return false;
    }
    // An empty text yields no token and fails; "(a" fails with one parenthesis left open.
    return anyToken && parentheses == 0 && brackets == 0;
}
