#include "KT_Editor/Drawing/KT_PngDecoder.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

/** Ancillary chunks (text, profiles) may take this much memory at most. */
constexpr png_alloc_size_t kPngChunkBytes = 8 * 1024 * 1024;

/** What the libpng callbacks share with the decoder: the input and the first error. */
struct PngDecodeRun {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    char message[160] = {};
    float screenGamma = 2.2f;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t>* pixels = nullptr;
    std::vector<png_bytep>* rows = nullptr;
};

void pngDecodeSetMessage(PngDecodeRun& run, const char* text)
{
    if (run.message[0] == '\0')
        std::snprintf(run.message, sizeof(run.message), "%s", text != nullptr ? text : "error");
}

void pngDecodeError(png_structp png, png_const_charp text)
{
    if (auto* run = static_cast<PngDecodeRun*>(png_get_error_ptr(png)))
        pngDecodeSetMessage(*run, text);
    png_longjmp(png, 1);
}

void pngDecodeWarning(png_structp, png_const_charp) { }

void pngDecodeRead(png_structp png, png_bytep out, size_t count)
{
    auto* run = static_cast<PngDecodeRun*>(png_get_io_ptr(png));
    if (run == nullptr || count > run->size - run->position)
        png_error(png, "the file ends early");
    std::memcpy(out, run->data + run->position, count);
    run->position += count;
}

/**
 * The libpng part of a decode. Nothing with a destructor lives in this frame: an error long-jumps
 * back to the `setjmp` here and answers false. The buffers are the caller's.
 */
bool pngDecodeRun(png_structp png, png_infop info, PngDecodeRun* run)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, run, pngDecodeRead);
    png_set_user_limits(png, KT_PngDecoder::kMaxSide, KT_PngDecoder::kMaxSide);
    png_set_chunk_malloc_max(png, kPngChunkBytes);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0 || width > png_uint_32(KT_PngDecoder::kMaxSide)
        || height > png_uint_32(KT_PngDecoder::kMaxSide)
        || int64_t(width) * int64_t(height) > KT_PngDecoder::kMaxPixels) {
        std::snprintf(run->message, sizeof(run->message), "an image of %u x %u pixels is refused",
            unsigned(width), unsigned(height));
        return false;
    }

    // Everything becomes 8-bit B, G, R, A.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparencyChunk)
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparencyChunk)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);

    double fileGamma = KT_PngDecoder::kDefaultFileGamma;
    double chunkGamma = 0.0;
    if (png_get_valid(png, info, PNG_INFO_sRGB) == 0 && png_get_gAMA(png, info, &chunkGamma) != 0
        && chunkGamma >= 0.01 && chunkGamma <= 100.0)
        fileGamma = chunkGamma;
    png_set_gamma(png, double(run->screenGamma), fileGamma);
    png_read_update_info(png, info);

    const size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != size_t(width) * 4 || png_get_channels(png, info) != 4
        || png_get_bit_depth(png, info) != 8) {
        std::snprintf(run->message, sizeof(run->message),
            "rows of %zu bytes where %zu were expected (colour type %d, %d bits)", rowBytes,
            size_t(width) * 4, colourType, depth);
        return false;
    }
    run->pixels->assign(rowBytes * height, 0);
    run->rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        (*run->rows)[y] = run->pixels->data() + size_t(y) * rowBytes;
    png_read_image(png, run->rows->data());
    png_read_end(png, nullptr);
    run->width = int32_t(width);
    run->height = int32_t(height);
    return true;
}

/**
 * Whether every chunk's declared length fits in the bytes after it. libpng allocates a chunk's
 * buffer from its declared length before reading it, so a lying length in a small file would
 * ask for gigabytes; checked here, no chunk can claim more than the file holds.
 */
bool pngChunksFit(const uint8_t* data, size_t size, std::string& error)
{
    size_t position = 8;
    // A chunk whose length and type are there is read by libpng, even when its CRC is cut off:
    // its length is checked as soon as its 8-byte header is whole.
    while (position + 8 <= size) {
        const uint32_t length = (uint32_t(data[position]) << 24)
            | (uint32_t(data[position + 1]) << 16) | (uint32_t(data[position + 2]) << 8)
            | uint32_t(data[position + 3]);
        if (uint64_t(length) + 12 > uint64_t(size - position)) {
            char type[5] = {};
            for (int i = 0; i < 4; ++i) {
                const char c = char(data[position + 4 + size_t(i)]);
                type[i] = c >= 0x20 && c < 0x7f ? c : '?';
            }
            error = std::string("chunk '") + type + "' claims " + std::to_string(length)
                + " bytes, more than the file holds";
            return false;
        }
        if (std::memcmp(data + position + 4, "IEND", 4) == 0)
            return true;
        position += 12 + size_t(length);
    }
    return true;
}

} // namespace

namespace KT_PngDecoder {

bool decode(
    const uint8_t* data, size_t size, float screenGamma, KT_PixelMap& out, std::string& error)
{
    error.clear();
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "no PNG signature";
        return false;
    }
    if (!pngChunksFit(data, size, error))
        return false;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    PngDecodeRun run;
    run.data = data;
    run.size = size;
    run.screenGamma = screenGamma > 0.1f && screenGamma < 10.f ? screenGamma : 2.2f;
    run.pixels = &pixels;
    run.rows = &rows;
    png_structp png
        = png_create_read_struct(PNG_LIBPNG_VER_STRING, &run, pngDecodeError, pngDecodeWarning);
    if (png == nullptr) {
        error = "png_ptr == NULL";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "info_ptr == NULL";
        return false;
    }
    bool done = false;
    try {
        done = pngDecodeRun(png, info, &run);
    } catch (const std::bad_alloc&) {
        pngDecodeSetMessage(run, "out of memory");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!done) {
        pngDecodeSetMessage(run, "error");
        error = run.message;
        return false;
    }
    out.width = run.width;
    out.height = run.height;
    out.pixels = std::move(pixels);
    out.gamma = run.screenGamma;
    return true;
}

bool decodeFile(const char* path, float screenGamma, KT_PixelMap& out, std::string& error)
{
    error.clear();
    std::error_code failure;
    if (path == nullptr || !std::filesystem::is_regular_file(path, failure)) {
        error = "no such file";
        return false;
    }
    const auto size = std::filesystem::file_size(path, failure);
    if (failure || size > kMaxFileBytes) {
        error = failure ? "the size cannot be read" : "the file is too large";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = "the file cannot be opened";
        return false;
    }
    const size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (read != bytes.size()) {
        error = "the file cannot be read";
        return false;
    }
    return decode(bytes.data(), bytes.size(), screenGamma, out, error);
}

} // namespace KT_PngDecoder
