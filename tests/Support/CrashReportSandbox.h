#pragma once
#include <string>

#include "Core/CrashReport.h"
#include "Support/ScratchFolder.h"

// Sends crash reports to a scratch folder for the life of the object, so the
// faults a test provokes leave no report beside the test executable. The
// report filter is installed as the library's load does it.
class CCrashReportSandbox
{
public:
    CCrashReportSandbox()
    {
        InstallCrashReportFilter();
        m_old = CrashReportPath();
        SetCrashReportPath(Path().c_str());
    }
    ~CCrashReportSandbox() { SetCrashReportPath(m_old.c_str()); }

    std::string Path() const { return m_folder / "host.RPT"; }

    // The reports written so far, turned from UTF-16LE into UTF-8 (the texts
    // are ASCII but for paths).
    std::string Text() const
    {
        const std::string bytes = ReadWholeFile(Path());
        std::string text;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const unsigned unit = static_cast<unsigned char>(bytes[i]) |
                                  static_cast<unsigned char>(bytes[i + 1]) << 8;
            text += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        return text;
    }

private:
    CScratchFolder m_folder;
    std::string m_old;
};
