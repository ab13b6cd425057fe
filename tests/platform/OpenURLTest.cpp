/*
 * Checks that openURL tells observers the address, passes it to the handler set with
 * setOpenURLHandler and returns true when that opens it, or false when there is no handler or the
 * address is empty.
 */
#include "platform/OpenURL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

class OpenURLTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        observer_ = engine::addObserver([this](const engine::Observation& o) {
            if (o.kind == "url") told.push_back(o.text);
        });
    }
    void TearDown() override {
        // The handlers capture locals of the tests by reference, so none may stay set after its
        // test.
        platform::setOpenURLHandler(nullptr);
        engine::removeObserver(observer_);
        engine::setLogToStderr(true);
    }
    std::vector<std::string> told;
    engine::ObserverId observer_ = 0;
};

TEST_F(OpenURLTest, HandlerGetsTheAddressAndObserversSeeIt) {
    std::vector<std::string> opened;
    platform::setOpenURLHandler([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    // The space and the quotes must arrive unescaped.
    const std::string address = "https://example.org/apps?id=a b&x=\"1\"";
    EXPECT_TRUE(platform::openURL(address));
    EXPECT_EQ(opened, (std::vector<std::string>{address}));
    EXPECT_EQ(told, (std::vector<std::string>{address}));
}

TEST_F(OpenURLTest, WithoutHandlerItIsRecordedAndReportsNotOpened) {
    EXPECT_FALSE(platform::openURL("https://example.org/privacy"));
    EXPECT_EQ(told, (std::vector<std::string>{"https://example.org/privacy"}));
}

TEST_F(OpenURLTest, EmptyAddressOpensNothing) {
    int calls = 0;
    // Returns true whenever it runs, so the false below can only mean it was not called.
    platform::setOpenURLHandler([&](const std::string&) { return ++calls > 0; });
    EXPECT_FALSE(platform::openURL(""));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(told.empty());
}

}  // namespace
