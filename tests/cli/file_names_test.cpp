// The names the command line saves files under: each rule under the POSIX and the Windows rules,
// whole paths, and the numbers that keep the files of one run apart. Built for Windows, the test
// also creates every Windows result on the file system, folders included, and reads it back: a
// name that Windows changed, refused, read as a device or as an alternate data stream shows there.
#include "cli/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli.h"
#include "support/fake_share_service.h"
#include "support/fake_shares.h"
#include "support/wine.h"
#endif

namespace quorvel::cli {
namespace {

// The long names of the tables are built here; a piece of several bytes such as "测" adds its full
// byte length each time.
std::string Repeat(std::string_view piece, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += piece;
  return repeated;
}

// One input name, with what SafeName should give under each set of rules.
struct NameCase {
  const char* what;
  std::string name;
  std::string posix;
  std::string windows;
};

// Under Windows rules, each of : ? * < > | " becomes its full-width form, and trailing dots and
// spaces are dropped. A device name gets "_" in front, in any case, with an extension, after that
// trim ("PRN." gives "_PRN"), or as a port with a superscript digit. COM10, LPT and "a CON" are
// not devices. POSIX keeps all of these. Names that trim to nothing, such as "..." or "   ",
// become "download" under Windows only.
std::vector<NameCase> NameCases() {
  return {
      {"a Chinese name", "测试文件.txt", "测试文件.txt", "测试文件.txt"},
      {"colon", "a:b.txt", "a:b.txt", "a：b.txt"},
      {"question mark", "what?.txt", "what?.txt", "what？.txt"},
      {"star", "star*.txt", "star*.txt", "star＊.txt"},
      {"angle brackets", "<angle>.txt", "<angle>.txt", "＜angle＞.txt"},
      {"pipe", "pipe|.txt", "pipe|.txt", "pipe｜.txt"},
      {"double quote", "quote\".txt", "quote\".txt", "quote＂.txt"},
      {"trailing dot", "name.", "name.", "name"},
      {"trailing dots and spaces", "name. . ", "name. . ", "name"},
      {"dots and spaces inside", " a. b .txt", " a. b .txt", " a. b .txt"},
      {"only dots", "...", "...", "download"},
      {"only spaces", "   ", "   ", "download"},
      {"device", "CON", "CON", "_CON"},
      {"device with an extension", "CON.txt", "CON.txt", "_CON.txt"},
      {"device in lower case with two extensions", "nul.tar.gz", "nul.tar.gz", "_nul.tar.gz"},
      {"device, spaces, extension", "Aux  .txt", "Aux  .txt", "_Aux  .txt"},
      {"device left by a trailing dot", "PRN.", "PRN.", "_PRN"},
      {"port COM1", "COM1.log", "COM1.log", "_COM1.log"},
      {"port lpt9", "lpt9", "lpt9", "_lpt9"},
      {"the console's output", "conout$.txt", "conout$.txt", "_conout$.txt"},
      {"port with a superscript digit", "COM¹.txt", "COM¹.txt", "_COM¹.txt"},
      {"longer than a device", "CONSOLE.txt", "CONSOLE.txt", "CONSOLE.txt"},
      {"port 10", "COM10.txt", "COM10.txt", "COM10.txt"},
      {"port without a number", "LPT.txt", "LPT.txt", "LPT.txt"},
      {"device inside a name", "a CON.txt", "a CON.txt", "a CON.txt"},
      {"slash, backslash, controls", "a/b\\c\r\n\x7F", "a_b_c___", "a_b_c___"},
      {"empty", "", "download", "download"},
      {"dot dot", "..", "download", "download"},
      {"300 letters, cut before the extension", Repeat("a", 300) + ".txt",
       Repeat("a", 251) + ".txt", Repeat("a", 251) + ".txt"},
      {"300 Chinese characters (3 bytes, 1 UTF-16 unit each)", Repeat("测", 300) + ".txt",
       Repeat("测", 83) + ".txt", Repeat("测", 251) + ".txt"},
      {"300 emoji (4 bytes, 2 UTF-16 units each)", Repeat("😀", 300), Repeat("😀", 63),
       Repeat("😀", 127)},
      {"a cut that would split a character", "a" + Repeat("测", 100), "a" + Repeat("测", 84),
       "a" + Repeat("测", 100)},
      {"a long tail after the dot is no extension", "a." + Repeat("x", 300),
       "a." + Repeat("x", 253), "a." + Repeat("x", 253)},
      {"a cut leaving spaces at the end", "a" + Repeat(" ", 300) + "b", "a" + Repeat(" ", 254),
       "a"},
      {"a cut leaving a device", "CON" + Repeat(" ", 300) + "x", "CON" + Repeat(" ", 252), "_CON"},
      {"bytes that are not UTF-8", "a\xFF\xC3.txt\xE6\xB5", "a\xFF\xC3.txt\xE6\xB5",
       "a\uFFFD\uFFFD.txt\uFFFD\uFFFD"},
      {"a surrogate written in UTF-8", "\xED\xA0\x80.txt", "\xED\xA0\x80.txt",
       "\uFFFD\uFFFD\uFFFD.txt"},
  };
}

// POSIX counts UTF-8 bytes and Windows counts UTF-16 units, both up to 255, cutting only between
// characters and before a short extension. So 300 "测" plus ".txt" keeps 83 under POSIX (249+4
// bytes; 84 would make 256) and 251 under Windows (251+4 units). 300 emoji keep 63 (252 bytes) and
// 127 (254 units). A cut name is trimmed again, so "a", 300 spaces and "b" ends as "a" under
// Windows.
TEST(SafeName, MakesANameThatEachRulesTake) {
  for (const NameCase& c : NameCases()) {
    EXPECT_EQ(SafeName(c.name, NameRules::kPosix), c.posix) << c.what;
    // A result given again must come back unchanged, so a name already made safe, such as "_CON"
    // or "a：b.txt", passes through a second time as it is.
    EXPECT_EQ(SafeName(c.posix, NameRules::kPosix), c.posix) << c.what << ", given again";
    // Bytes that are not UTF-8 stay under POSIX but become U+FFFD under Windows, one per byte in
    // these cases: "\xFF", the cut-off "\xC3" and the trailing "\xE6\xB5" give four, and the three
    // bytes of an encoded surrogate give three.
    EXPECT_EQ(SafeName(c.name, NameRules::kWindows), c.windows) << c.what;
    EXPECT_EQ(SafeName(c.windows, NameRules::kWindows), c.windows) << c.what << ", given again";
  }
}

// A whole path, split at "/", with each component made safe by the same rules.
struct PathCase {
  const char* what;
  std::string path;
  std::string posix;
  std::string windows;
};

// Empty components vanish, so "/a//b/" is "a/b" and "///" falls back to "download". "." and ".."
// are never resolved but become "download" one component at a time, so "./a/../b" stays inside. A
// backslash stays within its component as "_". Under Windows each folder gets the name rules too:
// "dir." loses its dot and "CON" becomes "_CON".
std::vector<PathCase> PathCases() {
  return {
      {"a share's path", "照片/2024/a:b.txt", "照片/2024/a:b.txt", "照片/2024/a：b.txt"},
      {"every folder too", "dir./CON/what?/x", "dir./CON/what?/x", "dir/_CON/what？/x"},
      {"empty components are dropped", "/a//b/", "a/b", "a/b"},
      {"nothing but slashes", "///", "download", "download"},
      {"empty", "", "download", "download"},
      {"dot and dot dot stay inside", "./a/../b", "download/a/download/b", "download/a/download/b"},
      {"a backslash is no separator", "a\\..\\b", "a_.._b", "a_.._b"},
  };
}

TEST(SafePath, MakesEachComponentSafe) {
  for (const PathCase& c : PathCases()) {
    EXPECT_EQ(SafePath(c.path, NameRules::kPosix), c.posix) << c.what;
    EXPECT_EQ(SafePath(c.path, NameRules::kWindows), c.windows) << c.what;
    // Only the Windows result is given again here; "download/a/download/b" and "dir/_CON/what？/x"
    // must come back unchanged.
    EXPECT_EQ(SafePath(c.windows, NameRules::kWindows), c.windows) << c.what << ", given again";
  }
}

// Only the exact lower-case words are accepted; other case, a trailing space, an empty string or
// another system's name gives nullopt. NativeNameRules follows the platform the code is built for.
TEST(NameRules, ParsesTheTwoNamesOnly) {
  EXPECT_EQ(ParseNameRules("windows"), NameRules::kWindows);
  EXPECT_EQ(ParseNameRules("posix"), NameRules::kPosix);
  for (const char* other : {"", "Windows", "POSIX", "linux", "windows "}) {
    EXPECT_EQ(ParseNameRules(other), std::nullopt) << other;
  }
#ifdef _WIN32
  EXPECT_EQ(NativeNameRules(), NameRules::kWindows);
#else
  EXPECT_EQ(NativeNameRules(), NameRules::kPosix);
#endif
}

// The paths of one run, as asked for, and as given by SavePaths under both rules.
struct RunCase {
  const char* what;
  std::vector<std::string> asked;
  std::vector<std::string> posix;
  std::vector<std::string> windows;
};

// A repeated path gets " (n)" before its last extension, or at the end, also for ".bashrc",
// starting at 2. Under Windows the comparison ignores case, including Ä/ä, ΣΑΣ/σας and the Kelvin
// sign against "k"; the later name takes the number but keeps its own spelling. Paths are made
// safe before they are compared, so "a:b.txt" and "a：b.txt" clash under Windows only, and "a\\b"
// and "a_b" clash under both.
std::vector<RunCase> RunCases() {
  // The number is fitted within 255: a second 300-letter name keeps 247 letters, as 247 + " (2)" +
  // ".txt" is 255. Under POSIX the Chinese one keeps 82 characters (246 + 8 = 254 bytes), since 83
  // would need 257.
  const std::string long300 = Repeat("a", 300) + ".txt";
  const std::string chinese300 = Repeat("测", 300) + ".txt";
  // A number skips names already claimed, so after a real "a (2).txt" the copy gets "a (3)". A
  // real "a (2).txt" asked for after the copy took that name becomes "a (2) (2).txt". A folder
  // cannot share a name with a file, so the folder "x" after the file "x" becomes "x (2)". Under
  // Windows, "X/z.txt" then joins that same "x (2)" folder in its first spelling, and a file "X"
  // after both "x" and "x (2)" gets "X (3)".
  return {
      {"the same name three times",
       {"a.txt", "a.txt", "a.txt"},
       {"a.txt", "a (2).txt", "a (3).txt"},
       {"a.txt", "a (2).txt", "a (3).txt"}},
      {"names that only differ in case",
       {"A.txt", "a.txt", "Ä.txt", "ä.txt", "ΣΑΣ.txt", "σας.txt", "\u212A.txt", "k.txt"},
       {"A.txt", "a.txt", "Ä.txt", "ä.txt", "ΣΑΣ.txt", "σας.txt", "\u212A.txt", "k.txt"},
       {"A.txt", "a (2).txt", "Ä.txt", "ä (2).txt", "ΣΑΣ.txt", "σας (2).txt", "\u212A.txt",
        "k (2).txt"}},  // the Kelvin sign, which Wine takes for "k"
      {"names made one by making them safe",
       {"a:b.txt", "a：b.txt", "name.", "name", "CON", "_CON", "a\\b", "a_b"},
       {"a:b.txt", "a：b.txt", "name.", "name", "CON", "_CON", "a_b", "a_b (2)"},
       {"a：b.txt", "a：b (2).txt", "name", "name (2)", "_CON", "_CON (2)", "a_b", "a_b (2)"}},
      {"the number goes before the last extension, or at the end",
       {"a.tar.gz", "a.tar.gz", "README", "README", ".bashrc", ".bashrc"},
       {"a.tar.gz", "a.tar (2).gz", "README", "README (2)", ".bashrc", ".bashrc (2)"},
       {"a.tar.gz", "a.tar (2).gz", "README", "README (2)", ".bashrc", ".bashrc (2)"}},
      {"a real file with a number, asked for before the copy",
       {"a.txt", "a (2).txt", "a.txt"},
       {"a.txt", "a (2).txt", "a (3).txt"},
       {"a.txt", "a (2).txt", "a (3).txt"}},
      {"a real file with a number, asked for after the copy",
       {"a.txt", "a.txt", "a (2).txt"},
       {"a.txt", "a (2).txt", "a (2) (2).txt"},
       {"a.txt", "a (2).txt", "a (2) (2).txt"}},
      {"the same name in two folders",
       {"a/x.txt", "b/x.txt"},
       {"a/x.txt", "b/x.txt"},
       {"a/x.txt", "b/x.txt"}},
      {"folders that only differ in case are one folder on Windows",
       {"Photos/x.txt", "photos/x.txt", "photos/y.txt"},
       {"Photos/x.txt", "photos/x.txt", "photos/y.txt"},
       {"Photos/x.txt", "Photos/x (2).txt", "Photos/y.txt"}},
      {"a folder where a file is",
       {"x", "x/y.txt", "X/z.txt"},
       {"x", "x (2)/y.txt", "X/z.txt"},
       {"x", "x (2)/y.txt", "x (2)/z.txt"}},
      {"a file where a folder is",
       {"x/y.txt", "x", "X"},
       {"x/y.txt", "x (2)", "X"},
       {"x/y.txt", "x (2)", "X (3)"}},
      {"300 letters twice: the number stays within 255",
       {long300, long300},
       {Repeat("a", 251) + ".txt", Repeat("a", 247) + " (2).txt"},
       {Repeat("a", 251) + ".txt", Repeat("a", 247) + " (2).txt"}},
      {"300 Chinese characters twice",
       {chinese300, chinese300},
       {Repeat("测", 83) + ".txt", Repeat("测", 82) + " (2).txt"},
       {Repeat("测", 251) + ".txt", Repeat("测", 247) + " (2).txt"}},
      {"a path is made safe before it is claimed",
       {"/d//a?.txt", "d/a？.txt"},
       {"d/a?.txt", "d/a？.txt"},
       {"d/a？.txt", "d/a？ (2).txt"}},
  };
}

// All paths go through one SavePaths, since each Claim depends on the paths claimed before it; the
// two "real file with a number" cases show that the same names in another order give other
// results.
std::vector<std::string> ClaimAll(const std::vector<std::string>& asked, NameRules rules) {
  SavePaths paths(rules);
  std::vector<std::string> given;
  for (const std::string& path : asked) given.push_back(paths.Claim(path));
  return given;
}

TEST(SavePaths, GivesEachFileOfARunAPathOfItsOwn) {
  for (const RunCase& c : RunCases()) {
    EXPECT_EQ(ClaimAll(c.asked, NameRules::kPosix), c.posix) << c.what;
    EXPECT_EQ(ClaimAll(c.asked, NameRules::kWindows), c.windows) << c.what;
  }
}

// Under Windows, "A.TXT" and "a.txt" are one name, so 999 more claims alternating between them
// must each get the next number in their own spelling, up to 1000, without a number repeating or
// restarting.
TEST(SavePaths, ManyEqualNamesEachGetTheNextNumber) {
  SavePaths paths(NameRules::kWindows);
  EXPECT_EQ(paths.Claim("a.txt"), "a.txt");
  for (int number = 2; number <= 1000; ++number) {
    const bool upper = number % 2 != 0;
    ASSERT_EQ(paths.Claim(upper ? "A.TXT" : "a.txt"),
              upper ? "A (" + std::to_string(number) + ").TXT"
                    : "a (" + std::to_string(number) + ").txt");
  }
}

#ifdef _WIN32

// The first call gives the length in UTF-16 units and the second fills the sized buffer; with
// MB_ERR_INVALID_CHARS, input that is not UTF-8 makes the size 0 and so gives an empty string.
std::wstring Wide(std::string_view utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                       static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), size);
  return wide;
}

