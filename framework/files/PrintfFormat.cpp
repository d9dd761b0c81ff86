/*
 * Implements a printf-style formatter over captured FormatArg values, for narrow and 16-bit
 * strings alike. Format walks the format, parses each conversion's flags, width, precision and
 * size letters into a Spec, and takes the next argument from an ArgReader. It hands that argument
 * to PutInteger, PutFloat, PutText or PutChar, which build the text and write it through PutPadded
 * or straight into a Sink. The Sink stops appending at the limit and remembers the loss. The
 * public wrappers differ only in the limit and in how a cut is reported: FormatInto returns false,
 * FormatBounded returns -1, and the StrFormat forms keep the cut text.
 */
#include "framework/files/PrintfFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Quib {

int64_t FormatArg::AsSigned() const
{
    switch (kind) {
    case Kind::Signed: return signedValue;
    case Kind::Unsigned: return static_cast<int64_t>(unsignedValue);
    case Kind::Double:
        // The negated test also catches NaN, since every comparison with NaN is false. Doubles
        // beyond about ±9.2e18 would overflow int64_t, so they read as 0 instead.
        if (!(std::fabs(doubleValue) < 9.2e18))
            return 0;
        return static_cast<int64_t>(doubleValue);
    // A %d given a pointer prints its address. Narrow, Wide and None arguments fall to the default
    // and read as 0.
    case Kind::Pointer: return static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer));
    default: return 0;
    }
}

// The value goes through AsSigned, so a negative signed or double value wraps: -1 becomes
// 0xFFFFFFFFFFFFFFFF, which the size cast in PutInteger then narrows.
uint64_t FormatArg::AsUnsigned() const { return static_cast<uint64_t>(AsSigned()); }

double FormatArg::AsDouble() const
{
    switch (kind) {
    case Kind::Signed: return static_cast<double>(signedValue);
    case Kind::Unsigned: return static_cast<double>(unsignedValue);
    case Kind::Double: return doubleValue;
    default: return 0.0;
    }
}

namespace {

// Digits after the point that can be other than zero: the exact value of a
// double has at most 1074 of them in fixed notation and at most 767
// significant digits in scientific notation. Digits asked for past these
// are zeros and are written without being built.
constexpr int kExactFixedDigits = 1074;
constexpr int kExactScientificDigits = 767;
// Hexadecimal digits of a double's fraction.
constexpr int kExactHexDigits = 13;
// Widths beyond this are cut; the output is limited anyway.
constexpr int64_t kMaxWidth = 0x7FFFFFFF;

// Appends to a string up to a limit, remembering whether anything was lost.
template <class Char>
class Sink {
public:
    // Every method computes the room as limit - out.size(), so out must not already be longer than
    // limit. Format clears out before building the Sink, which keeps this true.
    Sink(std::basic_string<Char>& out, size_t limit) : out(out), limit(limit) {}

    void Put(Char c)
    {
        if (out.size() < limit)
            out += c;
        else
            overflow = true;
    }
    void Repeat(Char c, int64_t count)
    {
        if (count <= 0)
            return;
        // A negative or zero count writes nothing, so callers may pass a pad that is already used
        // up. A count larger than the room is cut to the room and marks the overflow.
        size_t room = limit - out.size();
        if (static_cast<uint64_t>(count) > room) {
            overflow = true;
            count = static_cast<int64_t>(room);
        }
        out.append(static_cast<size_t>(count), c);
    }
    template <class From>
    void Append(const From* text, size_t length)
    {
        size_t room = limit - out.size();
        if (length > room) {
            overflow = true;
            length = room;
        }
        // When the source is of the other width, each unit goes through its unsigned type before
        // widening. A narrow 0xE9 thus becomes U+00E9 rather than a sign-extended value.
        if constexpr (std::is_same_v<From, Char>) {
            out.append(text, length);
        } else {
            for (size_t i = 0; i < length; ++i)
                out += static_cast<Char>(static_cast<std::make_unsigned_t<From>>(text[i]));
        }
    }
    bool Overflow() const { return overflow; }

private:
    std::basic_string<Char>& out;
    size_t limit;
    bool overflow = false;
};

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int64_t width = 0;
    // -1 means no precision was given. A negative '*' precision is turned into -1 as well.
    int precision = -1;
    enum class Size { Default, Char, Short, Long32, Long64, Pointer } size = Size::Default;
    enum class Text { Default, Narrow, Wide } text = Text::Default;
};

