/*
 * Reads PNG files from the pak layer and writes pictures as PNG through stdio, both through
 * libpng. Decode sets transforms so that every colour type comes out as 8-bit B, G, R, A words,
 * decoded straight into the picture's rows. PngError jumps back to the setjmp in Decode or Encode,
 * and PngWarning counts warnings into a PngMessages. PngRead keeps the picture, the row pointers
 * and the messages outside the jump so that ReadPng can log why a file failed or was damaged.
 */
#include "framework/graphics/ImageLibInternal.h"
#include <png.h>

namespace Quib::ImageLib {

using namespace Detail;

namespace {

// Chunks of text and colour profiles: libpng would allocate what they state
// (up to 2 GB) before finding the file shorter. Unused here, so skipped.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL";

// What the library said while reading: the error that stopped it, the
// first warning and how many there were.
struct PngMessages {
    std::string error;
    std::string firstWarning;
    long warnings = 0;
};

// Errors jump back into the reader or writer; the reader keeps their words.
[[noreturn]] void PngError(png_structp png, png_const_charp message)
{
    // Words are kept only when a PngMessages was passed; the writer passes none, so its errors
    // only jump.
    if (auto* said = static_cast<PngMessages*>(png_get_error_ptr(png)); said && message)
        said->error = message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message)
{
    auto* said = static_cast<PngMessages*>(png_get_error_ptr(png));
    if (said && said->warnings++ == 0 && message)
        said->firstWarning = message;
}

void ReadFromPak(png_structp png, png_bytep data, size_t length)
{
    auto* file = static_cast<PakFile*>(png_get_io_ptr(png));
    // A short read is fatal: png_error calls PngError, so "Read Error" becomes the reason and
    // Decode's setjmp branch runs.
    if (PakFRead(data, 1, length, file) != length)
        png_error(png, "Read Error");
}

// Holds what must survive a jump out of the library.
struct PngRead {
    PakFile* file;
    std::unique_ptr<Image> image;
    std::unique_ptr<png_bytep[]> rows;
    PngMessages said;
};

bool Decode(PngRead& read)
{
    // read.said becomes the error pointer that PngError and PngWarning write into.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read.said, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        read.image.reset();
        return false;
    }
    png_set_read_fn(png, read.file, ReadFromPak);
    // Sides above kMaxDecodedSide make png_read_info fail through PngError before any pixel memory
    // is taken.
    png_set_user_limits(png, kMaxDecodedSide, kMaxDecodedSide);
    // The list is eight four-letter names, each ending in a NUL (the last in the literal's own),
    // so its 40 bytes / 5 give 8.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, int(sizeof kSkippedChunks / 5));
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);

    // Every kind becomes 8-bit B, G, R, A: the words themselves.
    png_set_expand(png);
    // 16-bit samples are cut to 8, grey becomes RGB, types without alpha get a 0xFF filler after
    // each pixel, and the order is swapped to B, G, R; interlace handling makes png_read_image run
    // every pass.
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms each pixel must be 4 bytes, so a width of 100 needs rows of 400 bytes;
    // anything else is refused.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        read.said.error = "unexpected row size";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    read.image = NewImage(width, height);
    // Each row pointer aims into the picture, so libpng writes the pixels in place.
    read.rows.reset(new (std::nothrow) png_bytep[height]);
    if (!read.image || !read.rows) {
        read.said.error = "no memory for the picture";
        png_destroy_read_struct(&png, &info, nullptr);
        read.image.reset();
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        read.rows[y] = reinterpret_cast<png_bytep>(read.image->pixels.get() + size_t(y) * width);
    png_read_image(png, read.rows.get());
    // A null info struct makes libpng pass over chunks after the image without storing them.
    png_read_end(png, nullptr);
    // Without an alpha channel or a transparent colour, the filler is
    // every pixel's alpha.
    read.image->opaque =
        !(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct PngWrite {
    FILE* file;
    const Image* image;
};

// The sBIT chunk declares all 8 bits meaningful; set_bgr lets each word be written as it is, alpha
// included. A fatal error jumps to the setjmp branch and leaves the file open for the caller.
bool Encode(PngWrite& write)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const Image& image = *write.image;
    png_init_io(png, write.file);
    png_color_8 significant{8, 8, 8, 8, 8};
    png_set_sBIT(png, info, &significant);
    png_set_bgr(png);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(image.pixels.get() + size_t(y) * size_t(image.width)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::unique_ptr<Image> ReadPng(const std::string& path)
{
    PakHandle file = OpenForReading(path);
    if (!file)
        return nullptr;
    PngRead read{file.get(), nullptr, nullptr, {}};
    if (!Decode(read)) {
        // With no words from the library, as when its structs could not be made, a general reason
        // is logged.
        LogUnreadablePicture(path,
                             read.said.error.empty() ? "not a PNG picture the reader takes" : read.said.error);
        return nullptr;
    }
    if (read.said.warnings > 0)
        LogDamagedPicture(path, read.said.firstWarning, read.said.warnings);
    return std::move(read.image);
}

bool WritePng(const std::string& path, const Image* image)
{
    if (!image || !image->pixels || !IsSaneSize(image->width, image->height))
        return false;
    PngWrite write{OpenFile(path, "wb"), image};
    if (!write.file)
        return false;
    bool ok = Encode(write);
    // The file is closed whatever Encode returned; either failure gives false.
    return CloseWrittenFile(write.file) && ok;
}

} // namespace Quib::ImageLib
