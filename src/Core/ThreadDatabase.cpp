/*
 * Keeps two unowned pointers per thread, set together and read separately; both are null until the
 * thread itself stores its contexts.
 */
#include "Core/ThreadDatabase.h"

namespace {
thread_local CEntityDatabase* ThreadDatabaseSlot = nullptr;
thread_local const ILogContext* ThreadLogContextSlot = nullptr;
}  // namespace

CEntityDatabase* GetThreadDatabase()
{
    return ThreadDatabaseSlot;
}

const ILogContext* GetThreadLogContext()
{
    return ThreadLogContextSlot;
}

void SetThreadContexts(CEntityDatabase* database, const ILogContext* logContext)
{
    ThreadDatabaseSlot = database;
    ThreadLogContextSlot = logContext;
}
