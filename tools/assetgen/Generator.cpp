/*
 * Turns the manifests into an up-to-date output folder. readCatalogue parses the inputs into one
 * catalogue and gathers their errors; generate stops there if it finds one, otherwise it compares
 * the catalogue with the hash cache and makes only what is out of date. Images and sounds go
 * through parallelFor, whose workers share the cache and the report under one mutex, while
 * particle lists are copied on the calling thread. Stale files are removed after that, and the
 * cache and the index are written last.
 */
#include "assetgen/Generator.h"

#include "assetgen/Cache.h"
#include "assetgen/Particles.h"
#include "assetgen/Render.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

namespace assetgen {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, which matters because particle text is hashed
// and copied unchanged. An empty file is a success with an empty string.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

// The data goes to path + ".part" in the same folder and is then renamed, so a failed write leaves
// the previous file at path untouched.
bool writeFileAtomic(const std::string& path, std::string_view data, std::string& error) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out.flush()) {
            error = "cannot write " + temp;
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        error = "cannot rename " + temp + ": " + ec.message();
        // This call overwrites ec, so the message above has to be built first.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Runs work(i) for i in [0, count) on up to `jobs` threads.
template <typename Work>
void parallelFor(std::size_t count, int jobs, Work work) {
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. The next
    // line caps the threads at the number of items: 8 jobs for 3 items start 3 threads.
    unsigned n = jobs > 0 ? static_cast<unsigned>(jobs) : std::max(1u, std::thread::hardware_concurrency());
    n = static_cast<unsigned>(std::min<std::size_t>(n, count));
    // One item, one job or nothing to do runs on the calling thread, in index order.
    if (n <= 1) {
        for (std::size_t i = 0; i < count; ++i) work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t) {
        pool.emplace_back([&] {
            // The atomic next++ hands out each index once, and a thread that finishes early simply
            // takes another. Order of completion is therefore not fixed, and work must lock
            // whatever it shares.
            for (std::size_t i = next++; i < count; i = next++) work(i);
        });
    }
    // The threads hold references to next, count and work, which live in this call, so they must
    // end before it returns.
    for (auto& th : pool) th.join();
}

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line); }

}  // namespace

Catalogue readCatalogue(const Inputs& in, std::vector<std::string>& errors) {
    Catalogue cat;
    std::map<std::string, std::string> madeBy;  // name -> where it is defined
    // Outputs of the three kinds land in one folder, so they share one name table. emplace keeps
    // the first owner, and later claims of the name are reported against it.
    auto claim = [&](const std::string& name, const std::string& at) {
        auto [it, fresh] = madeBy.emplace(name, at);
        if (!fresh) errors.push_back(at + ": \"" + name + "\" is already made by " + it->second);
    };
    for (const auto& path : in.imageManifests) {
        std::string text;
        if (!readFile(path, text)) {
            errors.push_back(path + ": cannot read the image manifest");
            continue;
        }
        ImageManifest m = parseImageManifest(text, path);
        for (const auto& d : m.errors) errors.push_back(d.text());
        for (const auto& entry : m.entries) {
            for (auto& spec : expandEntry(entry)) {
                // The claim needs spec.name, so it comes before the move on the next line.
                claim(spec.name, where(spec.file, spec.line));
                cat.images.push_back(std::move(spec));
            }
        }
    }
    for (const auto& path : in.soundLists) {
        std::string text;
        if (!readFile(path, text)) {
            errors.push_back(path + ": cannot read the sound list");
            continue;
        }
        SoundList list = parseSoundList(text, path);
        for (const auto& d : list.errors) errors.push_back(d.text());
        for (auto& entry : list.entries) {
            claim(entry.name, where(entry.file, entry.line));
            cat.sounds.push_back(std::move(entry));
        }
    }
    std::set<std::string> imageNames;
    for (const auto& spec : cat.images) imageNames.insert(spec.name);
    for (const auto& path : in.particleFiles) {
        Catalogue::Particle p;
        p.path = path;
        // Only the file name is kept, so a/fire.txt and b/fire.txt would both claim fire.txt and
        // give an error.
        p.name = fs::path(path).filename().string();
        if (!readFile(path, p.text)) {
            errors.push_back(path + ": cannot read the particle list");
            continue;
        }
        ParticleList list;
        std::vector<Diagnostic> diags;
        if (!checkParticleList(p.text, path, list, diags)) {
            for (const auto& d : diags) errors.push_back(d.text());
            continue;
        }
        // Only checkable when the images are part of this run.
        if (in.images && !imageNames.count(list.texture)) {
            errors.push_back(where(path, list.textureLine) + ": texture \"" + list.texture +
                             "\" is not made by any image manifest");
        }
        claim(p.name, where(path, 1));
        cat.particles.push_back(std::move(p));
    }
    return cat;
}

