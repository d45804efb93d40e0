// The resources of the built executable: version record, manifest, icon.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/Unit1.h"
#include "shell/tray_icon.h"
#include "shell/win_handles.h"

namespace {

std::wstring ProgramPath() {
  std::wstring path = L"Z:";
  for (const char* c = BALANCE_EXE_UNIX_PATH; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return path;
}

std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
  if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) return {};
  return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(Resources, VersionRecordCarriesTheProjectVersionAndNamesTheProgram) {
  const std::wstring path = ProgramPath();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // The setups compare these numbers to refuse a downgrade; Explorer shows the texts.
  const DWORD numbers[] = {BALANCE_VERSION_NUMBERS};
  EXPECT_EQ(fixed->dwFileVersionMS, numbers[0] << 16 | numbers[1]);
  EXPECT_EQ(fixed->dwFileVersionLS, numbers[2] << 16 | numbers[3]);
  EXPECT_EQ(fixed->dwProductVersionMS, numbers[0] << 16 | numbers[1]);
  EXPECT_EQ(fixed->dwProductVersionLS, numbers[2] << 16 | numbers[3]);
  EXPECT_EQ(VersionString(info, L"FileVersion"), L"" BALANCE_VERSION);
  EXPECT_EQ(VersionString(info, L"ProductVersion"), L"" BALANCE_VERSION);
  EXPECT_EQ(VersionString(info, L"ProductName"), L"Orvanta Баланс");
  // Windows shows the description as the process's name in Task Manager and
  // as the sender of every notice.
  EXPECT_EQ(VersionString(info, L"FileDescription"), L"Orvanta Баланс");
}

// An entry of an icon's directory of images, as the resource holds it.
#pragma pack(push, 2)
struct GroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // As data: nothing of the program runs.
    m_module =
        LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(m_module, nullptr);
  }
  void TearDown() override { FreeLibrary(m_module); }

  std::string Bytes(LPCWSTR type, LPCWSTR name) const {
    const HRSRC resource = FindResourceW(m_module, name, type);
    if (!resource) return {};
    const auto* data = static_cast<const char*>(LockResource(LoadResource(m_module, resource)));
    return std::string(data, SizeofResource(m_module, resource));
  }

  // The entries of the program's icon's directory of images; empty when it
  // is not whole.
  std::vector<GroupEntry> IconGroup() const {
    const std::string group = Bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    if (group.size() < 6) return {};
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, sizeof count);
    if (group.size() != 6u + count * sizeof(GroupEntry)) return {};
    std::vector<GroupEntry> entries(count);
    std::memcpy(entries.data(), group.data() + 6, count * sizeof(GroupEntry));
    return entries;
  }

  HMODULE m_module = nullptr;
};

