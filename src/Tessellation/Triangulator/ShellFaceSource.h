#pragma once

class EvaBase;
class EvaTrimmedSurface;

// Whether the face that the evaluator evaluates is listed by a shell. The
// reader that knows shells answers it and installs it at load; the
// triangulator only asks, so that a face of a closed shell is oriented by
// its box sides and not by its loops' direction.
using ShellFaceSource = bool (*)(const EvaBase& face);

void InstallShellFaceSource(ShellFaceSource source);
// The installed source; null before the load installs one.
ShellFaceSource InstalledShellFaceSource();

// The trimmed surface is an IGES face that a shell refers to. Only a face
// can be one; while no source is installed, none is.
bool IsShellFace(const EvaTrimmedSurface& surface);
