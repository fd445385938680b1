// ProgramSearchTest.cpp: which file a program name leads to, with PATH set, empty and unset.
#include "ProgramSearch.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A working folder holding an executable ./xdg-open and a folder bin/ with another one.
class ProgramSearch : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tw-search-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and dir_ can
        // take the name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "bin");
        plant(dir_ / "xdg-open");
        plant(dir_ / "bin" / "xdg-open");
        // Saved before the switch, because the "./xdg-open" results hold only while dir_ is the
        // working folder.
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Step out of the folder before deleting it, so later tests don't start in a removed
        // directory.
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    static void plant(const fs::path& file) {
        // The temporary stream closes at the end of this statement, so the file exists before its
        // execute bit is set.
        std::ofstream(file) << "#!/bin/sh\n";
        fs::permissions(file, fs::perms::owner_all);
    }
    std::string bin() const { return (dir_ / "bin").string(); }

private:
    fs::path dir_;
    fs::path previous_;
};

TEST_F(ProgramSearch, EmptyEntriesOfASetPathAreTheWorkingFolder) {
    const struct {
        std::string path;
        std::string found;
    } cases[] = {
        {"", "./xdg-open"},
        {"/nonexistent:", "./xdg-open"},
        {std::string(":").append(bin()), "./xdg-open"},
        {bin() + ":", bin() + "/xdg-open"},
        {"/nonexistent", ""},
    };
    // Order decides when both copies match: ":" before bin() gives "./xdg-open", while bin()
    // before ":" gives the one in bin/.
    for (const auto& c : cases)
        EXPECT_EQ(findProgram("xdg-open", c.path.c_str()), c.found) << "PATH=\"" << c.path << "\"";
}

TEST_F(ProgramSearch, AnUnsetPathIsTheSystemDefaultAndNeverTheWorkingFolder) {
    const std::string opener = findProgram("xdg-open", nullptr);
    EXPECT_NE(opener, "./xdg-open");
    // Empty is accepted, since the machine running the test may have no xdg-open.
    EXPECT_TRUE(opener.empty() || opener.starts_with("/")) << opener;
    const std::string sh = findProgram("sh", nullptr);
    EXPECT_TRUE(sh == "/bin/sh" || sh == "/usr/bin/sh") << "found: \"" << sh << "\"";
}

} // namespace
