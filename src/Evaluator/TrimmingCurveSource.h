#pragma once
#include <vector>

#include "Core/EntityKey.h"

class CEntityBase;
class CEntityDatabase;

// The model-space curves of the trimming entities that lie on the surface
// under surfaceKey, in ascending key order of those entities. Answers false,
// with no curve, when the surface is not an entity of the reader whose
// trimming entities these are. The reader installs it at load, so surface
// evaluators can size themselves from their trims without knowing it.
using TrimmingCurveSource = bool (*)(CEntityDatabase& database, const CEntityBase& surface,
                                     CEntityKey surfaceKey, std::vector<CEntityKey>& modelCurves);

void InstallTrimmingCurveSource(TrimmingCurveSource source);
// The installed source; null before the load installs one.
TrimmingCurveSource InstalledTrimmingCurveSource();
