/*
 * Calls members of two small classes through their dispatch tables, by name and by number. The
 * virtual dispatchTable() supplies the table, names match without regard to case, and the entry
 * found runs a lambda on the object. The argument vector goes in by reference, so a member can
 * change the caller's values. Scaled lays its own entry over those of Proportions. The last test
 * adds a DispIdTable, which turns a number into a name and calls by that name.
 */
#include "com/Dispatchable.h"
#include "com/Object.h"

#include "ErrorCheck.h"

using namespace com;

namespace {

class Proportions : public Object, public Dispatchable {
public:
    long left = 0;
    std::vector<long> parts = {0, 0};
    std::string log;

    void TimeOUT() { log += "timeout;"; }
    long Add(long a, long b) { return a + b; }

protected:
    const DispatchTable& dispatchTable() const override {
        // The table is built on the first call and shared by the instances, which is why the
        // lambdas take self as a parameter and capture nothing. Here left, Part and TimeOUT get a
        // number, while Add and Name have just their names.
        static const auto table =
            DispatchTableFor<Proportions>()
                .method("TimeOUT",
                        [](Proportions& self, std::vector<Variant>& args) {
                            DispatchTable::checkArgs(args, 0, 0);
                            self.TimeOUT();
                            return Variant();
                        })
                .method("Add",
                        [](Proportions& self, std::vector<Variant>& args) {
                            DispatchTable::checkArgs(args, 2, 2);
                            // Both arguments must be read before the next line overwrites the
                            // first: with 2 and 3 the caller gets 5 back and finds "consumed" in
                            // args[0].
                            const long sum = self.Add(args[0].toInt32(), args[1].toInt32());
                            args[0] = "consumed"; // arguments are passed by reference
                            return Variant(sum);
                        })
                .property(
                    "left", [](Proportions& self) { return Variant(static_cast<int32_t>(self.left)); },
                    [](Proportions& self, const Variant& v) { self.left = v.toInt32(); })
                .property("Name", [](Proportions&) { return Variant("Proportions"); })
                .indexedProperty(
                    "Part",
                    [](Proportions& self, std::vector<Variant>& args) {
                        DispatchTable::checkArgs(args, 1, 1);
                        return Variant(static_cast<int32_t>(self.parts.at(static_cast<size_t>(args[0].toInt32()))));
                    },
                    [](Proportions& self, std::vector<Variant>& args, const Variant& v) {
                        DispatchTable::checkArgs(args, 1, 1);
                        // The range check is left to at(): index 2, or a negative one that turns
                        // huge as size_t, throws std::out_of_range and not a com::Error.
                        self.parts.at(static_cast<size_t>(args[0].toInt32())) = v.toInt32();
                    })
                .dispid(0x68030001, "left")
                .dispid(0x68030002, "Part")
                .dispid(0x68030003, "TimeOUT");
        return table;
    }
};

class Scaled : public Proportions {
protected:
    const DispatchTable& dispatchTable() const override {
        // The base call is qualified because a plain dispatchTable() is virtual and would come
        // back here while the static is still being set up. The inherited Name does not replace
        // the one declared here.
        static const auto table =
            DispatchTableFor<Scaled>()
                .method("Name", [](Scaled&, std::vector<Variant>&) { return Variant("Scaled"); })
                .inherit(Proportions::dispatchTable());
        return table;
    }
};

TEST(Dispatchable, ReachesMembersByNameWithoutCase) {
    auto p = std::make_shared<Proportions>();
    p->invoke("timeout");
    p->invoke("TIMEOUT");
    EXPECT_EQ(p->log, "timeout;timeout;");
    p->invokePut("Left", int32_t(120));
    EXPECT_EQ(p->left, 120);
    EXPECT_EQ(p->invoke("LEFT").toInt32(), 120);
    std::vector<Variant> args{int32_t(2), int32_t(3)};
    EXPECT_EQ(p->invoke("add", args).toInt32(), 5);
    EXPECT_EQ(args[0].toString(), "consumed");
    EXPECT_TRUE(p->hasMember("NAME"));
    EXPECT_FALSE(p->hasMember("Right"));
}

TEST(Dispatchable, UnknownOrMisusedMembersRaise) {
    auto p = std::make_shared<Proportions>();
    std::vector<Variant> one{int32_t(1)};
    EXPECT_COM_ERROR(p->invoke("Right"), err::MemberNotSupported);
    EXPECT_COM_ERROR(p->invokePut("Right", 1), err::MemberNotSupported);
    // Name exists but has no setter, so the put fails on its argument count and not as an unknown
    // member.
    EXPECT_COM_ERROR(p->invokePut("Name", "x"), err::WrongArgumentCount);
    EXPECT_COM_ERROR(p->invoke("TimeOUT", one), err::WrongArgumentCount);
    EXPECT_COM_ERROR(p->invoke("Add", one), err::WrongArgumentCount);
}

TEST(Dispatchable, DerivedTablesOverrideAndInherit) {
    auto s = std::make_shared<Scaled>();
    EXPECT_EQ(s->invoke("name").toString(), "Scaled");
    s->invokePut("left", 7);
    EXPECT_EQ(s->left, 7);
    s->invoke("TimeOut");
    EXPECT_EQ(s->log, "timeout;");
}

TEST(Dispatchable, ReachesMembersByNumberWithAnIndexBeforeThePutValue) {
    auto s = std::make_shared<Scaled>();
    std::vector<Variant> none;
    std::vector<Variant> second{int32_t(1)};
    // Scaled assigns no numbers itself; they come along with the inherited table.
    s->invokePutById(0x68030001, none, int32_t(42));
    EXPECT_EQ(s->invokeById(0x68030001, none).toInt32(), 42);
    // The vector carries the index and the new value travels separately: index 1 turns parts from
    // {0, 0} into {0, 7}.
    s->invokePutById(0x68030002, second, int32_t(7));
    EXPECT_EQ(s->parts[1], 7);
    EXPECT_EQ(s->invokeById(0x68030002, second).toInt32(), 7);
    s->invokeById(0x68030003, none);
    EXPECT_EQ(s->log, "timeout;");
    EXPECT_COM_ERROR(s->invokeById(0x68030009, none), err::MemberNotSupported);
    EXPECT_COM_ERROR(s->invokePutById(0x68030001, second, 1), err::WrongArgumentCount);
    EXPECT_COM_ERROR(s->invokePutById(0x68030003, none, 1), err::WrongArgumentCount);
}

} // namespace