class ArgReader {
public:
    explicit ArgReader(FormatArgs args) : args(args) {}
    const FormatArg& Next()
    {
        // Asking past the last argument yields this None argument, which reads as 0 or as no text,
        // so a format with too few arguments still formats.
        static const FormatArg none{};
        return next < args.size() ? args[next++] : none;
    }

private:
    FormatArgs args;
    size_t next = 0;
};

// Writes a converted body (sign/prefix + digits) with width and padding;
// `zeros` more '0's go into the body at `zerosAt`.
template <class Char>
void PutPadded(Sink<Char>& sink, const Spec& spec, std::string_view prefix, std::string_view body, bool zeroPad,
               int64_t zeros = 0, size_t zerosAt = 0)
{
    // The pad may come out negative; Repeat then writes nothing. Example: width 8, prefix "-",
    // body "42", zero padding gives pad 5 and "-0000042". Without zero padding the same values
    // give "     -42".
    int64_t pad = spec.width - static_cast<int64_t>(prefix.size() + body.size()) - zeros;
    if (!spec.left && !zeroPad)
        sink.Repeat(Char(' '), pad);
    sink.Append(prefix.data(), prefix.size());
    if (!spec.left && zeroPad)
        sink.Repeat(Char('0'), pad);
    // Clamping keeps the split inside the body, whatever the caller passed as zerosAt.
    zerosAt = std::min(zerosAt, body.size());
    sink.Append(body.data(), zerosAt);
    sink.Repeat(Char('0'), zeros);
    sink.Append(body.data() + zerosAt, body.size() - zerosAt);
    if (spec.left)
        sink.Repeat(Char(' '), pad);
}

template <class Char>
void PutInteger(Sink<Char>& sink, const Spec& spec, char conv, const FormatArg& arg)
{
    bool isSigned = conv == 'd' || conv == 'i';
    uint64_t magnitude;
    bool negative = false;
    if (isSigned) {
        int64_t v = arg.AsSigned();
        switch (spec.size) {
        case Spec::Size::Char: v = static_cast<int8_t>(v); break;
        case Spec::Size::Short: v = static_cast<int16_t>(v); break;
        case Spec::Size::Long64:
        case Spec::Size::Pointer: break;
        // A plain or 'l' integer is narrowed to 32 bits. A %d given 4294967295u therefore prints
        // -1, and %hhd given 200 prints -56.
        default: v = static_cast<int32_t>(v); break;
        }
        negative = v < 0;
        // Negating in unsigned arithmetic keeps INT64_MIN exact: its magnitude 2^63 fits in
        // uint64_t, while -v would overflow.
        magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    } else {
        uint64_t v = arg.AsUnsigned();
        switch (spec.size) {
        case Spec::Size::Char: v = static_cast<uint8_t>(v); break;
        case Spec::Size::Short: v = static_cast<uint16_t>(v); break;
        case Spec::Size::Long64:
        case Spec::Size::Pointer: break;
        default: v = static_cast<uint32_t>(v); break;
        }
        magnitude = v;
    }
    int base = (conv == 'o') ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
    const char* digits = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[32];
    int n = 0;
    // A magnitude of 0 produces no digits here. The default minDigits of 1 supplies the single
    // '0', and "%.0d" with 0 prints no digits, as in C.
    for (uint64_t m = magnitude; m != 0; m /= base)
        buffer[n++] = digits[m % base];
    std::string body;
    // Digits past the longest result would be cut anyway; don't build them.
    int64_t minDigits = spec.precision < 0 ? 1 : std::min<int64_t>(spec.precision, kStrFormatLimit + 1);
    if (n < minDigits)
        body.append(static_cast<size_t>(minDigits - n), '0');
    for (int i = n - 1; i >= 0; --i)
        body += buffer[i];
    std::string prefix;
    if (negative)
        prefix = "-";
    else if (isSigned && spec.plus)
        prefix = "+";
    else if (isSigned && spec.space)
        prefix = " ";
    // '#' makes an octal number start with 0 (a zero with no digits too);
    // the hexadecimal prefix is for numbers other than zero.
    if (spec.alt && base == 8 && (body.empty() || body[0] != '0'))
        body.insert(body.begin(), '0');
    else if (spec.alt && base == 16 && magnitude != 0)
        prefix += conv == 'X' ? "0X" : "0x";
    // A precision or '-' turns zero padding off, as C requires. Example: "%05.3d" with 7 pads with
    // spaces to "  007".
    PutPadded(sink, spec, prefix, body, spec.zero && !spec.left && spec.precision < 0);
}

