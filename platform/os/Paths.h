#pragma once
// Windows paths as the system's texts write them ("C:\Temp\Log.txt",
// "\" separators, file names beside the executable in any letter case), mapped
// to this machine in one place.
//
// Mapping rules, in order:
//   - "C:\Temp" (any case, any drive letter) and what lies below it: the
//     temporary folder (tempRoot());
//   - any other "X:\..." path: below driveRoot()/x/...;
//   - "\\server\share\...": below driveRoot()/unc/server/share/...;
//   - a path that already is a local absolute path ("/..."): unchanged;
//   - a relative path: relative to the executable's folder (exeDir()).
// "\" becomes "/"; "." and ".." are resolved, and a ".." that would climb
// above the mapped root is refused with an error (a text must not reach
// outside the folder it names).
#include <QString>

namespace os {

// The folder of the running executable (tests may replace it).
QString exeDir();
void setExeDir(const QString& dir);  // empty restores the real one

// Where "C:\Temp" lands (default: the system's temporary folder).
QString tempRoot();
void setTempRoot(const QString& dir);  // empty restores the default

// Where other drive paths land (default: <home>/.zelt/drives).
QString driveRoot();
void setDriveRoot(const QString& dir);

// Maps a Windows (or local) path to a local one. Throws Exception on a path
// that climbs above its root. An empty text stays empty.
QString mapPath(const QString& path);

// True when the text is a Windows-style path (drive letter, UNC or "\").
bool isWindowsPath(const QString& path);

// Finds a file in a folder ignoring letter case, as the Windows file system
// would: the exact name when it exists, otherwise the first entry (in name
// order) whose name matches ignoring case. Empty when there is none. Each
// component of a relative name ("Sub\File.txt") is matched the same way.
QString findFileNoCase(const QString& dir, const QString& relativeName);

// A file beside the executable, named in any letter case; empty when missing.
QString fileBesideExe(const QString& relativeName);

// The executable's file name without folder ("Comissoes.exe" style callers
// compare it upper-cased).
QString exeFileName();

}  // namespace os
