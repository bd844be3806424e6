#pragma once

class CEntityDatabase;

// The database context the calling thread works for, or null (for example on
// the host thread). Each thread has its own slot.
CEntityDatabase* GetThreadDatabase();

// Stores the calling thread's database context; the worker-thread entry sets
// it before its work and clears it (null) afterwards. The context is not owned.
void SetThreadDatabase(CEntityDatabase* database);
