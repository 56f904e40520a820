#include "platform/result_codes.h"

#include <gtest/gtest.h>

#include "tests/platform/support/result_messages.h"

namespace {

TEST(ResultCodes, EveryCodeFindsItsMessage) {
    for (const ResultMessageCase& c : kResultMessageCases) {
        EXPECT_EQ(MessageIdForResult(static_cast<ResultCode>(c.code)), c.messageId) << c.name;
    }
    EXPECT_EQ(GenericMessageId, 2100);
    // The host's own codes keep the values other programs and logs know them by.
    EXPECT_EQ(static_cast<uint32_t>(ResultSceneSetupFailed), 0x8200000Du);
    EXPECT_EQ(static_cast<uint32_t>(ResultDirect3DUnavailable), 0x82000001u);
    EXPECT_EQ(static_cast<uint32_t>(ResultPreviewUnavailable), 0x8200000Fu);
}

}  // namespace
