// Writes docs/PLANS.md, the reference of the plan kinds, to the file named
// on the command line (scripts/plans-reference runs it).
#include <cstdio>
#include <fstream>

#include "Support/PlansReference.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << PlansReferenceText();
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
