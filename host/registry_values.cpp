#include "host/registry_values.h"

bool StoredNumber(const uint8_t* bytes, uint32_t size, uint32_t* number) {
    // An empty value holds no number: the field keeps what it had.
    if (size == 0 || size > StoredNumberSize) return false;
    uint32_t value = 0;
    for (uint32_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    *number = value;
    return true;
}

bool ScreenValuesApply(const uint8_t* stored, size_t size, const uint8_t* adapter) {
    // An identifier longer than a GUID cannot be read into one: it names no adapter.
    if (size > AdapterIdentifierSize) return true;
    bool zero = true;
    bool same = true;
    const size_t length = size > AdapterIdentifierSize ? size : AdapterIdentifierSize;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t s = i < size ? stored[i] : 0;
        const uint8_t a = i < AdapterIdentifierSize ? adapter[i] : 0;
        zero = zero && s == 0;
        same = same && s == a;
    }
    return zero || same;
}

void RepairSoundLevels(int32_t* volume, int32_t* balance) {
    if (static_cast<uint32_t>(*volume) == 0 || static_cast<uint32_t>(*volume) > 101) *volume = 101;
    if (static_cast<uint32_t>(*balance) == 0 || static_cast<uint32_t>(*balance) > 101) *balance = 51;
}
