// What the settings stores make of stored bytes, without a registry.
#include "host/registry_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(StoredNumber, AtMostFourBytesLeastSignificantFirst) {
    const uint32_t untouched = 0xC0FFEE;
    const struct {
        std::string bytes;
        bool read;
        uint32_t number;
    } cases[] = {
        {std::string("\x25\0\0\0", 4), true, 37},
        {std::string("\x01\x02\x03\x04", 4), true, 0x04030201u},
        {std::string("\xFF\xFF\xFF\xFF", 4), true, 0xFFFFFFFFu},
        // Shorter: the missing high bytes count as zero, whatever the number held.
        {std::string("\x05\x01", 2), true, 0x0105},
        {std::string("\xFE", 1), true, 0xFE},
        // Empty holds nothing; longer does not fit.
        {std::string(), false, untouched},
        {std::string("\x07\0\0\0\0", 5), false, untouched},
        {std::string(8, '\0'), false, untouched},
    };
    for (const auto& c : cases) {
        uint32_t number = untouched;
        EXPECT_EQ(StoredNumber(Bytes(c.bytes), static_cast<uint32_t>(c.bytes.size()), &number), c.read)
            << c.bytes.size() << " bytes";
        EXPECT_EQ(number, c.number) << c.bytes.size() << " bytes";
    }
}

TEST(ScreenValuesApply, OnlyToTheAdapterTheyWereChosenFor) {
    const std::string adapter(16, '\xAA');
    std::string oneOff = adapter;
    oneOff[15] = '\xAB';
    const struct {
        const char* what;
        std::string stored;
        bool apply;
    } cases[] = {
        {"the same adapter", adapter, true},
        {"another adapter", std::string(16, '\xBB'), false},
        {"the last byte differs", oneOff, false},
        {"all zero", std::string(16, '\0'), true},
        {"no identifier", std::string(), true},
        // Shorter: compared as padded with zeros.
        {"the first half of this adapter's", adapter.substr(0, 8), false},
        {"eight zero bytes", std::string(8, '\0'), true},
        // Longer does not fit a GUID: it counts as no identifier.
        {"this adapter's and four zero bytes", adapter + std::string(4, '\0'), true},
        {"this adapter's and one more byte", adapter + "\x01", true},
        {"another adapter's and one more byte", std::string(16, '\xBB') + "\x01", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenValuesApply(Bytes(c.stored), c.stored.size(), Bytes(adapter)), c.apply) << c.what;

    // An adapter whose identifier ends in zeros is named by a shorter copy without them.
    const std::string padded = std::string(10, '\x5A') + std::string(6, '\0');
    EXPECT_TRUE(ScreenValuesApply(Bytes(padded), 10, Bytes(padded)));
    EXPECT_FALSE(ScreenValuesApply(Bytes(padded), 9, Bytes(padded)));
}

TEST(RepairSoundLevels, VolumeAndBalanceOutOfRange) {
    const struct {
        int32_t volume, balance;
        int32_t expectedVolume, expectedBalance;
    } cases[] = {
        {0, 0, 101, 51},     {102, 102, 101, 51},   {-1, -5, 101, 51},     {INT32_MIN, INT32_MAX, 101, 51},
        {1, 1, 1, 1},        {101, 101, 101, 101},  {37, 50, 37, 50},      {100, 51, 100, 51},
    };
    for (const auto& c : cases) {
        int32_t volume = c.volume, balance = c.balance;
        RepairSoundLevels(&volume, &balance);
        EXPECT_EQ(volume, c.expectedVolume) << c.volume;
        EXPECT_EQ(balance, c.expectedBalance) << c.balance;
    }
}

}  // namespace
