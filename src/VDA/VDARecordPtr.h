#pragma once

#include "Core/TextInputOutputFile.h"

// A field of a VDA-FS record that could not be read.
class CVDARecordException : public CTextRecordException
{
public:
    CVDARecordException(std::string file, int line) : CTextRecordException(std::move(file), line) {}
};

// The cursor over one VDA-FS record, whose fields are separated by commas.
// It must not outlive its file.
class CVDARecordPtr : public CTextRecordPtr
{
public:
    explicit CVDARecordPtr(CTextInputOutputFile* file) : CTextRecordPtr(file) {}

    bool IsDelimiter(char c) const override { return c == ','; }

    // One real field, then past the comma that ends it; a field that is no
    // real raises the record exception.
    double ReadReal();
};
