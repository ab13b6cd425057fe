// assetgen: brings a resource folder up to date from the image manifests, particle lists and
// sound recipes. Exit status 0 when everything is in place, 1 on any error (each printed with
// its file and line), 2 on bad usage.

#include "assetgen/Generator.h"
#include "assetgen/Render.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: assetgen --out DIR [--images FILE...] [--particles FILE...] [--sounds FILE...]\n"
                 "                [--sox PATH] [--espeak PATH] [--lame PATH] [--jobs N] [--quiet]\n");
}

}  // namespace

int main(int argc, char** argv) {
    assetgen::Inputs in;
    bool quiet = false;
    // Points at the list that bare arguments are added to, or is null when none is open. "--images
    // a b --quiet c" adds a and b, then rejects c because --quiet closed the list.
    std::vector<std::string>* list = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. A missing value
        // ends the program with the usage status 2.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "assetgen: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--out") { in.outDir = value(); list = nullptr; }
        else if (a == "--images") { in.images = true; list = &in.imageManifests; }
        else if (a == "--particles") { in.particles = true; list = &in.particleFiles; }
        else if (a == "--sounds") { in.sounds = true; list = &in.soundLists; }
        else if (a == "--sox") { in.tools.sox = value(); list = nullptr; }
        else if (a == "--espeak") { in.tools.espeak = value(); list = nullptr; }
        else if (a == "--lame") { in.tools.lame = value(); list = nullptr; }
        else if (a == "--jobs") { in.jobs = std::atoi(value()); list = nullptr; }
        else if (a == "--quiet") { quiet = true; list = nullptr; }
        else if (a == "--help" || a == "-h") { usage(); return 0; }
        else if (a.rfind("--", 0) == 0 || !list) {
            std::fprintf(stderr, "assetgen: unexpected argument \"%s\"\n", a.c_str());
            usage();
            return 2;
        } else {
            list->push_back(a);
        }
    }
    if (in.outDir.empty()) {
        usage();
        return 2;
    }
    assetgen::Report report = assetgen::generate(in);
    // Comes after generate has returned, when drawing is over, and before the report is printed,
    // so it happens on success and failure alike.
    assetgen::releaseRendererCaches();
    for (const auto& e : report.errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    if (!report.ok()) {
        std::fprintf(stderr, "assetgen: %zu error(s); the resource folder is not up to date\n", report.errors.size());
    } else if (!quiet) {
        std::printf("assetgen: %d images (%d drawn), %d particle lists (%d copied), %d sounds (%d made), %d removed\n",
                    report.images, report.imagesMade, report.particles, report.particlesCopied, report.sounds,
                    report.soundsMade, report.removed);
    }
    return report.ok() ? 0 : 1;
}
