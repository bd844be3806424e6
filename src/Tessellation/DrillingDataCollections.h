#pragma once
#include <cstdint>

#include "Tessellation/TessCollections.h"

inline constexpr std::int32_t kTypeDrillingDataCollection = 5098;
inline constexpr std::int32_t kTypeHoleDataCollection = 5057;

// The drilling data a drilling data plan gathered.
class CDrillingDataCollection : public CCompletableCollection
{
public:
    CDrillingDataCollection() : CCompletableCollection(kTypeDrillingDataCollection) {}
};

// The holes of one direction that hole detection found, as drilling data.
class CHoleDataCollection : public CCompletableCollection
{
public:
    CHoleDataCollection() : CCompletableCollection(kTypeHoleDataCollection) {}
};
