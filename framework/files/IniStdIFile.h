#pragma once
#include "framework/files/IniCharSource.h"

#include <cstdio>
#include <istream>
#include <streambuf>
#include <string_view>

namespace Quib {

// An ini source over a standard input stream.
class IniStdIStream : public IniCharSource {
public:
    explicit IniStdIStream(std::istream& in) : in(in) {}

protected:
    size_t ReadBytes(void* buffer, size_t size) override;

    std::istream& in;
};

namespace Detail {
// The bytes of a file opened through the file layer (a plain file only).
class IniFileBuffer : public std::streambuf {
public:
    IniFileBuffer() = default;
    ~IniFileBuffer() override;
    IniFileBuffer(const IniFileBuffer&) = delete;
    IniFileBuffer& operator=(const IniFileBuffer&) = delete;

    void Open(std::string_view path);
    bool IsOpen() const { return file != nullptr; }
    bool Failed() const { return failed; }

protected:
    int_type underflow() override;

private:
    FILE* file = nullptr;
    bool failed = false;
    char bytes[4096];
};

struct IniFileStreamHolder {
    IniFileBuffer fileBuffer;
    std::istream file{&fileBuffer};
};
} // namespace Detail

// An ini file read straight from disk (not through the pak layer).
class IniStdIFile : private Detail::IniFileStreamHolder, public IniStdIStream {
public:
    explicit IniStdIFile(std::string_view path);

    bool IsOpen() const { return fileBuffer.IsOpen(); }
    // The file is open and no read has failed other than at the end.
    bool Good() const { return fileBuffer.IsOpen() && !fileBuffer.Failed() && !file.bad(); }
};

} // namespace Quib
