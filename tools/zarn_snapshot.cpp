// zarn-snapshot: draws the editor offscreen (no X display needed) and writes it as a PNG.
//   zarn-snapshot --out FILE.png [--scale S] [--size WIDTHxHEIGHT] [--fonts FOLDER]
// The editor is drawn by the same view manager and drawing context a host window shows, at the
// given scale (device pixels = scale x view units) and editor size in view units.

#include "KT_Editor/KT_AGG_Context.h"
#include "KT_Editor/KT_ViewMan.h"
#include "Projects/Zarn/Zarn_Version.h"
#include "tools/PngWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage(const char* message)
{
    if (message != nullptr)
        std::fprintf(stderr, "zarn-snapshot: %s\n", message);
    std::fprintf(stderr,
        "usage: zarn-snapshot --out FILE.png [--scale S] [--size WIDTHxHEIGHT] [--fonts FOLDER]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::string fonts;
    float scale = 1.f;
    float width = 1200.f;
    float height = 670.f;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
            return usage(nullptr), 0;
        if (i + 1 >= argc)
            return usage(("'" + arg + "' needs a value or is unknown").c_str());
        const char* value = argv[++i];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--fonts") {
            fonts = value;
        } else if (arg == "--scale") {
            char* end = nullptr;
            scale = std::strtof(value, &end);
            if (end == value || *end != 0 || !(scale >= 0.25f && scale <= 4.f))
                return usage("--scale takes a number from 0.25 to 4");
        } else if (arg == "--size") {
            int w = 0;
            int h = 0;
            char tail = 0;
            if (std::sscanf(value, "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 4096
                || h > 4096)
                return usage("--size takes WIDTHxHEIGHT, each from 16 to 4096");
            width = float(w);
            height = float(h);
        } else {
            return usage(("unknown option '" + arg + "'").c_str());
        }
    }
    if (out.empty())
        return usage("--out is missing");

    KT_ViewMan viewMan(nullptr);
    viewMan.setPluginInfo("Zarn", Zarn_Version::kText);
    if (!fonts.empty())
        viewMan.setFolder(KT_ViewMan::kFonts, fonts.c_str());
    viewMan.setEditorSize(width, height);
    KT_Rect area { 0.f, 0.f, width, height };
    viewMan.initialize(area);
    viewMan.setScale(scale);
    viewMan.redrawAll();

    const KT_AGG_Context* context = viewMan.getContext();
    std::string error;
    if (context == nullptr
        || !ZarnPng::writeBgra(out, reinterpret_cast<const uint8_t*>(context->getPixels()),
            context->getWidth(), context->getHeight(), context->getStride() * 4, error)) {
        std::fprintf(
            stderr, "zarn-snapshot: %s\n", context == nullptr ? "no editor" : error.c_str());
        return 1;
    }
    std::printf("zarn-snapshot: %s (%d x %d pixels)\n", out.c_str(), context->getWidth(),
        context->getHeight());
    return 0;
}