Report generate(const Inputs& in) {
    Report report;
    Catalogue cat = readCatalogue(in, report.errors);
    if (!report.ok()) return report;  // a bad manifest changes nothing on disk

    std::error_code ec;
    fs::create_directories(in.outDir, ec);
    if (ec) {
        report.errors.push_back("cannot make the output folder " + in.outDir + ": " + ec.message());
        return report;
    }
    const std::string cachePath = (fs::path(in.outDir) / kCacheFile).string();
    Cache cache;
    cache.load(cachePath);
    std::mutex lock;  // guards cache, report

    // Both tests are needed: the hash notices a changed line, the existence check a deleted file.
    // It reads the cache without the lock, so call it only while no workers are running.
    auto fresh = [&](const std::string& name, std::uint64_t hash) {
        return cache.upToDate(name, hash) && fs::exists(fs::path(in.outDir) / name);
    };

    // Images
    std::vector<const ImageSpec*> todoImages;
    for (const auto& spec : cat.images) {
        // The pointers refer into cat.images, which must not grow or shrink until the workers are
        // done.
        if (!fresh(spec.name, spec.hash)) todoImages.push_back(&spec);
    }
    parallelFor(todoImages.size(), in.jobs, [&](std::size_t i) {
        const ImageSpec& spec = *todoImages[i];
        std::string error;
        bool ok = renderImage(spec, (fs::path(in.outDir) / spec.name).string(), error);
        // Drawing happens before the lock is taken, so only the bookkeeping is serialised.
        std::lock_guard<std::mutex> g(lock);
        if (ok) {
            // The hash is recorded only on success. A failed image keeps its old entry or none,
            // and the next run tries it again.
            cache.set(spec.name, Kind::Image, spec.hash);
            report.made.push_back(spec.name);
            ++report.imagesMade;
        } else {
            report.errors.push_back(where(spec.file, spec.line) + ": " + spec.name + ": " + error);
        }
    });
    report.images = static_cast<int>(cat.images.size());

    // Particle lists are copied as they are.
    for (const auto& p : cat.particles) {
        // The hash covers the file's contents, since there is no manifest line to stand for a
        // particle list.
        std::uint64_t hash = hashText(p.text);
        if (fresh(p.name, hash)) continue;
        std::string error;
        if (writeFileAtomic((fs::path(in.outDir) / p.name).string(), p.text, error)) {
            cache.set(p.name, Kind::Particle, hash);
            report.made.push_back(p.name);
            ++report.particlesCopied;
        } else {
            report.errors.push_back(p.path + ": " + error);
        }
    }
    report.particles = static_cast<int>(cat.particles.size());

    // Sounds
    std::vector<const SoundEntry*> todoSounds;
    for (const auto& s : cat.sounds) {
        if (!fresh(s.name, s.hash)) todoSounds.push_back(&s);
    }
    SoundTools tools = in.tools;
    std::string toolError;
    // Tools are resolved only if some sound must be made, so a run with no sound work does not
    // depend on them. A failure gives one error here instead of one per sound, and the other kinds
    // are still finished.
    if (!todoSounds.empty() && !resolveSoundTools(tools, toolError)) {
        report.errors.push_back(toolError);
        todoSounds.clear();
    }
    const fs::path work = fs::path(in.outDir) / ".assetgen-work";
    parallelFor(todoSounds.size(), in.jobs, [&](std::size_t i) {
        const SoundEntry& s = *todoSounds[i];
        std::string error;
        // Each job gets a work folder named after its index, so parallel jobs do not share
        // intermediate files. The whole tree is removed once they have joined.
        bool ok = makeSound(s, tools, (work / std::to_string(i)).string(), (fs::path(in.outDir) / s.name).string(), error);
        std::lock_guard<std::mutex> g(lock);
        if (ok) {
            cache.set(s.name, Kind::Sound, s.hash);
            report.made.push_back(s.name);
            ++report.soundsMade;
        } else {
            report.errors.push_back(where(s.file, s.line) + ": " + s.name + ": " + error);
        }
    });
    fs::remove_all(work, ec);
    report.sounds = static_cast<int>(cat.sounds.size());

    // Files whose line is gone are removed, for the kinds this run manages.
    std::set<std::string> current;
    // The set is built from the catalogue, not from report.made, so outputs that were already
    // fresh or failed this time are not taken for stale.
    for (const auto& spec : cat.images) current.insert(spec.name);
    for (const auto& p : cat.particles) current.insert(p.name);
    for (const auto& s : cat.sounds) current.insert(s.name);
    std::vector<std::string> stale;
    for (const auto& [name, entry] : cache.entries()) {
        const bool managed = (entry.kind == Kind::Image && in.images) ||
                             (entry.kind == Kind::Particle && in.particles) || (entry.kind == Kind::Sound && in.sounds);
        // Names are collected first because erasing from the map inside this loop would invalidate
        // its iterator.
        if (managed && !current.count(name)) stale.push_back(name);
    }
    for (const auto& name : stale) {
        fs::remove(fs::path(in.outDir) / name, ec);
        cache.erase(name);
        ++report.removed;
    }

    std::string error;
    // The cache is saved even when some items failed, so the work that succeeded is not repeated.
    if (!cache.save(cachePath, error)) report.errors.push_back(error);

    // The index lists every file the game may ask for; rewritten only when it changes so
    // that anything depending on it is not rebuilt for nothing.
    std::string index;
    // A std::set iterates in sorted order, so the same names give the same text whatever order the
    // manifests list them in.
    for (const auto& name : current) index += name + "\n";
    const std::string indexPath = (fs::path(in.outDir) / kIndexFile).string();
    std::string old;
    // A missing index fails to read and is written afresh.
    if (!readFile(indexPath, old) || old != index) {
        if (!writeFileAtomic(indexPath, index, error)) report.errors.push_back(error);
    }
    // Workers append names as they finish; sorting makes the report the same from run to run.
    std::sort(report.made.begin(), report.made.end());
    return report;
}

}  // namespace assetgen
