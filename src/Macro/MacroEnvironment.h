#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Macro/MacroSymbol.h"
#include "Macro/MacroType.h"
#include "Macro/SyntaxTree.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CMacroFunction;
struct SystemFunctionEntry;

// Receives the compile-time messages of an environment, one finished line
// each ("name(line): error: text" or "...: warning: ..."), in the order they
// are reported. The caller that gives it turns them into its own records.
class IMacroMessageSink
{
public:
    virtual ~IMacroMessageSink() = default;
    virtual void MacroMessage(const CString& line) = 0;
};

// The compile-time home of macro code: the global symbols, every user and
// built-in function, the file-level initialisers and the interned names of
// the sources compiled into it. Every environment declares all built-ins when
// it is built. Compile-time problems are reported, never thrown: to the sink
// when one is given, else as level-2 log lines of the database (or of the
// calling thread's database context). One thread at a time; no locks.
class CMacroEnvironment
{
public:
    // Neither database nor sink is owned; both may be null and must outlive
    // the environment.
    explicit CMacroEnvironment(CEntityDatabase* database, IMacroMessageSink* sink = nullptr);
    // Declares the given built-in rows in place of the library's table.
    CMacroEnvironment(CEntityDatabase* database, IMacroMessageSink* sink,
                      const SystemFunctionEntry* builtins, std::size_t builtinCount);
    CMacroEnvironment(const CMacroEnvironment&) = delete;
    CMacroEnvironment& operator=(const CMacroEnvironment&) = delete;
    virtual ~CMacroEnvironment();

    // True when the whole text parsed; name stands for the text in messages.
    // What the text defined stays, also when the parse failed part way.
    bool CompileString(const CString& text, const CString& name);
    // True when the file opened and parsed. The path is used as given; include
    // files are searched along the macro search path.
    bool CompileFile(const CString& path);

    // The parser's declaration of a prototype (or, while the built-ins are
    // declared, of a built-in); false when the symbol's id already holds a
    // function.
    bool DefineFunction(CMacroSymbol* symbol, const CMacroType& type, CMacroSymbolTablePtr locals,
                        std::unique_ptr<CMacroParameterList> parameters);
    // The parser's definition of a function with its body; false stops the parse.
    bool DefineFunctionBody(CMacroSymbol* symbol, const CMacroType& type,
                            CMacroSymbolTablePtr locals,
                            std::unique_ptr<CMacroParameterList> parameters, CNodeListPtr body);
    // Removes a function so that its name can be defined again with its id.
    // A call of the function must not be running.
    bool RemoveFunction(const CString& name);
    CMacroFunction* FindFunction(std::int32_t id) const;
    CMacroFunction* FindFunctionByName(const CString& name) const;

    void AddInitialiserBlock(CNodeListPtr block);
    // The stored copy of name, valid while the environment lives.
    const char* InternSourceName(const CString& name);

    // Lines without a location (the source name reads "(null)", line 0).
    virtual void Warning(const CString& text);
    virtual void Error(const CString& text);
    void WarnRealToInt(const char* sourceName, std::int32_t line);
    void ErrorAt(int messageId, const char* sourceName, std::int32_t line);
    void ErrorAt(const CString& text, const char* sourceName, std::int32_t line);
    void WarningAt(const CString& text, const char* sourceName, std::int32_t line);
    // Delivers one finished message line.
    void Report(const CString& line);
    // The scan or the parse told an error and went on after it (a missing
    // include, an invalid escape, a name declared twice): what compiled is
    // not what the file says, so a run must not take it as compiled.
    void NoteScanError() { m_scanErrors = true; }
    bool ScanErrorsTold() const { return m_scanErrors; }

    CEntityDatabase* Database() const { return m_database; }
    CMacroSymbolTable& Symbols() { return m_symbols; }
    const CMacroSymbolTable& Symbols() const { return m_symbols; }
    const std::map<CString, std::int32_t>& FunctionIds() const { return m_functionIds; }
    const std::vector<CNodeListPtr>& Initialisers() const { return m_initialisers; }
    std::int32_t LastGlobalId() const { return m_lastGlobalId; }
    std::int32_t NextGlobalId() { return ++m_lastGlobalId; }

