#pragma once
#include "PostProcessing/OutputFile.h"
#include "Platform/CString.h"

// An NC tape file: text written one block a line, each line ended by CR LF.
// In Unicode mode the file starts with the byte-order mark FF FE and holds
// UTF-16LE; otherwise it holds the ANSI code page of NC output, and the first
// line that loses a character to it writes one warning line for the file.
class ILogContext;

class CTapeFile : public COutputFile
{
public:
    // Into the folders post programs may write without a database.
    bool Open(const CString& path, bool unicode)
    {
        return Open(path, unicode, AllowedOutputFolders(nullptr));
    }
    // The warning of lost characters goes to the log of the context given,
    // else of the calling thread's database.
    virtual bool Open(const CString& path, bool unicode,
                      const std::vector<std::filesystem::path>& allowed,
                      const ILogContext* log = nullptr);
    virtual bool WriteLine(const CString& text);
    virtual bool Close();

    bool IsUnicode() const { return m_unicode; }

private:
    bool m_unicode = false;
    bool m_replacementReported = false;
    const ILogContext* m_log = nullptr;
};
