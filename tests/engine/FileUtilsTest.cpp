// Resource lookup by name, the writable path and whole-or-nothing file writes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;
namespace fs = std::filesystem;

// Gives each test a resource root inside the writable path. Fixtures under root are found by name,
// and a write there still counts as a write inside the writable path.
class Files : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up comes first, before h() and the FileUtils instance are used here.
        EngineTest::SetUp();
        root = h().writablePath() + "res/";
        fs::create_directories(root);
        files()->setResourceRoot(root);
    }
    static FileUtils* files() { return FileUtils::getInstance(); }
    // Returns bare names, folders included. A directory iterator promises no order, so the names
    // are sorted before they are compared with a fixed list.
    static std::vector<std::string> folderEntries(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Ends with a slash, so root + name is a full path without further joining.
    std::string root;
};

TEST_F(Files, ResourceNamesWithSpacesAndAmpersands) {
    fs::create_directories(root + "sub dir");
    // The names cover single and double spaces, ampersands with and without spaces around them,
    // and a name that carries its own folder.
    const std::vector<std::string> names = {"Tool Entry & Exit 1.png", "plain.png", "a  b.png", "x&y.png",
                                            "sub dir/c & d.png"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        writeFixture(root + name, 2, 3);
        EXPECT_EQ(files()->fullPathForFilename(name), root + name);
        Sprite* sprite = Sprite::create(name);
        // Having a sprite does not prove the image was found, so the placeholder flag and the 2 by
        // 3 size are checked as well.
        EXPECT_FALSE(sprite->getTexture()->isPlaceholder());
        EXPECT_EQ(sprite->getContentSize(), Size(2, 3));
    }
    EXPECT_TRUE(h().missingResources().empty());
}

TEST_F(Files, LookupMissesGiveAnEmptyPath) {
    writeFixture(root + "here.png", 1, 1);
    // Joined to the root, an empty name would give the root folder itself, which exists, so it
    // needs its own answer.
    EXPECT_EQ(files()->fullPathForFilename(""), "");
    EXPECT_EQ(files()->fullPathForFilename("not here.png"), "");
    EXPECT_EQ(files()->fullPathForFilename("/no/such/absolute.png"), "");
    // A full path to an existing file comes back unchanged instead of being joined to the root.
    EXPECT_EQ(files()->fullPathForFilename(root + "here.png"), root + "here.png");
    // A folder is no file.
    fs::create_directories(root + "folder.png");
    EXPECT_EQ(files()->fullPathForFilename("folder.png"), "");
    EXPECT_TRUE(files()->getDataFromFile(root + "not here.png").empty());
    EXPECT_EQ(files()->getStringFromFile(root + "not here.png"), "");
}

TEST_F(Files, ResourceRootWithoutATrailingSlash) {
    writeFixture(root + "one.png", 1, 1);
    // Cuts off only the final slash. The setter has to put it back, or joining would give
    // "resone.png" instead of "res/one.png".
    files()->setResourceRoot(root.substr(0, root.size() - 1));
    EXPECT_EQ(files()->getResourceRoot(), root);
    EXPECT_EQ(files()->fullPathForFilename("one.png"), root + "one.png");
}

TEST_F(Files, WritablePathIsCreatedAndEndsWithASlash) {
    EXPECT_EQ(files()->getWritablePath(), h().writablePath());
    EXPECT_EQ(files()->getWritablePath().back(), '/');
    // Two levels are missing and no slash is given at the end, so the setter has to create both
    // folders and add the slash.
    std::string deeper = h().writablePath() + "new/and deeper";
    ASSERT_TRUE(files()->setWritablePath(deeper));
    EXPECT_TRUE(fs::is_directory(deeper));
    EXPECT_EQ(files()->getWritablePath(), deeper + "/");
    // A folder that cannot be made is reported, not fatal.
    std::ofstream(h().writablePath() + "a file") << "x";
    // "a file" is a regular file, so no folder can be created below it.
    EXPECT_FALSE(files()->setWritablePath(h().writablePath() + "a file/below"));
    // The FileUtils instance is shared, so the harness's own path is put back instead of leaving
    // the one set above.
    files()->setWritablePath(h().writablePath());
}

TEST_F(Files, WritesAreWholeAndReportedByName) {
    const std::string path = h().writablePath() + "Save & Load 1.txt";
    // Drops earlier events, because the check below compares the whole list of reported files.
    h().clearObserved();
    ASSERT_TRUE(files()->writeStringToFile("first version", path));
    EXPECT_EQ(files()->getStringFromFile(path), "first version");
    EXPECT_EQ(h().observedTexts("file"), (std::vector<std::string>{"Save & Load 1.txt"}));

    // The second text is shorter on purpose: written over the first without truncation it would
    // leave "secondversion".
    ASSERT_TRUE(files()->writeStringToFile("second", path));
    EXPECT_EQ(files()->getStringFromFile(path), "second");
    // No temporary file is left beside it.
    EXPECT_EQ(folderEntries(h().writablePath()), (std::vector<std::string>{"Save & Load 1.txt", "res"}));

    // Zero bytes in front and at the end show that the length comes from the vector and not from a
    // terminator.
    std::vector<uint8_t> bytes = {0, 1, 2, 255, 0};
    ASSERT_TRUE(files()->writeDataToFile(bytes, h().writablePath() + "bytes.bin"));
    EXPECT_EQ(files()->getDataFromFile(h().writablePath() + "bytes.bin"), bytes);
    EXPECT_TRUE(h().fileExists("bytes.bin"));
}

