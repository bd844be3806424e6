#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Cxyz.h"
#include "Machining/Tools/CutterContact.h"

class CCutter;

// Packing and unpacking of the contact a kernel records for a cutter
// position: the direction round the axis as a pseudo-angle and the place on
// the profile as a code (see CutterContact.h). Normals point from the contact
// into the cutter. Pure functions; any thread.

// The code holds segment indexes up to 63, and index s reads table point s:
// a kernel that records contacts refuses a cutter whose profile table has
// more points than the code can name, raising "Bad input data.".
inline constexpr std::size_t kMaxContactProfilePoints = 63;
void RequireContactCodeCutter(const CCutter& cutter);

// offset: the contact point relative to the axis point at the tip height.
void EncodeContactPoint(SCutterContact& out, const Cxyz<double>& offset, const Cxyz<double>& normal,
                        std::int32_t segment, bool flag, const CCutter& cutter);
// The contact point relative to the cutter tip.
Cxyz<double> DecodeContactPoint(const SCutterContact& contact, const CCutter& cutter);
inline Cxyz<float> DecodeContactNormal(const SCutterContact& contact, const CCutter& cutter);
// What the code alone says of the normal, for callers without the cutter.
Cxyz<float> ApproximateContactNormal(const SCutterContact& contact);

// A contact with the flag has its normal from the code and direction alone,
// whatever the cutter, and the samplers ask for each of theirs several times
// over: the thread keeps the last ones, each under its two words, and a hit
// is read inline, as the samplers decode millions of normals. A code
// without the flag never matches an empty entry. The thread reaches its
// table through one pointer in the initial-exec model, where every read in
// the default model would cost a call; the table itself lives on the heap,
// since a library loaded into a running program (dlopen) gets only a few
// hundred bytes of initial-exec storage. Until the thread keeps its first
// normal the pointer names a shared table of empty entries, so a read never
// tests it.
struct SRecentContactNormal
{
    std::uint32_t direction, code;
    float normal[3];
};
inline constexpr std::size_t kRecentContactNormals = 256;
extern constinit thread_local const SRecentContactNormal* RecentContactNormals
    [[gnu::tls_model("initial-exec")]];

inline std::size_t RecentContactNormalSlot(std::uint32_t direction, std::uint32_t code)
{
    return ((direction ^ code) * 0x9E3779B1u) >> 24;
}

// DecodeContactNormal past the table, keeping a normal of the flag in it.
Cxyz<float> DecodeAndKeepContactNormal(const SCutterContact& contact, const CCutter& cutter);

inline Cxyz<float> DecodeContactNormal(const SCutterContact& contact, const CCutter& cutter)
{
    if (ContactFlag(contact.code)) {
        std::uint32_t direction;
        std::memcpy(&direction, &contact.direction, sizeof direction);
        const SRecentContactNormal& entry =
            RecentContactNormals[RecentContactNormalSlot(direction, contact.code)];
        if (entry.direction == direction && entry.code == contact.code)
            return {entry.normal[0], entry.normal[1], entry.normal[2]};
    }
    return DecodeAndKeepContactNormal(contact, cutter);
}
