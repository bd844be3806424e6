#pragma once
#include "Platform/CriticalSection.h"

// The lock that serialises calls into the CATIA reading library; built at load.
void BuildCatiaReaderLock();
CCriticalSection& CatiaReaderLock();
