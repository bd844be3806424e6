// Writes docs/MESSAGES.md, the reference of the warnings and errors, to the
// file named on the command line (scripts/messages-reference runs it).
#include "Support/MessagesReference.h"
#include "Support/ReferencePage.h"

int main(int argc, char** argv)
{
    return WriteReferencePage(argc, argv, MessagesReferenceText);
}
