#pragma once
#include <cstdint>

// What an entity that a model file loads into is to the machinist, by its
// type number: the model's surfaces, curves, points and meshes, or none of
// them (directions, matrices, colours, lists, properties, subfigures).
enum class EModelElementKind
{
    kNone,
    kSurface,
    kTrimmedSurface,
    kCurve,
    kPoint,
    kMesh,
};

EModelElementKind ModelElementKind(std::int32_t type);
