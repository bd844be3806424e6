/*
 * Spares evaluators compiling a plan's parameters from nothing each time. Acquiring describes the
 * plan as a shape string and a list of texts, takes the closest idle program of that shape from
 * the database's cache and compiles again the functions whose texts differ; with no cache, no
 * match or a failed update it compiles a whole new program. Releasing puts a program back if its
 * environment's revision is still the recorded one. The idle list is the state threads share, and
 * it is touched under the cache's mutex while compiling runs outside it.
 */
#include "plans/Framework/ParameterProgramCache.h"

#include <charconv>
#include <functional>
#include <limits>

#include "Database/EntityDatabase.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroExpressionCheck.h"
#include "plans/Framework/ParameterBuiltins.h"
#include "plans/Framework/PlanBase.h"

namespace {
// Swallows the environment's own messages. A parameter that does not compile is still reported, as
// CompileParameterProgram writes that to the log itself.
class CDiscardingSink : public IMacroMessageSink
{
public:
    void MacroMessage(const CString&) override {}
};

// The length in front keeps fields apart whatever characters they hold: "ab" is written as "2:ab",
// so a value with a comma or bar in it cannot pass for the start of another part.
void AppendField(CString& out, const CString& field)
{
    out += std::to_string(field.size());
    out += ':';
    out += field;
}

void AppendNumber(CString& out, std::int64_t number)
{
    // Every evaluator's program lookup writes some hundred of these.
    char digits[24];
    // The longest 64-bit number takes 20 characters with its sign, so the comma still fits.
    char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    *end++ = ',';
    out.append(digits, end);
}

// Everything the compiled symbols depend on apart from the definitions'
// texts: the user variables substituted into them, the entity globals and
// each definition's id and type.
CString ProgramShape(const CPlanBase& plan, const std::map<std::int64_t, CString>& userVariables)
{
    CString shape;
    for (const auto& [number, value] : userVariables) {
        AppendNumber(shape, number);
        AppendField(shape, value);
    }
    // The bars keep the parts apart: without them an id moved from the inputs to the outputs would
    // give the same shape.
    shape += '|';
    for (const CPlanIORecord& record : plan.Inputs())
        AppendNumber(shape, record.parameterId);
    shape += '|';
    for (const CPlanIORecord& record : plan.Outputs())
        AppendNumber(shape, record.parameterId);
    shape += '|';
    for (const auto& [id, definition] : plan.Definitions()) {
        AppendNumber(shape, id);
        AppendNumber(shape, definition.typeFlags);
        AppendNumber(shape, definition.baseType);
    }
    return shape;
}

// The list follows the order of the definitions, which UpdateProgram relies on to pair texts with
// definitions by position.
std::vector<SParameterProgram::STexts> ProgramTexts(const CPlanBase& plan)
{
    std::vector<SParameterProgram::STexts> texts;
    texts.reserve(plan.Definitions().size());
    for (const auto& [id, definition] : plan.Definitions())
        texts.push_back(
            {definition.defaultText, definition.validationText, definition.enabledText});
    return texts;
}

std::size_t CountDifferences(const std::vector<SParameterProgram::STexts>& a,
                             const std::vector<SParameterProgram::STexts>& b)
{
    // Lists of unequal length get the highest count, which Take never picks because it wants a
    // count below that.
    if (a.size() != b.size())
        return std::numeric_limits<std::size_t>::max();
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += a[i] == b[i] ? 0 : 1;
    return count;
}

// A variable whose value is no expression is logged by every substitution
// that meets it: a program that met one would log no more once reused.
bool SubstitutionsAreSilent(const std::map<std::int64_t, CString>& userVariables)
{
    for (const auto& [number, value] : userVariables)
        if (!value.empty() && !IsOneMacroExpression(value))
            return false;
    return true;
}

std::unique_ptr<SParameterProgram> CompileProgram(CEntityDatabase& database, const CPlanBase& plan,
                                                  std::map<std::int64_t, CString> userVariables,
                                                  CString shape, std::size_t shapeHash)
{
    auto program = std::make_unique<SParameterProgram>();
    program->sink = std::make_unique<CDiscardingSink>();
    program->environment = std::make_unique<CMacroEnvironment>(
        &database, program->sink.get(), ParameterProgramBuiltins(), ParameterProgramBuiltinCount());
    // Has to be asked before the next line moves the variables away.
    const bool silent = SubstitutionsAreSilent(userVariables);
    program->environment->SetUserVariables(std::move(userVariables));
    const bool compiled = plan.CompileParameterProgram(*program->environment, &database);
    program->shape = std::move(shape);
    program->shapeHash = shapeHash;
    program->texts = ProgramTexts(plan);
    // A program that is not reusable still serves the evaluator it was compiled for; it is
    // destroyed on release.
    program->reusable = compiled && silent;
    program->revision = program->environment->Revision();
    return program;
}

// Compiles again the functions of the definitions whose texts changed;
// false when one of them does not compile, which a fresh compilation
// reports in its own way.
bool UpdateProgram(SParameterProgram& program, const CPlanBase& plan,
                   std::vector<SParameterProgram::STexts> texts)
{
    // The index runs in step with the definitions. It stays in range because equal shapes mean the
    // same ids in the same order.
    std::size_t i = 0;
    for (const auto& [id, definition] : plan.Definitions()) {
        const SParameterProgram::STexts& old = program.texts[i++];
        // A failure here leaves the program half updated, so the caller has to drop it.
        if (!definition.CompileChangedFunctions(*program.environment, old.value, old.validation,
                                                old.enabled))
            return false;
    }
    program.texts = std::move(texts);
    // Recorded anew, so that the compiling done here does not count as a foreign change on
    // release.
    program.revision = program.environment->Revision();
    return true;
}
}  // namespace

