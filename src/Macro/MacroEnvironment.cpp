/*
 * Compiles macro source into functions and keeps them with their symbols for later calls. The
 * constructor first parses the built-in prototypes; strings and files then go through a lexer and
 * the parser, and functions are registered by DefineFunction or DefineFunctionBody. A name leads
 * to an id in m_functionIds and the id to the owned function in m_functions, while the symbol
 * holds a plain pointer to it, so the three have to be kept in step. Messages become one line of
 * text that goes to the sink or, without one, to the log. The free functions at the end also rate
 * such lines and report undeclared names.
 */
#include "Macro/MacroEnvironment.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/ProgramSettings.h"
#include "Core/TextUtilities.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityDatabase.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroMessages.h"
#include "Macro/MacroParser.h"
#include "Macro/MacroSource.h"

namespace {
constexpr const char* kStringLexerName = "CMacroLanguageStringLexer";

// Two declarations of a function agree when their parameters have the same
// codes and flags in order.
bool SameParameters(const CMacroParameterList& a, const CMacroParameterList& b)
{
    // With both end iterators given, the lengths are compared too, so (int, real) and (int) differ
    // without a read past the shorter list. Parameter names do not count.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const CMacroSymbol* x, const CMacroSymbol* y) { return x->type == y->type; });
}
}  // namespace

CMacroEnvironment::CMacroEnvironment(CEntityDatabase* database, IMacroMessageSink* sink)
    : CMacroEnvironment(database, sink, SystemFunctionTable(), kSystemFunctionCount)
{
}

CMacroEnvironment::CMacroEnvironment(CEntityDatabase* database, IMacroMessageSink* sink,
                                     const SystemFunctionEntry* builtins, std::size_t builtinCount)
    : m_database(database), m_sink(sink),
      m_macroSearchPath(CProgramSettings::Instance().MacroSearchPath())
{
    // Runs when the database and the sink are already set, since a prototype that fails to parse
    // is reported through them.
    DeclareBuiltins(builtins, builtinCount);
}

CMacroEnvironment::~CMacroEnvironment()
{
    // Cleared here rather than left to member destruction, so that the blocks and functions go
    // while the other members, the symbols among them, still exist.
    m_initialisers.clear();
    m_sourceNames.clear();
    m_functions.clear();
    m_functionIds.clear();
}

void CMacroEnvironment::DeclareBuiltins(const SystemFunctionEntry* builtins, std::size_t count)
{
    CMacroLanguageStringLexer lexer(*this);
    lexer.SetSourceName(InternSourceName(kStringLexerName));
    MacroLanguageParser parser(lexer);
    m_definingBuiltins = true;
    for (std::size_t i = 0; i < count; ++i) {
        // DefineFunction takes the row from here and clears it. Setting it anew for each row also
        // drops one left behind by a prototype that failed before it defined anything.
        m_pendingBuiltin = &builtins[i];
        lexer.SetText(builtins[i].declaration);
        lexer.Reset();
        if (parser.Parse() != 0)
            Error(MessageText(kMsgSystemPrototypeFailed, builtins[i].declaration));
        // The same lexer reads the next row, so nothing of this prototype's scopes may carry over,
        // whether it parsed or not.
        lexer.ClearScopes();
        lexer.SetGlobalLookup(true);
    }
    m_pendingBuiltin = nullptr;
    m_definingBuiltins = false;
}

bool CMacroEnvironment::CompileString(const CString& text, const CString& name)
{
    // Counted before the outcome is known, so a failed compile changes the revision too.
    ++m_revision;
    CMacroLanguageStringLexer lexer(*this);
    lexer.SetText(text.c_str());
    lexer.SetSourceName(InternSourceName(kStringLexerName));
    lexer.SetSourceName(InternSourceName(name));
    MacroLanguageParser parser(lexer);
    lexer.Reset();
    const bool accepted = parser.Parse() == 0;
    lexer.ClearScopes();
    return accepted;
}

