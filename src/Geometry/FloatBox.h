#pragma once
#include <cstdint>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"

class EntityArchive;

// An axis-aligned box in single precision with the number of points grown
// into it. A count of 0 is the empty box, whose bounds mean nothing; merging
// adds the counts. A plain record: any thread, one writer at a time.
struct FloatBox
{
    std::int32_t count = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;

    void Extend(const Cxyz<float>& p);
    void Merge(const FloatBox& other);
    // The arc from p0 around c to p1 in the XY plane: its ends and its extreme
    // points in x and y, at p0's height. Equal ends add nothing but p0.
    void AddHorizontalArc(bool clockwise, const Cxyz<float>& p0, const Cxyz<float>& c,
                          const Cxyz<float>& p1, bool skipStart);
    // The vertical arc of the upper or lower half: its ends and its top or
    // bottom when the arc passes it.
    void AddVerticalArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                        const Cxyz<double>& end, bool skipStart);

    // The extent of the box along direction: with the octant bits (4 x, 2 y,
    // 1 z) set for the direction's positive components, first is the least
    // and second the greatest dot product over the box. An octant above 7
    // gives the empty pair kNoExtent.
    void ProjectOnDirection(std::pair<float, float>& extent, const Cxyz<float>& direction,
                            int octant) const;
    // 0 inside.
    float DistanceSquared(const Cxyz<float>& p) const;
    // In x and y; 0 when the boxes overlap.
    float DistanceSquared2D(const FloatBox& other) const;

    void Write(EntityArchive& archive) const;
    // Versions 1 and 2; any other raises archive error 5712.
    void Read(EntityArchive& archive);
};

// The box routines of the frag walks, with double points rounded to float.
// A horizontal arc or helix piece: start (unless already included) and end,
// and, unless the ends are equal, the compass points of its XY radius (centre
// to end) inside its sweep, at the start's height.
void ExtendBoxByHelixArc(FloatBox& box, bool clockwise, const Cxyz<double>& start,
                         const Cxyz<double>& centre, const Cxyz<double>& end, bool startIncluded);
// A vertical arc: start (unless included) and end, and its top (upper form)
// or bottom (lower form) when its angle range strictly holds it.
void ExtendBoxByVerticalArc(FloatBox& box, bool upper, const Cxyz<double>& start,
                            const Cxyz<double>& centre, const Cxyz<double>& end,
                            bool startIncluded);

inline const std::pair<float, float> kNoExtent{99999.99f, -8.88888e28f};

// The box of the eight rotated corners, count 8; an empty box unchanged.
FloatBox QuaternionRotateBox(const Quaternion& q, const FloatBox& box);

// The pseudo-angle of a direction in float arithmetic.
float PseudoAngleF(float x, float y);

// a when a equals b, else (1 - x) a + x b.
float LerpFloatPair(const std::pair<float, float>& pair, float x);
