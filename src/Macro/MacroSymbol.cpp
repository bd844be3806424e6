/*
 * Adds symbols to the table's map and finds them there by name; each non-null pointer returned
 * refers to the map's own element.
 */
#include "Macro/MacroSymbol.h"

CMacroSymbol* CMacroSymbolTable::Insert(const CString& name, std::int32_t id)
{
    // A duplicate name leaves the existing symbol and its id untouched.
    const auto [it, inserted] = m_symbols.try_emplace(name);
    if (!inserted)
        return nullptr;
    it->second.name = name;
    it->second.id = id;
    return &it->second;
}

CMacroSymbol* CMacroSymbolTable::Find(const CString& name)
{
    const auto it = m_symbols.find(name);
    return it == m_symbols.end() ? nullptr : &it->second;
}

const CMacroSymbol* CMacroSymbolTable::Find(const CString& name) const
{
    const auto it = m_symbols.find(name);
    return it == m_symbols.end() ? nullptr : &it->second;
}
