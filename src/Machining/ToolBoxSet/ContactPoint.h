#pragma once
#include <cstddef>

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
Cxyz<float> DecodeContactNormal(const SCutterContact& contact, const CCutter& cutter);
// What the code alone says of the normal, for callers without the cutter.
Cxyz<float> ApproximateContactNormal(const SCutterContact& contact);
