#include "PostProcessing/PostProcessor.h"

#include <algorithm>
#include <utility>

#include "Host/RegistryKeys.h"
#include "Host/RegistrySettings.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroFileLookup.h"
#include "Macro/RuntimeContext.h"

namespace {
constexpr std::int32_t kTypeUnregistered = -1;
constexpr std::int32_t kTypeProxy = 2;

// The registry types whose post-processor runs a post program of its own.
bool RunsPostProgram(std::int32_t type)
{
    return type == 0 || type == 3 || type == 4 || type == 5;
}
}  // namespace

CPostProcessor::CPostProcessor(std::int32_t type, bool visible, CString description,
                               CString fileName, CString name)
    : m_type(type), m_visible(visible), m_description(std::move(description)),
      m_fileName(std::move(fileName)), m_name(std::move(name))
{
}

CPostProcessor::~CPostProcessor()
{
    m_context.reset();
    m_environment.reset();
}

std::shared_ptr<CPostProcessor> CPostProcessor::CreateByName(const CString& name)
{
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    const CString key = RegistryKeys().postProcessors + "\\" + name;
    const std::int32_t type = registry.ReadInt(key, "Type", kTypeUnregistered);
    const bool visible = registry.ReadInt(key, "Visible", 1) != 0;
    CString fileName = registry.ReadString(key, "Filename", "");
    CString description = registry.ReadString(key, "Description", "");
    if (name.empty() || description.empty() || (fileName.empty() && type != kTypeProxy))
        return nullptr;
    if (!RunsPostProgram(type))
        return nullptr;
    return std::make_shared<CPostProcessor>(type, visible, std::move(description),
                                            std::move(fileName), name);
}

bool CPostProcessor::PrepareForDatabase(CEntityDatabase* database)
{
    m_context.reset();
    m_environment.reset();
    CString path = m_fileName;
    if (!LocateMacroFile(path, CString()))
        return false;
    auto environment = std::make_unique<CMacroEnvironment>(database, nullptr);
    if (!environment->CompileFile(path))
        return false;
    m_environment = std::move(environment);
    m_context = std::make_unique<CMacroRuntimeContext>(*m_environment, database, 0,
                                                       CMacroRuntimeContext::kSkipInitialisers);
    return true;
}

bool CPostProcessor::GetDocTypes(StringList& docTypes)
{
    if (!m_context)
        return false;
    StringList descriptions;
    StringList filters;
    if (!m_context->CallFunction("ppGetDocTypes", nullptr, {&descriptions, &filters}))
        return false;
    const std::size_t count = std::min(descriptions.Size(), filters.Size());
    for (std::size_t i = 0; i < count; ++i)
        docTypes.Add("\n" + descriptions.Elements()[i] + "\n" + filters.Elements()[i]);
    return true;
}

bool CPostProcessor::SetOutputNameAndUnits(const CString& outputName, std::int32_t units)
{
    if (!m_context)
        return false;
    m_context->RunInitialisers();
    if (IntList* unitList = AsIntList(m_context->FindGlobal("__ppUnits"))) {
        unitList->Clear();
        unitList->Add(units);
    }
    if (StringList* nameList = AsStringList(m_context->FindGlobal("__ppFileName"))) {
        nameList->Clear();
        nameList->Add(outputName);
    }
    return true;
}

bool CPostProcessor::ApplyUserParameters()
{
    return true;
}
