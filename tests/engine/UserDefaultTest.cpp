/*
 * Checks that the key-value store brings flushed values back after a restart, and that it carries
 * on with defaults when its XML file is missing, damaged or unreadable. A test works in a folder
 * of its own, and purging the single store object stands for a restart, since the next access
 * reads the file again from the current writable path. An observer gathers what the store and the
 * engine log report, so tests can check that a fault is mentioned and how often. The store and the
 * log switch are shared by the process, so the fixture resets both after a test.
 */
#include "engine/storage/UserDefault.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {

namespace fs = std::filesystem;
using engine::UserDefault;

// Reads in binary so that contents can be compared byte for byte. A file that cannot be opened
// gives an empty string, the same as an empty file, so a test that needs the difference checks for
// existence as well.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what was there. The stream is a temporary that closes at the end of the statement, so
// the text is on its way to the file before the store next reads it.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time in
        // separate processes out of each other's files.
        base_ = fs::temp_directory_path() /
                ("userdefault-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder under the same name, and its store would be
        // read as this test's own.
        fs::remove_all(base_);
        useFolder("a");
        engine::setLogToStderr(false);
        // The callback writes into this fixture's lists, so it has to be removed before the
        // fixture goes away; TearDown does that first.
        observer_ = engine::addObserver([this](const engine::Observation& o) {
            if (o.kind == "store") stored_.push_back(o.text);
            if (o.kind == "enginelog") logged_.push_back(o.text);
        });
    }
    void TearDown() override {
        engine::removeObserver(observer_);
        engine::setLogToStderr(true);
        // An ASSERT that fails in the crash test returns at once and leaves this switched on.
        store()->setStopBeforeRenameForTesting(false);
        UserDefault::purge();
        fs::remove_all(base_);
    }

    // A fresh writable folder, and the store forgotten so the next use reads from there.
    void useFolder(const std::string& name) {
        folder_ = base_ / name;
        ASSERT_TRUE(engine::FileUtils::getInstance()->setWritablePath(folder_.string()));
        // Comes after the change of path, because the store still in memory may hold the old
        // folder's values.
        UserDefault::purge();
    }
    static UserDefault* store() { return UserDefault::getInstance(); }
    fs::path file() const { return folder_ / "UserDefault.xml"; }
    // A restart: whatever was not flushed is gone.
    static void restart() { UserDefault::purge(); }

    fs::path base_;
    fs::path folder_;
    // What the store announced, as "key value" and in order, for example "AdCounter -42".
    std::vector<std::string> stored_;
    std::vector<std::string> logged_;

private:
    engine::ObserverId observer_ = 0;
};

TEST_F(UserDefaultTest, MissingKeysGiveTypedDefaults) {
    EXPECT_EQ(store()->getIntegerForKey("SECOND_AFTER_AD"), 0);
    EXPECT_EQ(store()->getFloatForKey("AdScale"), 0.0f);
    EXPECT_EQ(store()->getDoubleForKey("d"), 0.0);
    EXPECT_FALSE(store()->getBoolForKey("b"));
    EXPECT_EQ(store()->getStringForKey("s"), "");
    EXPECT_EQ(store()->getIntegerForKey("SECOND_AFTER_AD", 60), 60);
    EXPECT_EQ(store()->getFloatForKey("AdScale", 1.5f), 1.5f);
    EXPECT_EQ(store()->getDoubleForKey("d", -2.5), -2.5);
    EXPECT_TRUE(store()->getBoolForKey("b", true));
    EXPECT_EQ(store()->getStringForKey("s", "fallback"), "fallback");
    EXPECT_FALSE(store()->isKeyExist("SECOND_AFTER_AD"));
    EXPECT_FALSE(fs::exists(file())) << "reading writes nothing";
    // A missing key is normal and is not logged, unlike a value that is there but cannot be
    // converted.
    EXPECT_TRUE(logged_.empty());
}

