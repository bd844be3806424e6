#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Macro/MacroType.h"
#include "Platform/CString.h"

class CMacroFunction;

inline constexpr std::int32_t MACRO_SYMBOL_UNDEFINED = 0;
inline constexpr std::int32_t MACRO_SYMBOL_LOCAL = 1;
inline constexpr std::int32_t MACRO_SYMBOL_PARAMETER = 2;
inline constexpr std::int32_t MACRO_SYMBOL_GLOBAL = 3;
inline constexpr std::int32_t MACRO_SYMBOL_PROTOTYPE = 4;
inline constexpr std::int32_t MACRO_SYMBOL_FUNCTION = 5;

// The record of an identifier, bound when the lexer scans it.
struct CMacroSymbol
{
    CString name;
    // Globals number 1, 2, ... in the order they are first scanned; locals are 0.
    // A function's id is the key of its object in the environment.
    std::int32_t id = 0;
    CMacroType type;  // declared type of a variable, return type of a function
    std::int32_t kind = MACRO_SYMBOL_UNDEFINED;
    // Where the scanner first met the name, so that a name used and never
    // declared can be reported at its use; null for built-in declarations.
    const char* sourceName = nullptr;
    std::int32_t sourceLine = 0;
    // The environment's function of the symbol's id, kept as it is defined
    // and removed, so that a call finds its function without a lookup; null
    // while there is none. Not owned.
    CMacroFunction* function = nullptr;
};

// Symbols by name, ordered by byte comparison (case-sensitive). A symbol never
// moves while it is in the table, so nodes, parameters and stack entries hold
// plain pointers to it.
class CMacroSymbolTable
{
public:
    // The new symbol, or null when the name is already present.
    CMacroSymbol* Insert(const CString& name, std::int32_t id);
    CMacroSymbol* Find(const CString& name);
    const CMacroSymbol* Find(const CString& name) const;

    auto begin() { return m_symbols.begin(); }
    auto end() { return m_symbols.end(); }
    auto begin() const { return m_symbols.begin(); }
    auto end() const { return m_symbols.end(); }
    std::size_t Size() const { return m_symbols.size(); }

private:
    std::map<CString, CMacroSymbol, std::less<>> m_symbols;
};

// A scope's table lives on in the node or function that receives it.
using CMacroSymbolTablePtr = std::shared_ptr<CMacroSymbolTable>;

// The parameters of a function in declaration order; the symbols live in the
// function's local table.
using CMacroParameterList = std::vector<CMacroSymbol*>;
