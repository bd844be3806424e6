#pragma once
#include <cstdint>

class CPlanBase;

// The plans that detect areas of the model and write boundaries: the step
// sizes of the scan, the smoothing and tolerance of the traced edges and,
// for the two rest kinds, the least depth that counts as rest material.
void DeclareAreaDetectionParameters(CPlanBase& plan, std::int32_t kind);

// Groups of single plan kinds, each called by its constructor after the
// machining parameter set.

// Theoretical rest areas: the reference cutter, its over-thickness and
// over-offsets, the flat and slot limits and the fillet mesh.
void DeclareTheoreticalRestAreaParameters(CPlanBase& plan);
// Contact areas: the constraint surfaces and the boundary contact offset.
void DeclareContactAreaParameters(CPlanBase& plan);
// Fillet surfaces: the fillet mesh.
void DeclareFilletSurfaceParameters(CPlanBase& plan);
// Pencil and rest finishing passes: the over-thickness and the shortest
// fragment kept.
void DeclarePencilFragmentParameters(CPlanBase& plan);
