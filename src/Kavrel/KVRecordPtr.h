#pragma once

#include "Core/Exceptions.h"
#include "Core/TextInputOutputFile.h"

// A native database record that ended before the value read from it.
class CKVRecordException : public CExceptionSourceLocation
{
public:
    CKVRecordException(std::string file, int line)
        : CExceptionSourceLocation(std::move(file), line, 0)
    {
    }
};

// The cursor over one binary record of a native database file. It must not
// outlive its file.
class CKVRecordPtr : public CInputRecordPtr
{
public:
    using CInputRecordPtr::CInputRecordPtr;

    // Four bytes of the current range as a 32-bit float; fewer than four
    // left raises the record exception.
    float ReadFloat();
};