bool CMacroEnvironment::CompileFile(const CString& path)
{
    ++m_revision;
    CMacroLanguageFileLexer lexer(*this, m_macroSearchPath);
    if (!lexer.OpenSourceFile(path))
        return false;
    MacroLanguageParser parser(lexer);
    const bool accepted = parser.Parse() == 0;
    lexer.ClearScopes();
    return accepted;
}

bool CMacroEnvironment::DefineFunction(CMacroSymbol* symbol, const CMacroType& type,
                                       CMacroSymbolTablePtr locals,
                                       std::unique_ptr<CMacroParameterList> parameters)
{
    symbol->type = type;
    std::unique_ptr<CMacroFunction> function;
    if (m_definingBuiltins) {
        // A built-in has a native handler instead of a macro body, so its prototype alone makes it
        // a complete function.
        symbol->kind = MACRO_SYMBOL_FUNCTION;
        SystemFunctionHandler handler = m_pendingBuiltin ? m_pendingBuiltin->handler : nullptr;
        SystemFunctionCheck check = m_pendingBuiltin ? m_pendingBuiltin->check : nullptr;
        // Used up by the first function a prototype defines; a second one in the same text would
        // get neither handler nor check.
        m_pendingBuiltin = nullptr;
        function = std::make_unique<CMacroSystemFunction>(symbol, std::move(locals),
                                                          std::move(parameters), handler, check);
    } else {
        // A definition with a body passes through here as well and starts as a prototype;
        // DefineFunctionBody raises it to a function right after.
        symbol->kind = MACRO_SYMBOL_PROTOTYPE;
        function =
            std::make_unique<CMacroFunction>(symbol, std::move(locals), std::move(parameters));
    }
    // Taken before the move below empties the pointer. m_functions owns the function and the
    // symbol only borrows it.
    CMacroFunction* defined = function.get();
    // An id that already has a function keeps it: nothing is inserted, and the new function is
    // destroyed on return.
    if (!m_functions.try_emplace(symbol->id, std::move(function)).second)
        return false;
    symbol->function = defined;
    m_functionIds[symbol->name] = symbol->id;
    return true;
}

bool CMacroEnvironment::DefineFunctionBody(CMacroSymbol* symbol, const CMacroType& type,
                                           CMacroSymbolTablePtr locals,
                                           std::unique_ptr<CMacroParameterList> parameters,
                                           CNodeListPtr body)
{
    // The symbol's kind decides: an undefined name gets a new function, while a prototype has its
    // existing function object completed in place, so pointers taken to it since the prototype
    // stay valid.
    switch (symbol->kind) {
    case MACRO_SYMBOL_UNDEFINED: {
        DefineFunction(symbol, type, std::move(locals), std::move(parameters));
        symbol->kind = MACRO_SYMBOL_FUNCTION;
        CMacroFunction* function = FindFunction(symbol->id);
        if (!function)
            return false;
        function->SetBody(std::move(body));
        if (!function->Check(*this))
            ErrorAt(MessageText(kMsgFunctionNotCompiled, symbol->name.c_str()), symbol->sourceName,
                    symbol->sourceLine);
        return true;
    }
    case MACRO_SYMBOL_PROTOTYPE: {
        CMacroFunction* function = FindFunction(symbol->id);
        if (!function)
            return false;
        // Compared before the new parameters are moved away below. A missing list counts as a
        // mismatch.
        const bool agrees = symbol->type == type && parameters &&
                            SameParameters(function->Parameters(), *parameters);
        // A mismatch is reported but does not stop the definition: the new locals and parameters
        // replace the prototype's, so that they belong to the body set after them.
        if (!agrees)
            Error(MessageText(kMsgPrototypeMismatch, symbol->name.c_str()));
        symbol->kind = MACRO_SYMBOL_FUNCTION;
        function->ReplaceDeclaration(std::move(locals), std::move(parameters));
        function->SetBody(std::move(body));
        return function->Check(*this);
    }
    default:
        // The parser told the redefinition at its line before it asked.
        return false;
    }
}

