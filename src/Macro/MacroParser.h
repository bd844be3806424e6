#pragma once
#include <cstdint>
#include <memory>

#include "Macro/MacroSymbol.h"
#include "Macro/MacroType.h"
#include "Macro/SyntaxTree.h"

class CMacroEnvironment;
class MacroLanguageLexer;

// The LALR(1) parser of the macro language over the tokens of one lexer. Its
// reductions build the syntax trees, open and close the lexer's scopes at the
// points where identifiers are bound, and hand declarations to the
// environment. The first syntax error ends the parse; there is no recovery.
// One parser per compilation, on the thread that runs it.
class MacroLanguageParser
{
public:
    // Parser stacks deeper than this report a stack overflow, which bounds how
    // deep the trees that later passes walk recursively can nest.
    static constexpr int kMaxStackDepth = 10000;

    explicit MacroLanguageParser(MacroLanguageLexer& lexer);
    MacroLanguageParser(const MacroLanguageParser&) = delete;
    MacroLanguageParser& operator=(const MacroLanguageParser&) = delete;
    ~MacroLanguageParser();

    // 0 when the whole input reduced to a program, 1 when the parse stopped.
    int Parse();

    // Used by the grammar's actions.
    MacroLanguageLexer& Lexer() const { return m_lexer; }
    CMacroEnvironment& Environment() const;
    // "message : token text" as an error line at the lexer's position.
    void ErrorOutput(const char* message);
    void StackOverflow();
    // Gives a new node the lexer's current source name and line.
    CMacroNode* Stamp(CMacroNode* node) const;
    // Reports error 4020 at the lexer's position when the symbol already has a type.
    void CheckUntyped(const CMacroSymbol& symbol) const;
    void DeclareParameter(CMacroSymbol* symbol, const CMacroType& type);
    void NewParameterList();
    void AppendParameter(CMacroSymbol* symbol);
    void DeclareLocals(const CMacroType& type, CNodeList& declarators);
    // Declares and checks every declarator; false when one fails its check,
    // which fails the compilation: its initialiser must never run.
    bool DeclareGlobals(const CMacroType& type, CNodeList& declarators);
    void DeclarePrototype(CMacroSymbol* symbol, const CMacroType& type);
    // False when the environment refused the definition; the parse then stops.
    bool DefineFunction(CMacroSymbol* symbol, const CMacroType& type, CNodeListPtr body);

private:
    MacroLanguageLexer& m_lexer;
    std::unique_ptr<CMacroParameterList> m_parameters;  // of the function head being parsed
};
