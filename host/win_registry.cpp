#include "host/win_registry.h"

#include <cstring>

HKEY OpenSettingsKey(const char* path) {
    if (!path || !path[0]) return nullptr;
    return OpenSubkey(HKEY_CURRENT_USER, path);
}

HKEY OpenSubkey(HKEY key, const char* name) {
    HKEY subkey = nullptr;
    if (RegCreateKeyExA(key, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &subkey, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return subkey;
}

bool ReadValue(HKEY key, const char* name, std::vector<uint8_t>* bytes) {
    bytes->clear();
    // The size first, then the bytes. For a string the first answer may be larger
    // than what the single-byte read delivers; the second one is the count.
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
    bytes->resize(size > 0 ? size : 1);
    DWORD read = size;
    if (RegQueryValueExA(key, name, nullptr, nullptr, bytes->data(), &read) != ERROR_SUCCESS || read > size) {
        bytes->clear();
        return false;
    }
    bytes->resize(read);
    return true;
}

bool ReadValueBytes(HKEY key, const char* name, void* buffer, uint32_t capacity, uint32_t* size) {
    // Read aside: a value too large must leave the caller's buffer as it was.
    std::vector<uint8_t> bytes;
    if (!ReadValue(key, name, &bytes) || bytes.size() > capacity) return false;
    if (!bytes.empty()) memcpy(buffer, bytes.data(), bytes.size());
    *size = static_cast<uint32_t>(bytes.size());
    return true;
}

bool ReadNumber(HKEY key, const char* name, uint32_t* number) {
    uint8_t bytes[StoredNumberSize];
    uint32_t size = 0;
    return ReadValueBytes(key, name, bytes, sizeof(bytes), &size) && StoredNumber(bytes, size, number);
}

void WriteNumber(HKEY key, const char* name, uint32_t value) {
    const DWORD stored = value;
    WriteBytes(key, name, REG_DWORD, &stored, sizeof(stored));
}

void WriteBytes(HKEY key, const char* name, DWORD type, const void* bytes, uint32_t count) {
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(bytes), count);
}