TEST_F(UserDefaultTest, FlushedValuesSurviveARestartExactly) {
    const int ints[] = {0, -1, 60, INT_MIN, INT_MAX};
    // Chosen to be hard to write as text: a negative zero, a number near each end of the range,
    // and 16777217, which a float cannot hold and which is 16777216 before it even reaches the
    // store.
    const float floats[] = {1.0f, 0.1f, -0.0f, 1e-38f, 3.4e38f, 16777217.0f};
    const double doubles[] = {0.1, 1.0 / 3.0, -1e308, 5e-324};
    // Appended rather than "i" + to_string: GCC 12 at -O3 warns falsely inside that operator+.
    auto key = [](char prefix, int i) {
        std::string k(1, prefix);
        k += std::to_string(i);
        return k;
    };
    for (int i = 0; i < 5; ++i) store()->setIntegerForKey(key('i', i), ints[i]);
    for (int i = 0; i < 6; ++i) store()->setFloatForKey(key('f', i), floats[i]);
    for (int i = 0; i < 4; ++i) store()->setDoubleForKey(key('d', i), doubles[i]);
    store()->setBoolForKey("yes", true);
    store()->setBoolForKey("no", false);
    store()->setStringForKey("s", "  leading and trailing  ");
    store()->setStringForKey("empty", "");
    ASSERT_TRUE(store()->flush());
    // Set after the flush, so it is in memory alone and must be gone after the restart.
    store()->setIntegerForKey("unflushed", 5);

    restart();
    // The default is 7, which is none of the stored numbers, so a lost key cannot pass for a
    // stored 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(store()->getIntegerForKey(key('i', i), 7), ints[i]);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(store()->getFloatForKey(key('f', i), 7), floats[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(store()->getDoubleForKey(key('d', i), 7), doubles[i]);
    // Negative and positive zero compare as equal, so the loop above could not notice a lost sign.
    // Key f2 is the third float, -0.0.
    EXPECT_TRUE(std::signbit(store()->getFloatForKey("f2")));
    EXPECT_TRUE(store()->getBoolForKey("yes"));
    EXPECT_FALSE(store()->getBoolForKey("no", true));
    EXPECT_EQ(store()->getStringForKey("s"), "  leading and trailing  ");
    // A stored empty string is a value of its own: the key exists, and the default "x" is not
    // used.
    EXPECT_TRUE(store()->isKeyExist("empty"));
    EXPECT_EQ(store()->getStringForKey("empty", "x"), "");
    EXPECT_FALSE(store()->isKeyExist("unflushed"));

    // Overwriting keeps one entry per key.
    store()->setIntegerForKey("i2", 61);
    ASSERT_TRUE(store()->flush());
    restart();
    EXPECT_EQ(store()->getIntegerForKey("i2"), 61);
}

TEST_F(UserDefaultTest, EverySetTellsObservers) {
    store()->setIntegerForKey("SECOND_AFTER_AD", 60);
    store()->setIntegerForKey("AdCounter", -42);
    store()->setFloatForKey("AdScale", 1.0f);
    store()->setFloatForKey("f", 0.1f);
    store()->setDoubleForKey("d", 1.0 / 3.0);
    store()->setBoolForKey("b", true);
    store()->setBoolForKey("b", false);
    store()->setStringForKey("s", "two words");
    // The announced text is shorter than what is saved: a third is told as 0.333333, though the
    // double itself survives a restart exactly. Booleans are told as 1 and 0.
    const std::vector<std::string> expected = {"SECOND_AFTER_AD 60", "AdCounter -42", "AdScale 1", "f 0.1",
                                               "d 0.333333",         "b 1",           "b 0",       "s two words"};
    EXPECT_EQ(stored_, expected);
}

TEST_F(UserDefaultTest, CrashBetweenWriteAndRenameKeepsTheOldStore) {
    store()->setIntegerForKey("AdCounter", 100);
    ASSERT_TRUE(store()->flush());
    const std::string before = readFile(file());

    store()->setIntegerForKey("AdCounter", 200);
    store()->setFloatForKey("AdScale", 0.8f);
    // Makes the flush stop once its temp file is written, which is the moment a crash would have
    // to hit. The real file must still have its old bytes.
    store()->setStopBeforeRenameForTesting(true);
    EXPECT_FALSE(store()->flush());
    EXPECT_EQ(readFile(file()), before);
    ASSERT_TRUE(fs::exists(file().string() + ".tmp")) << "the crash left its temp file";

    store()->setStopBeforeRenameForTesting(false);
    restart();
    // Loading uses the old file, so 100 comes back and not 200. It also clears away the temp file,
    // and sets nothing aside because the real file was whole.
    EXPECT_EQ(store()->getIntegerForKey("AdCounter"), 100);
    EXPECT_FALSE(store()->isKeyExist("AdScale"));
    EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
    EXPECT_FALSE(fs::exists(file().string() + ".bad"));

    store()->setIntegerForKey("AdCounter", 300);
    ASSERT_TRUE(store()->flush());
    restart();
    EXPECT_EQ(store()->getIntegerForKey("AdCounter"), 300);
}

TEST_F(UserDefaultTest, StaleTempFileAloneIsIgnored) {
    // The very first flush died: only a (here half-written) temp file exists.
    writeFile(file().string() + ".tmp", "<userDefault><entry key=\"AdCounter\" va");
    // This first read loads the store. The key in the temp file is not picked up, so the default 9
    // is returned, and the leftover is deleted.
    EXPECT_EQ(store()->getIntegerForKey("AdCounter", 9), 9);
    EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
    EXPECT_FALSE(fs::exists(file().string() + ".bad"));
}

