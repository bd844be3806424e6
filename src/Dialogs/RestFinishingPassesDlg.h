#pragma once
#include "Dialogs/PatternPassesDlg.h"

// The dialog of the rest finishing passes plan: the machining dialog's
// standard pages, then its passes and shaft profile pages shown and the
// bitangency, stepforward, thinning and boundary trimming pages advanced.
class CRestFinishingPassesDlg : public CPatternPassesDlg
{
public:
    CRestFinishingPassesDlg(CEntityDatabase& database, CEntityKey planKey);
};
