#pragma once
#include <string_view>

#include "Host/RegistrySettings.h"
#include "Platform/CString.h"

// The program settings with their defaults, over the kernel key. Built on
// first use; its getters read the settings anew on every call, so any thread
// may call them.
// Placeholder: only the DWORD read and the temporary-files folder exist yet.
class CProgramSettings : public CGLBaseAppSettings
{
public:
    static CProgramSettings& Instance();

    // The setting "TemporaryFilesFolder" when it names a folder that can be
    // read and written, else the system's temporary folder, which is then
    // written back to the machine hive; "./" when there is none. Always ends
    // with a separator.
    CString GetTemporaryFilesFolder() const;
    void SetTemporaryFilesFolder(std::string_view folder) const;
};
