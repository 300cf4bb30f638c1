#pragma once

#include "com/Error.h"

#include <gtest/gtest.h>

// Runs a statement and checks that it raises the given run-time error number.
#define EXPECT_COM_ERROR(statement, expected)                                                   \
    do {                                                                                        \
        long raised_ = 0;                                                                       \
        try {                                                                                   \
            statement;                                                                          \
        } catch (const com::Error& e_) {                                                        \
            raised_ = e_.number();                                                              \
        }                                                                                       \
        EXPECT_EQ(raised_, (expected)) << #statement;                                           \
    } while (0)
