#include "PostProcessing/PostProcessorExecuteBase.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/NumberText.h"
#include "Core/Paths.h"
#include "Core/RegistrySettings.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroFileLookup.h"
#include "Macro/RuntimeContext.h"

namespace {
constexpr const char* kUserParameters = "User Parameters";
constexpr const char* kUserParametersQuery = "ppGetUserParameters%s";
// Reals of user parameters are written with all the places a double holds
// in fixed point, so the text evaluates back to the same value.
constexpr int kParameterDecimals = 15;

CString ValueText(bool value)
{
    return value ? "true" : "false";
}

CString ValueText(std::int32_t value)
{
    return FormatInt(value);
}

CString ValueText(double value)
{
    return FormatReal(value, kParameterDecimals, false, ".", true, false);
}

CString ValueText(const CString& value)
{
    return QuoteMacroString(value);
}

CString ValueText(const Cxyz<double>& point)
{
    return "MakePoint(" + ValueText(point.x) + ", " + ValueText(point.y) + ", " +
           ValueText(point.z) + ")";
}

bool DefinesLocalizedFunction(const CMacroEnvironment& environment, const CString& pattern)
{
    for (const CString& name : LocalizedNames(pattern, UserDefaultLocale()))
        if (environment.FindFunctionByName(name))
            return true;
    return false;
}

// Calls apply with the list as its own class and the type word of its
// expressions; false for a list of a kind user parameters do not take.
template <class F> bool VisitParameterList(MList& list, F&& apply)
{
    if (BoolList* bools = AsBoolList(&list))
        return apply(*bools, "bool"), true;
    if (IntList* ints = AsIntList(&list))
        return apply(*ints, "int"), true;
    if (RealList* reals = AsRealList(&list))
        return apply(*reals, "real"), true;
    if (StringList* strings = AsStringList(&list))
        return apply(*strings, "string"), true;
    if (PointList* points = AsPointList(&list))
        return apply(*points, "point"), true;
    return false;
}

template <class L> auto FirstElement(const L& list)
{
    return static_cast<typename std::decay_t<decltype(list.Elements())>::value_type>(
        list.Elements().front());
}

// The first element is replaced and the others stay; a point parameter is
// the whole list.
template <class L> void StoreParameterResult(L& global, const L& result)
{
    if (result.IsEmpty())
        return;
    if constexpr (std::is_same_v<L, PointList>) {
        global.Clear();
        for (const Cxyz<double>& point : result.Elements())
            global.Add(point);
    } else {
        auto elements = std::vector(global.Elements().begin(), global.Elements().end());
        elements.front() = FirstElement(result);
        global.Clear();
        for (const auto& element : elements)
            global.Add(element);
    }
}
}  // namespace

CPostProcessorExecuteBase::CPostProcessorExecuteBase(std::int32_t type, bool visible,
                                                     CString description, CString fileName,
                                                     CString name)
    : CPostProcessor(type, visible, std::move(description), std::move(fileName), std::move(name))
{
}

CPostProcessorExecuteBase::~CPostProcessorExecuteBase()
{
    Close();
}

void CPostProcessorExecuteBase::Close()
{
    m_context.reset();
    m_environment.reset();
}

bool CPostProcessorExecuteBase::IsOpen() const
{
    return m_environment != nullptr;
}

namespace {
// ", line 578: syntax error : ;" of the compiler's first line about the
// post's own file, the line whole about another; empty without one.
CString CompileFault(const CString& first, const CString& path)
{
    if (first.empty())
        return {};
    const CString place = path + "(";
    const std::size_t close = first.find("): ");
    if (first.rfind(place, 0) != 0 || close == CString::npos)
        return ": " + first;
    CString text = first.substr(close + 3);
    for (const char* level : {"error: ", "warning: "})
        if (text.rfind(level, 0) == 0)
            text.erase(0, std::char_traits<char>::length(level));
    return ", line " + first.substr(place.size(), close - place.size()) + ": " + text;
}
}  // namespace

bool CPostProcessorExecuteBase::Open(CEntityDatabase* database)
{
    // The registry names a file to compile; nothing of it is ever started.
    CString path = GetFileName();
    if (!LocateLocalizedMacroFile(path))
        return Fail("the post program \"" + GetFileName() +
                    "\" was not found: give its entry's \"Filename\" in the user settings the "
                    "path of a post program that is there");
    Close();
    m_environment = std::make_unique<CMacroEnvironment>(database);
    bool compiled = false;
    CString first;
    {
        const CFirstMacroMessage message(*m_environment);
        compiled = DefinePreamble(*m_environment) && m_environment->CompileFile(path);
        first = message.First();
    }
    if (!compiled) {
        Close();
        // The compiler's first line names the place in the post to correct.
        return Fail("the post program \"" + path + "\" did not compile" +
                    CompileFault(first, path) +
                    ". Correct the post at that line, or give its entry's \"Filename\" in the "
                    "user settings the path of a post program that compiles");
    }
    // The initialisers run in SetOutput, once the output globals hold their values.
    m_context = std::make_unique<CMacroRuntimeContext>(
        *m_environment, database, LengthUnitIndex.load(), CMacroRuntimeContext::kSkipInitialisers);
    return true;
}

bool CPostProcessorExecuteBase::Reopen(CEntityDatabase* database)
{
    return Open(database);
}

