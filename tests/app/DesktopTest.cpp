/*
 * Tests the desktop helpers against real files, real environment variables and a real child
 * process. The files live in a temporary folder that the fixture wipes before and after a test.
 * Environment changes go through a scope guard, so the nesting of the blocks decides which values
 * a call sees.
 */
#include "app/Desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value unsets the variable for the scope. The name is kept as a pointer, so it must
    // outlive the guard, as the literals used here do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv() may invalidate the pointer from getenv(). had_
        // tells a variable that was unset from one that was set but empty.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs at the same time apart; the wipe removes what an earlier
        // process with the same id may have left.
        root_ = fs::temp_directory_path() / ("fondelix-desktop-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(DesktopTest, PicturesFolderPrefersTheEnvironmentThenUserDirsThenHome) {
    const std::string home = (root_ / "home").string();
    fs::create_directories(root_ / "home" / ".config");
    // HOME points into the test folder and XDG_CONFIG_HOME is unset, so the lookup reads the
    // .config made here and not the real user's.
    ScopedEnv h("HOME", home.c_str());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    {
        ScopedEnv pics("XDG_PICTURES_DIR", "/srv/pics");
        EXPECT_EQ(fondelix::picturesFolder(), "/srv/pics");
    }
    ScopedEnv pics("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(fondelix::picturesFolder(), home + "/Pictures");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next lookup. $HOME in its text must come back expanded.
    std::ofstream(root_ / "home" / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(fondelix::picturesFolder(), home + "/Bilder");
}

TEST_F(DesktopTest, CopiesKeepEarlierSharesAndReportFailures) {
    const fs::path image = root_ / "Fondelix.png";
    std::ofstream(image) << "png bytes";
    const fs::path folder = root_ / "Pictures" / "deep";
    std::string error;
    const std::string first = fondelix::copyIntoFolder(image.string(), folder.string(), error);
    EXPECT_EQ(first, (folder / "Fondelix.png").string()) << error;
    const std::string second = fondelix::copyIntoFolder(image.string(), folder.string(), error);
    EXPECT_EQ(second, (folder / "Fondelix-2.png").string()) << error;
    std::ifstream in(second);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "png bytes");

    EXPECT_EQ(fondelix::copyIntoFolder((root_ / "none.png").string(), folder.string(), error), "");
    EXPECT_NE(error.find("none.png"), std::string::npos);
    EXPECT_EQ(fondelix::copyIntoFolder(image.string(), "", error), "");
    // A plain file stands where a parent folder would be needed, so creating "file/sub" must fail.
    std::ofstream(root_ / "file") << "x";
    EXPECT_EQ(fondelix::copyIntoFolder(image.string(), (root_ / "file" / "sub").string(), error), "");
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST_F(DesktopTest, FindsProgramsOnThePathAndRunsThemWithOneArgument) {
    const fs::path bin = root_ / "bin";
    fs::create_directories(bin);
    const fs::path marker = root_ / "marker";
    // Writes its arguments, one a line, so a split argument would show.
    {
        // The block closes the script before it is run; Linux refuses to execute a file that is
        // still open for writing.
        std::ofstream script(bin / "opener");
        // The output goes to a .tmp file that is then renamed, so the marker never appears half
        // written.
        script << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << marker.string() << ".tmp'\n"
               << "mv '" << marker.string() << ".tmp' '" << marker.string() << "'\n";
    }
    fs::permissions(bin / "opener", fs::perms::owner_all);
    {
        // The first entry does not exist, so the search has to go on to the second.
        const std::string path = "/nonexistent:" + bin.string();
        ScopedEnv p("PATH", path.c_str());
        EXPECT_EQ(fondelix::findOnPath("opener"), (bin / "opener").string());
        EXPECT_EQ(fondelix::findOnPath("no-such-program"), "");
    }

    // A shell would split this at the space and act on & and $(...); it must arrive unchanged.
    const std::string address = "https://example.org/a b?x=1&y=$(rm -rf /)";
    ASSERT_TRUE(fondelix::spawnDetached((bin / "opener").string(), address));
    // Detached: wait for the marker without a timing assertion on how long it takes.
    for (int i = 0; i < 500 && !fs::exists(marker); ++i) ::usleep(10000);
    std::ifstream in(marker);
    std::string first, second;
    std::getline(in, first);
    EXPECT_EQ(first, address);
    EXPECT_FALSE(std::getline(in, second)) << "exactly one argument";
}

}  // namespace
