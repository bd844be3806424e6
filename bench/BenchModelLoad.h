#pragma once
#include <fstream>
#include <string>

#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "MeshFiles/STLFile.h"
#include "StlMesh.h"
#include "Tessellation/TessSurfaceCollection.h"

// Loads the benchmark model through the STL reader into the database, its
// surfaces' keys into keys. Answers why it could not, or nullptr.
inline const char* LoadBenchModel(CEntityDatabase& database, EntityList& keys)
{
    for (const std::string& candidate : BenchModelCandidates()) {
        if (!std::ifstream(candidate).good())
            continue;
        CSTLFile file{CString(candidate.c_str())};
        return file.Load(database, keys, nullptr) ? nullptr : "the model did not load";
    }
    return "../shared/bench/mount_rush.stl is missing";
}

// The benchmark model loaded as above, gathered into one surface collection
// whose key goes to collection. Answers why it could not, or nullptr.
inline const char* LoadBenchCollection(CEntityDatabase& database, CEntityKey& collection)
{
    EntityList keys(false);
    if (const char* error = LoadBenchModel(database, keys))
        return error;
    collection = MakeCollection<CTessSurfaceCollection>(database, keys.Elements(),
                                                        kTypeTessSurfaceCollection);
    return nullptr;
}
