// The resources of the built programs as Windows reads them: the version that Explorer's
// properties and the installer tools show, the manifest, and the icon's images.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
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
  for (const Program& program :
       {Program{QUORVEL_PROGRAM, "quorvel.exe"}, Program{QUORVEL_CLI_PROGRAM, "quorvel-cli.exe"}}) {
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

// The manifest of the window program, as Windows reads it from the file.
std::string ManifestOf(const char* path) {
  HMODULE program = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (program == nullptr) return {};
  std::string manifest;
  constexpr WORD kManifest = 24;  // RT_MANIFEST
  const HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(kManifest));
  if (found != nullptr) {
    manifest.assign(static_cast<const char*>(LockResource(LoadResource(program, found))),
                    SizeofResource(program, found));
  }
  FreeLibrary(program);
  return manifest;
}

// Per-monitor DPI awareness with the declarations of older systems after it, and the common
// controls of version 6 for the visual style; nothing more that the user would see.
TEST(ProgramResources, ManifestAsksForPerMonitorDpiAwarenessAndTheCommonControlsOfVersion6) {
  const std::string manifest = ManifestOf(QUORVEL_PROGRAM);
  ASSERT_FALSE(manifest.empty()) << QUORVEL_PROGRAM;
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("supportedOS"), std::string::npos);
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  EXPECT_EQ(manifest.find("gdiScaling"), std::string::npos);  // no bitmap stretching
}

// An entry of an icon group resource, as the resource compiler writes it.
#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitsPerPixel;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// The window asks for its big and small icons at the sizes of its DPI: the icon has an image of
// each size for 100 % to 200 % in steps of 25 %, so that none is stretched there.
TEST(ProgramResources, TheIconHasAnImageForEverySizeFrom100To200Percent) {
  HMODULE program = LoadLibraryExA(QUORVEL_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr) << QUORVEL_PROGRAM;
  std::vector<int> sizes;
  if (HRSRC found = FindResourceA(program, "DEFAULT_ICON", MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
      found != nullptr) {
    const auto* group = static_cast<const WORD*>(LockResource(LoadResource(program, found)));
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(group + 3);
    for (WORD i = 0; i < group[2]; ++i) {
      if (entries[i].bitsPerPixel == 32) sizes.push_back(entries[i].width);
    }
  }
  FreeLibrary(program);
  for (int percent = 100; percent <= 200; percent += 25) {
    for (int size : {32 * percent / 100, 16 * percent / 100}) {
      EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end())
          << size << " pixels, at " << percent << " %";
    }
  }
}

}  // namespace
