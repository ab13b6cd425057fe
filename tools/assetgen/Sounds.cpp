/*
 * Builds each sound as a chain of external commands that pass WAV files through a scratch
 * directory. resolveSoundTools runs first and swaps program names for full paths, because
 * runProgram does not search PATH. makeSound then asks soundCommands for the whole list, which
 * touches no files itself, and runs it in order, since each command reads what earlier ones wrote.
 * The finished MP3 reaches its real path only by a rename after every command has succeeded.
 */
#include "assetgen/Sounds.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace assetgen {

namespace {

// Kept as text because it goes straight into argument lists. Both kinds of part use it, as sox
// needs inputs of equal rate to mix them.
constexpr const char* kRate = "44100";

// %g drops trailing zeros, so 0.5 becomes "0.5" and 1.0 becomes "1".
std::string formatVolume(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The regular-file test matters because directories usually carry the execute bit too and would
// pass access() alone.
bool isExecutable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string findProgram(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return {};
    if (nameOrPath.find('/') != std::string::npos) return isExecutable(nameOrPath) ? nameOrPath : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    // With "/a:/b" the passes start at 0 and 3. The bound includes the size so that a trailing
    // colon yields one last empty entry, which is skipped like other empty entries.
    while (from <= dirs.size()) {
        std::size_t colon = dirs.find(':', from);
        std::string dir = dirs.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + nameOrPath;
            if (isExecutable(candidate)) return candidate;
        }
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return {};
}

bool resolveSoundTools(SoundTools& tools, std::string& error) {
    std::string missing;
    // Walks pointers to the fields so that each name can be replaced in place. The loop goes on
    // after a miss to report every absent program at once; those found stay resolved even when the
    // result is false.
    for (std::string* tool : {&tools.sox, &tools.espeak, &tools.lame}) {
        std::string found = findProgram(*tool);
        if (found.empty()) {
            if (!missing.empty()) missing += ", ";
            missing += *tool;
        } else {
            *tool = found;
        }
    }
    if (missing.empty()) return true;
    error = "cannot make sounds: " + missing +
            " not found. Install the Debian packages sox, espeak-ng and lame (scripts/deps does it).";
    return false;
}

std::vector<std::vector<std::string>> soundCommands(const SoundEntry& entry, const SoundTools& tools,
                                                    const std::string& workDir, const std::string& outPath) {
    std::vector<std::vector<std::string>> cmds;
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < entry.parts.size(); ++i) {
        const SoundPart& part = entry.parts[i];
        // Files are numbered from 1 by position, so parts never overwrite each other: the second
        // part gives part2.wav and, if spoken, voice2.wav.
        const std::string wav = workDir + "/part" + std::to_string(i + 1) + ".wav";
        if (part.kind == SoundPart::Kind::Synth) {
            // -n means no input file, so the audio comes from the effects in part.args, which sox
            // expects after the output name. The format options before wav apply to that output.
            std::vector<std::string> c = {tools.sox, "-V1", "-n", "-r", kRate, "-c", "1", "-b", "16", wav};
            c.insert(c.end(), part.args.begin(), part.args.end());
            cmds.push_back(std::move(c));
        } else {
            const std::string voice = workDir + "/voice" + std::to_string(i + 1) + ".wav";
            cmds.push_back({tools.espeak, "-v", "en-us", "-s", "150", "-w", voice, part.text});
            // Converts the speech to the same rate, mono layout and 16 bits as the synthesised
            // parts, then applies the part's own effects.
            std::vector<std::string> c = {tools.sox, "-V1", voice, "-r", kRate, "-c", "1", "-b", "16", wav};
            c.insert(c.end(), part.args.begin(), part.args.end());
            cmds.push_back(std::move(c));
        }
        parts.push_back(wav);
    }
    std::string final = parts.empty() ? std::string() : parts.front();
    if (parts.size() > 1) {
        final = workDir + "/mix.wav";
        std::vector<std::string> c = {tools.sox, "-V1", "-m"};
        // Relies on parts[i] matching entry.parts[i]. Giving -v for each input also stops sox from
        // scaling every input by 1/n itself.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            c.push_back("-v");
            c.push_back(formatVolume(entry.parts[i].volume));
            c.push_back(parts[i]);
        }
        c.push_back(final);
        // "norm" and "-2" form one effect: the mix is scaled to peak at -2 dB, so the part volumes
        // set the balance, not the final loudness.
        c.push_back("norm");
        c.push_back("-2");
        cmds.push_back(std::move(c));
    } else if (!parts.empty() && entry.parts.front().volume != 1) {
        final = workDir + "/level.wav";
        cmds.push_back({tools.sox, "-V1", "-v", formatVolume(entry.parts.front().volume), parts.front(), final});
    }
    cmds.push_back({tools.lame, "--quiet", "-b", "128", final, outPath});
    return cmds;
}

bool runProgram(const std::vector<std::string>& argv, std::string& error) {
    if (argv.empty()) {
        error = "nothing to run";
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow from argv, which outlives the spawn, and the null added below ends the
    // list.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while the child still runs, so EINTR just waits again.
        if (errno != EINTR) {
            error = "lost " + argv[0] + ": " + std::strerror(errno);
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::string shown;
    // Quotes here only make the message readable; the child received its arguments unquoted.
    for (const auto& a : argv) {
        if (!shown.empty()) shown += ' ';
        shown += a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
    }
    error = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : std::string("killed");
    error += " from: " + shown;
    return false;
}

bool makeSound(const SoundEntry& entry, const SoundTools& tools, const std::string& workDir,
               const std::string& outPath, std::string& error) {
    std::error_code ec;
    // Clears leftovers of an earlier run. The directory is wiped here and again at the end, so it
    // must hold nothing else and not be shared by simultaneous calls.
    std::filesystem::remove_all(workDir, ec);
    std::filesystem::create_directories(workDir, ec);
    if (ec) {
        error = "cannot make " + workDir + ": " + ec.message();
        return false;
    }
    const std::string temp = workDir + "/out.mp3";
    bool ok = true;
    for (const auto& cmd : soundCommands(entry, tools, workDir, temp)) {
        if (!runProgram(cmd, error)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // Replaces an existing file in one step, but only within one filesystem, so workDir has to
        // be on the same one as outPath.
        std::filesystem::rename(temp, outPath, ec);
        if (ec) {
            error = "cannot move the sound to " + outPath + ": " + ec.message();
            ok = false;
        }
    }
    // Runs on success and failure alike once the directory exists; its own error is ignored and
    // does not change the result.
    std::filesystem::remove_all(workDir, ec);
    return ok;
}

}  // namespace assetgen
