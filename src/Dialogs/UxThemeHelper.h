#pragma once
#include "Core/Singleton.h"

// The helper over the desktop's visual themes used by the dialogs.
// Placeholder: the dialogs have no themes to draw with yet.
class CUxThemeHelper : public CSingleton<CUxThemeHelper>
{
};
