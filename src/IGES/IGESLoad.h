#pragma once
#include "Core/ValueList.h"
#include "IGES/IGESFile.h"

class CEntityDatabase;
class LiveWorkUnit;

// Results of LoadIGESFile.
inline constexpr int kIGESLoaded = 0;
inline constexpr int kIGESNotLoaded = 1;
inline constexpr int kIGESNotMapped = 2;

// Loads an IGES file into the database on the calling worker thread:
// kIGESLoaded (single entities may have been dropped, each reported),
// kIGESNotLoaded (not an IGES file, or its sections or the load failed: what
// it made is deleted again), kIGESNotMapped. A file that cannot be opened
// raises CFileException. output receives the committed keys, and the file's
// properties go to the database. No question is ever asked: wrong sequence
// numbers are counted and reported once. A cancelled plan's termination
// passes on after the entities made are deleted. workUnit may be null.
int LoadIGESFile(CEntityDatabase& database, const SIGESLoadRequest& request, LiveWorkUnit* workUnit,
                 EntityList& output);
