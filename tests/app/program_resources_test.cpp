// The resources of the built programs as Windows reads them: the version that Explorer's
// properties and the installer tools show, and the manifest, which must leave the window as it is.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The whole version resource of a file, empty when it has none.
std::vector<char> VersionInfoOf(const char* path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoA(path, 0, size, info.data())) info.clear();
  return info;
}

// One string of the version resource, in the first language it lists; "<none>" when missing.
std::string VersionString(std::vector<char>& info, const std::string& name) {
  struct Translation {
    WORD language;
    WORD codePage;
  };
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &length) ||
      length < sizeof(Translation)) {
    return "<no translation>";
  }
  const auto* translation = static_cast<const Translation*>(value);
  char key[96];
  wsprintfA(key, "\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage,
            name.c_str());
  if (!VerQueryValueA(info.data(), key, &value, &length) || length == 0) return "<none>";
  return static_cast<const char*>(value);
}

TEST(ProgramResources, VersionComesFromTheProjectVersion) {
  struct Program {
    const char* path;
    const char* fileName;
  };
  for (const Program& program : {Program{QUORVEL_PROGRAM, "quorvel.exe"},
                                 Program{QUORVEL_CLI_PROGRAM, "quorvel-cli.exe"}}) {
    SCOPED_TRACE(program.path);
    std::vector<char> info = VersionInfoOf(program.path);
    ASSERT_FALSE(info.empty()) << "no version resource";

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = MAKELONG(QUORVEL_VERSION_MINOR, QUORVEL_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, QUORVEL_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(VersionString(info, "ProductName"), "Quorvel");
    EXPECT_EQ(VersionString(info, "FileVersion"), QUORVEL_VERSION);
    EXPECT_EQ(VersionString(info, "ProductVersion"), QUORVEL_VERSION);
    EXPECT_EQ(VersionString(info, "OriginalFilename"), program.fileName);
    EXPECT_NE(VersionString(info, "FileDescription").find("Quorvel"), std::string::npos);
  }
}

// The manifest may ask only for things that leave the window unchanged: the common controls of
// version 6 would draw it in the visual style, a DPI setting would scale it.
TEST(ProgramResources, ManifestAsksForNothingTheUserWouldSee) {
  HMODULE program = LoadLibraryExA(QUORVEL_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr) << QUORVEL_PROGRAM;
  HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
  const std::string manifest(bytes, SizeofResource(program, found));
  FreeLibrary(program);

  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("supportedOS"), std::string::npos);
  EXPECT_EQ(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
  EXPECT_EQ(manifest.find("dpiAwareness"), std::string::npos);
}

}  // namespace
