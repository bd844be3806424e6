#include "Dialogs/PlanFileDlg.h"

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/KLVFileDialog.h"
#include "Macro/MacroFileLookup.h"
#include "plans/Framework/EvaPlan.h"

CPlanFileDlg::CPlanFileDlg(CEntityDatabase& database, CEntityKey planKey, std::uint32_t fileType,
                           bool open)
    : CPlanBaseDlg(database, planKey), m_fileTypes{fileType}, m_open(open)
{
}

CPlanFileDlg::~CPlanFileDlg()
{
    m_fileTypes.clear();
}

int CPlanFileDlg::DoModal()
{
    CKLVFileDialog dialog(m_open, GetEvaluator().GetStringParameter(m_fileNameId), false);
    return RunFileDialog(dialog);
}

int CPlanFileDlg::RunFileDialog(CKLVFileDialog& dialog)
{
    const CString current = GetEvaluator().GetStringParameter(m_fileNameId);
    for (const std::uint32_t fileType : m_fileTypes)
        dialog.FileTypes().push_back(fileType);
    dialog.SetInitialFilterCode(m_initialFilterCode);
    const int answer = dialog.DoModal();
    if (answer == 1)
        SetParameterValue(m_fileNameId, QuoteMacroString(dialog.GetPathName()));
    else
        CLogFilePtr(kLogWarning, &GetDatabase())
            .AppendString(MessageText(kMsgFileChoiceCancelled, current.c_str()));
    return answer;
}