TEST_F(Files, PngSavedIntoTheWritablePathIsReported) {
    h().clearObserved();
    ASSERT_TRUE(savePNG(solidImage(3, 2, 1, 2, 3), h().writablePath() + "snapshot.png"));
    EXPECT_TRUE(h().saw("file", "snapshot.png"));
    Image back;
    ASSERT_TRUE(loadPNG(h().writablePath() + "snapshot.png", back));
    EXPECT_EQ(back.width, 3);
}

TEST_F(Files, WritesOutsideTheWritablePathAreNotReported) {
    h().clearObserved();
    std::string path = root + "asset.txt";
    ASSERT_TRUE(files()->writeStringToFile("x", path));
    // The resource folder lies inside the writable path here, so it is reported relative to it.
    EXPECT_EQ(h().observedTexts("file"), (std::vector<std::string>{"res/asset.txt"}));
    h().clearObserved();
    // The writable path ends with a slash, so the first parent_path() strips only that and the
    // second goes up a level: "/t/w/" gives "/t/w", then "/t". The process id keeps test processes
    // running side by side apart.
    fs::path elsewhere = fs::path(h().writablePath()).parent_path().parent_path() /
                         ("fondelix-elsewhere-" + std::to_string(::getpid()));
    fs::create_directories(elsewhere);
    ASSERT_TRUE(files()->writeStringToFile("y", (elsewhere / "out.txt").string()));
    EXPECT_TRUE(h().observedTexts("file").empty());
    fs::remove_all(elsewhere);
}

TEST_F(Files, FailedWriteIsLoggedAndLeavesNothing) {
    h().clearObserved();
    std::string path = h().writablePath() + "no such folder/x.txt";
    // The writer does not create missing folders; it returns false.
    EXPECT_FALSE(files()->writeStringToFile("x", path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(h().observedTexts("file").empty());
    EXPECT_FALSE(h().observedTexts("enginelog").empty());
    EXPECT_FALSE(savePNG(solidImage(1, 1, 0, 0, 0), h().writablePath() + "no such folder/x.png"));
    // An image without pixels is refused before a file appears under the target name.
    EXPECT_FALSE(savePNG(Image{}, h().writablePath() + "empty.png"));
    EXPECT_FALSE(fs::exists(h().writablePath() + "empty.png"));
}

TEST_F(Files, WriteThatCannotFinishKeepsTheOldFile) {
    const std::string path = h().writablePath() + "store.xml";
    ASSERT_TRUE(files()->writeStringToFile("old and whole", path));
    // Something in the way of the temporary file: the write fails before touching the target.
    fs::create_directories(path + ".tmp");
    EXPECT_FALSE(files()->writeStringToFile("new", path));
    EXPECT_EQ(files()->getStringFromFile(path), "old and whole");
}

// A read that fails (a bad disk: /proc/self/mem answers every read at offset 0 with EIO) or a
// file that is no regular file is a failure with a reason, never an exception.
TEST_F(Files, ReadsThatFailAreRefusedWithAReason) {
    const std::string bad = h().writablePath() + "bad disk.bin";
    fs::create_symlink("/proc/self/mem", bad);
    const std::string fifo = h().writablePath() + "pipe";
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so the
    // reader has to recognise the pipe without blocking.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(h().writablePath() + "folder");
    struct Case {
        std::string path;
        const char* reason;
        bool logged;  // by the FileUtils readers; a missing file is the caller's to report
    } cases[] = {
        {bad, "Input/output error", true},
        {fifo, "not a regular file", true},
        {h().writablePath() + "folder", "not a regular file", true},
        {h().writablePath() + "missing.txt", "No such file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The old content shows that a failed read clears the output string.
        std::string text = "stale", error;
        EXPECT_FALSE(readWholeFile(c.path, text, error));
        EXPECT_EQ(text, "");
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Cleared after readWholeFile, so the count below covers just the two FileUtils readers:
        // one line from each, or none for a missing file.
        h().clearObserved();
        EXPECT_TRUE(files()->getDataFromFile(c.path).empty());
        EXPECT_EQ(files()->getStringFromFile(c.path), "");
        EXPECT_EQ(h().observedTexts("enginelog").size(), c.logged ? 2u : 0u);
    }
    // Files that report no size are read to their end.
    std::string status, error;
    ASSERT_TRUE(readWholeFile("/proc/self/status", status, error)) << error;
    // The leading newline keeps "PPid:" and "TracerPid:" from matching.
    EXPECT_NE(status.find("\nPid:"), std::string::npos);
}

TEST_F(Files, RemoveAndRename) {
    std::string a = h().writablePath() + "a.txt";
    std::string b = h().writablePath() + "b & c.txt";
    ASSERT_TRUE(files()->writeStringToFile("a", a));
    EXPECT_TRUE(files()->renameFile(a, b));
    EXPECT_FALSE(files()->isFileExist(a));
    EXPECT_EQ(files()->getStringFromFile(b), "a");
    EXPECT_TRUE(files()->removeFile(b));
    // The file is already gone, so a second removal reports failure, as does renaming a source
    // that no longer exists.
    EXPECT_FALSE(files()->removeFile(b));
    EXPECT_FALSE(files()->renameFile(a, b));
}

}  // namespace
