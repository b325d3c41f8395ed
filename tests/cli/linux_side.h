// The Linux side of the command line's tests: Linux programs (sh, aria2c, curl) started from the
// test, and the files they write. The Windows test program under Wine starts the same Linux
// programs, which Wine runs as Unix programs, and reaches their files through Wine's drive Z:,
// the Unix root. Paths here are Unix paths in UTF-8.
//
//   const std::string folder = MakeFolder();                  // "/tmp/quorvel-test-..."
//   RunShell("cd " + folder + " && curl -o f http://...");    // 0: it worked
//   ReadFile(folder + "/f");                                   // the bytes curl saved
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

// Starts `command` with /bin/sh, its standard streams on /dev/null so that it holds none of the
// test's, and does not wait for it. The process id on Linux; -1 under Wine, which gives none.
long StartShell(const std::string& command);

// Runs `command` with /bin/sh, its standard streams on /dev/null, and waits (two minutes at most)
// for it to end. Its exit status; -1 when it could not be started or did not end in time.
int RunShell(const std::string& command);

// A new empty folder under /tmp.
std::string MakeFolder();

// Removes the folder and everything in it.
void RemoveFolder(const std::string& folder);

// The file's bytes, or nothing when there is no such file.
std::optional<std::string> ReadFile(const std::string& path);

// Writes `bytes` to the file, replacing it; whether that worked.
bool WriteFile(const std::string& path, const std::string& bytes);

// The names of the entries of `folder`, sorted; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace quorvel::cli
