#pragma once
#include "Core/ValueList.h"
#include "Platform/CString.h"
#include "Core/SettingsStore.h"

// The plan defaults profiles in the settings: under the kernel key,
// 9\Settings\PlanDefaults holds "DefaultPlanDefaults" and one key per
// profile; a profile holds one key per plan type, named from the type number,
// whose string values are parameter texts by parameter name. Reading only;
// any thread may call these.

// The settings key path of the profiles, or of one profile.
CString PlanDefaultsKeyPath();
CString PlanDefaultsProfileKeyPath(const CString& profileName);

// Appends every non-empty string value of the key, names and texts at the
// same positions.
void ReadPlanDefaultValues(const SSettingsKey& key, StringList& names, StringList& texts);
// Appends one value when it is a string whose text (up to its first null) is
// not empty.
void ReadPlanDefaultValue(const CString& name, const SSettingsValue& value, StringList& names,
                          StringList& texts);

// Every profile name of both hives once, in ascending ordinal order.
void ListPlanDefaultsProfiles(StringList& profiles);
// Adds the names of the key's subkeys when the key is in that hive.
void ListSubkeysOfHive(ESettingsHive hive, const CString& keyPath, StringList& names);
void ReadSubkeyNames(const SSettingsKey& key, StringList& names);
// Sorted list: inserted in order unless present; unsorted: appended.
void AddSubkeyName(const CString& name, StringList& names);
