// The authoring guide is run as written: its "sh" blocks, in order, from a
// scratch folder that looks like the repository's root (docs/ and the
// build's bin/ and key), and the "json" or "text" block after each one is
// the output it must print.
#include "tool_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Block {
    std::string info;  // the word after the opening fence
    std::string text;
    int line;          // where the block starts in the guide
};

std::vector<Block> FencedBlocks(const std::string& markdown) {
    std::vector<Block> blocks;
    std::istringstream lines(markdown);
    std::string line;
    Block* open = nullptr;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.rfind("```", 0) == 0) {
            if (open) {
                open = nullptr;
            } else {
                blocks.push_back({line.substr(3), "", number});
                open = &blocks.back();
            }
        } else if (open) {
            open->text += line + "\n";
        }
    }
    return blocks;
}

std::string WithoutTrailingNewlines(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

class AuthoringGuide : public tool_test::TempFolderTest {
protected:
    // The folders the guide's commands name, as a checkout with a build has them.
    void MakeWorkspace() {
        fs::create_directory_symlink(std::string(SFT_SOURCE_DIR) + "/docs", Path("docs"));
        fs::create_directories(Path("build/resource_key"));
        fs::create_directory_symlink(SFT_BIN_DIR, Path("build/bin"));
        fs::create_symlink(SFT_PRIVATE_KEY, Path("build/resource_key/private.pem"));
    }

    // Standard output and error together, as a terminal shows them.
    std::string RunCommands(const std::string& commands) {
        const std::string script = "cd '" + Path("") + "' || exit 99\nexec 2>&1\n" + commands;
        return tool_test::RunProgram("/bin/bash", {"-c", script}).out;
    }
};

TEST_F(AuthoringGuide, EveryExamplePrintsWhatTheGuideShows) {
    MakeWorkspace();
    const std::vector<Block> blocks = FencedBlocks(tool_test::ReadFile(std::string(SFT_SOURCE_DIR) + "/docs/authoring.md"));
    int commands = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].info != "sh") continue;
        ++commands;
        const std::string output = RunCommands(blocks[i].text);
        const bool shown = i + 1 < blocks.size() && (blocks[i + 1].info == "json" || blocks[i + 1].info == "text");
        if (shown) {
            EXPECT_EQ(WithoutTrailingNewlines(output), WithoutTrailingNewlines(blocks[i + 1].text))
                << "docs/authoring.md:" << blocks[i].line << "\n" << blocks[i].text;
        } else {
            EXPECT_EQ(output, "") << "docs/authoring.md:" << blocks[i].line << " shows no output\n" << blocks[i].text;
        }
    }
    EXPECT_GT(commands, 10);
}

}  // namespace
