/*
 * Checks the asset generator at two depths. The parsers for image manifests, sound lists and
 * particle lists are fed text held in strings, and their entries, hashes, commands and error
 * messages are compared directly. The `Generation` tests then write small inputs into a temporary
 * folder, call `generate` and look at its report together with the files and index it leaves in
 * `out`, often running it again to see what is made anew. A final test reads the project's real
 * asset folders without generating anything from them.
 */
#include "assetgen/Cache.h"
#include "assetgen/Generator.h"
#include "assetgen/Manifest.h"
#include "assetgen/Particles.h"
#include "assetgen/Render.h"
#include "assetgen/Sounds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// cairo and fontconfig keep process-wide caches; releasing them keeps leak checkers quiet.
class RendererCleanup : public ::testing::Environment {
public:
    // googletest calls this after the tests have run, so no test still needs the caches when they
    // are released.
    void TearDown() override { releaseRendererCaches(); }
};
// The initialiser runs before `main`, which is early enough for googletest to pick the environment
// up. The framework takes ownership of the object, so nothing here may delete it; the pointer
// exists only to give the call a place at namespace scope.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new RendererCleanup);

// Keeps the order of `specs`, so comparing the result with a list checks the order of expansion as
// well as the names.
std::vector<std::string> namesOf(const std::vector<ImageSpec>& specs) {
    std::vector<std::string> out;
    for (const auto& s : specs) out.push_back(s.name);
    return out;
}

// Flattens all entries into one list in manifest order, with a family's members side by side. A
// parse error is recorded as a non-fatal failure and the entries that did parse are still
// expanded, so a test that indexes the result should assert its size first.
std::vector<ImageSpec> expandAll(const std::string& text) {
    // "test.txt" is only the name used in diagnostics; no file is opened.
    ImageManifest m = parseImageManifest(text, "test.txt");
    EXPECT_TRUE(m.errors.empty()) << (m.errors.empty() ? "" : m.errors.front().text());
    std::vector<ImageSpec> out;
    for (const auto& e : m.entries) {
        auto specs = expandEntry(e);
        out.insert(out.end(), specs.begin(), specs.end());
    }
    return out;
}

// Replaces whatever the file held before. The stream closes on return, so the text is on disk
// before a following `generate` reads it.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison in the calling test, not as an exception.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test an empty folder of its own in `dir_` and removes it afterwards, so no cache or
// output carries over from one test to the next.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so the count runs on through all tests of the process. The process id separates
        // test programs running at the same time, and the counter separates tests within one of
        // them.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("assetgen-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a run that was killed may have left a folder of this name
        // behind; stale files in it would upset the checks on what gets redrawn.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so trouble while cleaning up cannot turn
        // a passed test into a failed one.
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

// A complete, valid emitter to start particle cases from.
std::string particleList(const std::string& texture, const std::string& extra = "",
                         const std::string& skipKey = "") {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    // Built from the checker's own list of required keys, so the text stays complete when that
    // list changes. Leaving out `skipKey` gives a list that lacks exactly one key.
    for (const auto& key : requiredParticleKeys()) {
        if (key == skipKey) continue;
        // The branches differ in the element type of the value: a string for the texture, integers
        // for the count and blend keys, and reals for the rest.
        if (key == "textureFileName") {
            body += "  <key>textureFileName</key>\n  <string>" + texture + "</string>\n";
        } else if (key == "maxParticles") {
            body += "  <key>maxParticles</key>\n  <integer>10</integer>\n";
        } else if (key == "blendFuncSource" || key == "blendFuncDestination") {
            body += "  <key>" + std::string(key) + "</key>\n  <integer>770</integer>\n";
        } else {
            body += "  <key>" + std::string(key) + "</key>\n  <real>0</real>\n";
        }
    }
    // `extra` follows the required keys, so repeating one of them here makes a second appearance,
    // while a new name makes an additional key.
    body += extra;
    body += "</dict>\n</plist>\n";
    return body;
}

}  // namespace

