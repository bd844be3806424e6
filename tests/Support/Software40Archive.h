#pragma once
#include "Database/MemoryArchive.h"

// A memory archive that says software 4.0 wrote it, whose plan records lack
// some class version words.
class CSoftware40Archive : public CMemoryEntityArchive
{
public:
    using CMemoryEntityArchive::CMemoryEntityArchive;
    bool GetVersion(int& major, int& minor, int& build) override
    {
        major = 4;
        minor = 0;
        build = 0;
        return true;
    }
};