bool CMacroEnvironment::RemoveFunction(const CString& name)
{
    ++m_revision;
    CMacroSymbol* symbol = m_symbols.Find(name);
    if (!symbol ||
        (symbol->kind != MACRO_SYMBOL_PROTOTYPE && symbol->kind != MACRO_SYMBOL_FUNCTION))
        return false;
    const auto id = m_functionIds.find(name);
    // The symbol stays in the table as undefined, so DefineFunctionBody treats a later definition
    // of the name as a new one.
    symbol->kind = MACRO_SYMBOL_UNDEFINED;
    if (id == m_functionIds.end())
        return false;
    // The entry in m_functionIds stays, so a name can lead to an id without a function;
    // FindFunctionByName then answers null.
    m_functions.erase(id->second);
    // The erase has destroyed the function, so the symbol's borrowed pointer to it must go as
    // well.
    if (symbol->id == id->second)
        symbol->function = nullptr;
    return true;
}

CMacroFunction* CMacroEnvironment::FindFunction(std::int32_t id) const
{
    const auto it = m_functions.find(id);
    return it == m_functions.end() ? nullptr : it->second.get();
}

CMacroFunction* CMacroEnvironment::FindFunctionByName(const CString& name) const
{
    const auto it = m_functionIds.find(name);
    return it == m_functionIds.end() ? nullptr : FindFunction(it->second);
}

void CMacroEnvironment::AddInitialiserBlock(CNodeListPtr block)
{
    ++m_revision;
    m_initialisers.push_back(std::move(block));
}

const char* CMacroEnvironment::InternSourceName(const CString& name)
{
    const auto it = std::find(m_sourceNames.begin(), m_sourceNames.end(), name);
    if (it != m_sourceNames.end())
        return it->c_str();
    // Callers get a pointer into the stored text, so an entry must stay in place for as long as a
    // lexer, symbol or message may use it. Equal names share one entry.
    return m_sourceNames.emplace_back(name).c_str();
}

void CMacroEnvironment::Warning(const CString& text)
{
    Report(FormatMacroMessageLine(kMsgWarningLine, nullptr, 0, text));
}

void CMacroEnvironment::Error(const CString& text)
{
    Report(FormatMacroMessageLine(kMsgErrorLine, nullptr, 0, text));
}

void CMacroEnvironment::WarnRealToInt(const char* sourceName, std::int32_t line)
{
    Report(FormatMacroMessageLine(kMsgWarningLine, sourceName, line, MessageText(kMsgRealToInt)));
}

void CMacroEnvironment::ErrorAt(int messageId, const char* sourceName, std::int32_t line)
{
    Report(FormatMacroMessageLine(kMsgErrorLine, sourceName, line, MessageText(messageId)));
}

void CMacroEnvironment::ErrorAt(const CString& text, const char* sourceName, std::int32_t line)
{
    Report(FormatMacroMessageLine(kMsgErrorLine, sourceName, line, text));
}

void CMacroEnvironment::WarningAt(const CString& text, const char* sourceName, std::int32_t line)
{
    Report(FormatMacroMessageLine(kMsgWarningLine, sourceName, line, text));
}

void CMacroEnvironment::Report(const CString& line)
{
    ReportMacroMessage(m_database, m_sink, line);
}

// Without a source the text "x" becomes "error: x" or, for a frame other than kMsgErrorLine,
// "warning: x". ReportMacroMessage and MacroMessageLevel recognise these prefixes by their
// spelling, so a change of wording has to be made in all three.
CString FormatMacroMessageLine(int frameId, const char* sourceName, std::int32_t line,
                               const CString& text)
{
    // A line of no source (a call from the host, a check after the last
    // file) names no place rather than a file "(null)" and line 0.
    if (!sourceName)
        return CString(frameId == kMsgErrorLine ? "error: " : "warning: ") + text;
    return MessageText(frameId, sourceName, line, text.c_str());
}

