#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Tessellation/TessCollections.h"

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
