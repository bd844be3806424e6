#pragma once

// The user's texts of the archive errors that record readers raise.
inline constexpr const char* kArchiveNewerVersionText =
    "This archive was created with a newer version of the software or is corrupt. Some or all "
    "of the archive has not been read.";
inline constexpr const char* kArchiveTooShortText =
    "The archive file is too short. Some or all of the entities have not been read.";
inline constexpr const char* kArchiveCorruptText =
    "The archive file is corrupt. Some or all of the archive has not been read.";
