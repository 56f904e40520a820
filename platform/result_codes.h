// Result codes shared by every floor: signed 32-bit, negative for failure, in the
// system's convention. The host's own codes sit in a private facility (0x82xxxxxx).
#pragma once

#include <cstdint>

typedef int32_t ResultCode;

constexpr ResultCode ResultOk = 0;
constexpr ResultCode ResultGenericFailure = static_cast<ResultCode>(0x80004005);  // E_FAIL
constexpr ResultCode ResultOutOfMemory = static_cast<ResultCode>(0x8007000E);     // E_OUTOFMEMORY
constexpr ResultCode ResultOutOfVideoMemory = static_cast<ResultCode>(0x8876017C);  // D3DERR_OUTOFVIDEOMEMORY
constexpr ResultCode ResultDirect3DUnavailable = static_cast<ResultCode>(0x82000001);
constexpr ResultCode ResultNoUsableAdapter = static_cast<ResultCode>(0x82000003);
constexpr ResultCode ResultNoSuitableDeviceType = static_cast<ResultCode>(0x82000005);
constexpr ResultCode ResultHardwareLacksFeatures = static_cast<ResultCode>(0x82000006);
constexpr ResultCode ResultInitFailed = static_cast<ResultCode>(0x82000007);
constexpr ResultCode ResultDesktopModeLacksFeatures = static_cast<ResultCode>(0x82000009);
constexpr ResultCode ResultFilesMissing = static_cast<ResultCode>(0x8200000B);
constexpr ResultCode ResultDeviceResetFailed = static_cast<ResultCode>(0x8200000C);
constexpr ResultCode ResultSceneSetupFailed = static_cast<ResultCode>(0x8200000D);
constexpr ResultCode ResultDeviceCreationFailed = static_cast<ResultCode>(0x8200000E);
constexpr ResultCode ResultPreviewUnavailable = static_cast<ResultCode>(0x8200000F);

// String-table id of the message for a result code. Codes without a message of
// their own (the scene set-up failure among them) share the generic one, 2100.
// The ids and their texts are the table of platform/result_messages.h.
int MessageIdForResult(ResultCode code);

constexpr int GenericMessageId = 2100;
