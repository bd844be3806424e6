#pragma once
#include "PostProcessing/OutputFile.h"
#include "Platform/CString.h"

// An NC tape file: text written one block a line, each line ended by CR LF.
// In Unicode mode the file starts with the byte-order mark FF FE and holds
// UTF-16LE; otherwise it holds the ANSI code page of NC output.
class CTapeFile : public COutputFile
{
public:
    virtual bool Open(const CString& path, bool unicode);
    virtual bool WriteLine(const CString& text);
    virtual bool Close();

    bool IsUnicode() const { return m_unicode; }

private:
    bool m_unicode = false;
};
