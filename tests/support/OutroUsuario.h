#pragma once
// File permissions bind only an unprivileged identity: a test run by root
// takes another one (nobody) for as long as this object lives, to meet a file
// it cannot read or write as a user would.
#include <gtest/gtest.h>

#include <unistd.h>

struct OutroUsuario {
    bool root = geteuid() == 0;
    OutroUsuario()
    {
        if (root) {
            EXPECT_EQ(seteuid(65534), 0);
        }
    }
    ~OutroUsuario()
    {
        if (root) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    OutroUsuario(const OutroUsuario&) = delete;
    OutroUsuario& operator=(const OutroUsuario&) = delete;
};
