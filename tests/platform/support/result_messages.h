// Every result code the error display knows, with the string-table id of its message
// and whether that message is its own (true) or the generic one, 2100, that every
// code without a message of its own shares. Shared by the platform-free test of the
// table and the Windows test that loads the texts from the real string table.
#pragma once

#include <cstdint>

#include "platform/result_codes.h"

struct ResultMessageCase {
    uint32_t code;  // as the system writes it
    const char* name;
    int messageId;
    bool ownMessage;
};

inline const ResultMessageCase kResultMessageCases[] = {
    {0x80004005u, "E_FAIL", 2100, false},
    {0x82000001u, "Direct3D unavailable", 2101, true},
    {0x82000007u, "init failed", 2102, true},
    {0x8200000Eu, "device creation failed", 2103, true},
    {0x82000003u, "no usable adapter", 2104, true},
    {0x82000005u, "no suitable device type", 2105, true},
    {0x82000006u, "hardware lacks features", 2106, true},
    {0x82000009u, "desktop mode lacks features", 2107, true},
    {0x8200000Bu, "files missing", 2108, true},
    {0x8200000Cu, "device reset failed", 2109, true},
    {0x8007000Eu, "E_OUTOFMEMORY", 2110, true},
    {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY", 2111, true},
    {0x8200000Fu, "preview unavailable", 2112, true},
    {0x8200000Du, "scene set-up failed", 2100, false},
    {0x00000000u, "S_OK", 2100, false},
    {0x80070057u, "E_INVALIDARG, not in the table", 2100, false},
};
