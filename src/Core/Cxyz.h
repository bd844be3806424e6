#pragma once
#include <cmath>

// A point or vector of three coordinates x, y, z, in that order. Arithmetic
// stays in T: on Cxyz<float> it is single precision, as the point arrays need.
template <class T> struct Cxyz
{
    T x = 0;
    T y = 0;
    T z = 0;

    friend bool operator==(const Cxyz&, const Cxyz&) = default;
};

template <class T> Cxyz<T> operator+(const Cxyz<T>& a, const Cxyz<T>& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

template <class T> Cxyz<T> operator-(const Cxyz<T>& a, const Cxyz<T>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <class T> Cxyz<T> operator-(const Cxyz<T>& a)
{
    return {-a.x, -a.y, -a.z};
}

template <class T> Cxyz<T> operator*(const Cxyz<T>& a, T s)
{
    return {a.x * s, a.y * s, a.z * s};
}

template <class T> Cxyz<T> operator*(T s, const Cxyz<T>& a)
{
    return {s * a.x, s * a.y, s * a.z};
}

template <class T> Cxyz<T> operator/(const Cxyz<T>& a, T s)
{
    return {a.x / s, a.y / s, a.z / s};
}

template <class T> T Dot(const Cxyz<T>& a, const Cxyz<T>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <class T> Cxyz<T> Cross(const Cxyz<T>& a, const Cxyz<T>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class T> T LengthSquared(const Cxyz<T>& a)
{
    return a.x * a.x + a.y * a.y + a.z * a.z;
}

template <class T> T Length(const Cxyz<T>& a)
{
    return std::sqrt(LengthSquared(a));
}
