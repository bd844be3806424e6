#pragma once
#include <cmath>

// A point or vector in the XY plane. Arithmetic stays in T.
template <class T> struct Cxy
{
    T x, y;
};

template <class T> Cxy<T> operator+(const Cxy<T>& a, const Cxy<T>& b)
{
    return {a.x + b.x, a.y + b.y};
}

template <class T> Cxy<T> operator-(const Cxy<T>& a, const Cxy<T>& b)
{
    return {a.x - b.x, a.y - b.y};
}

template <class T> Cxy<T> operator-(const Cxy<T>& a)
{
    return {-a.x, -a.y};
}

template <class T> Cxy<T> operator*(const Cxy<T>& a, T s)
{
    return {a.x * s, a.y * s};
}

template <class T> Cxy<T> operator*(T s, const Cxy<T>& a)
{
    return {s * a.x, s * a.y};
}

template <class T> Cxy<T> operator/(const Cxy<T>& a, T s)
{
    return {a.x / s, a.y / s};
}

template <class T> T Dot(const Cxy<T>& a, const Cxy<T>& b)
{
    return a.x * b.x + a.y * b.y;
}

// a.x b.y - a.y b.x: positive when b lies counterclockwise of a.
template <class T> T Cross(const Cxy<T>& a, const Cxy<T>& b)
{
    return a.x * b.y - a.y * b.x;
}

template <class T> T LengthSquared(const Cxy<T>& a)
{
    return a.x * a.x + a.y * a.y;
}

template <class T> T Length(const Cxy<T>& a)
{
    return std::sqrt(LengthSquared(a));
}

// Turned by +90 degrees (counterclockwise).
template <class T> Cxy<T> RotatedLeft(const Cxy<T>& a)
{
    return {-a.y, a.x};
}

// Turned by -90 degrees (clockwise).
template <class T> Cxy<T> RotatedRight(const Cxy<T>& a)
{
    return {a.y, -a.x};
}
