#pragma once
#include <cstdint>
#include "Core/Cxyz.h"
#include "Core/Quaternion.h"

// What a tool box set's walks hand a visitor with each segment. A visitor is
// a concrete type; the walks call the operations it has, found at compile
// time, and never through a virtual call:
//
//   void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
//   void Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
//              const Cxyz<double>& end, const SSegmentTag& tag);        // about a vertical axis
//   void VerticalArc(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
//                    const Cxyz<double>& end, const SSegmentTag& tag);
//   void Vertex(const Cxyz<double>& point);                            // vertex forms only
//   bool AcceptsFrag(const FloatBox& range) const;                     // absent: every frag
//
// Lines arrive turned by the walk's rotation; arcs arrive as they lie, with
// the rotation in the tag for visitors that chord and turn them themselves.
// A visitor without Helix or VerticalArc never hears of such segments.
struct SSegmentTag
{
    // Element index + element count x grid position of the segment's end; the
    // cells' colour word when the set keeps colours, else 0.
    std::int64_t id = 0;
    // The segment follows one it joins (false for an element's first one).
    bool joinsPrevious = false;
    // The set's flag for the measures' segment operations.
    bool measureFlag = true;
    const Quaternion* rotation = nullptr;  // null: the identity
};

inline bool IsIdentityRotation(const Quaternion* rotation)
{
    return rotation == nullptr || rotation->w == 1.0;
}
