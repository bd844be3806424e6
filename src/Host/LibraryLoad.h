#pragma once
#include <span>
#include <vector>

#include "Database/DatabaseFactory.h"

// The library's globals are built in one fixed sequence when the library is
// loaded, before the first exported call can arrive, and released in the
// reverse sequence when it is unloaded: every global pushes its release onto
// the library's release list as soon as it is built, objects built on first
// use push theirs then, and unload runs the list from the last entry to the
// first, after the application object's ExitInstance. Both run on the thread
// that loads or unloads the library, while no other thread of it runs.
void LoadLibraryGlobals();
void UnloadLibraryGlobals();
bool AreLibraryGlobalsLoaded();

// The creator tables of every folder that owns entity classes, as the type
// table receives them at load.
std::vector<std::span<const SEntityCreatorRow>> FolderEntityCreators();