// Converts back the same way, for the names FindFirstFileW reports, so that they compare with the
// UTF-8 paths expected.
std::string Utf8(std::wstring_view wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// `path` as Windows is given it: as it is, so that Windows reads it by its own rules for names
// (trailing dots, devices, streams), unless it is too long for that; a 255-unit name in the temp
// folder is, and goes with "\\?\" (which still holds each component to 255 units).
std::wstring Win32Path(const std::wstring& path) {
  return path.size() < MAX_PATH - 12 ? path : L"\\\\?\\" + path;
}

// What a folder on the disk holds, by path below it: a file's bytes, or "(folder)".
using Listing = std::map<std::string, std::string>;

// Reads 4096 bytes at a time until ReadFile fails or reads nothing. A file that cannot be opened
// gives a text with the error code instead, so the listing comparison shows which path failed.
std::string ReadWhole(const std::wstring& path) {
  const HANDLE file = CreateFileW(Win32Path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(cannot open: " + std::to_string(GetLastError()) + ")";
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  CloseHandle(file);
  return bytes;
}

// Everything below `folder`, read through FindFirstFileW, with the names it gives.
void List(const std::wstring& folder, const std::string& below, Listing& listing) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW(Win32Path(folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::string path = below.empty() ? Utf8(name) : below + "/" + Utf8(name);
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      listing[path] = "(folder)";
      List(folder + L"\\" + name, path, listing);
    } else {
      listing[path] = ReadWhole(folder + L"\\" + name);
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

// Empties each folder depth first, deleting its files, then removes the folder itself; failures
// are not reported.
void RemoveAll(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW(Win32Path(folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveAll(path);
      } else {
        DeleteFileW(Win32Path(path).c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(Win32Path(folder).c_str());
}

// A new empty folder in the temp folder, removed with all it holds at the end.
class TempFolder {
 public:
  TempFolder() {
    // The counter and the process id keep the folders of one process, and of processes running
    // side by side, apart.
    static int count = 0;
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp) + L"quorvel-names-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++count);
    // A failure is only recorded; the creations that follow then fail with messages of their own.
    if (!CreateDirectoryW(path_.c_str(), nullptr)) ADD_FAILURE() << "cannot make the temp folder";
  }
  ~TempFolder() { RemoveAll(path_); }
  // Copying is deleted so that the folder is removed by one destructor only.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

// The file or folder at `path` (with "/") below the folder `root`.
std::wstring Below(const std::wstring& root, const std::string& path) {
  // Only "/" is turned into "\\"; Win32Path adds the long-path prefix where the result is used.
  std::wstring below = root + L"\\";
  for (const wchar_t c : Wide(path)) below += c == L'/' ? L'\\' : c;
  return below;
}

// Whether the file system can hold `path` where the test runs. Under Wine the files are the Linux
// file system's, whose names are at most 255 bytes of UTF-8: a name of 255 UTF-16 units that
// Windows takes can be longer (251 Chinese characters are 757 bytes).
bool CanHold(const std::string& path) {
  // Elsewhere every path is taken as it is.
  if (!testing_support::RunningUnderWine()) return true;
  // Components are measured in UTF-8 bytes, with "start <= size" so that the last one counts too:
  // for "ab/c", "ab" is 2 and "c" is 1, and then start passes the end.
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end - start > 255) return false;
    start = end + 1;
  }
  return true;
}

// Each of `paths` created below `root` with CreateFileW as a new file (its folders first) that
// holds its own path; the listing that should then be there.
Listing CreateAll(const std::wstring& root, const std::vector<std::string>& paths) {
  Listing expected;
  for (const std::string& path : paths) {
    // A path Wine cannot hold is left out of both the files made and the listing expected.
    if (!CanHold(path)) continue;
    // Each parent folder is made in order; ERROR_ALREADY_EXISTS is expected, because paths of one
    // run share folders.
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      const std::string folder = path.substr(0, slash);
      if (!CreateDirectoryW(Win32Path(Below(root, folder)).c_str(), nullptr) &&
          GetLastError() != ERROR_ALREADY_EXISTS) {
        ADD_FAILURE() << "cannot make the folder " << folder << ": error " << GetLastError();
      }
      expected[folder] = "(folder)";
    }
    // CREATE_NEW fails when the name already exists, so two paths that Windows takes as one are
    // reported instead of one overwriting the other.
    const HANDLE file = CreateFileW(Win32Path(Below(root, path)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "cannot make the file " << path << ": error " << GetLastError();
      continue;
    }
    DWORD written = 0;
    // The file holds its own path, so the listing shows which asked-for path ended up under each
    // name.
    WriteFile(file, path.data(), static_cast<DWORD>(path.size()), &written, nullptr);
    CloseHandle(file);
    expected[path] = path;
  }
  return expected;
}

// The listings are equal only if each path became exactly the file and folders asked for, under
// the same names.
void ExpectWindowsTakesThemAsTheyAre(const std::vector<std::string>& paths, const char* what) {
  const TempFolder folder;
  const Listing expected = CreateAll(folder.path(), paths);
  Listing found;
  List(folder.path(), "", found);
  EXPECT_EQ(found, expected) << what;
}

TEST(WindowsFileSystem, TakesEveryNameAsItIs) {
  // The names of the table as the files of one run, so that those made one ("download") are
  // kept apart as they would be.
  std::vector<std::string> names;
  for (const NameCase& c : NameCases()) names.push_back(c.name);
  ExpectWindowsTakesThemAsTheyAre(ClaimAll(names, NameRules::kWindows), "names");

  // "" and "///" both become "download" and are numbered in the same way.
  std::vector<std::string> paths;
  for (const PathCase& c : PathCases()) paths.push_back(c.path);
  ExpectWindowsTakesThemAsTheyAre(ClaimAll(paths, NameRules::kWindows), "paths");

  // Each run's Windows results are already distinct, and each run gets a folder of its own.
  for (const RunCase& c : RunCases()) ExpectWindowsTakesThemAsTheyAre(c.windows, c.what);
}

// A folder share whose names Windows cannot take, resolved by the program: every path its JSON
// gives as "saved_as" (the path the exports and aria2 save under) is a file of its own there.
TEST(WindowsFileSystem, TakesEveryPathAFolderShareIsSavedUnder) {
  // The tree pairs names that collide once made safe: "a:b.txt" and "a_b.txt", "CON.txt" and
  // "con.TXT", "A.txt" and "a.txt". Devices and bad characters appear in folders too.
  testing_support::FakeShareService service;
  const std::string url =
      service.AddShare(testing_support::FakeShare{.id = "WindowsNames",
                                                  .tree = {{"a:b.txt", "1"},
                                                           {"a_b.txt", "2"},
                                                           {"what?.txt", "3"},
                                                           {"star*.txt", "4"},
                                                           {"<angle>.txt", "5"},
                                                           {"pipe|.txt", "6"},
                                                           {"quote\".txt", "7"},
                                                           {"dot.", "8"},
                                                           {"space ", "9"},
                                                           {"CON.txt", "10"},
                                                           {"con.TXT", "11"},
                                                           {"LPT9", "12"},
                                                           {"A.txt", "13"},
                                                           {"a.txt", "14"},
                                                           {"AUX/nul.txt", "15"},
                                                           {"folder. /x?.txt", "16"},
                                                           {"照片:2024/b.jpg", "17"}}});
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  const Console console{.in = in, .out = out, .err = err};
  const std::vector<std::string> args = {"--json", "--names", "windows", url};
  // With --json, each file gives one JSON line that carries its "saved_as".
  ASSERT_EQ(RunCli(args, console, Text(service.ApiHost())), kExitOk) << err.str();
  std::vector<std::string> saved;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    saved.push_back(nlohmann::json::parse(line)["saved_as"].get<std::string>());
  }
  // One line for each of the 17 files of the tree, none merged or dropped.
  ASSERT_EQ(saved.size(), 17u);
  ExpectWindowsTakesThemAsTheyAre(saved, "a folder share");
}

#endif

}  // namespace
}  // namespace quorvel::cli