TEST_F(UserDefaultTest, UnreadableStoreIsSetAsideAndDefaultsApply) {
    // The fourth case is well-formed XML with the wrong root element, so parsing alone is not
    // enough to accept a file. The last one contains zero bytes, and needs its length of 11 given
    // or the string would end at the first of them.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<userDefault><entry key=\"AdCounter\" type=\"int\" value=\"5\"",
        "<settings><entry key=\"AdCounter\" type=\"int\" value=\"5\"/></settings>",
        std::string("\x89PNG\r\n\x1a\n\0\0\0", 11),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // The store is forgotten before the file is written, so the read below has to load this
        // case's text.
        restart();
        // Removes the copy left by the case before, so the one found below comes from this case.
        fs::remove(file().string() + ".bad");
        writeFile(file(), text);
        logged_.clear();

        EXPECT_EQ(store()->getIntegerForKey("AdCounter"), 0);
        // The bad file is moved and not copied, which frees its name for the next flush while the
        // contents are kept for a look.
        EXPECT_FALSE(fs::exists(file()));
        ASSERT_TRUE(fs::exists(file().string() + ".bad"));
        EXPECT_EQ(readFile(file().string() + ".bad"), text);
        ASSERT_EQ(logged_.size(), 1u);
        EXPECT_NE(logged_[0].find("UserDefault.xml"), std::string::npos) << logged_[0];

        store()->setIntegerForKey("AdCounter", 7);
        ASSERT_TRUE(store()->flush());
        restart();
        EXPECT_EQ(store()->getIntegerForKey("AdCounter"), 7);
        EXPECT_EQ(readFile(file().string() + ".bad"), text) << "the set-aside copy is left alone";
    }
}

TEST_F(UserDefaultTest, StoreOnABadDiskIsSetAside) {
    // Every read of /proc/self/mem at its start fails with EIO, as a bad sector would.
    fs::create_symlink("/proc/self/mem", file());
    logged_.clear();
    EXPECT_EQ(store()->getIntegerForKey("AdCounter", 3), 3);
    // The status of the link itself is asked for, since a plain exists would follow the link to
    // its target. What was set aside is likewise the link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file())));
    EXPECT_TRUE(fs::is_symlink(file().string() + ".bad"));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("cannot be read"), std::string::npos) << logged_[0];

    // The next launch finds a good store again.
    store()->setIntegerForKey("AdCounter", 4);
    ASSERT_TRUE(store()->flush());
    restart();
    EXPECT_EQ(store()->getIntegerForKey("AdCounter"), 4);
}

TEST_F(UserDefaultTest, StoreThatIsAFolderIsSetAside) {
    // The folder has something in it, so it could not simply be deleted as an empty one or be
    // replaced by a file. Moving it aside makes room for the flush.
    fs::create_directories(file() / "inner");
    EXPECT_EQ(store()->getIntegerForKey("AdCounter", 3), 3);
    EXPECT_TRUE(fs::is_directory(file().string() + ".bad"));
    store()->setIntegerForKey("AdCounter", 4);
    EXPECT_TRUE(store()->flush());
}

TEST_F(UserDefaultTest, KeysAndValuesMayHoldAnyCharacter) {
    std::string controls;
    // Zero is left out because the store refuses it. Most of the others may not appear in XML 1.0
    // even as character references, so plain escaping would not bring them back.
    for (char c = 1; c < 32; ++c) controls += c;
    const std::vector<std::string> odd = {
        "with space",          "a&b<c>\"d'e",      "line\nbreak\r\ntab\t", "\xc3\xbcn\xc3\xaf" "c\xc3\xb8" "de \xe2\x9c\x93",
        "",                    "entry",            "userDefault",          "../../etc/passwd",
        controls,              std::string(5000, 'k'), "]]><!--",           "\xff\xfe invalid utf-8",
    };
    // Each string is the key for the next one, and the last takes the first as its value, so every
    // string is tried in both places.
    for (std::size_t i = 0; i < odd.size(); ++i) store()->setStringForKey(odd[i], odd[(i + 1) % odd.size()]);
    store()->setIntegerForKey("count me", 12);
    ASSERT_TRUE(store()->flush());

    restart();
    for (std::size_t i = 0; i < odd.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(store()->isKeyExist(odd[i]));
        EXPECT_EQ(store()->getStringForKey(odd[i], "?"), odd[(i + 1) % odd.size()]);
    }
    EXPECT_EQ(store()->getIntegerForKey("count me"), 12);
    EXPECT_FALSE(fs::exists(file().string() + ".bad"));
}

