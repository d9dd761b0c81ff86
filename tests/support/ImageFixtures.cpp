/*
 * Builds image files byte by byte for tests and decodes JPEG back to pixels. PNG, JPEG and JPEG
 * 2000 are written through libpng, libjpeg and OpenJPEG, while TGA and GIF are assembled by hand.
 * GIF output goes from MakeGif through GifLzwData, which turns palette indices into LZW codes, to
 * GifPackCodes, which packs those codes into length-prefixed data blocks. Decoded and stored
 * pixels are compared as 32-bit words in 0xAARRGGBB order, as DecodeJpegPlain builds them.
 */
#include "tests/support/ImageFixtures.h"

#include <csetjmp>
#include <cstdio>
#include <map>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <stdexcept>

namespace Quib::Testing {

std::vector<uint32_t> Words(const ImageLib::Image& image)
{
    // Copies exactly width*height words from the image's pixel buffer, row after row.
    return {image.pixels.get(), image.pixels.get() + size_t(image.width) * size_t(image.height)};
}

namespace {

void AppendPng(png_structp png, png_bytep data, size_t length)
{
    // libpng write callback: the io pointer is the std::string that EncodePng registers, so
    // encoded bytes collect in memory.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Output goes to a string, so there is nothing to flush.
void FlushPng(png_structp) {}

// Writes the low 16 bits little-endian; for example, 300 (0x012C) becomes the bytes 0x2C then
// 0x01.
void PutWord(std::string& out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

// Each 0xRRGGBB entry becomes three bytes in red, green, blue order; the top byte is dropped.
void PutTable(std::string& out, const std::vector<uint32_t>& table)
{
    for (uint32_t c : table) {
        out += char(c >> 16);
        out += char(c >> 8);
        out += char(c);
    }
}

// Finds the smallest n with 2<<n >= size, which is the table's field value for 2^(n+1) entries.
// Size 4 gives 1 (four entries), size 5 gives 2 (eight entries, padded by the reader), and sizes 0
// to 2 give 0.
int TableBits(size_t size)
{
    int bits = 0;
    while ((2u << bits) < size)
        ++bits;
    return bits;
}

// pub must stay the first member, because JpegFail casts cinfo->err straight back to a JpegJump.
struct JpegJump {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces libjpeg's exiting error handler and jumps back to the setjmp in DecodeJpegPlain.
[[noreturn]] void JpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegJump*>(cinfo->err)->jump, 1); }

} // namespace

std::string EncodePng(const PngSpec& spec)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp to this point, which turns them into an exception.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("png encoding failed");
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // The palette is a flat list of r,g,b bytes; a trailing incomplete triple is ignored.
    for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
        palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!spec.trns.empty())
        png_set_tRNS(png, info, spec.trns.data(), int(spec.trns.size()), nullptr);
    png_write_info(png, info);
    // The row length comes from dividing the sample bytes evenly by the height, so spec.rows must
    // hold whole rows only.
    size_t stride = spec.rows.size() / size_t(spec.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<png_bytep>(spec.rows.data() + size_t(y) * stride));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string EncodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples, int quality,
                       bool progressive)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and grows it as needed, which is why it is released with
    // free after copying.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    // One component is taken as gray, three as RGB and any other count as CMYK.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are packed with no padding: each scanline starts width*components bytes after the
        // previous one.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

