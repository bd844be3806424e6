#pragma once
#include "Core/EntityKey.h"
#include "Platform/CString.h"

class CEntityDatabase;

// Makes the committed source entity of one load: the file, the originating
// system and preprocessor texts and the unit's length in millimetres. The
// source entity class lives above the readers; its maker is installed by
// the load sequence.
using IGESSourceEntityMaker = CEntityKey (*)(CEntityDatabase& database, const CString& path,
                                             const CString& system, const CString& preprocessor,
                                             float unitFactor);
void InstallIGESSourceEntityMaker(IGESSourceEntityMaker maker);
// Key 0 while no maker is installed.
CEntityKey MakeIGESSourceEntity(CEntityDatabase& database, const CString& path,
                                const CString& system, const CString& preprocessor,
                                float unitFactor);
