#include "Core/ThreadDatabase.h"

namespace {
thread_local CEntityDatabase* ThreadDatabaseSlot = nullptr;
}  // namespace

CEntityDatabase* GetThreadDatabase()
{
    return ThreadDatabaseSlot;
}

void SetThreadDatabase(CEntityDatabase* database)
{
    ThreadDatabaseSlot = database;
}
