/*
 * Reads JPEG files from the pak layer into 32-bit pixel words and writes pictures as JPEG through
 * stdio, both through libjpeg. Decompress installs an ErrorManager whose ErrorExit jumps back to
 * the setjmp in Decompress with the library's text, while EmitMessage counts warnings and keeps
 * only the first. A PakSource feeds the library 4096-byte reads and ends a cut-short file with an
 * end-of-image marker. JpegRead carries the picture, the warnings and the failure text past any
 * jump so that ReadJpeg can log them. Compress turns each word into the RGB row that WriteJpeg
 * allocated before opening the file.
 */
#include "framework/graphics/ImageLibInternal.h"
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#if !defined(JCS_EXTENSIONS)
#error "libjpeg-turbo's colour space extensions are needed"
#endif

namespace Quib::ImageLib {

using namespace Detail;

namespace {

// Fatal errors jump back into the reader or writer with their text; the
// text of the first warning (damaged data the library decoded past) is
// kept for the reader to report, other messages are dropped.
struct ErrorManager {
    // Must stay first: the library holds a pointer to pub, and the callbacks cast it back to the
    // whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char firstWarning[JMSG_LENGTH_MAX];
    char error[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump, and the jump replaces the library's default exit, so
// control returns to the setjmp branch of Decompress or Compress, which destroys the struct.
[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->pub.format_message(cinfo, err->error);
    std::longjmp(err->jump, 1);
}

// Prints nothing; EmitMessage keeps what is needed.
void OutputMessage(j_common_ptr) {}

// Levels 0 and above are trace messages and negative levels are warnings; every warning is
// counted, but only the first is formatted, so later ones never overwrite it.
void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return; // trace messages
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (err->pub.num_warnings++ == 0)
        err->pub.format_message(cinfo, err->firstWarning);
}

// jpeg_std_error fills in the defaults first, then the three hooks are replaced; this must run
// before jpeg_create_*, which already reports through cinfo->err.
void InstallErrorManager(j_common_ptr cinfo, ErrorManager& err)
{
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = OutputMessage;
    err.pub.emit_message = EmitMessage;
    err.firstWarning[0] = '\0';
    err.error[0] = '\0';
}

// Source manager reading through the pak layer.
struct PakSource {
    // Must stay first so that cinfo->src can be cast back to PakSource.
    jpeg_source_mgr pub;
    PakFile* file;
    bool startOfFile;
    bool ended;
    JOCTET buffer[4096];
};

// The library calls this when reading starts, so the flags are reset for each decode.
void InitSource(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<PakSource*>(cinfo->src);
    src->startOfFile = true;
    src->ended = false;
}

// An empty file fails on its first fill: startOfFile is still true, so the fatal error jumps out.
// A file cut after its first 4096 bytes gets 0 bytes on the next fill, which counts a warning and
// hands over FF EOI instead. TRUE is always returned, so the library never suspends.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<PakSource*>(cinfo->src);
    size_t n = PakFRead(src->buffer, 1, sizeof src->buffer, src->file);
    if (n == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets the library finish what it has.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
        src->ended = true;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = false;
    return TRUE;
}

// With 100 bytes buffered and a skip of 1000, the buffered 100 are dropped and the buffer refilled
// until the rest fits. Once the end is reached, the skip stops short so that the fake end marker
// is still read next.
void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<PakSource*>(cinfo->src);
    if (count <= 0)
        return;
    while (size_t(count) > src->pub.bytes_in_buffer) {
        count -= long(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
        if (src->ended)
            return; // keep the end marker
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// The source comes from the permanent pool, so it lives until jpeg_destroy_decompress; a struct
// that already has one reuses it.
void UsePakSource(j_decompress_ptr cinfo, PakFile* file)
{
    if (!cinfo->src)
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(PakSource)));
    auto* src = reinterpret_cast<PakSource*>(cinfo->src);
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->file = file;
}

// A damaged progressive file may hold any number of scans; a real one
// holds a handful.
constexpr int kMaxScans = 500;

// Runs from the progress monitor; a progressive file past 500 scans raises a fatal error, which
// jumps back out of Decompress.
void LimitScans(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->progressive_mode && d->input_scan_number > kMaxScans)
        ERREXIT1(cinfo, JERR_NOT_COMPILED, kMaxScans);
}

// Product of two 0..255 values scaled back to 0..255 and rounded: Mul255(128, 255) = (32640 + 127)
// / 255 = 128.
inline uint8_t Mul255(int a, int b) { return uint8_t((a * b + 127) / 255); }

// CMYK as Adobe writes it holds inverted values (255 means no ink).
void CmykToWords(const JSAMPLE* in, uint32_t* out, JDIMENSION width, bool inverted)
{
    // Each channel is the value times k over 255 on the inverted scale. Adobe c = 255 and k = 255
    // give red 255; for plain CMYK, c = 0 and k = 0 are flipped to 255 and also give red 255.
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = 0xFF000000u | uint32_t(Mul255(c, k)) << 16 | uint32_t(Mul255(m, k)) << 8 | Mul255(y, k);
    }
}

// Holds what must survive a jump out of the library.
struct JpegRead {
    PakFile* file = nullptr;
    std::unique_ptr<Image> image;
    long warnings = 0;
    std::string firstWarning;
    std::string failure; // why no picture came
};

bool Decompress(JpegRead& read)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    InstallErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), err);
    // Taken when ErrorExit jumps: the picture may already be partly filled, so it is dropped and
    // the library's text becomes the reason.
    if (setjmp(err.jump)) {
        read.failure = err.error;
        jpeg_destroy_decompress(&cinfo);
        read.image.reset();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Installed before the header is read, so scans are counted from the first one.
    progress.progress_monitor = LimitScans;
    cinfo.progress = &progress;
    UsePakSource(&cinfo, read.file);
    jpeg_read_header(&cinfo, TRUE);

    bool cmyk = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        // The library writes B, G, R, 0xFF: the words themselves.
        cinfo.out_color_space = JCS_EXT_BGRA;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        // The library turns YCCK into CMYK, so both give four samples per pixel for CmykToWords.
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        // For example, an unknown space gives "colour space 0 is not read".
        read.failure = "colour space " + std::to_string(int(cinfo.jpeg_color_space)) + " is not read";
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Checked from the header before jpeg_start_decompress, so an oversized file takes no buffers.
    if (!IsSaneSize(cinfo.image_width, cinfo.image_height)) {
        read.failure = "its size " + std::to_string(cinfo.image_width) + " x " +
                       std::to_string(cinfo.image_height) + " is too large";
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    read.image = NewImage(cinfo.output_width, cinfo.output_height);
    // Both chosen output spaces give four components; any other count is refused.
    if (!read.image || cinfo.output_components != 4) {
        read.failure = read.image ? "unexpected components" : "no memory for the picture";
        jpeg_destroy_decompress(&cinfo);
        read.image.reset();
        return false;
    }
    Image& image = *read.image;
    if (cmyk) {
        // One CMYK row from the image pool, freed by the library's finish or destroy.
        JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                   cinfo.output_width * 4, 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            uint32_t* out = image.pixels.get() + size_t(cinfo.output_scanline) * size_t(image.width);
            // A failed read leaves the remaining rows unwritten, and the picture is then marked
            // not opaque.
            if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
                break;
            CmykToWords(row[0], out, cinfo.output_width, cinfo.saw_Adobe_marker);
        }
    } else {
        // Rows are decoded straight into the picture, up to 16 per call; a height of 40 takes
        // calls of 16, 16 and 8.
        JSAMPROW rows[16];
        while (cinfo.output_scanline < cinfo.output_height) {
            JDIMENSION first = cinfo.output_scanline;
            JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - first);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = reinterpret_cast<JSAMPROW>(image.pixels.get() + size_t(first + i) * size_t(image.width));
            if (jpeg_read_scanlines(&cinfo, rows, count) == 0)
                break;
        }
    }
    // Every word written has the alpha 0xFF.
    image.opaque = cinfo.output_scanline == cinfo.output_height;
    jpeg_finish_decompress(&cinfo);
    // Warnings are copied out only on this path; a failed decode reports only its failure.
    read.warnings = err.pub.num_warnings;
    read.firstWarning = err.firstWarning;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct JpegWrite {
    FILE* file;
    const Image* image;
    std::unique_ptr<JSAMPLE[]> row;
};

