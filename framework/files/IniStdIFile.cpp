/*
 * Feeds INI reading from a standard stream, and gives IniStdIFile a stream over a file opened
 * through the file layer, refilled 4096 bytes at a time.
 */
#include "framework/files/IniStdIFile.h"

#include "platform/FileNames.h"

namespace Quib {

size_t IniStdIStream::ReadBytes(void* buffer, size_t size)
{
    // A failed stream reads nothing; at the end of the data, gcount gives the short count.
    if (!in)
        return 0;
    in.read(static_cast<char*>(buffer), std::streamsize(size));
    return size_t(in.gcount());
}

namespace Detail {

IniFileBuffer::~IniFileBuffer()
{
    if (file)
        std::fclose(file);
}

void IniFileBuffer::Open(std::string_view path)
{
    file = OpenFile(path, "rb");
}

IniFileBuffer::int_type IniFileBuffer::underflow()
{
    if (!file)
        return traits_type::eof();
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    // Zero bytes means end of file or a read error; only the error is recorded, for Good().
    if (got == 0) {
        failed = std::ferror(file) != 0;
        return traits_type::eof();
    }
    setg(bytes, bytes, bytes + got);
    return traits_type::to_int_type(bytes[0]);
}

} // namespace Detail

IniStdIFile::IniStdIFile(std::string_view path) : IniStdIStream(file)
{
    fileBuffer.Open(path);
}

} // namespace Quib
