// The file-path and text built-ins: splitting and joining paths, deleting a
// file, escaping text for XML. Paths are text in either separator; only
// DeleteFile touches the disk.
#include "Builtins/BuiltinFamilies.h"

#include <string_view>

#include <unistd.h>

#include "Core/Paths.h"
#include "Macro/BuiltinFailure.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Platform/CString.h"

namespace {
bool IsPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

void PushString(MList* result, const CString& value)
{
    SetSingleValue<StringList>(result, value);
}

// Where the last component starts: after the last separator or drive colon
// that something other than a separator follows; 0 when there is none. A
// trailing separator therefore stays with the last component.
std::size_t LastComponentStart(std::string_view path)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        if ((IsPathSeparator(path[i]) || path[i] == ':') && !IsPathSeparator(path[i + 1]))
            start = i + 1;
    return start;
}

// The path without its last component and the separator before it. A root
// ("\", "C:\", "C:") keeps its separator; two leading separators of a share
// name count as its root.
CString RemoveFileSpec(std::string_view path)
{
    std::size_t cut = 0;
    std::size_t i = 0;
    for (int lead = 0; lead < 2 && i < path.size() && IsPathSeparator(path[i]); ++lead)
        cut = ++i;
    while (i < path.size()) {
        if (IsPathSeparator(path[i])) {
            cut = i++;
        } else if (path[i] == ':') {
            cut = ++i;
            if (i < path.size() && IsPathSeparator(path[i]))
                cut = ++i;
        } else {
            ++i;
        }
    }
    return CString(path.substr(0, cut));
}

CString EncodeXml(std::string_view text)
{
    CString encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            encoded += "&amp;";
            break;
        case '<':
            encoded += "&lt;";
            break;
        case '>':
            encoded += "&gt;";
            break;
        case '\'':
            encoded += "&apos;";
            break;
        case '"':
            encoded += "&quot;";
            break;
        default:
            encoded += c;
        }
    }
    return encoded;
}

void GetBaseFileNameBuiltin(CMacroRuntimeContext& context, MList* result)
{
    PushString(result, RemoveExtension(context.GetStringArgument(0)));
}

void GetFileNameBuiltin(CMacroRuntimeContext& context, MList* result)
{
    PushString(result, GetFileName(context.GetStringArgument(0)));
}

void GetPathBuiltin(CMacroRuntimeContext& context, MList* result)
{
    PushString(result, GetFolderOfPath(context.GetStringArgument(0)));
}

void PathRemoveFileSpecBuiltin(CMacroRuntimeContext& context, MList* result)
{
    PushString(result, RemoveFileSpec(context.GetStringArgument(0)));
}

void PathFindFileNameBuiltin(CMacroRuntimeContext& context, MList* result)
{
    const CString path = context.GetStringArgument(0);
    PushString(result, path.substr(LastComponentStart(path)));
}

// A file only: unlink leaves directories alone, as the delete of the run time
// this stands for does. Never raises for a file that cannot go.
void DeleteFileBuiltin(CMacroRuntimeContext& context, MList* result)
{
    const CString text = context.GetStringArgument(0);
    bool deleted = false;
    if (!text.empty()) {
        const CString path = ResolveMacroFilePath(text);
        LogFileAccess(context, "DeleteFile: ", path);
        deleted = ::unlink(path.c_str()) == 0;
    }
    SetSingleValue<BoolList>(result, deleted);
}

void XMLEncodeBuiltin(CMacroRuntimeContext& context, MList* result)
{
    PushString(result, EncodeXml(context.GetStringArgument(0)));
}

const SSystemFunctionBinding kFilePathBuiltins[] = {
    {"GetBaseFileName", GetBaseFileNameBuiltin, nullptr},
    {"GetFileName", GetFileNameBuiltin, nullptr},
    {"GetPath", GetPathBuiltin, nullptr},
    {"PathRemoveFileSpec", PathRemoveFileSpecBuiltin, nullptr},
    {"PathFindFileName", PathFindFileNameBuiltin, nullptr},
    {"DeleteFile", DeleteFileBuiltin, nullptr},
    {"XMLEncode", XMLEncodeBuiltin, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> FilePathBuiltinBindings()
{
    return kFilePathBuiltins;
}
