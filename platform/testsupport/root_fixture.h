// Test fixture that gives every test a fresh system root in the build folder
// and puts the platform's in-process state back as a new process has it.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace brtest {

// Makes a new, empty system root for the running test and returns its folder.
std::string MakeFreshRoot();

class RootFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Folder of this test's system root.
    const std::string &Root() const { return root_; }
    // Host path of a file inside the root ("drives/c/Windows/..." etc.).
    std::string RootPath(const std::string &relative) const { return root_ + "/" + relative; }

private:
    std::string root_;
};

} // namespace brtest
