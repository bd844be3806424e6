#pragma once
#include "Core/ValueList.h"
#include "Platform/CString.h"

// Packs a sorted set of disk files into one new zip file, each stored under its bare name and
// compressed at the highest level. Answers true when the whole archive was
// written; false, leaving no zip file, when the set is empty, a file cannot
// be read or the archive cannot be written. Of two files with the same bare
// name the first is packed and the second passed over. Any thread may call
// it; the files are read while the call lasts.
bool ZipFileSet(const CString& zipPath, const MSet<CString>& paths);
