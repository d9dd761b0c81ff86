/*
 * Turns raw bytes from ReadBytes, buffered 4096 at a time, into 8-bit or 16-bit characters. Start
 * fixes the width and skips a leading byte-order mark, so it must run before Next.
 */
#include "framework/files/IniCharSource.h"

namespace Quib {

void IniCharSource::Start(bool wideText)
{
    wide = wideText;
    held = false;
    if (!wideText)
        return;
    uint16_t first;
    // A first unit that is not the mark is held, and Next returns it first; an empty source holds
    // nothing.
    if (Next(first) && first != 0xFEFF) {
        held = true;
        heldChar = first;
    }
}

bool IniCharSource::NextByte(uint8_t& b)
{
    if (pos == len) {
        // Once ReadBytes has returned 0, it is never called again.
        if (ended)
            return false;
        pos = 0;
        len = ReadBytes(buffer, sizeof buffer);
        if (len == 0) {
            ended = true;
            return false;
        }
    }
    b = buffer[pos++];
    return true;
}

bool IniCharSource::Next(uint16_t& c)
{
    if (held) {
        held = false;
        c = heldChar;
        return true;
    }
    uint8_t lo;
    if (!NextByte(lo))
        return false;
    if (!wide) {
        c = lo;
        return true;
    }
    uint8_t hi;
    if (!NextByte(hi))
        return false;
    // Low byte first: the bytes 41 00 give 0x0041.
    c = uint16_t(lo | (hi << 8));
    return true;
}

} // namespace Quib