TEST_F(UserDefaultTest, NulCannotBeStoredAndIsRefusedWithALogLine) {
    // The length is given because a plain literal would end at the zero byte and leave just "a".
    const std::string withNul("a\0b", 3);
    store()->setStringForKey(withNul, "v");
    store()->setStringForKey("k", withNul);
    EXPECT_FALSE(store()->isKeyExist(withNul));
    // The key must be refused as a whole and not cut short at the zero byte, which would have
    // stored the value under "a".
    EXPECT_FALSE(store()->isKeyExist("a"));
    EXPECT_FALSE(store()->isKeyExist("k"));
    EXPECT_EQ(logged_.size(), 2u);
    // A refused set is not announced either, so observers hear of nothing that was not stored.
    EXPECT_TRUE(stored_.empty());
}

TEST_F(UserDefaultTest, ValuesReadAcrossTypesOrFallBack) {
    store()->setFloatForKey("float", 2.75f);
    store()->setBoolForKey("bool", true);
    store()->setIntegerForKey("int", 5);
    store()->setStringForKey("numeric text", "12");
    store()->setStringForKey("word", "abc");
    store()->setStringForKey("too big", "99999999999");

    // The fraction is cut off and not rounded: 2.75 gives 2.
    EXPECT_EQ(store()->getIntegerForKey("float"), 2);
    EXPECT_EQ(store()->getIntegerForKey("bool"), 1);
    EXPECT_EQ(store()->getFloatForKey("int"), 5.0f);
    EXPECT_EQ(store()->getStringForKey("int"), "5");
    EXPECT_EQ(store()->getIntegerForKey("numeric text"), 12);
    EXPECT_TRUE(store()->getBoolForKey("int"));

    logged_.clear();
    EXPECT_EQ(store()->getIntegerForKey("word", 7), 7);
    EXPECT_EQ(store()->getFloatForKey("word", 0.5f), 0.5f);
    EXPECT_TRUE(store()->getBoolForKey("word", true));
    // 99999999999 is above the largest int, 2147483647. The caller's default is returned, not a
    // clamped or wrapped number.
    EXPECT_EQ(store()->getIntegerForKey("too big", -1), -1);
    // Three of the lines come from reading "word" as an int, a float and a bool, and the fourth
    // from the number that is too big.
    EXPECT_EQ(logged_.size(), 4u) << "each fallback says why";
}

TEST_F(UserDefaultTest, HandWrittenStoreLoads) {
    // A file written by hand may be less strict than the store's own. An entry without a type
    // still reads as text, an unknown element is passed over in silence, and an entry without a
    // key is dropped without spoiling the rest.
    writeFile(file(),
              "<?xml version=\"1.0\"?>\n"
              "<userDefault version=\"1\">\n"
              "  <entry key=\"SECOND_AFTER_AD\" type=\"int\" value=\"30\"/>\n"
              "  <entry key=\"AdScale\" type=\"float\" value=\"0.75\"/>\n"
              "  <entry key=\"name\" value=\"untyped &amp; fine\"/>\n"
              "  <entry value=\"no key\"/>\n"
              "  <comment>ignored</comment>\n"
              "</userDefault>\n");
    EXPECT_EQ(store()->getIntegerForKey("SECOND_AFTER_AD"), 30);
    EXPECT_EQ(store()->getFloatForKey("AdScale"), 0.75f);
    EXPECT_EQ(store()->getStringForKey("name"), "untyped & fine");
    EXPECT_EQ(logged_.size(), 1u) << "the keyless entry is skipped with a word";
    EXPECT_TRUE(fs::exists(file()));
}

TEST_F(UserDefaultTest, PurgeFollowsTheWritablePath) {
    store()->setIntegerForKey("where", 1);
    ASSERT_TRUE(store()->flush());

    useFolder("b");
    EXPECT_FALSE(store()->isKeyExist("where"));
    store()->setIntegerForKey("where", 2);
    ASSERT_TRUE(store()->flush());
    EXPECT_EQ(store()->getFilePath(), (base_ / "b" / "UserDefault.xml").string());

    // The path alone is set here, followed by a restart, to return to the first folder with its
    // file intact. The 1 saved there must come back, unaffected by the 2 in folder b.
    ASSERT_TRUE(engine::FileUtils::getInstance()->setWritablePath((base_ / "a").string()));
    restart();
    EXPECT_EQ(store()->getIntegerForKey("where"), 1);
}

TEST_F(UserDefaultTest, FlushIntoAVanishedFolderFailsWithALogLine) {
    store()->setIntegerForKey("AdCounter", 1);
    // The folder disappears while the store is in use. The flush does not create it again but
    // returns false, and the game can go on with the values it has.
    fs::remove_all(folder_);
    logged_.clear();
    EXPECT_FALSE(store()->flush());
    EXPECT_EQ(logged_.size(), 1u);
    EXPECT_EQ(store()->getIntegerForKey("AdCounter"), 1) << "the values in memory stay";
}

}  // namespace