// A converted number without sign: text, and the count of zeros that
// belong in it at zerosAt (the digits asked for past the exact ones).
struct FloatBody {
    std::string text;
    int64_t zeros = 0;
    size_t zerosAt = 0;
};

// Body of %e / %f with the given precision. The widest text built is a fixed
// 1e308: 309 digits, the point and the exact digits.
FloatBody FixedOrScientific(double v, bool scientific, int64_t precision)
{
    // Only this many digits can be non-zero. Example: "%.1100f" of 0.5 builds 1074 digits and
    // records 26 zeros to be written later.
    const int exact = scientific ? kExactScientificDigits : kExactFixedDigits;
    const int built = static_cast<int>(std::min<int64_t>(precision, exact));
    char text[kExactFixedDigits + 340];
    auto r = std::to_chars(text, text + sizeof text, v,
                           scientific ? std::chars_format::scientific : std::chars_format::fixed, built);
    FloatBody body;
    // On a conversion error the body is empty, and the caller prints only the sign and padding.
    if (r.ec != std::errc())
        return body;
    body.text.assign(text, r.ptr);
    body.zeros = precision - built;
    // In scientific form the extra zeros belong before the exponent. In fixed form they go at the
    // end.
    body.zerosAt = scientific ? body.text.find('e') : body.text.size();
    return body;
}

template <class Char>
void PutFloat(Sink<Char>& sink, const Spec& spec, char conv, double v)
{
    bool upper = conv == 'E' || conv == 'F' || conv == 'G' || conv == 'A';
    char lower = static_cast<char>(conv | 0x20);
    // signbit puts "-" in front of -0.0 and of a NaN with its sign bit set, as C does.
    bool negative = std::signbit(v);
    double a = std::fabs(v);
    std::string prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    if (!std::isfinite(a)) {
        std::string body = std::isnan(a) ? "nan" : "inf";
        if (upper)
            for (char& c : body)
                c = static_cast<char>(c & ~0x20);
        // Infinity and NaN are never zero-padded, even when the '0' flag is set.
        PutPadded(sink, spec, prefix, body, false);
        return;
    }
    const int64_t precision = spec.precision < 0 ? 6 : spec.precision;
    FloatBody b;
    // This reference names b.text. Because the assignments to b below replace b.text in place, it
    // stays valid and sees the new text.
    std::string& body = b.text;
    if (lower == 'f') {
        b = FixedOrScientific(a, false, precision);
        if (spec.alt && precision == 0)
            body += '.';
    } else if (lower == 'e') {
        b = FixedOrScientific(a, true, precision);
        if (spec.alt && precision == 0) {
            // With '#' and precision 0 the point goes after the first digit, so "1e+00" becomes
            // "1.e+00". zerosAt moves up by one so that it still marks the 'e'.
            body.insert(1, ".");
            ++b.zerosAt;
        }
    } else if (lower == 'g') {
        // This is C's %g rule: with P digits and exponent X, fixed notation is used when P > X ≥
        // -4, with P-1-X decimals. Example: 0.0001 with P 6 gives X -4, so fixed with 9 decimals,
        // "0.000100000".
        const int64_t p = precision == 0 ? 1 : precision;
        FloatBody sci = FixedOrScientific(a, true, p - 1);
        const int64_t exponent = std::atoi(sci.text.c_str() + sci.text.find('e') + 1);
        // Example: 123456.0 has X 5, below 6, so it prints fixed with no decimals as "123456".
        // 1234567.0 has X 6 and stays "1.23457e+06".
        if (exponent < p && exponent >= -4)
            b = FixedOrScientific(a, false, p - 1 - exponent);
        else
            b = std::move(sci);
        // Without '#', trailing zeros go, and so do the unbuilt zeros, because they would also be
        // trailing. "0.000100000" becomes "0.0001".
        if (!spec.alt) {
            b.zeros = 0;
            size_t e = body.find('e');
            std::string mantissa = body.substr(0, e);
            std::string tail = e == std::string::npos ? "" : body.substr(e);
            // Zeros are stripped only when a point exists, so an integer mantissa such as "100000"
            // keeps its digits.
            if (mantissa.find('.') != std::string::npos) {
                while (mantissa.back() == '0')
                    mantissa.pop_back();
                if (mantissa.back() == '.')
                    mantissa.pop_back();
            }
            body = mantissa + tail;
        } else if (body.find('.') == std::string::npos) {
            size_t e = body.find('e');
            body.insert(e == std::string::npos ? body.size() : e, ".");
            if (b.zerosAt >= e)
                ++b.zerosAt;
        }
    } else { // 'a'
        char buffer[64];
        auto r = spec.precision < 0
                     ? std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::hex)
                     : std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::hex,
                                     std::min(spec.precision, kExactHexDigits));
        body.assign(buffer, r.ptr);
        // Precision past the 13 fraction digits is made of zeros. They are written just before the
        // 'p' exponent.
        b.zeros = std::max(spec.precision - kExactHexDigits, 0);
        b.zerosAt = body.find('p');
        prefix += "0x";
    }
    // Upper-casing also turns 'e' into 'E', 'p' into 'P' and the hex digits into capitals. Digits
    // and signs are left as they are.
    if (upper)
        for (char& c : body)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
    if (lower == 'a' && upper)
        prefix.back() = 'X';
    // Zero padding for floats goes between the sign or "0x" and the digits. Example: "%08.2f" of
    // -1.5 gives "-0001.50".
    PutPadded(sink, spec, prefix, body, spec.zero && !spec.left, b.zeros, b.zerosAt);
}

