#include "Macro/MacroParser.h"

#include <string>

#include "Core/MessageTable.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroLexer.h"
#include "Macro/MacroMessages.h"

// The generated LALR tables and their driver.
int macro_yyparse(MacroLanguageParser& parser);

MacroLanguageParser::MacroLanguageParser(MacroLanguageLexer& lexer) : m_lexer(lexer) {}

MacroLanguageParser::~MacroLanguageParser() = default;

int MacroLanguageParser::Parse()
{
    m_parameters.reset();
    return macro_yyparse(*this) == 0 ? 0 : 1;
}

CMacroEnvironment& MacroLanguageParser::Environment() const
{
    return m_lexer.Environment();
}

void MacroLanguageParser::ErrorOutput(const char* message)
{
    // A comment left open swallows the rest of the text, the } of the
    // blocks it stood in among it: the comment's own line says what to
    // change, and a syntax error at the end, or a block said to be open,
    // would send the user looking for a } that is there.
    if (m_lexer.AtEnd() && m_lexer.EndedInComment())
        return;
    CString text = message;
    text += " : ";
    text += m_lexer.TokenText();
    m_lexer.ReportError(text);
    // A syntax error at the end of the input where a block is still open is
    // a } left out: "syntax error" alone does not say so.
    if (m_lexer.AtEnd() && m_lexer.OpenBlockLine() > 0)
        m_lexer.ReportError(MessageText(kMsgEndOfFileInBlock, m_lexer.OpenBlockLine()));
}

void MacroLanguageParser::StackOverflow()
{
    const CString message = "parser stack overflow (" + std::to_string(kMaxStackDepth) + ")";
    ErrorOutput(message.c_str());
}

CMacroNode* MacroLanguageParser::Stamp(CMacroNode* node) const
{
    node->SetLocation(m_lexer.SourceName(), m_lexer.CurrentLine());
    return node;
}

void MacroLanguageParser::CheckUntyped(const CMacroSymbol& symbol) const
{
    if (symbol.type.code != MACRO_TYPE_UNKNOWN)
        m_lexer.ReportScanError(MessageText(kMsgRedefinition, symbol.name.c_str()));
}

void MacroLanguageParser::DeclareParameter(CMacroSymbol* symbol, const CMacroType& type)
{
    CheckUntyped(*symbol);
    if (symbol->type.code == MACRO_TYPE_UNKNOWN)
        symbol->type = type;
    symbol->kind = MACRO_SYMBOL_PARAMETER;
}

void MacroLanguageParser::NewParameterList()
{
    m_parameters = std::make_unique<CMacroParameterList>();
}

void MacroLanguageParser::AppendParameter(CMacroSymbol* symbol)
{
    m_parameters->push_back(symbol);
}

void MacroLanguageParser::DeclareLocals(const CMacroType& type, CNodeList& declarators)
{
    for (CMacroNodePtr& declarator : declarators)
        declarator->DeclareAsLocal(type);
}

bool MacroLanguageParser::DeclareGlobals(const CMacroType& type, CNodeList& declarators)
{
    bool checked = true;
    for (CMacroNodePtr& declarator : declarators) {
        declarator->DeclareAsGlobal(type);
        checked = declarator->Check(Environment(), type) && checked;
    }
    return checked;
}

void MacroLanguageParser::DeclarePrototype(CMacroSymbol* symbol, const CMacroType& type)
{
    if (symbol->kind != MACRO_SYMBOL_UNDEFINED)
        m_lexer.ReportScanError(MessageText(kMsgRedefinition, symbol->name.c_str()));
    std::unique_ptr<CMacroParameterList> parameters = std::move(m_parameters);
    CMacroSymbolTablePtr locals = m_lexer.PopScope();
    Environment().DefineFunction(symbol, type, std::move(locals), std::move(parameters));
}

bool MacroLanguageParser::DefineFunction(CMacroSymbol* symbol, const CMacroType& type,
                                         CNodeListPtr body)
{
    if (symbol->kind != MACRO_SYMBOL_UNDEFINED && symbol->kind != MACRO_SYMBOL_PROTOTYPE)
        m_lexer.ReportScanError(MessageText(kMsgRedefinition, symbol->name.c_str()));
    std::unique_ptr<CMacroParameterList> parameters = std::move(m_parameters);
    CMacroSymbolTablePtr locals = m_lexer.PopScope();
    return Environment().DefineFunctionBody(symbol, type, std::move(locals), std::move(parameters),
                                            std::move(body));
}