#include "com/DispIdTable.h"

namespace {

TEST(Dispatchable, MembersAreCalledByTheirDispIds) {
    // These numbers are independent of those in the class: 0x68030001 is left in the table of
    // Proportions but Name here, so the calls below depend on kIds resolving the number to a name
    // first.
    static const com::DispIdTable kIds = {{0x60030005, "Add"}, {0x68030000, "left"}, {0x68030001, "Name"}};
    auto p = std::make_shared<Proportions>();
    std::vector<Variant> args{int32_t(2), int32_t(3)};
    EXPECT_EQ(kIds.invoke(*p, 0x60030005, args).toInt32(), 5);
    EXPECT_EQ(args[0].toString(), "consumed") << "by reference, as by name";
    kIds.invokePut(*p, 0x68030000, int32_t(9));
    EXPECT_EQ(kIds.invoke(*p, 0x68030000).toInt32(), 9) << "get and put share the DISPID";
    EXPECT_EQ(*kIds.name(0x68030001), "Name");
    EXPECT_EQ(kIds.name(0x60030006), nullptr);
    EXPECT_COM_ERROR(kIds.invoke(*p, 0x60030006), err::MemberNotSupported);
    EXPECT_COM_ERROR(kIds.invokePut(*p, 0x68030001, "x"), err::WrongArgumentCount);
    auto s = std::make_shared<Scaled>();
    EXPECT_EQ(kIds.invoke(*s, 0x68030001).toString(), "Scaled") << "a derived class's member under the same DISPID";
    // A repeated number is refused at construction, since a lookup could not tell which name is
    // meant.
    EXPECT_COM_ERROR(com::DispIdTable({{1, "a"}, {1, "b"}}), err::InvalidProcedureCall);
}

} // namespace
