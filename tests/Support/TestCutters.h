#pragma once
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "Core/ValueList.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/CutterOutline.h"
#include "Support/ListMaker.h"

// An outline of the given segments, in order.
inline CutterOutline MakeOutline(std::initializer_list<CCutterOutlineSegment> segments)
{
    CutterOutline outline;
    for (const CCutterOutlineSegment& s : segments)
        outline.push_back(s);
    return outline;
}

// An unsorted real list, as body and holder definitions are.
inline RealList Reals(std::initializer_list<double> values)
{
    return MakeList<RealList>(false, values);
}

inline CCutter CutterFromRadii(double radius, double corner)
{
    CCutter cutter;
    cutter.InitFromRadii(radius, corner);
    return cutter;
}

// A tapered bull-nose R 5, r 1, 10 degrees, flutes to 20, a shank of 12 up
// to 30 above them, a holder.
inline CCutter TaperedBullNoseCutter()
{
    CutterOutline outline;
    std::uint64_t cutting = 0;
    BuildCutterOutline(outline, cutting, 5, 1, 10 * std::acos(-1.0) / 180, 20, Reals({12, 30}),
                       Reals({20, 0, 30, 40}));
    CCutter cutter;
    cutter.InitWithOutline(5, 1, outline, cutting);
    return cutter;
}
