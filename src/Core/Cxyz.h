#pragma once

// A point or vector of three coordinates.
template <class T>
struct Cxyz
{
    T x = 0;
    T y = 0;
    T z = 0;

    friend bool operator==(const Cxyz&, const Cxyz&) = default;
};
