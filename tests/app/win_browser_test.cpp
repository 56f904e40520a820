// Opening the web address as the web-site button does, against the real registry of
// the test prefix: a recording browser of ours is registered for http, and the test
// reads back the command line it was started with, or that nothing was started.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win_browser.h"

namespace {

const char HttpCommandKey[] = "http\\shell\\open\\command";

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

std::string ReadFile(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "";
    std::string text;
    char buffer[1024];
    DWORD read = 0;
    while (::ReadFile(f, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(f);
    return text;
}

void SetDefault(const char* keyPath, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << keyPath;
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        char self[MAX_PATH];
        ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof(self)), 0u);
        recorder = "\"" + Folder(self) + "recording_browser.exe\"";
        char folder[MAX_PATH], file[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof(folder), folder), 0u);
        ASSERT_NE(GetTempFileNameA(folder, "vmb", 0, file), 0u);
        record = file;
        DeleteFileA(record.c_str());
        SetEnvironmentVariableA("VELMARIS_BROWSER_RECORD", record.c_str());

        // The prefix's own http browser comes back after the test.
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, HttpCommandKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            char value[1024];
            DWORD size = sizeof(value);
            if (RegQueryValueExA(key, nullptr, nullptr, &savedType, reinterpret_cast<BYTE*>(value), &size) ==
                ERROR_SUCCESS) {
                saved.assign(value, size);
                hadCommand = true;
            }
            RegCloseKey(key);
        }
    }
    void TearDown() override {
        if (hadCommand) {
            HKEY key = nullptr;
            if (RegCreateKeyExA(HKEY_CLASSES_ROOT, HttpCommandKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr) == ERROR_SUCCESS) {
                RegSetValueExA(key, nullptr, 0, savedType, reinterpret_cast<const BYTE*>(saved.data()),
                               static_cast<DWORD>(saved.size()));
                RegCloseKey(key);
            }
        } else {
            RegDeleteKeyA(HKEY_CLASSES_ROOT, HttpCommandKey);
        }
        SetEnvironmentVariableA("VELMARIS_BROWSER_RECORD", nullptr);
        DeleteFileA(record.c_str());
    }

    // The lines the recorder wrote once `count` of them are there (or after 20 s).
    std::vector<std::string> WaitForLines(size_t count) {
        std::vector<std::string> lines;
        for (int wait = 0; wait < 1000; ++wait) {
            lines.clear();
            const std::string text = ReadFile(record);
            size_t start = 0;
            for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                lines.push_back(text.substr(start, end - start));
            if (lines.size() >= count) break;
            Sleep(20);
        }
        return lines;
    }

    std::string recorder;  // quoted path of the recording browser
    std::string record;
    bool hadCommand = false;
    DWORD savedType = REG_SZ;
    std::string saved;
};

TEST_F(BrowserTest, TheRegisteredBrowserOrTheShellGetsTheAddress) {
    // An address too long for the direct launch's 260-byte command line.
    const std::string longAddress = "http://example.org/" + std::string(240, 'a');
    struct Case {
        const char* what;
        const char* command;  // after the recorder's path; null: no http browser registered
        std::string address;
        bool launched;        // what LaunchDefaultBrowser reports
        bool shell;           // the line comes from the shell, which shows the browser maximised
        const char* expected;  // the recorded line after the recorder's path; null: nothing ran
    };
    const std::string longLine = " \"" + longAddress + "\"";
    const Case cases[] = {
        // The address comes from the registry: a blank inside it is written %20, so it
        // stays one argument of the browser however the command quotes it.
        {"quoted placeholder", " -new \"%1\" -x", "http://example.org/a b", true, false,
         " -new \"http://example.org/a%20b\" -x"},
        {"bare placeholder", " %1", "http://example.org/", true, false, " %1 http://example.org/"},
        {"no placeholder", " -url", "HTTPS://example.org/?q=1", true, false, " -url HTTPS://example.org/?q=1"},
        {"empty address", " \"%1\"", "", true, false, " \"\""},
        // Refused by the direct launch, which never cuts a command line; the shell
        // then opens it with SW_SHOWMAXIMIZED (3) through the same http command.
        {"too long for the direct launch", " \"%1\"", longAddress, false, true, longLine.c_str()},
        // The shell finds its browser for http under the same key, so without it
        // nothing at all is started.
        {"no http browser", nullptr, "http://example.org/", false, true, nullptr},
        // Not a web address: the shell would run a program or open a file named in
        // the registry, so neither the browser nor the shell gets it.
        {"refused address", " \"%1\"", "calc.exe", false, false, nullptr},
        {"refused file address", " \"%1\"", "file:///C:/windows/notepad.exe", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(record.c_str());
        if (c.command) {
            SetDefault(HttpCommandKey, recorder + c.command);
        } else {
            RegDeleteKeyA(HKEY_CLASSES_ROOT, HttpCommandKey);
        }
        EXPECT_EQ(LaunchDefaultBrowser(c.address.c_str()), c.launched);
        if (c.launched) WaitForLines(1);  // the browser of the direct launch
        DeleteFileA(record.c_str());

        OpenWebAddress(c.address.c_str());  // what the web-site button does
        if (c.expected) {
            const std::vector<std::string> lines = WaitForLines(1);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].substr(lines[0].find('|') + 1), recorder + c.expected);
            EXPECT_EQ(lines[0].substr(0, 2) == "3|", c.shell) << lines[0];
        } else {
            // A browser started now, with the http command, is the only line afterwards.
            SetDefault(HttpCommandKey, recorder + " \"%1\"");
            OpenWebAddress("http://example.org/after");
            const std::vector<std::string> lines = WaitForLines(1);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].substr(lines[0].find('|') + 1), recorder + " \"http://example.org/after\"");
        }
    }
}

}  // namespace
