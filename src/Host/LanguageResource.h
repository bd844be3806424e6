#pragma once

// The holder of the language-resource module: a use count and the module
// (null until the stand-alone start-up loads a satellite module, which the
// library never does). Built at load with its first use counted.
struct CLanguageResourceHolder
{
    int useCount = 0;
    void* module = nullptr;
};

// At load: counts the first use and pushes the release (the last use frees
// a loaded module).
void BuildLanguageResourceHolder();
CLanguageResourceHolder& LanguageResourceHolder();
