#pragma once
#include <vector>

#include "Core/EntityKey.h"

class CEntityBase;
class CEntityDatabase;
class EvaBase;

// Whether the triangulator may trust the boundary orientation of the
// evaluated entity: faces, trimmed faces of the solid kernel, and bounded
// surfaces whose orientation no reader changed.
bool HasTrustedBoundaryOrientation(const EvaBase& evaluator);
// A face's outer-loop flag; false for every other entity.
bool FaceHasOuterLoop(const EvaBase& evaluator);
// Whether the entity is a face that a shell lists.
bool FaceIsInShell(const EvaBase& evaluator);
// The model curves of the curves on a surface, boundaries and loops that lie
// on the IGES surface under surfaceKey; false for a surface of another source.
bool IGESTrimmingModelCurves(CEntityDatabase& database, const CEntityBase& surface,
                             CEntityKey surfaceKey, std::vector<CEntityKey>& modelCurves);