void ReportMacroMessage(CEntityDatabase* database, IMacroMessageSink* sink, const CString& text)
{
    if (sink) {
        sink->MacroMessage(text);
        return;
    }
    // A desktop program shows a message without a database in a box; the
    // library has no user to show it to and logs it on the thread's context,
    // a line of no source at its own severity.
    for (const auto& [prefix, severity] :
         {std::pair<std::string_view, int>{"error: ", kLogError}, {"warning: ", kLogWarning}})
        if (text.starts_with(prefix)) {
            // The prefix is cut off because the log level now says it: "error: x" is logged as "x"
            // at kLogError.
            CLogFilePtr(severity, database ? database : GetThreadDatabase())
                .AppendString(text.substr(prefix.size()));
            return;
        }
    // A located line goes to the log at the warning level whatever its
    // frame says: the frame's word tells error from warning, and the run
    // that needed the macro tells its own failure as an error.
    CLogFilePtr(kLogWarning, database ? database : GetThreadDatabase()).AppendString(text);
}

std::int32_t MacroMessageLevel(const CString& line)
{
    // The first test finds warnings without a source, the second those that name a place. A line
    // with neither mark counts as an error.
    return line.starts_with("warning: ") || line.find("): warning: ") != CString::npos ? kLogWarning
                                                                                       : kLogError;
}

namespace {
// What a name never declared was most likely meant to be: a built-in or
// function of the environment, a global, or a variable of its own scope.
CString NearestDeclaredName(const CMacroEnvironment& environment, const CMacroSymbolTable& scope,
                            const CString& name)
{
    // A name of one or two letters is an edit away from dozens of others:
    // any one offered would be a guess.
    constexpr std::size_t kShortestGuessed = 3;
    if (name.size() < kShortestGuessed)
        return {};
    std::vector<CString> candidates;
    // A removed function keeps its name and id in this map; the lookup leaves such names out of
    // the suggestions.
    for (const auto& [function, id] : environment.FunctionIds())
        if (environment.FindFunction(id))
            candidates.push_back(function);
    for (const auto& [global, symbol] : environment.Symbols())
        if (symbol.kind == MACRO_SYMBOL_GLOBAL)
            candidates.push_back(global);
    // The scope also holds the undeclared name itself. Without the test of the kind it would be
    // offered as its own nearest name.
    for (const auto& [variable, symbol] : scope)
        if (symbol.kind == MACRO_SYMBOL_LOCAL || symbol.kind == MACRO_SYMBOL_PARAMETER)
            candidates.push_back(variable);
    return NearestName(name, candidates);
}
}  // namespace

bool ReportUndeclaredSymbols(
    const CMacroEnvironment& environment, const CMacroSymbolTable& scope,
    const std::function<void(const CString& text, const CMacroSymbol& symbol)>& report)
{
    // Stays true only if every symbol of the scope is a local or a parameter with a known type; an
    // empty scope passes. The walk goes on after a failure, so one call reports all the names at
    // fault.
    bool none = true;
    for (const auto& [name, symbol] : scope) {
        const bool variable =
            symbol.kind == MACRO_SYMBOL_LOCAL || symbol.kind == MACRO_SYMBOL_PARAMETER;
        const bool untyped = symbol.type.code == MACRO_TYPE_UNKNOWN;
        if (!variable)
            report(MessageText(symbol.kind == MACRO_SYMBOL_UNDEFINED ? kMsgIdentifierNotDefined
                                                                     : kMsgRedefinition,
                               name.c_str()),
                   symbol);
        if (untyped)
            report(MessageText(kMsgIdentifierNotDefined, name.c_str()), symbol);
        if (untyped && symbol.kind == MACRO_SYMBOL_UNDEFINED) {
            // Used and never declared: the lines above said so, this one
            // says what to write instead.
            const CString nearest = NearestDeclaredName(environment, scope, name);
            report(nearest.empty()
                       ? MessageText(kMsgUndeclaredNameNoneNear, name.c_str())
                       : MessageText(kMsgUndeclaredNameNear, name.c_str(), nearest.c_str()),
                   symbol);
        }
        none = none && variable && !untyped;
    }
    return none;
}
