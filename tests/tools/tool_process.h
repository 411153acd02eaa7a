// Runs a built program as a process, with a standard input text, and
// collects its exit status and outputs; a temporary folder per test holds
// the files the cases need.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tool_test {

struct Outcome {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// program is a path; arguments follow it as they are (no shell).
Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& stdinText = "");

// The path of a program in build/bin.
std::string BinPath(const std::string& program);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A path inside the test's folder.
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

}  // namespace tool_test
