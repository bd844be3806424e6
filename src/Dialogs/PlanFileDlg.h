#pragma once
#include <cstdint>
#include <vector>

#include "Dialogs/PlanBaseDlg.h"

class CKLVFileDialog;

// The dialog of the plans whose essential parameter is a file name
// ("FileName"): the database archiver and loader and the mesh, VRML and APT
// writers. As a builder it is a plain plan dialog; run modally it shows the
// file dialog for its file types in place of a sheet, and the chosen path
// becomes the text of "FileName". Threads as CPlanBaseDlg.
class CPlanFileDlg : public CPlanBaseDlg
{
public:
    CPlanFileDlg(CEntityDatabase& database, CEntityKey planKey, std::uint32_t fileType, bool open);
    ~CPlanFileDlg() override;

    // The file dialog's answer, 1 when a file was chosen. A cancelled choice
    // keeps "FileName" as it was and is logged: the library's own chooser
    // cancels every request.
    int DoModal() override;

    std::vector<std::uint32_t>& FileTypes() { return m_fileTypes; }
    void SetInitialFilterCode(std::uint32_t code) { m_initialFilterCode = code; }
    bool IsOpen() const { return m_open; }

protected:
    // Runs the file dialog over the file types, with "FileName" as its
    // initial name, and writes the chosen path into "FileName".
    int RunFileDialog(CKLVFileDialog& dialog);

private:
    std::vector<std::uint32_t> m_fileTypes;  // in the order offered
    std::uint32_t m_initialFilterCode = 0;
    bool m_open;
    std::int32_t m_fileNameId = kParamFileName;
};
