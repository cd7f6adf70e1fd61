/*
 * Checks how parseDockBackup turns a backup's JSON into typed entries. A table pairs JSON texts
 * with the preferences expected from them, covering malformed input, the precedence of bool, int,
 * double and string, and entries that are dropped. A second test runs integer spellings from a
 * table shared with other tests through the same parser, wrapped as one "tilesize" entry.
 */
#include "DockBackup.hpp"

#include "../shared/BackupIntegerCases.hpp"
#include "FakeEnvironment.hpp"

#include <gtest/gtest.h>
#include <map>

namespace korvane::watchdog::test {
namespace {

struct BackupCase {
    const char* name;
    const char* json;
    Preferences expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the JSON as the parameter of a
// failing case.
void PrintTo(const BackupCase& backup, std::ostream* out) {
    *out << backup.json;
}

const BackupCase backupCases[] = {
    {"not JSON", R"({"values":)", {}},
    {"top level not an object", R"([{"values":{}}])", {}},
    {"values missing", R"({"other":{}})", {}},
    {"values not an object", R"({"values":[]})", {}},
    {"one member not an object discards all", R"({"values":{"a":{"int":{"_0":1}},"b":true}})", {}},
    {"bool wins over every other type",
     R"({"values":{"k":{"string":{"_0":"x"},"double":{"_0":1.5},"int":{"_0":2},"bool":{"_0":true}}}})",
     {{"k", true}}},
    {"int wins over double",
     R"({"values":{"k":{"double":{"_0":2},"int":{"_0":2}}}})",
     {{"k", std::int64_t{2}}}},
    {"bool holding a string falls through to string",
     R"({"values":{"k":{"bool":{"_0":"left"},"string":{"_0":"left"}}}})",
     {{"k", std::string("left")}}},
    {"int rejects a fraction and double takes it",
     R"({"values":{"k":{"int":{"_0":2.5},"double":{"_0":2.5}}}})",
     {{"k", 2.5}}},
    {"double accepts a whole number", R"({"values":{"k":{"double":{"_0":3}}}})", {{"k", 3.0}}},
    {"negative int", R"({"values":{"k":{"int":{"_0":-1}}}})", {{"k", std::int64_t{-1}}}},
    {"int beyond 64 bits qualifies for nothing",
     R"({"values":{"k":{"int":{"_0":18446744073709551615}}}})",
     {}},
    {"entries without a qualifying type are left out",
     R"({"version":2,"values":{"a":{"bool":true},"b":{"bool":{}},"c":{"data":{"_0":1}},"d":{"int":{"_0":1}}}})",
     {{"d", std::int64_t{1}}}},
};

class DockBackupParse : public ::testing::TestWithParam<BackupCase> {};

TEST_P(DockBackupParse, keepsTheFirstQualifyingTypeOfEachKey) {
    Preferences parsed;
    for (const BackupEntry& entry : parseDockBackup(GetParam().json)) {
        // emplace refuses a key that is already there, so a parser that returned one key twice
        // fails here instead of being hidden by the map.
        EXPECT_TRUE(parsed.emplace(entry.key, entry.value).second) << entry.key;
    }
    // The texts carry the type as well as the value: an int 2 reads "int:2" and a double 2 reads
    // "double:2.000000", so a wrong type cannot pass for an equal number.
    EXPECT_EQ(describe(parsed), describe(GetParam().expected)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Backups, DockBackupParse, ::testing::ValuesIn(backupCases));

TEST(DockBackupIntegers, readAsTheApplicationReadsThem) {
    for (const auto& c : korvane::testing::backupIntegerCases) {
        const std::string json = std::string(R"({"values": {"tilesize": {"int": {"_0": )") + c.json + "}}}}";
        const std::vector<BackupEntry> entries = parseDockBackup(json);
        if (c.value) {
            // ASSERT ends the test here, since the next line would index an empty vector.
            ASSERT_EQ(entries.size(), 1u) << c.json;
            EXPECT_EQ(entries[0].value, PreferenceValue(*c.value)) << c.json;
        } else {
            EXPECT_TRUE(entries.empty()) << c.json;
        }
    }
}

} // namespace
} // namespace korvane::watchdog::test