template <class Char>
void PutText(Sink<Char>& sink, const Spec& spec, const FormatArg& arg, bool wantWide)
{
    static const char kNullNarrow[] = "(null)";
    static const char16_t kNullWide[] = u"(null)";
    // A string of the other width is converted (the argument's actual width
    // wins over the conversion letter, which only says what was expected).
    bool wide = arg.GetKind() == FormatArg::Kind::Wide;
    bool isText = wide || arg.GetKind() == FormatArg::Kind::Narrow;
    const void* data = isText ? arg.StringData() : nullptr;
    size_t length = isText ? arg.StringLength() : 0;
    // A null C string prints "(null)" in the width that was asked for. A non-text argument has no
    // data and length 0, so it prints only its padding.
    if (isText && data == nullptr) {
        data = wantWide ? static_cast<const void*>(kNullWide) : kNullNarrow;
        wide = wantWide;
        length = 6;
    }
    if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < length)
        length = static_cast<size_t>(spec.precision);
    int64_t pad = spec.width - static_cast<int64_t>(length);
    if (!spec.left)
        sink.Repeat(Char(spec.zero ? '0' : ' '), pad);
    if (wide) {
        const char16_t* w = static_cast<const char16_t*>(data);
        if constexpr (sizeof(Char) == 1) {
            // The "C" locale keeps characters 0..255 only; a text holding
            // any other converts to nothing.
            bool ok = true;
            // The check runs over the whole text before anything is written, so a single character
            // above 0xFF drops the entire text. The padding has already been written from the full
            // length.
            for (size_t i = 0; i < length && ok; ++i)
                ok = w[i] <= 0xFF;
            if (ok)
                sink.Append(w, length);
        } else {
            sink.Append(w, length);
        }
    } else if (data) {
        sink.Append(static_cast<const char*>(data), length);
    }
    if (spec.left)
        sink.Repeat(Char(' '), pad);
}

