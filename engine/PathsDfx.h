// Path helpers for Windows paths, which may also be paths of this computer in the lab.
#pragma once

#include <string>

std::string IncludeTrailingBackslash(const std::string& path);
std::string ExcludeTrailingBackslash(const std::string& path);
// The part after the last "\" (or "/"); the whole text when there is none.
std::string ExtractFileName(const std::string& path);
// "C:" of "C:\WINNT", "\\server\share" of a UNC path, "" otherwise.
std::string ExtractFileDrive(const std::string& path);
// A drive letter and ":" at the start: "C:\...".
bool HasDriveLetter(const std::string& path);

// A folder name Windows keeps as it is written: not empty, "." or "..", no
// character a name cannot hold (: * ? " < > | or a control character), no final
// "." or blank (Windows drops those, so "WINDOWS." is the Windows folder), and
// not in the form of a short 8.3 alias ("DOCUME~1"), which would name another
// folder than its text says.
bool DfxIsPlainPathPart(const std::string& part);
// An absolute drive path written one way only: "/" read as "\", doubled
// separators collapsed, no final separator ("C:\" for the root). False when the
// text is no absolute drive path or any of its parts is not plain.
bool DfxNormaliseDrivePath(const std::string& path, std::string& normalised);
// The same for a path of folders below another folder ("Links\Work"): false when
// it starts at a drive or a separator or any part is not plain. "" stays "".
bool DfxNormaliseSubPath(const std::string& path, std::string& normalised);
