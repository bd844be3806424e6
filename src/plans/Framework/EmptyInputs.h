#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Core/EntityKey.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CParameterDefinition;
class CPlanBase;

// The plan's parameters that a parameter's text calls (a name of one of
// the definitions, then "("), other than self, in the order they first
// appear: the inputs a text reads, and the values a derived default was
// computed from.
std::vector<std::int32_t>
ParametersCalledIn(const CString& text, std::int32_t self,
                   const std::map<std::int32_t, CParameterDefinition>& definitions);

// Whether an input key gives a plan nothing to read: no key, a collection
// without members, or a plan without outputs.
bool InputHoldsNothing(CEntityDatabase& database, CEntityKey key);

// An input the plan's own parameter texts test for absence ("IsNullKey("
// the input's name "()"): one the plan can do without.
bool IsOptionalInput(const CPlanBase& plan, const CString& name);

// The inputs a failure to find a record blames, by name in declaration
// order: those of the plan's inputs that hold nothing and are not filled
// (filled may be empty). Where some of them were given a key, those alone;
// else those the plan's own parameter texts do not test for absence
// ("IsNullKey(" the input's name "()"), which a plan can do without, unless
// no other is left. A failure that knows the parameter whose record it
// missed (failedRead, else 0) blames alone those of them the parameter is or
// its text calls, itself or through the parameters it calls, where there
// are any, and none where the inputs it reads all hold something: the
// record was missing inside them. Reads the plan and its inputs; any thread
// holding no write reference to them.
std::vector<CString> EmptyInputNames(CEntityDatabase& database, const CPlanBase& plan,
                                     const std::function<bool(const CString&)>& filled = {},
                                     std::int32_t failedRead = 0);

// What an input of the name must hold, as a macro gives it ("the boundaries
// to keep the passes to (a Boundaries plan, as BoundaryPlan makes)"); a plan's
// output for a name without words of its own.
CString WhatInputHolds(const CString& name);

// What to give each of the empty inputs, by name, that left a record missing:
// one sentence for each. Without names, "Record is not of expected type."
CString RecordMissingText(const std::vector<CString>& emptyInputs);
