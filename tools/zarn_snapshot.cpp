// zarn-snapshot: draws the editor of a real Zarn instance offscreen (no X display needed) and
// writes it as a PNG.
//   zarn-snapshot --out FILE.png [--scale S] [--size WIDTHxHEIGHT] [--fonts FOLDER]
// The editor is drawn by the same view manager and drawing context a host window shows: one page
// per module with a control for every shown parameter, at the given scale (device pixels = scale
// x view units). --size sets the picture's size in view units (default: the editor's own size).

#include "KT_Editor/KT_AGG_Context.h"
#include "KT_Editor/KT_Base_View_Interface.h"
#include "KT_Editor/KT_ViewControl.h"
#include "KT_Editor/KT_ViewMan.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_Version.h"
#include "tools/PngWriter.h"
#include "tools/TemporaryHome.h"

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

/** The editor's link to the instance, without a window. */
class SnapshotView : public KT_Base_View_Interface {
public:
    explicit SnapshotView(KT_AudioMan& audioMan)
        : mAudioMan(audioMan)
    {
        prepareParameterMarks(audioMan.getNumAllParameters());
    }
    KT_AudioMan* getAudioMan() override { return &mAudioMan; }
    void* getWindowHandle() override { return nullptr; }
    void setStateInfo(const char* state, int32_t size, const char* module) override
    {
        if (state != nullptr && size > 0)
            mAudioMan.setStateInfo(state, size, 0);
    }

private:
    KT_AudioMan& mAudioMan;
};

/** Pages (children of the root) and the controls bound to a parameter. */
void countControls(KT_Tree* first, int& bound)
{
    for (KT_Tree* node = first; node != nullptr; node = node->getNextSibling()) {
        if (auto* control = dynamic_cast<KT_ViewControl*>(node))
            if (control->getPort(0) != nullptr && control->getPort(0)->isBound())
                ++bound;
        countControls(node->getFirstChild(), bound);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::string fonts;
    float scale = 1.f;
    float width = 0.f;
    float height = 0.f;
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

    // The instance reads and writes its preferences; none of the user's are touched.
    ZarnTool::TemporaryHome home("zarn-snapshot");
    // Nothing ticks in the background: the picture is drawn once.
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    Zarn_AudioMan audioMan(Zarn_AudioMan::kPluginID);
    audioMan.engage();
    SnapshotView view(audioMan);

    int status = 0;
    {
        KT_ViewMan viewMan(&view);
        if (const KT_PluginInfo* info = audioMan.getPluginInfo())
            viewMan.setPluginInfo(*info);
        viewMan.setPluginInfo(audioMan.getProductName(), Zarn_Version::kText);
        if (!fonts.empty())
            viewMan.setFolder(KT_ViewMan::kFonts, fonts.c_str());
        KT_Rect area { 0.f, 0.f, 0.f, 0.f };
        viewMan.initialize(area);
        if (width > 0.f)
            viewMan.setEditorSize(width, height);
        viewMan.setScale(scale);
        viewMan.redrawAll();

        int bound = 0;
        countControls(viewMan.getRootControl(), bound);
        const KT_AGG_Context* context = viewMan.getContext();
        std::string error;
        if (context == nullptr
            || !ZarnPng::writeBgra(out, reinterpret_cast<const uint8_t*>(context->getPixels()),
                context->getWidth(), context->getHeight(), context->getStride() * 4, error)) {
            std::fprintf(
                stderr, "zarn-snapshot: %s\n", context == nullptr ? "no editor" : error.c_str());
            status = 1;
        } else {
            std::printf("zarn-snapshot: %s (%d x %d pixels; editor %g x %g; %d controls)\n",
                out.c_str(), context->getWidth(), context->getHeight(), double(area.w),
                double(area.h), bound);
        }
        // The view interface forgets the controls before they go, as a host's view does.
        view.releaseConnections();
        viewMan.shutdown();
    }
    return status;
}