template <class Char>
void PutChar(Sink<Char>& sink, const Spec& spec, const FormatArg& arg, bool wantWide)
{
    uint64_t code = arg.AsUnsigned();
    Char c;
    bool drop = false;
    if (wantWide) {
        // A wide character keeps its low 16 bits. In a narrow result a code above 0xFF is dropped,
        // and the padding then fills the whole width.
        code &= 0xFFFF;
        if constexpr (sizeof(Char) == 1)
            drop = code > 0xFF;
        c = static_cast<Char>(code);
    } else {
        // A narrow character keeps only its low 8 bits.
        c = static_cast<Char>(static_cast<unsigned char>(code));
    }
    int64_t pad = spec.width - (drop ? 0 : 1);
    if (!spec.left)
        sink.Repeat(Char(spec.zero ? '0' : ' '), pad);
    if (!drop)
        sink.Put(c);
    if (spec.left)
        sink.Repeat(Char(' '), pad);
}

template <class Char>
bool Format(std::basic_string<Char>& out, size_t limit, const Char* format, FormatArgs args)
{
    constexpr bool kWideFormat = sizeof(Char) == 2;
    out.clear();
    Sink<Char> sink(out, limit);
    // A null format yields an empty result and counts as a full fit.
    if (!format)
        return true;
    ArgReader reader(args);
    const Char* p = format;
    // A non-conversion run is appended in a single call.
    while (*p) {
        if (*p != Char('%')) {
            const Char* run = p;
            while (*p && *p != Char('%'))
                ++p;
            sink.Append(run, static_cast<size_t>(p - run));
            continue;
        }
        ++p;
        Spec spec;
        // Flags may repeat and come in any order. The loop stops at the first character that is
        // not a flag.
        for (;; ++p) {
            if (*p == Char('-')) spec.left = true;
            else if (*p == Char('+')) spec.plus = true;
            else if (*p == Char(' ')) spec.space = true;
            else if (*p == Char('#')) spec.alt = true;
            else if (*p == Char('0')) spec.zero = true;
            else break;
        }
        if (*p == Char('*')) {
            int64_t w = reader.Next().AsSigned();
            if (w < 0) {
                spec.left = true;
                // Negating INT64_MIN would overflow, so it maps straight to the maximum width.
                w = w == std::numeric_limits<int64_t>::min() ? kMaxWidth : -w;
            }
            spec.width = std::min<int64_t>(w, kMaxWidth);
            ++p;
        } else {
            while (*p >= Char('0') && *p <= Char('9')) {
                // The width is clamped at each digit, so a long run of digits cannot overflow.
                spec.width = std::min<int64_t>(spec.width * 10 + (*p - Char('0')), kMaxWidth);
                ++p;
            }
        }
        if (*p == Char('.')) {
            ++p;
            int64_t precision = 0;
            if (*p == Char('*')) {
                precision = reader.Next().AsSigned();
                ++p;
            } else {
                while (*p >= Char('0') && *p <= Char('9')) {
                    precision = std::min<int64_t>(precision * 10 + (*p - Char('0')), kMaxWidth);
                    ++p;
                }
            }
            // A negative precision from '*' means no precision at all, as in C.
            spec.precision = precision < 0 ? -1 : static_cast<int>(std::min<int64_t>(precision, kMaxWidth));
        }
        // Size letters may be combined and repeated, and the last one wins. 'h' also marks text as
        // narrow and 'l' marks it as wide, which is what %hs and %ls rely on.
        for (bool more = true; more;) {
            switch (*p) {
            case Char('h'):
                if (p[1] == Char('h')) {
                    spec.size = Spec::Size::Char;
                    ++p;
                } else {
                    spec.size = Spec::Size::Short;
                }
                spec.text = Spec::Text::Narrow;
                ++p;
                break;
            case Char('l'):
                if (p[1] == Char('l')) {
                    spec.size = Spec::Size::Long64;
                    ++p;
                } else {
                    spec.size = Spec::Size::Long32;
                }
                spec.text = Spec::Text::Wide;
                ++p;
                break;
            case Char('w'):
                spec.text = Spec::Text::Wide;
                ++p;
                break;
            case Char('L'):
            case Char('j'):
            case Char('q'):
                spec.size = Spec::Size::Long64;
                ++p;
                break;
            case Char('z'):
            case Char('t'):
                spec.size = Spec::Size::Pointer;
                ++p;
                break;
            case Char('I'):
                if (p[1] == Char('6') && p[2] == Char('4')) {
                    spec.size = Spec::Size::Long64;
                    p += 3;
                } else if (p[1] == Char('3') && p[2] == Char('2')) {
                    spec.size = Spec::Size::Long32;
                    p += 3;
                } else {
                    // A lone 'I' means the size of a pointer. I32 and I64 consume all three
                    // characters.
                    spec.size = Spec::Size::Pointer;
                    ++p;
                }
                break;
            default: more = false; break;
            }
        }
        Char conv = *p;
        // A format that ends inside a conversion stops here, and nothing is written for that
        // conversion.
        if (conv == Char(0))
            break;
        ++p;
        switch (conv) {
        case Char('d'):
        case Char('i'):
        case Char('u'):
        case Char('o'):
        case Char('x'):
        case Char('X'): PutInteger(sink, spec, static_cast<char>(conv), reader.Next()); break;
        case Char('e'):
        case Char('E'):
        case Char('f'):
        case Char('F'):
        case Char('g'):
        case Char('G'):
        case Char('a'):
        case Char('A'): PutFloat(sink, spec, static_cast<char>(conv), reader.Next().AsDouble()); break;
        case Char('s'):
        case Char('S'): {
            bool wide = spec.text == Spec::Text::Wide ||
                        (spec.text == Spec::Text::Default && ((conv == Char('s')) == kWideFormat));
            PutText(sink, spec, reader.Next(), wide);
            break;
        }
        case Char('c'):
        case Char('C'): {
            bool wide = spec.text == Spec::Text::Wide ||
                        (spec.text == Spec::Text::Default && ((conv == Char('c')) == kWideFormat));
            PutChar(sink, spec, reader.Next(), wide);
            break;
        }
        case Char('p'): {
            Spec pointer = spec;
            // A pointer prints as upper-case hex zero-filled to two digits per byte, with no "0x":
            // 16 digits where pointers are 8 bytes.
            pointer.precision = static_cast<int>(2 * sizeof(void*));
            pointer.size = Spec::Size::Long64;
            pointer.alt = false;
            PutInteger(sink, pointer, 'X', reader.Next());
            break;
        }
        case Char('n'): reader.Next(); break; // counts are never stored
        // The conversion letter itself is written and no argument is used, so "%%" prints "%". An
        // unknown letter such as "%k" prints "k".
        default: sink.Put(conv); break;       // "%%" and unknown letters
        }
    }
    return !sink.Overflow();
}

