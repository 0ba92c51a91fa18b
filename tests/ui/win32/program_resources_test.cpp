// The three programs carry their resources: a manifest that keeps them
// from the VirtualStore, asks for the current controls and scales them for
// each monitor; their version; and an icon for each window.

#include "platform/code_page.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `name` is also the file name expected in the version resource, without its ".exe" and with its
// case as written. `window` says whether the program must have an icon or must have none.
struct Program {
    const char* path;
    const char* name;
    bool window;
};

const Program kPrograms[] = {
    {PACKSMITH, "packsmith", true}, {GRIDMENDER, "Gridmender", true}, {GP4MOD, "gp4mod", false}};

// Copies the bytes out, so the result stays valid after the module is freed. A missing resource
// gives an empty string, in which the test's searches then find nothing.
std::string Resource(HMODULE module, LPCWSTR type, LPCWSTR name) {
    const HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes != nullptr ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

// `block` is what GetFileVersionInfoW filled in. The text found points into it and is copied on
// return. Strings stored under another table than the one in the key come back empty.
std::wstring VersionText(const std::vector<char>& block, const wchar_t* name) {
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &length)) return {};
    return text;
}

TEST(ProgramResources, EveryProgramHasItsManifestVersionAndIcon) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const std::wstring path = platform::WideFromUtf8(program.path);
        // Mapped as data, the program's resources can be read without any of its code being run.
        const HMODULE module =
            LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << program.path;

        const std::string manifest = Resource(module, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
        // The parts are searched for in the raw text, so quotes, spacing and the order of
        // attributes have to match exactly.
        for (const char* part : {"level=\"asInvoker\"", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                                 "true/pm", "PerMonitorV2", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                                 "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
            EXPECT_NE(manifest.find(part), std::string::npos) << part;
        // RT_GROUP_ICON
        EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)) != nullptr, program.window);
        // The handle is needed up to the icon lookup; the version calls below open the file by its
        // path.
        FreeLibrary(module);

        DWORD ignored = 0;
        std::vector<char> version(GetFileVersionInfoSizeW(path.c_str(), &ignored));
        // The size is 0 when the file has no version resource, which ends the test here.
        ASSERT_FALSE(version.empty());
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
        EXPECT_EQ(VersionText(version, L"ProductVersion"), platform::WideFromUtf8(GP4_VERSION));
        EXPECT_EQ(VersionText(version, L"OriginalFilename"), platform::WideFromUtf8(std::string(program.name) + ".exe"));
        EXPECT_FALSE(VersionText(version, L"FileDescription").empty());
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        // The high word is the major number and the low word the minor: 0x00020003 reads "2.3".
        // GP4_VERSION therefore has to have exactly two parts.
        EXPECT_EQ(std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)),
                  GP4_VERSION);
    }
}

}  // namespace
