#pragma once
#include <cstdint>

#include "Core/FileTypes.h"
#include "Platform/CString.h"

class CEntityDatabase;

// The parameter of the plans that read or write one file: its name.
inline constexpr std::int32_t kParamFileName = 6807;

// File kinds of the files a project can be opened from, numbered as the
// file-type codes of the loader: 1 IGES, 2 VDA-FS, 3 STL, 4 and 5 archives of
// the other product (versions 3 to 5, and 1 or 2), 6 CL data, 7 RAW, 8 the
// older database, 9 TRI, 10 TTR, 11 HMT, 12 macro, 13 and 14 CATIA V4 and V5,
// 15 Parasolid, 16 the program's own archive, 17 SolidWorks, 18 APT, 19 and
// 20 Marlstone and Veldra parts, 21 STEP. Any thread; nothing is loaded.

// 0 when the content of the file is of the kind of code (1 to 17), else 1;
// for IGES also 2 when the file cannot be opened. Codes 12 to 15 match by the
// extension, 17 by the document kind, 2 and 8 only through an installed reader.
int FileMatchesType(const CString& path, std::int32_t code);

// The first kind (1 to 17) whose content rule the file passes, in the order
// the probes try them, leaving out skipped (0: none); 0 when it passes none.
// Macros and the CATIA and Parasolid kinds pass by their extension alone.
std::int32_t KindOfContent(const CString& path, std::int32_t skipped = 0);

// The kind of the file, by its name and, where the name's kind does not match,
// by its content; 0 when the file is missing or of no recognised kind, after
// telling the user which (TellUser).
std::int32_t ProbeFileType(const CString& path);

// Why a file does not pass the IGES test, where its first lines are IGES
// records but for a section letter (column 73) that is missing or in the
// wrong place; empty for any other file.
CString IGESLayoutFault(const CString& path);

// How the data exchange plans' messages reach the person at the screen; the
// host installs its user-interface service here. Called on any thread, which
// must never wait for an answer.
using UserMessageBox = void (*)(const CEntityDatabase* database, const CString& text);
void InstallUserMessageBox(UserMessageBox box);
// Through the installed box; without one, a log line of level on database
// (the calling thread's when null).
void TellUser(const CEntityDatabase* database, const CString& text, std::int32_t level);
