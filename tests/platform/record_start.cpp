// Stands in for the program a package names: records how it was started,
// its arguments and its working folder, one a line, in the file that
// GP4_START_RECORD names. The lines go to a file of their own first and are
// renamed into place, so that a reader never sees half of them.

#include "platform/code_page.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

int main() {
    wchar_t record[MAX_PATH];
    if (GetEnvironmentVariableW(L"GP4_START_RECORD", record, MAX_PATH) == 0) return 2;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string lines = std::to_string(count - 1) + "\n";
    for (int i = 1; i < count; ++i) lines += platform::Utf8FromWide(words[i]) + "\n";
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    lines += platform::Utf8FromWide(folder) + "\n";

    const std::wstring part = std::wstring(record) + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    CloseHandle(file);
    return MoveFileExW(part.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