// ---- image manifest ----------------------------------------------------------------------

TEST(ImageManifest, ExpandsOneRangeInOrder) {
    auto specs = expandAll("LS_Truck_%d.png 1-8 120x60 truck fill=#ff0000\n");
    ASSERT_EQ(specs.size(), 8u);
    EXPECT_EQ(specs.front().name, "LS_Truck_1.png");
    EXPECT_EQ(specs.back().name, "LS_Truck_8.png");
    EXPECT_EQ(specs[2].indices, std::vector<int>{3});
    for (const auto& s : specs) {
        EXPECT_EQ(s.width, 120);
        EXPECT_EQ(s.height, 60);
        EXPECT_EQ(s.look.shape, "truck");
        EXPECT_EQ(s.line, 1);
    }
}

TEST(ImageManifest, ExpandsTwoRangesFirstRangeOutermost) {
    auto specs = expandAll("CandyDeco_thumb_itm_%d_%d.png 1-2 3-5 20x20 circle\n");
    EXPECT_EQ(namesOf(specs), (std::vector<std::string>{
                                  "CandyDeco_thumb_itm_1_3.png", "CandyDeco_thumb_itm_1_4.png",
                                  "CandyDeco_thumb_itm_1_5.png", "CandyDeco_thumb_itm_2_3.png",
                                  "CandyDeco_thumb_itm_2_4.png", "CandyDeco_thumb_itm_2_5.png"}));
    // Two times three members, with the second range running fastest: positions 0 to 2 have first
    // index 1, positions 3 to 5 have first index 2, so position 4 is {2, 4}.
    EXPECT_EQ(specs[4].indices, (std::vector<int>{2, 4}));
}

TEST(ImageManifest, NamesMayHoldSpacesAmpersandsAndQuotes) {
    struct Case {
        const char* line;
        const char* name;
        int width;
    };
    // The width is checked along with the name because a name cut off at the wrong blank would
    // spoil the size that follows. The quoted row holds ".png" twice, and the quotes make both
    // words one name. The last row is a family, whose first member takes index 2.
    const Case cases[] = {
        {"Tool Entry & Exit 1.png 10x10 rect", "Tool Entry & Exit 1.png", 10},
        {"  main panel tap.png   4x4   circle   # trailing comment", "main panel tap.png", 4},
        {"\"a.png b.png\" 6x4 rect", "a.png b.png", 6},
        {"Fruit & Nut %d.png 2-3 8x4 rect", "Fruit & Nut 2.png", 8},
    };
    for (const auto& c : cases) {
        auto specs = expandAll(std::string(c.line) + "\n");
        ASSERT_FALSE(specs.empty()) << c.line;
        EXPECT_EQ(specs.front().name, c.name) << c.line;
        EXPECT_EQ(specs.front().width, c.width) << c.line;
    }
}

