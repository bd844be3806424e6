#include "Tessellation/Triangulator/TriangulatorConstants.h"

namespace {
double g_tenth = 0;
}  // namespace

void BuildTriangulatorConstants()
{
    g_tenth = 1.0 / 10;
}

double TriangulatorTenth()
{
    if (g_tenth == 0)
        BuildTriangulatorConstants();
    return g_tenth;
}
