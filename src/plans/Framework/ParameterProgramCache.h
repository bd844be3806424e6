#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/CString.h"

class CEntityDatabase;
class CMacroEnvironment;
class CPlanBase;
class IMacroMessageSink;

// A plan's parameter program compiled into an environment of its own, with
// what it was compiled from: the declarations that fix its symbols (the
// shape) and the three texts of every definition. A plan of the same shape
// whose texts differ in a few definitions (the plan instance, a tolerance)
// can take it over once those alone are compiled again.
struct SParameterProgram
{
    struct STexts
    {
        CString value;
        CString validation;
        CString enabled;

        bool operator==(const STexts&) const = default;
    };

    SParameterProgram();
    ~SParameterProgram();

    std::unique_ptr<IMacroMessageSink> sink;  // discards compile messages
    std::unique_ptr<CMacroEnvironment> environment;
    CString shape;
    std::size_t shapeHash = 0;
    std::vector<STexts> texts;  // in definition id order
    // False when a part did not compile or compiling logged: such a program
    // is compiled anew for every evaluator, so that each logs as before.
    bool reusable = false;
    std::uint64_t revision = 0;  // the environment's, once compiled
};

// The compiled parameter programs of one database that no evaluator uses.
// An evaluator takes one for its own use and gives it back when it ends, so
// a program is only ever used by one evaluator, and so by one thread, at a
// time; evaluators made one after another for plans of one kind (the
// siblings a tessellation plan compares itself with, the plans of a queue)
// compile the program once instead of once each. Bounded: the programs
// given back least recently go first. The database's plan queue owns it, so
// that it ends with the database after the plan threads. Any thread.
class CParameterProgramCache
{
public:
    // Null for a database whose queue is not the plan framework's.
    static CParameterProgramCache* Of(CEntityDatabase& database);

    // The idle program of the shape whose texts differ from these in the
    // fewest definitions; null when none has the shape.
    std::unique_ptr<SParameterProgram> Take(const CString& shape, std::size_t shapeHash,
                                            const std::vector<SParameterProgram::STexts>& texts);
    void Give(std::unique_ptr<SParameterProgram> program);
    std::size_t IdleCount();

private:
    // Enough for the kinds a queue runs by turns; each holds every built-in.
    static constexpr std::size_t kMaxIdlePrograms = 16;

    std::mutex m_mutex;
    std::list<std::unique_ptr<SParameterProgram>> m_idle;  // the last given first
};

// The plan's parameter program ready for a run context: an idle one of the
// database's cache brought up to the plan's texts, else compiled anew. The
// user variables are the project's, by number.
std::unique_ptr<SParameterProgram>
AcquireParameterProgram(CEntityDatabase& database, const CPlanBase& plan,
                        std::map<std::int64_t, CString> userVariables);
// Gives the program back to the database's cache when it is reusable and
// nothing changed its environment since it was compiled (an expression set
// by an evaluator or a dialog, code executed at run time); else destroys it.
// The run contexts over it must be gone.
void ReleaseParameterProgram(CEntityDatabase& database, std::unique_ptr<SParameterProgram> program);
