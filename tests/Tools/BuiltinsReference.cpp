// Writes docs/BUILTINS.md, the reference of the macro language's built-in
// functions, to the file named on the command line (scripts/builtins-reference
// runs it).
#include "Support/BuiltinsReference.h"
#include "Support/ReferencePage.h"

int main(int argc, char** argv)
{
    return WriteReferencePage(argc, argv, BuiltinsReferenceText);
}