std::vector<uint32_t> DecodeJpegPlain(const std::string& bytes, int& width, int& height)
{
    jpeg_decompress_struct cinfo;
    JpegJump err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegFail;
    std::vector<uint32_t> words;
    // Any libjpeg error returns an empty vector; width and height may already have been set when
    // the error came after the header.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // Forces RGB output, so gray and colour JPEGs both yield three bytes per pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = int(cinfo.output_width);
    height = int(cinfo.output_height);
    std::vector<uint8_t> row(size_t(width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&cinfo, &p, 1);
        for (int x = 0; x < width; ++x)
            words.push_back(0xFF000000u | uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return words;
}

bool WriteJ2k(const std::string& path, bool jp2, int width, int height, const std::vector<J2kComponent>& comps,
              bool sycc)
{
    std::vector<opj_image_cmptparm_t> params(comps.size());
    for (size_t i = 0; i < comps.size(); ++i) {
        opj_image_cmptparm_t& p = params[i];
        p = {};
        p.dx = OPJ_UINT32(comps[i].dx);
        p.dy = OPJ_UINT32(comps[i].dy);
        // Component sizes round up; a width of 5 with dx 2 gives 3 columns.
        p.w = OPJ_UINT32((width + comps[i].dx - 1) / comps[i].dx);
        p.h = OPJ_UINT32((height + comps[i].dy - 1) / comps[i].dy);
        p.prec = OPJ_UINT32(comps[i].prec);
        p.sgnd = comps[i].sgnd ? 1 : 0;
    }
    // Fewer than three components are written as gray; otherwise sycc chooses between YCC and
    // sRGB.
    OPJ_COLOR_SPACE space = comps.size() < 3 ? OPJ_CLRSPC_GRAY : sycc ? OPJ_CLRSPC_SYCC : OPJ_CLRSPC_SRGB;
    opj_image_t* image = opj_image_create(OPJ_UINT32(comps.size()), params.data(), space);
    if (!image)
        return false;
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    // Each component's data is copied as given, so it should hold p.w*p.h samples.
    for (size_t i = 0; i < comps.size(); ++i)
        for (size_t j = 0; j < comps[i].data.size(); ++j)
            image->comps[i].data[j] = comps[i].data[j];
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // Images under 4 pixels on either side get a single resolution level; larger ones get two.
    parameters.numresolution = width < 4 || height < 4 ? 1 : 2;
    // The colour transform is used only for non-YCC images with at least three components, where
    // components 1 and 2 are not subsampled horizontally.
    parameters.tcp_mct = !sycc && comps.size() >= 3 && comps[1].dx == 1 && comps[2].dx == 1 ? 1 : 0;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    bool ok = opj_setup_encoder(codec, &parameters, image);
    opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE) : nullptr;
    // Each step runs only if the one before succeeded; the codec and image are destroyed on every
    // path that reaches them.
    ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
         opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

std::string MakeTga(int width, int height, int depth, int descriptor, const std::vector<uint32_t>& pixels)
{
    // The 18-byte header stays zero apart from the image type byte, the little-endian width and
    // height, the depth and the descriptor.
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(width & 0xFF);
    out[13] = char(width >> 8);
    out[14] = char(height & 0xFF);
    out[15] = char(height >> 8);
    out[16] = char(depth);
    out[17] = char(descriptor);
    // Each pixel is written as four little-endian bytes, whatever depth the header states.
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i)
            out += char(p >> (8 * i));
    return out;
}

std::string GifPackCodes(const std::vector<std::pair<int, int>>& codesAndSizes)
{
    std::string bytes;
    uint32_t acc = 0;
    int bits = 0;
    for (auto [code, size] : codesAndSizes) {
        // Codes are packed least significant bit first. With 3-bit codes 4 then 1, acc becomes
        // 0b001100, and the byte 0x0C is written at the end.
        acc |= uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            bytes += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        bytes += char(acc & 0xFF);
    std::string out;
    // Splits the bytes into blocks of at most 255, each preceded by its length, and ends with a
    // zero-length block; 600 bytes give blocks of 255, 255 and 90.
    for (size_t i = 0; i < bytes.size(); i += 255) {
        size_t n = std::min<size_t>(255, bytes.size() - i);
        out += char(n);
        out += bytes.substr(i, n);
    }
    out += '\0';
    return out;
}

std::string GifLzwData(int m, const std::vector<uint8_t>& indices)
{
    // For m=2, clear is 4, end is 5, the first new code is 6 and codes start 3 bits wide.
    const int clear = 1 << m;
    const int end = clear + 1;
    int next = clear + 2;
    int size = m + 1;
    std::vector<std::pair<int, int>> codes;
    std::map<std::pair<int, int>, int> dictionary;
    codes.push_back({clear, size});
    int prefix = -1;
    for (uint8_t index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        // The dictionary maps a (prefix code, next index) pair to its code, so a longer run found
        // in it stays as the prefix.
        auto found = dictionary.find({prefix, index});
        if (found != dictionary.end()) {
            prefix = found->second;
            continue;
        }
        codes.push_back({prefix, size});
        if (next < 4096) {
            dictionary[{prefix, index}] = next++;
            // The width grows once next passes 1<<size. For m=2, adding code 8 makes next 9, and
            // later codes use 4 bits.
            if (next > (1 << size) && size < 12)
                ++size;
        } else {
            // When the table is full, a clear code is sent and the dictionary and code width start
            // over.
            codes.push_back({clear, size});
            dictionary.clear();
            next = clear + 2;
            size = m + 1;
        }
        prefix = index;
    }
    // With no indices, only the clear and end codes are written.
    if (prefix >= 0)
        codes.push_back({prefix, size});
    codes.push_back({end, size});
    return GifPackCodes(codes);
}

std::string MakeGif(const GifSpec& spec)
{
    std::string out = "GIF89a";
    // A screen size of zero falls back to the image's own size.
    PutWord(out, spec.screenWidth ? spec.screenWidth : spec.width);
    PutWord(out, spec.screenHeight ? spec.screenHeight : spec.height);
    out += char(spec.globalTable.empty() ? 0 : 0x80 | TableBits(spec.globalTable.size()));
    // Background index and aspect byte are both zero.
    out += '\0';
    out += '\0';
    PutTable(out, spec.globalTable);
    // Extension blocks are written before the image; a transparent index below zero leaves out the
    // transparency block.
    if (spec.comment) {
        out += "\x21\xFE\x05hello";
        out += '\0';
        out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
        out += std::string("\0\0\0", 3);
    }
    if (spec.transparent >= 0) {
        out += "\x21\xF9\x04\x01";
        out += std::string("\0\0", 2);
        out += char(spec.transparent);
        out += '\0';
    }
    out += ',';
    // The image is placed at the screen's top-left corner.
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, spec.width);
    PutWord(out, spec.height);
    int flags = spec.interlaced ? 0x40 : 0;
    if (!spec.localTable.empty())
        flags |= 0x80 | TableBits(spec.localTable.size());
    out += char(flags);
    PutTable(out, spec.localTable);
    out += char(spec.minimumCodeSize);
    // A non-empty spec.lzw is written as given instead of being encoded from spec.indices.
    out += spec.lzw.empty() ? GifLzwData(spec.minimumCodeSize, spec.indices) : spec.lzw;
    out += ';';
    return out;
}

} // namespace Quib::Testing
