// The key-value store's file as a launch finds it: loaded (or set aside), read, written back.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietEngine();
    const std::string path = fuzzsupport::scratchFolder() + "UserDefault.xml";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::remove((path + ".bad").c_str());

    engine::UserDefault::purge();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // The keys the shell reads at launch, in each type.
    (void)store->getIntegerForKey("SECOND_AFTER_AD");
    (void)store->getIntegerForKey("AdCounter");
    (void)store->getFloatForKey("AdScale", 1.0f);
    (void)store->getDoubleForKey("AdScale");
    (void)store->getBoolForKey("isMusicOn", true);
    (void)store->getStringForKey("name", "");
    store->setIntegerForKey("AdCounter", 1);
    const bool flushed = store->flush();
    engine::UserDefault::purge();
    // Whatever the file held, what was flushed is what the next launch reads.
    if (flushed && engine::UserDefault::getInstance()->getIntegerForKey("AdCounter") != 1) std::abort();
    engine::UserDefault::purge();
    return 0;
}
