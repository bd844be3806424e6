#pragma once
#include "Platform/CriticalSection.h"

// Globals of the native database reader, built at load: a copy of HalfPi and
// the lock that serialises the reader.
void BuildNativeReaderGlobals();
double NativeReaderHalfPi();
CCriticalSection& NativeReaderLock();