SParameterProgram::SParameterProgram() = default;
// Defined here, where the sink and environment types are complete. The environment is declared
// after the sink and so destroyed before it, as it holds a plain pointer to the sink.
SParameterProgram::~SParameterProgram() = default;

std::unique_ptr<SParameterProgram>
CParameterProgramCache::Take(const CString& shape, std::size_t shapeHash,
                             const std::vector<SParameterProgram::STexts>& texts)
{
    const std::lock_guard guard(m_mutex);
    auto best = m_idle.end();
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
        const SParameterProgram& program = **it;
        // The hash rules out most programs cheaply; the string decides, as two shapes may share a
        // hash.
        if (program.shapeHash != shapeHash || program.shape != shape)
            continue;
        const std::size_t differences = CountDifferences(program.texts, texts);
        // A tie keeps the earlier entry, which is the one given back later.
        if (differences < fewest) {
            best = it;
            fewest = differences;
            if (differences == 0)
                break;
        }
    }
    if (best == m_idle.end())
        return nullptr;
    std::unique_ptr<SParameterProgram> program = std::move(*best);
    m_idle.erase(best);
    return program;
}

void CParameterProgramCache::Give(std::unique_ptr<SParameterProgram> program)
{
    std::unique_ptr<SParameterProgram> dropped;  // destroyed outside the lock
    // Declared after the dropped program, so the lock is released before that program is
    // destroyed.
    const std::lock_guard guard(m_mutex);
    m_idle.push_front(std::move(program));
    if (m_idle.size() > kMaxIdlePrograms) {
        dropped = std::move(m_idle.back());
        m_idle.pop_back();
    }
}

std::size_t CParameterProgramCache::IdleCount()
{
    const std::lock_guard guard(m_mutex);
    return m_idle.size();
}

std::unique_ptr<SParameterProgram>
AcquireParameterProgram(CEntityDatabase& database, const CPlanBase& plan,
                        std::map<std::int64_t, CString> userVariables)
{
    CString shape = ProgramShape(plan, userVariables);
    const std::size_t shapeHash = std::hash<CString>{}(shape);
    std::vector<SParameterProgram::STexts> texts = ProgramTexts(plan);
    if (CParameterProgramCache* cache = CParameterProgramCache::Of(database)) {
        std::unique_ptr<SParameterProgram> program = cache->Take(shape, shapeHash, texts);
        // The texts are given up here, which does no harm on failure: CompileProgram collects its
        // own. The shape is still whole, as Take reads it by reference.
        if (program && UpdateProgram(*program, plan, std::move(texts)))
            return program;
    }
    return CompileProgram(database, plan, std::move(userVariables), std::move(shape), shapeHash);
}

void ReleaseParameterProgram(CEntityDatabase& database, std::unique_ptr<SParameterProgram> program)
{
    if (!program || !program->reusable || program->environment->Revision() != program->revision)
        return;
    if (CParameterProgramCache* cache = CParameterProgramCache::Of(database))
        cache->Give(std::move(program));
}
