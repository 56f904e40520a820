// What the settings stores make of a registry value's bytes, whatever type the value
// was stored with, and the repair of the loaded sound levels. Platform-free, so the
// rules run natively; host/win_registry.h fetches the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// A number is read from at most this many bytes.
constexpr uint32_t StoredNumberSize = 4;
// The size of an adapter's DeviceIdentifier (a GUID).
constexpr size_t AdapterIdentifierSize = 16;

// The number the `size` bytes at `bytes` hold, least significant first. A shorter
// value counts as if its missing high bytes were zero. False, with `*number`
// untouched, for an empty value (it holds nothing) and for a value longer than
// StoredNumberSize (it does not fit).
bool StoredNumber(const uint8_t* bytes, uint32_t size, uint32_t* number);

// Whether a screen subkey's per-adapter values ("Disable Hardware" and the mode) apply
// to the adapter whose identifier is the AdapterIdentifierSize bytes at `adapter`:
// when the stored identifier (`size` bytes; 0 when there is none) is all zero or names
// that adapter. A shorter identifier is compared as padded with zeros; a longer one
// does not fit a GUID and counts as none, so the values apply.
bool ScreenValuesApply(const uint8_t* stored, size_t size, const uint8_t* adapter);

// The levels as loaded, repaired: compared unsigned (a negative number counts as too
// large), a volume of 0 or above 101 becomes 101 and a balance of 0 or above 101
// becomes 51.
void RepairSoundLevels(int32_t* volume, int32_t* balance);
