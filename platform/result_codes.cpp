#include "host/result_codes.h"

int MessageIdForResult(ResultCode code) {
    switch (code) {
    case ResultGenericFailure: return 2100;
    case ResultDirect3DUnavailable: return 2101;
    case ResultInitFailed: return 2102;
    case ResultDeviceCreationFailed: return 2103;
    case ResultNoUsableAdapter: return 2104;
    case ResultNoSuitableDeviceType: return 2105;
    case ResultHardwareLacksFeatures: return 2106;
    case ResultDesktopModeLacksFeatures: return 2107;
    case ResultFilesMissing: return 2108;
    case ResultDeviceResetFailed: return 2109;
    case ResultOutOfMemory: return 2110;
    case ResultOutOfVideoMemory: return 2111;
    case ResultPreviewUnavailable: return 2112;
    default: return GenericMessageId;
    }
}
