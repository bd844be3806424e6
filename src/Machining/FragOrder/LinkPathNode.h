#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Machining/Tools/CutterContact.h"

// Kind bits of a link path node.
inline constexpr std::uint8_t kConnectKeptBit = 0x01;  // left alone by every kind
inline constexpr std::uint8_t kConnectVerticalArcCentre =
    0x02;                                                       // arc from the node before to after
inline constexpr std::uint8_t kConnectVerticalArcSense = 0x04;  // with 0x02: over its centre
inline constexpr std::uint8_t kConnectHorizontalArcCentre = 0x08;
inline constexpr std::uint8_t kConnectHorizontalArcSense = 0x10;  // with 0x08: clockwise
inline constexpr std::uint8_t kConnectTangentCut = 0x20;
inline constexpr std::uint8_t kConnectRampPoint = 0x40;  // added on a surface-ramp link
inline constexpr std::uint8_t kConnectFreePoint = 0x80;  // a midpoint the drop did not raise

// Point kinds as SetPointKind maps them onto the bits.
inline constexpr std::int32_t kKindArcOver = 1;
inline constexpr std::int32_t kKindArcUnder = 2;
inline constexpr std::int32_t kKindClockwiseCentre = 3;
inline constexpr std::int32_t kKindAnticlockwiseCentre = 4;
inline constexpr std::int32_t kKindPoint = 5;
inline constexpr std::int32_t kKindFree = 6;
inline constexpr std::int32_t kKindTangentCut = 7;
inline constexpr std::int32_t kKindRampPoint = 8;
inline constexpr std::int32_t kKindFreeKeepRamp = 9;

// Cutter choices of a node.
inline constexpr std::int32_t kChoiceMachining = 0;
inline constexpr std::int32_t kChoiceClearance = 1;
inline constexpr std::int32_t kChoiceFresh = 2;

// One node of a link path: a cutter tip position, or the centre of an arc
// from the node before it to the node after it when a centre bit is set.
struct CSCutLConnect
{
    double x = 0, y = 0, z = 0;  // mm
    SCutterContact contact;      // of the drop that last set the point
    std::uint8_t kindFlags = 0;
    std::int32_t cutterChoice = kChoiceFresh;
    float pathParameter = 0;  // along the direct path, -1 off it
    std::uint8_t wanderFlags = 0;
    Cxyz<double> wanderOffset{};  // what wandering moved the point by

    Cxyz<double> Position() const { return {x, y, z}; }
    void SetPosition(const Cxyz<double>& p)
    {
        x = p.x;
        y = p.y;
        z = p.z;
    }
    bool IsArcCentre() const
    {
        return (kindFlags & (kConnectVerticalArcCentre | kConnectHorizontalArcCentre)) != 0;
    }
    bool IsVerticalCentre() const { return (kindFlags & kConnectVerticalArcCentre) != 0; }
    bool IsHorizontalCentre() const { return (kindFlags & kConnectHorizontalArcCentre) != 0; }
    bool IsOver() const { return (kindFlags & kConnectVerticalArcSense) != 0; }
    bool IsClockwise() const { return (kindFlags & kConnectHorizontalArcSense) != 0; }
    bool IsFree() const { return (kindFlags & kConnectFreePoint) != 0; }
    bool IsRampPoint() const { return (kindFlags & kConnectRampPoint) != 0; }
    bool IsWandered() const { return (wanderFlags & 1) != 0; }
};
