#pragma once
#include <cstddef>

class CEntityDatabase;
class ILogContext;

// The database context the calling thread works for, or null (for example on
// the host thread). Each thread has its own slot.
CEntityDatabase* GetThreadDatabase();
// The same context as the one its log lines are written for: what code below
// the database layer hands to CLogFilePtr.
const ILogContext* GetThreadLogContext();

// Stores the calling thread's database context; the worker-thread entry sets
// it before its work and clears it (null) afterwards. The context is not owned.
void SetThreadContexts(CEntityDatabase* database, const ILogContext* logContext);
// The database is its own log context; the caller sees its class.
template <class Database> void SetThreadDatabase(Database* database)
{
    SetThreadContexts(database, database);
}
inline void SetThreadDatabase(std::nullptr_t)
{
    SetThreadContexts(nullptr, nullptr);
}
