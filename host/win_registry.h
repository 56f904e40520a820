// The registry as the settings stores use it: the settings key below the current
// user and its subkeys, created when missing, and values read and written as bytes.
// The type a value was stored with is never looked at; host/registry_values.h says
// what the bytes mean. Failures are silent: a null key, a false read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "host/registry_values.h"

// HKEY_CURRENT_USER\`path` with full access, created when missing; null on failure
// and for an empty path (which would name HKEY_CURRENT_USER itself).
HKEY OpenSettingsKey(const char* path);

// The subkey `name` of `key` with full access, created when missing; null on failure.
HKEY OpenSubkey(HKEY key, const char* name);

// Every byte of the value `name`; false, with `*bytes` emptied, when it is absent or
// cannot be read.
bool ReadValue(HKEY key, const char* name, std::vector<uint8_t>* bytes);

// Copies the bytes of `name` into `buffer` and sets `*size` to their count. False,
// with `buffer` and `*size` untouched, when the value is absent or holds more than
// `capacity` bytes.
bool ReadValueBytes(HKEY key, const char* name, void* buffer, uint32_t capacity, uint32_t* size);

// The value `name` as a number (StoredNumber); false, with `*number` untouched, when
// it is absent or does not hold one.
bool ReadNumber(HKEY key, const char* name, uint32_t* number);

// ReadNumber into a field of another type (a flag is true for a non-zero number); an
// absent or unreadable value leaves the field alone.
template <typename Field>
void ReadNumberInto(HKEY key, const char* name, Field* field) {
    uint32_t number = 0;
    if (ReadNumber(key, name, &number)) *field = static_cast<Field>(number);
}

// REG_DWORD `value`.
void WriteNumber(HKEY key, const char* name, uint32_t value);

// `count` bytes of `bytes` with the registry type `type`.
void WriteBytes(HKEY key, const char* name, DWORD type, const void* bytes, uint32_t count);