TEST(ImageManifest, FamilyMembersTakeColoursSpinsAndNumbersInTurn) {
    // Colours and spin go by position in the family, not by the number in the name. Ball_4, Ball_5
    // and Ball_6 are positions 0, 1 and 2, so they get red, green and red again, and turns of 0,
    // 10 and 20. The label does use the number: `{1}` becomes 5 for the second member.
    auto specs = expandAll("Ball_%d.png 4-6 8x8 circle fill=#ff0000|#00ff00 spin=10 label=\"No {1}\"\n");
    ASSERT_EQ(specs.size(), 3u);
    EXPECT_EQ(specs[0].look.fill, (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(specs[1].look.fill, (Rgba{0, 1, 0, 1}));
    EXPECT_EQ(specs[2].look.fill, (Rgba{1, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(specs[0].look.rotate, 0);
    EXPECT_DOUBLE_EQ(specs[2].look.rotate, 20);
    EXPECT_EQ(specs[1].look.label, "No 5");
}

TEST(ImageManifest, StripsGiveEachMemberItsOwnColumnInTurn) {
    auto specs = expandAll("Melon_%d.png 2-6 40x10 ellipse strips=4\n");
    ASSERT_EQ(specs.size(), 5u);
    EXPECT_EQ(specs[0].look.strip, 0);
    EXPECT_EQ(specs[3].look.strip, 3);
    // Columns also go by position and wrap at the strip count: Melon_2 to Melon_5 take columns 0
    // to 3, and Melon_6, at position 4, starts again at 0.
    EXPECT_EQ(specs[4].look.strip, 0);
    EXPECT_FALSE(parseImageManifest("Melon.png 40x10 ellipse strips=0\n", "test.txt").errors.empty());
}

TEST(ImageManifest, BadLinesNameFileAndLineAndSpareTheOthers) {
    struct Case {
        const char* line;
        const char* fragment;
    };
    // Each row pairs a faulty line with a piece of text its message must contain. In the `Huge`
    // row both ranges are well formed by themselves; it is their product, 200 x 200 = 40,000
    // names, that breaks the limit.
    const Case cases[] = {
        {"Button.png roundrect", "size"},
        {"Button.png 0x10 rect", "size"},
        {"Button.png 10x10 blob", "unknown shape \"blob\""},
        {"Button.png 10x10", "missing shape"},
        {"Truck_%d.png 10x10 rect", "1 %d but 0 range"},
        {"Truck.png 1-3 10x10 rect", "0 %d but 1 range"},
        {"Truck_%d.png 5-2 10x10 rect", "bad range"},
        {"Truck_%d_%d.png 1-2 10x10 rect", "2 %d but 1 range"},
        {"Truck_%s.png 10x10 rect", "only %d"},
        {"Button.png 10x10 rect colour=#fff", "unknown option \"colour\""},
        {"Button.png 10x10 rect fill=#ggg", "bad colour"},
        {"Button.png 10x10 rect fill=#f00|blu", "bad colour \"blu\""},
        {"Button.png 10x10 rect label=\"open", "unterminated quote"},
        {"Button.jpg 10x10 rect", "must end in \".png\""},
        {"Button.png 10x10 rect icon=rocket", "unknown icon"},
        {"Button.png 10x10 rect points=1", "points"},
        {"art/Button.png 10x10 rect", "folder"},
        {"Huge_%d_%d.png 1-200 1-200 4x4 rect", "at most"},
    };
    for (const auto& c : cases) {
        // A good line before and after: the bad one must be reported at line 3, the good
        // ones still parsed.
        std::string text = "# images\nGood_1.png 4x4 rect\n" + std::string(c.line) + "\nGood_2.png 4x4 rect\n";
        ImageManifest m = parseImageManifest(text, "assets/images/level9.txt");
        // Exactly one error: a fault must not set off further reports about the same line or its
        // neighbours. The assertion also guards the `front()` below.
        ASSERT_EQ(m.errors.size(), 1u) << c.line;
        const std::string message = m.errors.front().text();
        // `rfind` with start position 0 can match only at the very beginning, so this is a
        // starts-with test on the file and line prefix.
        EXPECT_EQ(message.rfind("assets/images/level9.txt:3: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.fragment), std::string::npos) << c.line << " -> " << message;
        EXPECT_EQ(m.entries.size(), 2u) << c.line;
    }
}

TEST(ImageManifest, HashIgnoresCommentsAndSpacingButNotTheLook) {
    // Takes the first member's hash, which is enough for the single-image lines compared here.
    auto hashOf = [](const std::string& line) { return expandAll(line + "\n").front().hash; };
    const auto base = hashOf("Btn.png 10x10 button fill=#ff0000 label=\"GO\"");
    EXPECT_EQ(base, hashOf("  Btn.png    10x10  button fill=#ff0000   label=\"GO\"   # the go button"));
    EXPECT_NE(base, hashOf("Btn.png 10x10 button fill=#ff0001 label=\"GO\""));
    EXPECT_NE(base, hashOf("Btn.png 10x12 button fill=#ff0000 label=\"GO\""));
    EXPECT_NE(base, hashOf("Btn.png 10x10 button fill=#ff0000 label=\"GO!\""));
    auto family = expandAll("F_%d.png 1-3 4x4 rect\n");
    // The members share one line and one look but still hash differently, so each output can be
    // told apart.
    EXPECT_NE(family[0].hash, family[1].hash);
    EXPECT_NE(family[1].hash, family[2].hash);
}

TEST(ImageManifest, ParsesColours) {
    EXPECT_EQ(parseColor("#fff"), (Rgba{1, 1, 1, 1}));
    // Eight digits carry alpha in the last pair: hex 80 is 128, hence 128/255, about 0.502.
    EXPECT_EQ(parseColor("#ff000080"), (Rgba{1, 0, 0, 128 / 255.0}));
    // "none" is a valid colour, fully transparent. That differs from the malformed inputs below,
    // which yield no value at all.
    EXPECT_EQ(parseColor("none"), (Rgba{0, 0, 0, 0}));
    EXPECT_FALSE(parseColor("#12345"));
    EXPECT_FALSE(parseColor("ff0000"));
}

// ---- sound list --------------------------------------------------------------------------

TEST(SoundList, ParsesSynthSpeechMixesAndContinuations) {
    // The fourth line ends in a backslash, so the fifth belongs to the same entry: six lines of
    // text give one comment and four entries.
    const std::string text =
        "# taps\n"
        "main panel tap.mp3   sox synth 0.07 sine 1320 fade q 0.002 0.07 0.06\n"
        "Tool Entry & Exit 1.mp3 say \"well done\" pitch 200\n"
        "cheer.mp3 volume 0.5 sox synth 1 pinknoise \\\n"
        "   + say \"yay\"\n"
        "after.mp3 sox synth 0.1 sine 440\n";
    SoundList list = parseSoundList(text, "sounds.txt");
    // The streamed message is evaluated only when the assertion fails, so `front()` is not called
    // on an empty list.
    ASSERT_TRUE(list.errors.empty()) << list.errors.front().text();
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0].name, "main panel tap.mp3");
    // The word "sox" selects the kind of part and is not kept among the arguments, which start at
    // "synth".
    EXPECT_EQ(list.entries[0].parts[0].args.front(), "synth");
    EXPECT_EQ(list.entries[1].name, "Tool Entry & Exit 1.mp3");
    EXPECT_EQ(list.entries[1].parts[0].kind, SoundPart::Kind::Speech);
    EXPECT_EQ(list.entries[1].parts[0].text, "well done");
    // The spoken words go to `text`; what follows the closing quote is kept as separate effect
    // arguments.
    EXPECT_EQ(list.entries[1].parts[0].args, (std::vector<std::string>{"pitch", "200"}));
    ASSERT_EQ(list.entries[2].parts.size(), 2u);
    EXPECT_DOUBLE_EQ(list.entries[2].parts[0].volume, 0.5);
    // An entry that spans lines reports the first of them, 4 here and not 5.
    EXPECT_EQ(list.entries[2].line, 4);
    EXPECT_EQ(list.entries[3].line, 6);  // line numbers survive the continuation
}

TEST(SoundList, BadLinesNameFileAndLine) {
    struct Case {
        const char* line;
        const char* fragment;
    };
    const Case cases[] = {
        {"tap.mp3", "missing recipe"},
        {"tap.mp3 beep 0.1", "unknown recipe \"beep\""},
        {"tap.mp3 say hello", "double quotes"},
        {"tap.mp3 sox", "synth arguments"},
        {"tap.mp3 sox synth 0.1 sine 440 +", "empty part"},
        {"tap.mp3 volume loud sox synth 0.1 sine 440", "volume"},
        {"tap.wav sox synth 0.1 sine 440", "must end in \".mp3\""},
        {"tap_%d.mp3 sox synth 0.1 sine 440", "not patterns"},
    };
    for (const auto& c : cases) {
        std::string text = "\n";
        text += c.line;
        text += '\n';
        SoundList list = parseSoundList(text, "assets/sounds/sounds.txt");
        ASSERT_EQ(list.errors.size(), 1u) << c.line;
        const std::string message = list.errors.front().text();
        EXPECT_EQ(message.rfind("assets/sounds/sounds.txt:2: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.fragment), std::string::npos) << c.line << " -> " << message;
    }
}

TEST(SoundList, CommandsPassNamesAndWordsAsSingleArguments) {
    SoundList list = parseSoundList("cheer & clap.mp3 say \"yay, well done\" pitch 300 + volume 0.4 sox synth 1 pinknoise\n",
                                    "s.txt");
    ASSERT_EQ(list.entries.size(), 1u);
    // The commands are only built and compared, so these programs need not exist.
    SoundTools tools{"/bin/sox", "/bin/espeak-ng", "/bin/lame"};
    auto cmds = soundCommands(list.entries[0], tools, "/w", "/out/cheer & clap.mp3");
    // speech, its effects, the synth part, the mix, the encoding
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0].front(), "/bin/espeak-ng");
    // The comma and blanks stay inside a single argument. Each command is a list of arguments, so
    // the text and the output name appear in it without quoting.
    EXPECT_EQ(cmds[0].back(), "yay, well done");
    EXPECT_EQ(cmds[1].back(), "300");
    // The volume has to turn up in the mix command, where the parts are joined.
    EXPECT_NE(std::find(cmds[3].begin(), cmds[3].end(), "0.4"), cmds[3].end());
    EXPECT_EQ(cmds[4].front(), "/bin/lame");
    EXPECT_EQ(cmds[4].back(), "/out/cheer & clap.mp3");
}

TEST(SoundTools, MissingProgramsAreNamedWithTheInstallHint) {
    // One missing program is given as a full path and one as a bare name; the third is the system
    // shell, which exists, so its path must not appear in the message.
    SoundTools tools{"/nonexistent/sox", "espeak-ng-not-installed", "/bin/sh"};
    std::string error;
    EXPECT_FALSE(resolveSoundTools(tools, error));
    EXPECT_NE(error.find("/nonexistent/sox"), std::string::npos) << error;
    EXPECT_NE(error.find("espeak-ng-not-installed"), std::string::npos) << error;
    EXPECT_EQ(error.find("/bin/sh"), std::string::npos) << error;
    EXPECT_NE(error.find("scripts/deps"), std::string::npos) << error;
}

// ---- particle lists ----------------------------------------------------------------------

TEST(ParticleList, AcceptsACompleteEmitter) {
    ParticleList list;
    std::vector<Diagnostic> errors;
    // `emissionRate` is added on top of the required keys. Were it one of them it would appear
    // twice and be refused, so passing shows that optional keys are accepted.
    EXPECT_TRUE(checkParticleList(particleList("particle_star.png", "  <key>emissionRate</key>\n  <real>12</real>\n"),
                                  "p.plist", list, errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(list.texture, "particle_star.png");
}

TEST(ParticleList, RejectsMissingUnknownAndOutOfRangeKeys) {
    struct Case {
        std::string text;
        const char* fragment;
    };
    // Key names are matched with exact case: "gravityy" is required while "gravityY" is unknown.
    // "1e" begins like a number but has no exponent digits, so the whole text must be read, not
    // just its start.
    const Case cases[] = {
        {particleList("a.png", "", "gravityy"), "missing emitter key \"gravityy\""},
        {particleList("a.png", "  <key>gravityY</key>\n  <real>1</real>\n"), "unknown emitter key \"gravityY\""},
        {particleList("a.png", "  <key>speed</key>\n  <real>2</real>\n"), "appears twice"},
        {particleList("a.png", "  <key>emissionRate</key>\n  <string>fast</string>\n"), "must be a number"},
        {particleList("a.png", "  <key>emissionRate</key>\n  <real>1e</real>\n"), "not a number"},
        {"<plist><array/></plist>", "<dict>"},
    };
    for (const auto& c : cases) {
        ParticleList list;
        std::vector<Diagnostic> errors;
        EXPECT_FALSE(checkParticleList(c.text, "p.plist", list, errors)) << c.fragment;
        ASSERT_FALSE(errors.empty()) << c.fragment;
        // Only the first error is compared, so further ones may follow it.
        EXPECT_NE(errors.front().text().find(c.fragment), std::string::npos) << errors.front().text();
    }
    // The reported line is the offending key's line.
    std::string text = particleList("a.png", "  <key>bogus</key>\n  <real>1</real>\n");
    int expected = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(text.find("<key>bogus")), '\n'));
    ParticleList list;
    std::vector<Diagnostic> errors;
    EXPECT_FALSE(checkParticleList(text, "p.plist", list, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().line, expected);
}

// ---- whole runs --------------------------------------------------------------------------

class Generation : public TempDir {
protected:
    // Inputs for a run that draws images with two jobs. Manifest names are relative to `dir_`, and
    // outputs go to a subfolder so they do not mix with the inputs. Tests that need particles or
    // sounds set those fields themselves.
    Inputs inputs(const std::vector<std::string>& manifests) {
        Inputs in;
        in.outDir = (dir_ / "out").string();
        in.images = true;
        in.jobs = 2;
        for (const auto& m : manifests) in.imageManifests.push_back((dir_ / m).string());
        return in;
    }
    // The index as written by the last run, one name per line; empty when there is no index file.
    std::vector<std::string> indexLines() {
        std::vector<std::string> out;
        std::istringstream in(readText(dir_ / "out" / kIndexFile));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(Generation, RedrawsOnlyChangedLinesAndRemovesDroppedOnes) {
    writeText(dir_ / "a.txt",
              "Btn.png 40x20 button fill=#33c24d label=\"GO\"\n"
              "Dot_%d.png 1-3 8x8 circle fill=#ff0000\n"
              "Old & Gone.png 8x8 rect\n");
    Report first = generate(inputs({"a.txt"}));
    ASSERT_TRUE(first.ok()) << first.errors.front();
    // One button, three dots and one rectangle make five.
    EXPECT_EQ(first.imagesMade, 5);

    Report second = generate(inputs({"a.txt"}));
    ASSERT_TRUE(second.ok());
    // Nothing changed on disk or in the manifest, so the second run must draw nothing.
    EXPECT_EQ(second.imagesMade, 0);
    EXPECT_TRUE(second.made.empty());

    // A new comment and spacing change nothing; a colour change redraws that family only;
    // a deleted output is redrawn; a dropped line's file goes away.
    fs::remove(dir_ / "out" / "Btn.png");
    writeText(dir_ / "a.txt",
              "# buttons\n"
              "Btn.png   40x20 button fill=#33c24d   label=\"GO\"  # play\n"
              "Dot_%d.png 1-3 8x8 circle fill=#0000ff\n");
    Report third = generate(inputs({"a.txt"}));
    ASSERT_TRUE(third.ok()) << third.errors.front();
    EXPECT_EQ(third.made, (std::vector<std::string>{"Btn.png", "Dot_1.png", "Dot_2.png", "Dot_3.png"}));
    // The rectangle's line is gone, and with it both the file and its index entry.
    EXPECT_EQ(third.removed, 1);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "Old & Gone.png"));
    EXPECT_EQ(indexLines(), (std::vector<std::string>{"Btn.png", "Dot_1.png", "Dot_2.png", "Dot_3.png"}));
}

TEST_F(Generation, WritesStraightAlphaRgbaPngsOfTheManifestSize) {
    writeText(dir_ / "a.txt", "Disc.png 30x20 circle fill=#ff0000 outline=none\n");
    Report r = generate(inputs({"a.txt"}));
    ASSERT_TRUE(r.ok()) << r.errors.front();
    std::ifstream png(dir_ / "out" / "Disc.png", std::ios::binary);
    // 26 bytes reach just far enough: an 8-byte signature, 4 bytes of chunk length and 4 of chunk
    // type, then width at 16, height at 20, bit depth at 24 and colour type at 25.
    std::array<unsigned char, 26> head{};
    png.read(reinterpret_cast<char*>(head.data()), head.size());
    // A read that comes up short sets the stream's fail state, so this catches a missing file and
    // a truncated one.
    ASSERT_TRUE(png);
    // Byte 0 of the signature is not a letter; "PNG" starts at byte 1.
    EXPECT_EQ(head[1], 'P');
    // PNG stores integers with the highest byte first: a width of 30 is the bytes 0, 0, 0, 30.
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 30);  // IHDR width
    EXPECT_EQ(be32(20), 20);  // IHDR height
    EXPECT_EQ(head[24], 8);   // bits per channel
    EXPECT_EQ(head[25], 6);   // colour type: RGB with alpha
}

TEST_F(Generation, BadManifestStopsTheRunBeforeAnythingIsWritten) {
    writeText(dir_ / "a.txt", "Fine.png 8x8 rect\n");
    writeText(dir_ / "b.txt", "# level\n\nBroken.png 8x8 squiggle\n");
    Report r = generate(inputs({"a.txt", "b.txt"}));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors.front().rfind((dir_ / "b.txt").string() + ":3: ", 0), 0u) << r.errors.front();
    // The first manifest is faultless, yet its image must not appear: an error in a later manifest
    // has to be found before drawing starts.
    EXPECT_FALSE(fs::exists(dir_ / "out" / "Fine.png"));
}

TEST_F(Generation, ANameMadeTwiceIsAnErrorNamingBothLines) {
    writeText(dir_ / "a.txt", "Shared_%d.png 1-4 8x8 rect\n");
    writeText(dir_ / "b.txt", "\nShared_3.png 8x8 circle\n");
    Report r = generate(inputs({"a.txt", "b.txt"}));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors.front().find((dir_ / "b.txt").string() + ":2"), std::string::npos) << r.errors.front();
    EXPECT_NE(r.errors.front().find((dir_ / "a.txt").string() + ":1"), std::string::npos) << r.errors.front();
}

TEST_F(Generation, ParticleTexturesMustBeMadeByAManifest) {
    writeText(dir_ / "a.txt", "particle_star.png 8x8 star\n");
    writeText(dir_ / "good.plist", particleList("particle_star.png"));
    writeText(dir_ / "bad.plist", particleList("particle_missing.png"));
    // Images stay on in this run because the textures are looked up among the names the manifests
    // make.
    Inputs in = inputs({"a.txt"});
    in.particles = true;
    in.particleFiles = {(dir_ / "good.plist").string(), (dir_ / "bad.plist").string()};
    Report r = generate(in);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors.front().find("particle_missing.png"), std::string::npos) << r.errors.front();
    EXPECT_NE(r.errors.front().find("bad.plist:"), std::string::npos) << r.errors.front();

    // Drops bad.plist, the last in the list; the other settings are reused for a run that should
    // succeed.
    in.particleFiles.pop_back();
    Report ok = generate(in);
    ASSERT_TRUE(ok.ok()) << ok.errors.front();
    // The emitter arrives in the output folder unchanged.
    EXPECT_EQ(readText(dir_ / "out" / "good.plist"), particleList("particle_star.png"));
    // One index covers both kinds of output, listed by name.
    EXPECT_EQ(indexLines(), (std::vector<std::string>{"good.plist", "particle_star.png"}));
}

TEST_F(Generation, MakesSoundsWithAwkwardNamesOnce) {
    SoundTools tools;
    std::string missing;
    // This test really encodes audio, so it is skipped, with the missing programs named, on a
    // machine that lacks them.
    if (!resolveSoundTools(tools, missing)) GTEST_SKIP() << missing;
    writeText(dir_ / "s.txt",
              "Tool Entry & Exit 1.mp3 sox synth 0.05 sine 880\n"
              "well done.mp3 volume 0.8 say \"well done\" + sox synth 0.2 pinknoise vol 0.2\n");
    // Filled in by hand because `inputs()` sets up an image run.
    Inputs in;
    in.outDir = (dir_ / "out").string();
    in.sounds = true;
    in.soundLists = {(dir_ / "s.txt").string()};
    Report r = generate(in);
    ASSERT_TRUE(r.ok()) << r.errors.front();
    EXPECT_EQ(r.soundsMade, 2);
    // A rough lower bound that tells an encoded file from an empty one; the sound itself is not
    // checked.
    EXPECT_GT(fs::file_size(dir_ / "out" / "Tool Entry & Exit 1.mp3"), 100u);
    EXPECT_GT(fs::file_size(dir_ / "out" / "well done.mp3"), 100u);
    Report again = generate(in);
    ASSERT_TRUE(again.ok());
    // The same inputs and intact outputs leave nothing to make again.
    EXPECT_EQ(again.soundsMade, 0);
}

TEST_F(Generation, CacheSurvivesNamesWithSpaces) {
    Cache cache;
    cache.set("main panel tap.mp3", Kind::Sound, 0x1234abcdull);
    cache.set("Btn.png", Kind::Image, 7);
    std::string error;
    ASSERT_TRUE(cache.save((dir_ / "c").string(), error)) << error;
    // Loading into a fresh object means the checks below see what went through the file, not what
    // was set in memory.
    Cache loaded;
    loaded.load((dir_ / "c").string());
    EXPECT_TRUE(loaded.upToDate("main panel tap.mp3", 0x1234abcdull));
    EXPECT_TRUE(loaded.upToDate("Btn.png", 7));
    // A known name with a different hash is out of date; the name alone is not enough.
    EXPECT_FALSE(loaded.upToDate("Btn.png", 8));
    EXPECT_EQ(loaded.entries().at("main panel tap.mp3").kind, Kind::Sound);
}

// The project's own manifests and emitters must always read cleanly: a typo there would
// otherwise surface only as a failed build step.
TEST(ProjectAssets, ManifestsAndEmittersAreValid) {
    // The build has to define this path. Nothing is written here, so the test needs no temporary
    // folder.
    const fs::path root = FONDELIX_ASSETS_DIR;
    Inputs in;
    in.images = in.particles = in.sounds = true;
    for (const auto& e : fs::directory_iterator(root / "images")) {
        // Files with other extensions in the folder are passed over.
        if (e.path().extension() == ".txt") in.imageManifests.push_back(e.path().string());
    }
    for (const auto& e : fs::directory_iterator(root / "particles")) {
        if (e.path().extension() == ".plist") in.particleFiles.push_back(e.path().string());
    }
    in.soundLists.push_back((root / "sounds" / "sounds.txt").string());
    std::vector<std::string> errors;
    Catalogue cat = readCatalogue(in, errors);
    // Each error becomes a failure of its own, so one run lists all the faulty lines it found.
    for (const auto& e : errors) ADD_FAILURE() << e;
    // A folder with no matching files would raise no parse error, so emptiness is checked
    // separately for each kind.
    EXPECT_FALSE(cat.images.empty());
    EXPECT_FALSE(cat.particles.empty());
    EXPECT_FALSE(cat.sounds.empty());
}
