// The post-processor selection, version and number settings built-ins, the
// temporary files folder and the texts of a work plane's numbers.
#include "Builtins/BuiltinFamilies.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Core/DecimalSettings.h"
#include "Core/Exceptions.h"
#include "Core/NumberText.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Macro/BuiltinFailure.h"
#include "Builtins/PostBuiltinMessages.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "PostProcessing/KPOSTInterface.h"
#include "PostProcessing/PostProcessor.h"

namespace {
constexpr const char* kProgramVersion = "1,0,0,0";
constexpr const char* kDefaultTapeExtension = ".tap";
constexpr const char* kUnknownOutputName = "<Unknown>";
constexpr const char* kTemporaryFilesFolderSetting = "TemporaryFilesFolder";
// A work plane is a list of steps of five reals each.
constexpr std::size_t kWorkPlaneStepLength = 5;
constexpr int kFormulaDecimals = 15;

bool SameIgnoringCase(const CString& a, const CString& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The extension of a document-type text ("\n", description, "\n", filter):
// the first pattern of the filter, up to its ";" or line end, from after its
// "*". A pattern without a "*" is the extension as it stands, so a filter
// that does not start with one loses none of its characters.
CString ExtensionOfDocType(const CString& docType)
{
    const std::size_t lineEnd = docType.find('\n', 1);
    const CString filter = lineEnd == CString::npos ? docType : docType.substr(lineEnd + 1);
    const CString pattern = filter.substr(0, filter.find_first_of(";\n"));
    const std::size_t star = pattern.find('*');
    return star == CString::npos ? pattern : pattern.substr(star + 1);
}

// The post-processor is made, prepared and dropped again within the call: a
// name that is not registered, a program that does not compile and a program
// without document types all answer the empty text.
void ppGetDefaultTapeFileNameExtension(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    CString extension;
    const std::shared_ptr<CPostProcessor> post = CPostProcessor::CreateByName(name);
    StringList docTypes;
    if (post && post->PrepareForDatabase(context.Database()) &&
        post->SetOutputNameAndUnits(kUnknownOutputName, context.DistanceUnits()) &&
        post->ApplyUserParameters() && post->GetDocTypes(docTypes) && !docTypes.IsEmpty())
        extension = ExtensionOfDocType(docTypes.Elements().front());
    SetSingleValue<StringList>(result, extension);
}

void ppGetDefaultTapeFileNameExtensionKPOST(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    CString extension = kDefaultTapeExtension;
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> list;
    if (CKPOSTInterface().GetPostProcessors(list))
        for (const CKPOSTInterface::CKPOSTPostProcessor& entry : list)
            if (SameIgnoringCase(entry.GetName(), name)) {
                extension = entry.GetExtension();
                break;
            }
    SetSingleValue<StringList>(result, extension);
}

void GetProgramVersion(CMacroRuntimeContext&, MList* result)
{
    SetSingleValue<StringList>(result, CString(kProgramVersion));
}

void GetDecimalSymbol(CMacroRuntimeContext&, MList* result)
{
    SetSingleValue<StringList>(result, CString(DecimalSymbol));
}

void GetDecimalPlaces(CMacroRuntimeContext&, MList* result)
{
    SetSingleValue<IntList>(result, DecimalPlaces.load());
}

void GetReducedDecimalPlaces(CMacroRuntimeContext&, MList* result)
{
    SetSingleValue<IntList>(result, ReducedDecimalPlaces.load());
}

void GetAngleDecimalPlaces(CMacroRuntimeContext&, MList* result)
{
    SetSingleValue<IntList>(result, AngleDecimalPlaces);
}

// Only the user's own setting is written: a machine-wide folder would move
// the files of every user. The folder must exist and be absolute, so that
// no later run writes its temporary files somewhere a macro's text made up;
// a setting that cannot be written is reported.
void SetTemporaryFilesFolder(CMacroRuntimeContext& context, MList*)
{
    const CString text = context.GetStringArgument(0);
    CString native = text;
    std::replace(native.begin(), native.end(), '\\', '/');
    if (!std::filesystem::path(native).is_absolute())
        ThrowBuiltinFailure(kMsgFolderNotAbsolute, text.c_str());
    const CString folder = ResolveMacroFilePath(text);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        ThrowBuiltinFailure(kMsgFolderMissing, text.c_str());
    const CProgramSettings& settings = CProgramSettings::Instance();
    if (!settings.WriteString(RegistryKeys().settings, kTemporaryFilesFolderSetting, folder, true))
        ThrowBuiltinFailure(kMsgSettingNotWritten, kTemporaryFilesFolderSetting);
}

void CreateWorkPlanFormulae(CMacroRuntimeContext& context, MList* result)
{
    const RealList* values = AsRealList(context.GetArgument(0));
    auto* texts = AsStringList(result);
    if (!values || !texts || values->Size() % kWorkPlaneStepLength != 0)
        ThrowMacroRuntimeException(nullptr, 0);
    texts->Clear();
    for (const double value : values->Elements())
        texts->Add(FormatReal(value, kFormulaDecimals, false, DecimalSymbol, true, false));
    if (texts->Size() != values->Size())
        ThrowMacroRuntimeException(nullptr, 0);
}

const SSystemFunctionBinding kPostSettingsBuiltins[] = {
    {"ppGetDefaultTapeFileNameExtension", ppGetDefaultTapeFileNameExtension, nullptr},
    {"ppGetDefaultTapeFileNameExtensionKPOST", ppGetDefaultTapeFileNameExtensionKPOST, nullptr},
    {"GetProgramVersion", GetProgramVersion, nullptr},
    {"GetHarbeckVersion", GetProgramVersion, nullptr},
    {"GetTrellanorPathwrightVersion", GetProgramVersion, nullptr},
    {"GetDecimalSymbol", GetDecimalSymbol, nullptr},
    {"GetDecimalPlaces", GetDecimalPlaces, nullptr},
    {"GetReducedDecimalPlaces", GetReducedDecimalPlaces, nullptr},
    {"GetAngleDecimalPlaces", GetAngleDecimalPlaces, nullptr},
    {"SetTemporaryFilesFolder", SetTemporaryFilesFolder, nullptr},
    {"CreateWorkPlanFormulae", CreateWorkPlanFormulae, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> PostSettingsBuiltinBindings()
{
    return kPostSettingsBuiltins;
}
