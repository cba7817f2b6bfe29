// A fresh system root for each test with printer "Office" (the monochrome
// sample) added by the built command, as the command-line tests start.
#pragma once

#include "brenna_run_testing.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

namespace brtest {

class OfficeFixture : public RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        BrennaResult add = RunBrenna({"printer", "add", "--name", "Office", "--model", BRENNA_MODELS_DIR "/brk2040.ddd"});
        ASSERT_EQ(add.status, 0) << add.out;
    }
};

} // namespace brtest
