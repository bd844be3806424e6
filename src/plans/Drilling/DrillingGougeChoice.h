#pragma once
#include "Platform/CString.h"

class CEntityDatabase;

// What the person at the screen answers when a drilling cycle finds a gouge
// at a hole.
enum class EDrillingGougeAnswer
{
    kOmitHole,
    kKeepHole,
    kCancel,
};

// The choice of the gouge dialog ("&Omit hole", "&Keep hole", "&Cancel"). A
// host with a user installs its own; without one the library omits the hole,
// as an unattended run must not drill into the part. Called on the worker
// thread of the run, which waits for the answer.
class IDrillingGougeChoice
{
public:
    virtual ~IDrillingGougeChoice() = default;
    // caption and text are the dialog's; database is the asking run's.
    virtual EDrillingGougeAnswer Choose(const CEntityDatabase* database, const CString& caption,
                                        const CString& text) = 0;
};

// The installed choice, or the library's. The installer keeps it alive until
// it installs null again.
IDrillingGougeChoice& DrillingGougeChoice();
void SetDrillingGougeChoice(IDrillingGougeChoice* choice);
