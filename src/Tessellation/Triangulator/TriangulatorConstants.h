#pragma once

// A tenth, computed at load as 1.0 / 10 (not the literal 0.1, whose double
// is the same but whose origin the triangulator's rules name).
void BuildTriangulatorConstants();
double TriangulatorTenth();
