/*
 * Checks the real English tables file twice: a few known codes against fixed texts, then whole
 * tables against the copy built into the library. Each language id gets a Server of its own. The
 * texts are asked for first, while GetText still reads the shared rows, because GetTable gives the
 * Server its own collection of a kept table and later answers come from that.
 */
#include "PandevTables/BuiltInCommonTables.h"
#include "PandevTables/Server.h"

#include "plinth/ResourceServer.h"

#include <gtest/gtest.h>

namespace PandevTables {
namespace {


// Tables the reference data covers; each must have rows in the English file.
constexpr int32_t kCoveredTables[] = {
    2,   3,   4,   6,   7,   8,   9,   10,  11,  14,  15,  16,  17,  18,  19,  20,  21,  22,
    23,  24,  25,  34,  42,  51,  52,  54,  57,  58,  964, 965, 966, 967, 968, 969, 970, 971, 972,
    973, 974, 975, 977, 978, 979, 980, 981, 982, 983, 984, 985, 986, 987, 988, 989, 990, 996, 997, 999};

class EnglishTablesTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(EnglishTablesTest, AnswersFromTheRealFile) {
    // no provider at all, so every answer below comes from the file
    Server fromFile([] { return std::shared_ptr<CommonTablesProvider>(); });
    auto resources = std::make_shared<plinth::ResourceServer>();
    resources->SetLanguageId(GetParam());
    // With a factory that yields null, Initialize raises when neither the file of this language
    // nor that of the default language can be used, so a missing file ends the test here.
    fromFile.Initialize(resources);

    struct Case {
        int32_t table;
        int32_t id;
        const char* text;
    };
    const Case cases[] = {
        {tableUnitCodes, 32, "°C"},
        {tableUnitCodes, 39, "mA"},
        {tableUnitCodes, 12, "kPa"},
        {tableManufacturerIdentificationCodes, 38, "Rosemount"},
        {tableManufacturerIdentificationCodes, 23, "Honeywell"},
        {tableManufacturerIdentificationCodes, 17, "Endress & Hauser"},
        {tableTemperatureUnitCodes, 35, "K"},
        {tableCurrentUnitCodes, 170, "nA"},        // an expansion code in its own quantity
        {tableRadialVelocityUnitCodes, 119, "rpm"},
        {tableTransferFunctionCodes, 0, "Linear"},
        {tableProcessDataStatus, 0, "Bad"},
        {tableProcessDataStatus, 3, "Good"},
        {tableLimitStatus, 0, "Not Limited"},
        {tableLimitStatus, 3, "Constant"},
        {tableDeviceVariableCodeDescription, 243, "Battery Life"},
        {tableDeviceVariableCodeDescription, 245, "Loop Current"},
        {tableDeviceVariableCodeDescription, 250, "Not Used"},
        {tableDeviceVariableCodeDescription, 0, "-/-"}, // a device's own variable: no common name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.table) + "/" + std::to_string(c.id));
        EXPECT_EQ(fromFile.GetText(c.table, c.id), c.text);
    }

    BuiltInCommonTables builtIn;
    for (int32_t table : kCoveredTables) {
        SCOPED_TRACE(table);
        const auto rows = fromFile.GetTable(table);
        // GetTable turns a failed reading into an empty collection, so this also catches a table
        // that is missing or unreadable.
        EXPECT_GT(rows->Count(), 0);
        // the built-in copy holds the same rows as the file
        const auto items = builtIn.Table(table);
        // Must stop the test on a mismatch, since the loop below indexes items up to the row
        // count.
        ASSERT_EQ(static_cast<long>(items.size()), rows->Count());
        for (long i = 1; i <= rows->Count(); ++i) {
            // The collection counts from 1 and the vector from 0: row 1 is compared with items[0].
            EXPECT_EQ(rows->Item(i)->ID(), items[static_cast<size_t>(i - 1)].code);
            EXPECT_EQ(rows->Item(i)->Text(), items[static_cast<size_t>(i - 1)].text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LanguageIds, EnglishTablesTest, ::testing::Values(9, 1033));

}  // namespace
}  // namespace PandevTables
