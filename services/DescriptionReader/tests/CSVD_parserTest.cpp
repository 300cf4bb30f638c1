// Reading a description into the parsed model: the general section, object and record blocks
// with their field lists and requests, sequences, and what is skipped without a word.
#include "ConversionFixture.h"

#include "DescriptionReader/Registration.h"

#include "com/ClassRegistry.h"
#include "com/Strings.h"
#include "os/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DescriptionReader {
namespace {

using testing::kSample;

// Name@position of every entry of a list.
std::vector<std::string> entries(const std::shared_ptr<FieldList>& list) {
    std::vector<std::string> out;
    for (const auto& field : *list)
        out.push_back(field->Name() + "@" + std::to_string(field->Position()));
    return out;
}

using Entries = std::vector<std::string>;

class CSVD_parserTest : public testing::ConversionTest {
protected:
    // The parsed description of the bytes (without the default command definitions).
    std::shared_ptr<CSVD_parser> parsed(std::string_view description) {
        // The defaults are switched off before reading, so the record counts checked in the tests
        // come from the given text alone.
        withoutDefaultCommands();
        auto parser = std::make_shared<CSVD_parser>();
        parser->ParseBytes(description);
        return parser;
    }

    // The one record of a records section holding the block.
    std::shared_ptr<CSVD_Record> record(const std::string& block, const std::string& objects = "") {
        // The objects stand ahead of the records in the text, so a field list can find the sizes
        // of the objects it names.
        auto parser = parsed("[OBJECTS]\n" + objects + "\n[RECORDS]\n" + block + "\n");
        EXPECT_EQ(parser->Records()->Count(), 1) << block;
        // A failed EXPECT does not end the test, so an empty record is returned when there is no
        // single one, and the caller's own checks can still run.
        return parser->Records()->Count() == 1 ? parser->Records()->Item(1) : std::make_shared<CSVD_Record>();
    }
};

TEST_F(CSVD_parserTest, TheGeneralSectionGivesTheDeviceIdentityInUpperCase) {
    auto parser = parsed(kSample);
    EXPECT_EQ(parser->ManufacturerId(), 26);
    EXPECT_EQ(parser->DeviceTypeId(), 5);
    EXPECT_EQ(parser->Vendor(), "VENDOR X");
    EXPECT_EQ(parser->Nickname(), "FX");
    EXPECT_EQ(parser->DeviceTypeText(), "FLOW X");

    // A value is what stands in the first pair of quotes, with or without "=": the unquoted 0x1A
    // gives 0, and of "12" "13" only 12 counts.
    parser = parsed("[general]\nvendor \"Mixed Name\"\nVENDORID = 0x1A\nDEVICEID = \"12\" \"13\"\n");
    EXPECT_EQ(parser->Vendor(), "MIXED NAME");
    EXPECT_EQ(parser->ManufacturerId(), 0);
    EXPECT_EQ(parser->DeviceTypeId(), 12);
    // VENDORID begins with VENDOR, yet it must not be taken for the vendor's name, which stays
    // empty.
    parser = parsed("[GENERAL]\nVENDORID = \"7\"\n");
    EXPECT_EQ(parser->ManufacturerId(), 7);
    EXPECT_EQ(parser->Vendor(), "");
}

TEST_F(CSVD_parserTest, ObjectsAreKeyedByNameAndTheFillerObjectComesLast) {
    // Three of the four blocks are left out: X stands before any section, BAD has a size that is
    // no number, and M belongs to another section. What remains is A and the filler.
    auto parser =
        parsed("OBJECT X { TYPE = FLOAT; }\n[OBJECTS]\nOBJECT A\n{ TYPE = UINT[16]; FORMAT = DEC; LABEL = \"Flow\";"
               " DEFAULT = 1; FLAGS = RW;\nCONVERTOFFSET = 2; CONVERTFACTOR = 3; }\n"
               "OBJECT BAD { TYPE = UINT[X]; }\n[MENUS]\nOBJECT M { TYPE = FLOAT; }\n");
    const auto& objects = *parser->Objects();
    ASSERT_EQ(objects.Count(), 2);
    // The key is found in either letter case: the object was read as "A" and is asked for as "a".
    const auto& a = objects.Item("a");
    EXPECT_EQ(a->TypeName(), "UINT[16]");
    EXPECT_EQ(a->Size(), 2);
    EXPECT_EQ(a->Format(), "DEC");
    // Unlike the quoted values of the general section, a label keeps its quotes.
    EXPECT_EQ(a->Label(), "\"FLOW\"");
    EXPECT_EQ(a->DefaultValue(), "1");
    EXPECT_EQ(a->Flags(), "RW");
    EXPECT_EQ(a->ConvertOffset(), "2");
    EXPECT_EQ(a->ConvertFactor(), "3");
    const auto& filler = objects.Item(2);
    EXPECT_EQ(filler->Name(), "HART_DUMMY_BYTE");
    EXPECT_EQ(filler->TypeName(), "UINT[8]");
    EXPECT_EQ(filler->Size(), 1);
}

// A group needs exactly four parts and a decimal position. Groups with three or five parts, or
// with position X or 0X1, are passed over, and the list goes on with the next one.
TEST_F(CSVD_parserTest, FieldGroupsFillTheirGapsAndCountTheBytesOfKnownObjects) {
    const std::string objects = "OBJECT W { TYPE = UINT[16]; }";
    // W takes two bytes. In the first row fillers cover bytes 0 to 2, W covers 3 and 4, and X at 5
    // follows without a gap. A number such as 7 becomes the constant "$7" and takes one byte. A
    // name without an object adds no bytes: after A@0, byte 0 still counts as free, so a filler is
    // placed there before B@1. A position that lies further back, as in the third row, adds no
    // filler.
    const struct {
        const char* fields;
        Entries entries;
    } cases[] = {
        {"{W,3,0,HL}, {X,5,0,HL}", {"HART_DUMMY_BYTE@0", "HART_DUMMY_BYTE@1", "HART_DUMMY_BYTE@2", "W@3", "X@5"}},
        {"{7,0,0,HL}, {W,1,0,HL}, {NONE,3,0,HL}, {W,3,0,HL}", {"$7@0", "W@1", "NONE@3", "W@3"}},
        {"{W,1,0,HL}, {W,0,0,HL}", {"HART_DUMMY_BYTE@0", "W@1", "W@0"}},
        {"{A,0,0}, {B,0,0,HL,X}, {C,X,0,HL}, {D,0X1,0,HL}, {E,0,0,HL}", {"E@0"}},
        {"{A,0,0,HL} junk, {B,1,0,HL}", {"A@0", "HART_DUMMY_BYTE@0", "B@1"}},
        // No complete group is left: the list ends with what it has.
        {"{A,0,0,HL}, junk", {"A@0"}},
        {"{A,0,0,HL}, B,1,0,HL}", {"A@0"}},
        {"}{A,0,0,HL}", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(entries(record(std::string("RECORD R { FIELDS = ") + c.fields + "; }", objects)->Fields()),
                  c.entries);
    }
}

// A command carries at most 255 data bytes: a longer layout leaves the record's list empty
// while no name has been looked up, and drops the record after; so does a byte position
// beyond 32767. A request that grows longer is dropped.
TEST_F(CSVD_parserTest, LayoutsLongerThanACommandCanCarryAreNotKept) {
    // Fillers take bytes 0 to 253 and the constant takes byte 254, which makes 255 entries, just
    // the limit. Items are counted from 1, so 254 is the last filler.
    auto last = record("RECORD R { FIELDS = {5,254,0,HL}; }")->Fields();
    ASSERT_EQ(last->Count(), 255);
    EXPECT_EQ(last->Item(254)->Name(), "HART_DUMMY_BYTE");
    EXPECT_EQ(last->Item(255)->Name(), "$5");

    // One position further makes 256 bytes. The constant needs no object lookup, so only the field
    // list is lost; the record and its read request stay.
    auto kept = record("RECORD R { FIELDS = {5,255,0,HL}; READREQUEST = 1, 0; }");
    EXPECT_EQ(kept->Fields()->Count(), 0);
    EXPECT_TRUE(kept->ReadRequest());
    const std::string objects = "[OBJECTS]\nOBJECT W { TYPE = UINT[16]; }\nOBJECT HUGE { TYPE = UINT[32767]; }\n";
    // These layouts fail after a name was looked up, so the whole record goes. UINT[32767] takes
    // 4096 bytes, and eight of them reach 32768, one more than the largest position.
    for (const char* fields : {"{W,255,0,HL}", "{5,0,0,HL}, {W,255,0,HL}",
                               "{HUGE,0,0,HL}, {HUGE,0,0,HL}, {HUGE,0,0,HL}, "
                               "{HUGE,0,0,HL}, {HUGE,0,0,HL}, {HUGE,0,0,HL}, {HUGE,0,0,HL}, {HUGE,0,0,HL}"}) {
        SCOPED_TRACE(fields);
        auto parser = parsed(objects + "[RECORDS]\nRECORD R { FIELDS = " + fields + "; }\n");
        EXPECT_EQ(parser->Records()->Count(), 0);
    }

    // After the command number and the second item come 256 constants of one byte each, one more
    // than a command may carry.
    std::string items = "1, 0";
    for (int i = 0; i < 256; ++i)
        items += ", 7";
    EXPECT_FALSE(record("RECORD R { READREQUEST = " + items + "; }")->ReadRequest());
    EXPECT_FALSE(record("RECORD R { WRITEREQUEST = " + items + "; }")->WriteRequest());
    // FIELDS written again and again.
    auto repeated = record("RECORD R { FIELDS = {5,99,0,HL}; WRITEREQUEST = 1, 0, FIELDS, FIELDS; }");
    // FIELDS stands for 99 fillers and one constant, so two of them give 200 entries, and a third
    // would make 300 and pass the limit of 255.
    EXPECT_EQ(repeated->WriteRequest()->RequestFields()->Count(), 200);
    EXPECT_FALSE(
        record("RECORD R { FIELDS = {5,99,0,HL}; WRITEREQUEST = 1, 0, FIELDS, FIELDS, FIELDS; }")->WriteRequest());
}

TEST_F(CSVD_parserTest, ReadRequestsSendTheirItemsAndAnswerWithTheRecordsFields) {
    auto r = record("RECORD R { FIELDS = {A,0,0,HL}; READREQUEST = 3 , 0, 9 , X ; }");
    ASSERT_TRUE(r->ReadRequest());
    EXPECT_EQ(r->ReadRequest()->CommandNumber(), "3");
    EXPECT_EQ(entries(r->ReadRequest()->RequestFields()), (Entries{"$9@1", "X@0"}));
    ASSERT_EQ(r->ReadRequest()->ResponseFields()->Count(), 1);
    // This compares the pointers: the answer shares the record's field objects and does not copy
    // them, so a change to one shows in both.
    EXPECT_EQ(r->ReadRequest()->ResponseFields()->Item(1), r->Fields()->Item(1));
    // A read request needs a second item that is a decimal number within 16 bits. If it is
    // missing, a name or 40000, the request is dropped but the record stays, as the helper's count
    // of one confirms.
    EXPECT_FALSE(record("RECORD R { READREQUEST = 3; }")->ReadRequest());
    EXPECT_FALSE(record("RECORD R { READREQUEST = 3, X; }")->ReadRequest());
    EXPECT_FALSE(record("RECORD R { READREQUEST = 3, 40000; }")->ReadRequest());
}

TEST_F(CSVD_parserTest, WriteRequestsSendTheRecordsFieldsAndAnswerFillersForConstants) {
    const std::string objects = "OBJECT W { TYPE = UINT[16]; }";
    auto r = record("RECORD R { FIELDS = {W,0,0,HL}, {5,2,0,HL}; WRITEREQUEST = 130, 0, FIELDS, 7 , Y; }", objects);
    const auto& write = r->WriteRequest();
    ASSERT_TRUE(write);
    EXPECT_EQ(write->CommandNumber(), "130");
    // FIELDS is replaced by the record's own fields, constants included. In the answer the
    // record's constant $5 turns into a filler at the same position, while the 7 written in the
    // request itself stays $7.
    EXPECT_EQ(entries(write->RequestFields()), (Entries{"W@0", "$5@2", "$7@2", "Y@0"}));
    EXPECT_EQ(entries(write->ResponseFields()), (Entries{"W@0", "HART_DUMMY_BYTE@2", "$7@2", "Y@0"}));

    // Here FIELDS stands in the place of the second item and is used up as such: it reads as 0 and
    // adds no fields. A number out of range in that place, such as 40000, drops the request
    // instead.
    r = record("RECORD R { FIELDS = {W,0,0,HL}; WRITEREQUEST = 130, FIELDS; }", objects);
    ASSERT_TRUE(r->WriteRequest());
    EXPECT_EQ(r->WriteRequest()->SecondItem(), 0);
    EXPECT_EQ(r->WriteRequest()->RequestFields()->Count(), 0);
    EXPECT_EQ(r->WriteRequest()->ResponseFields()->Count(), 0);
    EXPECT_EQ(record("RECORD R { WRITEREQUEST = 130, 4; }")->WriteRequest()->SecondItem(), 4);
    EXPECT_FALSE(record("RECORD R { WRITEREQUEST = 130; }")->WriteRequest());
    EXPECT_FALSE(record("RECORD R { WRITEREQUEST = 130, 40000; }")->WriteRequest());
}

TEST_F(CSVD_parserTest, SequencesKeepTheirRecordsAndAccess) {
    auto parser = parsed("[SEQUENCES]\nSEQUENCE S1 { TYPE = WRITE; RECORDS = R1, R2; }\n"
                         "SEQUENCE S2 { RECORDS = R3; TYPE = WRITE; }\n");
    const auto& sequences = *parser->Sequences();
    ASSERT_EQ(sequences.Count(), 2);
    EXPECT_EQ(sequences.Item(1)->Name(), "S1");
    EXPECT_EQ(sequences.Item(1)->AccessType(), sequenceWrite);
    // A sequence keeps the names of its records as text. R1 and R2 are listed although this
    // description defines no record at all.
    ASSERT_EQ(sequences.Item(1)->Recordes()->Count(), 2);
    EXPECT_EQ(sequences.Item(1)->Recordes()->Item(2), "R2");
    EXPECT_EQ(sequences.Item(2)->AccessType(), sequenceRead);
}

TEST_F(CSVD_parserTest, AHeaderAnywhereInALineSwitchesTheSection) {
    // The header counts even inside the quoted label. B therefore falls into the records section
    // and is not kept as an object, while R is read as a record.
    auto parser = parsed("[OBJECTS]\nOBJECT A { TYPE = FLOAT; }\nLABEL = \"[RECORDS]\"\nOBJECT B { TYPE = FLOAT; }\n"
                         "RECORD R { READREQUEST = 140, 0; }\n");
    EXPECT_EQ(parser->Objects()->Count(), 2); // A and the filler
    EXPECT_EQ(parser->Records()->Count(), 1);
}

TEST_F(CSVD_parserTest, UnbalancedAndEmptyBlocksAreSkipped) {
    // The single object counted below is the filler, which is added even when no object block was
    // complete.
    auto parser = parsed("[OBJECTS]\nOBJECT A { TYPE = FLOAT;\nOBJECT B { TYPE = FLOAT; }\n");
    // A's block swallows B's line and then finds the file's end.
    EXPECT_EQ(parser->Objects()->Count(), 1);
    // Without any brace the block never opens before the text ends. Records get no filler, so the
    // count is 0.
    parser = parsed("[RECORDS]\nRECORD R\n");
    EXPECT_EQ(parser->Records()->Count(), 0);
}

TEST_F(CSVD_parserTest, PostedCallsRunWhileTheDescriptionIsRead) {
    auto parser = std::make_shared<CSVD_parser>();
    // No count can be -1, so a 0 afterwards proves that the posted call ran inside ParseBytes,
    // before the first object was kept. Nothing else in the test runs the loop.
    long objectsSeen = -1;
    testenv::loop().post(0, [&] { objectsSeen = parser->Objects()->Count(); });
    withoutDefaultCommands();
    parser->ParseBytes(kSample);
    EXPECT_EQ(objectsSeen, 0);
    EXPECT_EQ(parser->Objects()->Count(), 4);
}

// Other code can create these classes by text alone, so the ids are spelled out here instead of
// taken from kProgId: a changed constant then fails the test. They begin with SpecReader, not with
// the namespace's name.
TEST(DescriptionReaderRegistration, TheClassesKeepTheirProgIds) {
    auto& registry = com::ClassRegistry::instance();
    registerClasses(registry);
    EXPECT_TRUE(registry.createAs<CSVD_parser>("SpecReader.CSVD_parser"));
    EXPECT_TRUE(registry.createAs<CSVD_Sequence>("SpecReader.CSVD_Sequence"));
    EXPECT_TRUE(registry.createAs<CSVD_Scanner>("SpecReader.CSVD_Scanner"));
}

} // namespace
} // namespace DescriptionReader
