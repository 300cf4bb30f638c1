// The one record of accepted requests: each accepted request is told its end exactly once, a
// refused one never, whatever ends it and whenever.
#include "plinth/AcceptedRequests.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

using plinth::AcceptedRequests;
using Kind = AcceptedRequests::Kind;

namespace {

class AcceptedRequestsTest : public ::testing::Test {
protected:
    // Asks for the request; the call answers as told and may run something inside.
    bool take(const std::string& id, bool answer, const std::function<void()>& inside = {}) {
        return m_record.take(
            Kind::Upload, id, [this, id](bool success) { m_told.push_back(id + (success ? " True" : " False")); },
            [&] {
                ++m_calls;
                if (inside)
                    inside();
                return answer;
            });
    }

    AcceptedRequests::Tell tellOf(const std::string& id, bool success) {
        return [this, id, success] { m_told.push_back(id + (success ? " True" : " False")); };
    }

    AcceptedRequests m_record;
    std::vector<std::string> m_told;
    int m_calls = 0;
};

TEST_F(AcceptedRequestsTest, AnAcceptedRequestIsToldItsEndOnce) {
    ASSERT_TRUE(take("U1", true));
    EXPECT_TRUE(m_record.end(Kind::Upload, "U1", tellOf("U1", true)));
    EXPECT_FALSE(m_record.end(Kind::Upload, "U1", tellOf("U1", false))) << "a second end is dropped";
    EXPECT_EQ(m_record.endAll(), 0u);
    EXPECT_EQ(m_told, (std::vector<std::string>{"U1 True"}));
}

// Something the call ran ended the request: told once the call answered True, never after False.
TEST_F(AcceptedRequestsTest, AnEndGivenInsideTheCallWaitsForItsAnswer) {
    ASSERT_TRUE(take("U1", true, [&] {
        m_record.end(Kind::Upload, "U1", tellOf("U1", false));
        EXPECT_TRUE(m_told.empty()) << "not while the caller has no answer";
    }));
    EXPECT_FALSE(take("U2", false, [&] { m_record.end(Kind::Upload, "U2", tellOf("U2", false)); }));
    EXPECT_FALSE(m_record.end(Kind::Upload, "U2", tellOf("U2", true))) << "nor after the refusal";
    EXPECT_FALSE(take("U3", false, [&] { m_record.endAll(); }));
    ASSERT_TRUE(take("U4", true, [&] { m_record.endAll(); }));
    EXPECT_EQ(m_told, (std::vector<std::string>{"U1 False", "U4 False"}));
    EXPECT_EQ(m_record.size(), 0u);
}

TEST_F(AcceptedRequestsTest, ASecondRequestUnderACarriedIdIsRefusedWithoutItsCall) {
    ASSERT_TRUE(take("U1", true));
    EXPECT_FALSE(take("U1", true));
    EXPECT_EQ(m_calls, 1);
    EXPECT_TRUE(m_record.end(Kind::Upload, "U1", tellOf("U1", true)));
    EXPECT_EQ(m_told, (std::vector<std::string>{"U1 True"}));
    EXPECT_TRUE(take("U1", true)) << "once ended, the id is free again";
}

// The release ends every request carried, False, once; an end that comes later is dropped.
TEST_F(AcceptedRequestsTest, WhatMakesTheEndsImpossibleEndsEveryRequestOnce) {
    ASSERT_TRUE(take("U1", true));
    ASSERT_TRUE(take("U2", true));
    EXPECT_EQ(m_record.endAll(), 2u);
    EXPECT_FALSE(m_record.end(Kind::Upload, "U1", tellOf("U1", true)));
    EXPECT_EQ(m_record.endAll(), 0u);
    EXPECT_TRUE(m_record.end(Kind::Download, "D9", tellOf("D9", true))) << "one the record never saw goes out";
    EXPECT_EQ(m_told, (std::vector<std::string>{"U1 False", "U2 False", "D9 True"}));
}

// Over: ended or refused, not carried again since; a request the record never saw is not over.
TEST_F(AcceptedRequestsTest, ARequestIsOverOnceToldOrRefusedUntilItsIdIsCarriedAgain) {
    ASSERT_TRUE(take("U1", true));
    EXPECT_FALSE(m_record.over(Kind::Upload, "U1"));
    m_record.endAll();
    EXPECT_TRUE(m_record.over(Kind::Upload, "U1"));
    EXPECT_FALSE(m_record.over(Kind::Download, "U1"));
    EXPECT_FALSE(take("U2", false));
    EXPECT_TRUE(m_record.over(Kind::Upload, "U2"));
    ASSERT_TRUE(take("U1", true));
    EXPECT_FALSE(m_record.over(Kind::Upload, "U1")) << "carried again";
    EXPECT_FALSE(m_record.over(Kind::Upload, "U9"));
}

} // namespace
