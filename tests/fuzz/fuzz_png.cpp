// The PNG decoder of the skin's images, on any bytes, at two screen gammas. A decode either
// gives a map within the caps whose pixel count matches its size, or fails with a reason and
// leaves the output as it was. What decodes is drawn into a small context stretched and turned,
// so that odd sizes reach the drawing code as well.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_PngDecoder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkDecode(const uint8_t* data, size_t size, float gamma)
{
    KT_PixelMap map;
    map.width = 7;
    map.pixels.assign(4, 0x5A);
    std::string error;
    if (!KT_PngDecoder::decode(data, size, gamma, map, error)) {
        check(!error.empty());
        check(map.width == 7 && map.pixels.size() == 4 && map.pixels[3] == 0x5A);
        return;
    }
    check(map.width >= 1 && map.height >= 1);
    check(map.width <= KT_PngDecoder::kMaxSide && map.height <= KT_PngDecoder::kMaxSide);
    check(int64_t(map.width) * map.height <= KT_PngDecoder::kMaxPixels);
    check(map.pixels.size() == size_t(map.width) * size_t(map.height) * 4);
    check(map.gamma == gamma);

    KT_AGG_Context context(16, 12);
    context.drawPixelMapStretched(map, { 1.f, 1.f, 13.f, 9.f }, map.hasTransparency());
    context.drawPixelMapRotated(map, { -3.f, 2.f, 20.f, 7.f }, 33.f, 0.7f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    checkDecode(data, size, 2.2f);
    checkDecode(data, size, 2.6f);
    return 0;
}