TEST_F(ProgramResources, ManifestAsksForWhatTheProgramNeeds) {
  const std::string manifest = Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty());
  for (const char* wanted :
       {"level=\"asInvoker\"", "Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"", "PerMonitorV2", "true/pm",
        // Supported: Windows 7, 8, 8.1, 10 and 11.
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
    EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
    // The program's own identity names the processor it is built for.
#if defined(_WIN64)
  EXPECT_NE(manifest.find("name=\"Orvanta.Balance\" version=\"" BALANCE_VERSION "\" processorArchitecture=\"amd64\""),
            std::string::npos);
#else
  EXPECT_NE(manifest.find("name=\"Orvanta.Balance\" version=\"" BALANCE_VERSION "\" processorArchitecture=\"x86\""),
            std::string::npos);
#endif
}

TEST_F(ProgramResources, IconHasEverySizeInEveryColourDepth) {
  std::vector<std::pair<int, int>> images;  // size, bits per pixel
  for (const GroupEntry& entry : IconGroup()) images.emplace_back(entry.width == 0 ? 256 : entry.width, entry.bitCount);
  std::vector<std::pair<int, int>> expected;
  for (int size : {16, 32, 48, 64})
    for (int bits : {4, 24, 32}) expected.emplace_back(size, bits);
  expected.emplace_back(256, 32);
  EXPECT_EQ(images, expected);
}

// Windows reads PNG-compressed icon images since Vista, and "the image must
// be in 32bpp ARGB format" (The Old New Thing, "The evolution of the ICO file
// format, part 4"); Wine reads other PNGs too, so only this test tells. The
// 16-colour images stay bitmaps, for displays of that depth.
TEST_F(ProgramResources, IconImagesArePngOf32BitArgbOrSixteenColourBitmaps) {
  const auto bigEndian = [](const std::string& bytes, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3]));
  };
  const std::vector<GroupEntry> entries = IconGroup();
  ASSERT_EQ(entries.size(), 13u);
  for (const GroupEntry& entry : entries) {
    const unsigned size = entry.width == 0 ? 256 : entry.width;
    const std::string image = Bytes(RT_ICON, MAKEINTRESOURCEW(entry.id));
    SCOPED_TRACE(testing::Message() << size << " px, " << entry.bitCount << " bits");
    ASSERT_GE(image.size(), 40u);
    if (entry.bitCount == 4) {
      // A bitmap with its mask: BITMAPINFOHEADER, twice the height, 4 bits.
      BITMAPINFOHEADER header;
      std::memcpy(&header, image.data(), sizeof header);
      EXPECT_EQ(header.biSize, sizeof header);
      EXPECT_EQ(header.biWidth, static_cast<LONG>(size));
      EXPECT_EQ(header.biHeight, static_cast<LONG>(2 * size));
      EXPECT_EQ(header.biBitCount, 4);
      continue;
    }
    // PNG signature, then IHDR: width, height, bit depth 8, colour type 6
    // (red, green, blue and alpha).
    ASSERT_EQ(image.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    ASSERT_EQ(image.compare(12, 4, "IHDR"), 0);
    EXPECT_EQ(bigEndian(image, 16), size);
    EXPECT_EQ(bigEndian(image, 20), size);
    EXPECT_EQ(image[24], 8);
    EXPECT_EQ(image[25], 6);
  }
}

// The width and height of an icon's colour image.
SIZE IconSize(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return SIZE{};
  BITMAP colour{};
  GetObjectW(info.hbmColor, sizeof colour, &colour);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return SIZE{colour.bmWidth, colour.bmHeight};
}

TEST_F(ProgramResources, TheShellGetsTheIconAtTheSmallIconSize) {
  // The notification area shows small icons (SM_CXSMICON); a large one would
  // be shrunk by the shell, blurred.
  const HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  SIZE given{};
  {
    const auto shellCall = [&](DWORD message, NOTIFYICONDATAW& data) {
      if (message == NIM_ADD && (data.uFlags & NIF_ICON)) given = IconSize(data.hIcon);
      return message == NIM_ADD;
    };
    // The program's file is loaded as data here, not as this process's own.
    static HMODULE programFile;
    programFile = m_module;
    const auto load = [](int size) { return shell::LoadTrayIcon(programFile, size); };
    shell::TrayIcon icon(owner, 1, 2, load, L"hint", shellCall, [](HWND, UINT) { return true; });
  }
  DestroyWindow(owner);
  // The task bar is on this process's one monitor, at the system's dpi.
  EXPECT_EQ(given.cx, GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(given.cy, GetSystemMetrics(SM_CYSMICON));
}

TEST_F(ProgramResources, TheTrayIconLoadsAtEverySmallIconSize) {
  // The small icon at 100, 125, 150, 200 and 250 %: the resource's own image
  // where it has one, else a larger one scaled down.
  for (const int size : {16, 20, 24, 32, 40}) {
    const shell::UniqueIcon icon(shell::LoadTrayIcon(m_module, size));
    ASSERT_TRUE(icon) << size << " px";
    const SIZE loaded = IconSize(icon.Get());
    EXPECT_EQ(loaded.cx, size);
    EXPECT_EQ(loaded.cy, size);
  }
}

}  // namespace