bool CPostProcessorExecuteBase::GetDocTypes(StringList& docTypes)
{
    if (!IsOpen() || !m_context)
        return false;
    StringList descriptions;
    StringList filters;
    if (!m_context->CallFunctionLocalized("ppGetDocTypes%s", nullptr, {&descriptions, &filters}))
        return false;
    const std::size_t count = std::min(descriptions.Size(), filters.Size());
    for (std::size_t i = 0; i < count; ++i)
        docTypes.Add("\n" + descriptions.Elements()[i] + "\n" + filters.Elements()[i]);
    return true;
}

bool CPostProcessorExecuteBase::GetUserParameters(StringList& labels, StringList& names)
{
    if (!IsOpen() || !m_context)
        return false;
    return m_context->CallFunctionLocalized(kUserParametersQuery, nullptr, {&labels, &names}) &&
           labels.Size() == names.Size();
}

MList* CPostProcessorExecuteBase::LookupVariable(const CString& name) const
{
    return m_context ? m_context->FindGlobal(name) : nullptr;
}

MList* CPostProcessorExecuteBase::FindVariable(const CString& name) const
{
    return LookupVariable(name);
}

CString CPostProcessorExecuteBase::GetParameterValue(const CString& name, bool useUserHive)
{
    CString stored = GetStoredParameterValue(name, useUserHive);
    return stored.empty() ? FormatVariableValue(name) : stored;
}

bool CPostProcessorExecuteBase::SetOutput(std::int32_t units, const CString& fileName)
{
    const bool set = CPostProcessor::SetOutput(units, fileName);
    if (set && m_context)
        m_context->RunInitialisers();
    return set;
}

// A program may go without user parameters: one that does not define the
// query has none to apply, and its runs must not fail for that.
bool CPostProcessorExecuteBase::ApplyUserParameters()
{
    if (IsOpen() && m_context && !DefinesLocalizedFunction(*m_environment, kUserParametersQuery))
        return true;
    StringList labels;
    StringList names;
    if (!GetUserParameters(labels, names))
        return Fail("its user parameters could not be listed");
    for (const CString& name : names.Elements()) {
        MList* global = name.empty() ? nullptr : FindVariable(name);
        if (!global || global->IsEmpty())
            continue;
        VisitParameterList(*global, [&](auto& list, const char* typeWord) {
            std::decay_t<decltype(list)> result;
            if (EvaluateUserParameter(name, ValueText(FirstElement(list)), typeWord, result))
                StoreParameterResult(list, result);
        });
    }
    return true;
}

CString CPostProcessorExecuteBase::GetStoredParameterValue(const CString& name,
                                                           bool useUserHive) const
{
    return CRegistrySettings::Instance().ReadString(GetUserParametersKey(), name, "", useUserHive);
}

bool CPostProcessorExecuteBase::CopySettingsFrom(CPostProcessor& other)
{
    StringList labels;
    StringList names;
    if (!GetUserParameters(labels, names))
        return true;
    for (const CString& name : names.Elements()) {
        if (name.empty())
            continue;
        const MList* source = other.LookupVariable(name);
        MList* global = LookupVariable(name);
        // A global of another element type cannot take the values.
        if (source && global && source != global && source->Kind() == global->Kind())
            global->Assign(*source);
    }
    return true;
}

bool CPostProcessorExecuteBase::StoreParameterValues(const StringList& names,
                                                     const StringList& texts)
{
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    const CString key = GetUserParametersKey();
    const std::size_t count = std::min(names.Size(), texts.Size());
    bool stored = true;
    for (std::size_t i = 0; i < count; ++i)
        stored =
            registry.WriteString(key, names.Elements()[i], texts.Elements()[i], true) && stored;
    return stored;
}

CString CPostProcessorExecuteBase::GetUserParametersKey() const
{
    return GetRegistryKey() + "\\" + kUserParameters;
}

CString CPostProcessorExecuteBase::FormatVariableValue(const CString& name) const
{
    MList* global = LookupVariable(name);
    CString text;
    if (global && !global->IsEmpty())
        VisitParameterList(
            *global, [&](const auto& list, const char*) { text = ValueText(FirstElement(list)); });
    return text;
}

// The stored text must be one expression: a text that closed the function
// and went on to define others would change the program itself.
bool CPostProcessorExecuteBase::EvaluateUserParameter(const CString& name,
                                                      const CString& defaultText,
                                                      const CString& typeWord, MList& result)
{
    if (!m_context)
        return false;
    CString expression = GetStoredParameterValue(name, true);
    if (expression.empty())
        expression = defaultText;
    return m_context->ExecuteCode(&result, expression, typeWord);
}

bool CPostProcessorExecuteBase::CallRunFunction(const CString& name, LiveWorkUnit& unit,
                                                const EntityList& toolpaths, std::int32_t units,
                                                const CString& fileName, BoolList& result)
{
    CMacroRuntimeContext& context = *m_context;
    EntityList keys = toolpaths;
    StringList fileNames;
    fileNames.Add(fileName);
    IntList unitList;
    unitList.Add(units);
    bool ran = false;
    // A run that failed or answered false replaces no file with what it
    // wrote before it stopped.
    context.RunThenEndResources([&] {
        ran = context.CallFunction(name, &result, {&keys, &fileNames, &unitList});
        return ran && !result.IsEmpty() && result.Elements().front();
    });
    unit.SetProgress(LiveWorkUnit::kKeepProgress);
    return ran;
}
