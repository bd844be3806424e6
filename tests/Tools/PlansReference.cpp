// Writes docs/PLANS.md, the reference of the plan kinds, to the file named
// on the command line (scripts/plans-reference runs it).
#include "Support/PlansReference.h"
#include "Support/ReferencePage.h"

int main(int argc, char** argv)
{
    return WriteReferencePage(argc, argv, PlansReferenceText);
}
