#include "Core/ApplicationTitle.h"

#include <strings.h>

#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/Paths.h"

CString ProductDisplayNameOf(std::string_view executablePath)
{
    const CString name = GetFileName(executablePath);
    return ::strcasecmp(name.c_str(), "Harbeck.exe") == 0 ? "HARBECK" : "Kavrel";
}

CString GetProductDisplayName()
{
    return ProductDisplayNameOf(GetExecutablePath());
}

CString GetApplicationTitle()
{
    return GetProductDisplayName() + " " + MessageText(kMsgVersionText, "9", "0");
}