template <class Char>
int Bounded(Char* buffer, size_t count, const Char* format, FormatArgs args)
{
    std::basic_string<Char> text;
    // Formatting is limited to count characters, so the copy below never writes more than count.
    bool fits = Format(text, count, format, args);
    std::char_traits<Char>::copy(buffer, text.data(), text.size());
    // The terminator is written only when there is room. Example: count 5 and the text "hello!"
    // leave "hello" unterminated and return -1.
    if (text.size() < count)
        buffer[text.size()] = Char(0);
    if (!fits || text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return -1;
    return static_cast<int>(text.size());
}

} // namespace

bool FormatInto(std::string& out, size_t limit, const char* format, FormatArgs args)
{
    return Format(out, limit, format, args);
}

bool FormatInto(std::u16string& out, size_t limit, const char16_t* format, FormatArgs args)
{
    return Format(out, limit, format, args);
}

int FormatBounded(char* buffer, size_t count, const char* format, FormatArgs args)
{
    return Bounded(buffer, count, format, args);
}

int FormatBounded(char16_t* buffer, size_t count, const char16_t* format, FormatArgs args)
{
    return Bounded(buffer, count, format, args);
}

std::string StrFormatArgs(const char* format, FormatArgs args)
{
    std::string out;
    // The overflow flag is ignored, so a result that is too long comes back cut at kStrFormatLimit
    // characters.
    Format(out, kStrFormatLimit, format, args);
    return out;
}

std::u16string WStrFormatArgs(const char16_t* format, FormatArgs args)
{
    std::u16string out;
    // The same applies here: a wide result is cut at kWStrFormatLimit characters and no error is
    // reported.
    Format(out, kWStrFormatLimit, format, args);
    return out;
}

} // namespace Quib