// Drops alpha and writes RGB at quality 80 with baseline tables. A fatal error jumps to the setjmp
// branch, which destroys the struct and returns false, leaving the file open for the caller to
// close.
bool Compress(JpegWrite& write)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    InstallErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, write.file);
    const Image& image = *write.image;
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPLE* row = write.row.get();
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t* in = image.pixels.get() + size_t(cinfo.next_scanline) * size_t(image.width);
        // Bits 16 to 23 of a word are red, 8 to 15 green and 0 to 7 blue.
        for (int x = 0; x < image.width; ++x) {
            row[3 * x] = JSAMPLE(in[x] >> 16);
            row[3 * x + 1] = JSAMPLE(in[x] >> 8);
            row[3 * x + 2] = JSAMPLE(in[x]);
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::unique_ptr<Image> ReadJpeg(const std::string& path)
{
    PakHandle file = OpenForReading(path);
    if (!file)
        return nullptr;
    JpegRead read;
    read.file = file.get();
    if (!Decompress(read)) {
        LogUnreadablePicture(path, read.failure);
        return nullptr;
    }
    // A file cut short or with damaged data still gives what decoded (the
    // rest grey); the damage is told with the file's name.
    if (read.warnings > 0)
        LogDamagedPicture(path, read.firstWarning, read.warnings);
    return std::move(read.image);
}

bool WriteJpeg(const std::string& path, const Image* image)
{
    // Checked before anything is opened, so a bad picture creates no file.
    if (!image || !image->pixels || !IsSaneSize(image->width, image->height))
        return false;
    // The row of width × 3 bytes is allocated before the file is opened, so a lack of memory also
    // leaves no file.
    JpegWrite write{nullptr, image, std::unique_ptr<JSAMPLE[]>(new (std::nothrow) JSAMPLE[size_t(image->width) * 3])};
    if (!write.row)
        return false;
    write.file = OpenFile(path, "wb");
    if (!write.file)
        return false;
    bool ok = Compress(write);
    // CloseWrittenFile is evaluated first, so the file is closed even when Compress failed; either
    // failure gives false.
    return CloseWrittenFile(write.file) && ok;
}

} // namespace Quib::ImageLib