    // Folders separated by ";" in which include files are searched: the
    // program settings' macro search path unless the owner sets another.
    const CString& MacroSearchPath() const { return m_macroSearchPath; }
    void SetMacroSearchPath(CString folders)
    {
        m_macroSearchPath = std::move(folders);
        ++m_revision;
    }

    // The project's user variables by number, which plan parameter texts
    // name as "sv(n)"; the owner of the environment fills them.
    const std::map<std::int64_t, CString>& UserVariables() const { return m_userVariables; }
    void SetUserVariables(std::map<std::int64_t, CString> variables)
    {
        m_userVariables = std::move(variables);
        ++m_revision;
    }

    // Sends the compile messages to sink (null: the log) from now on and
    // answers the sink they went to before.
    IMacroMessageSink* ReplaceSink(IMacroMessageSink* sink)
    {
        IMacroMessageSink* const previous = m_sink;
        m_sink = sink;
        return previous;
    }

    // Counts the changes made to the environment (compiles, removals,
    // settings), so that an owner that keeps a compiled environment for later
    // runs can tell whether a run left something of its own in it.
    std::uint64_t Revision() const { return m_revision; }

private:
    void DeclareBuiltins(const SystemFunctionEntry* builtins, std::size_t count);

    CEntityDatabase* m_database;
    IMacroMessageSink* m_sink;
    bool m_definingBuiltins = false;
    const SystemFunctionEntry* m_pendingBuiltin = nullptr;  // the row being declared
    CMacroSymbolTable m_symbols;
    std::map<CString, std::int32_t> m_functionIds;
    std::map<std::int32_t, std::unique_ptr<CMacroFunction>> m_functions;
    std::deque<CString> m_sourceNames;  // a deque keeps its elements in place
    std::vector<CNodeListPtr> m_initialisers;
    std::int32_t m_lastGlobalId = 0;
    CString m_macroSearchPath;
    std::map<std::int64_t, CString> m_userVariables;
    std::uint64_t m_revision = 0;
    bool m_scanErrors = false;
};

// Formats a message line (frame 4030 or 4031) at a location; a null source
// name reads "(null)".
CString FormatMacroMessageLine(int frameId, const char* sourceName, std::int32_t line,
                               const CString& text);

// Delivers a message line to the sink when there is one, else as a log line
// on the database, or on the calling thread's context without one.
void ReportMacroMessage(CEntityDatabase* database, IMacroMessageSink* sink, const CString& text);

// The log level of a message line: an error unless the compiler said warning.
// An error stops the compile, and whoever reads the log must see it as one.
std::int32_t MacroMessageLevel(const CString& line);

// Tells each symbol of a scope that is not one of its variables: a name
// declared twice, or one used and never declared. A name never declared is
// told once, followed by a line naming the built-in, function or variable it
// most likely meant, or saying how to declare it. report places each text at
// its line; the answer is whether the scope had none.
bool ReportUndeclaredSymbols(
    const CMacroEnvironment& environment, const CMacroSymbolTable& scope,
    const std::function<void(const CString& text, const CMacroSymbol& symbol)>& report);

// Keeps the first message line of what the environment compiles while it
// lives, which says why the text does not compile. It stands in for the
// environment's sink, and passes every message on to where it went before.
class CFirstMacroMessage : public IMacroMessageSink
{
public:
    explicit CFirstMacroMessage(CMacroEnvironment& environment)
        : m_environment(environment), m_next(environment.ReplaceSink(this))
    {
    }
    ~CFirstMacroMessage() override { m_environment.ReplaceSink(m_next); }
    CFirstMacroMessage(const CFirstMacroMessage&) = delete;
    CFirstMacroMessage& operator=(const CFirstMacroMessage&) = delete;

    void MacroMessage(const CString& line) override
    {
        if (m_first.empty())
            m_first = line;
        ReportMacroMessage(m_environment.Database(), m_next, line);
    }
    const CString& First() const { return m_first; }

private:
    CMacroEnvironment& m_environment;
    IMacroMessageSink* m_next;
    CString m_first;
};
