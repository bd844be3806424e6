#pragma once
#include <fstream>
#include <string>

#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "MeshFiles/STLFile.h"
#include "StlMesh.h"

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
