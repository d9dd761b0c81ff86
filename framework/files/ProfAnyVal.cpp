/*
 * Reads and writes one named value across a profile document and a settings document, and converts
 * 16-bit text to and from hexadecimal digits.
 */
#include "framework/files/ProfAnyVal.h"

#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"

#include <utility>

namespace Quib {

ProfAnyVal::ProfAnyVal(IniDocument* profile, IniDocument* settings, std::string section, std::string key)
    : profile(profile), settings(settings), section(std::move(section)), key(std::move(key))
{
}

void ProfAnyVal::Destroy()
{
    profile = nullptr;
    settings = nullptr;
    section.clear();
    key.clear();
}

std::string ProfAnyVal::AnyValGet() const
{
    // The profile is searched before settings and a null document is skipped, so with both null
    // every read takes the error path.
    for (IniDocument* doc : {profile, settings}) {
        if (!doc)
            continue;
        IniIterator it = doc->FindKey(section, key);
        if (it != IniDocument::End())
            return it.Value();
    }
    ProcessLog* log = ProcessLog::GetInstance();
    std::lock_guard lock(log->Mutex());
    // The position is fixed text rather than the caller's, and the held mutex keeps it joined to
    // the error below.
    log->SetSourcePos("src\\Profiles", __DATE__ " " __TIME__, "std::string ProfAnyVal::AnyValGet() const", 20);
    log->LogErrorAt("String not found in profile: section=\"%s\"; key=\"%s\"", section.c_str(), key.c_str());
    return {};
}

void ProfAnyVal::AnyValSet(const std::string& value)
{
    // Without a profile nothing is written; settings is never changed.
    if (!profile)
        return;
    IniIterator sectionAt = profile->AddSection(section);
    IniIterator keyAt = profile->GetOrAddKey(sectionAt, key);
    keyAt.SetValue(value);
}

std::string HexEncodeW(std::u16string_view text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 4);
    // Each character yields four digits, high nibble first; for example u'A' (0x41) gives "0041".
    for (char16_t c : text)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(c >> shift) & 0xF];
    return out;
}

std::u16string HexDecodeW(std::string_view digits)
{
    std::u16string out;
    out.reserve(digits.size() / 4);
    // Only whole groups of four are read, so 9 digits give 2 characters and the ninth digit is
    // ignored.
    for (size_t i = 0; i + 4 <= digits.size(); i += 4) {
        unsigned c = 0;
        for (size_t k = 0; k < 4; ++k)
            c = (c << 4) | HexDigitValue(uint8_t(digits[i + k]));
        out += char16_t(c);
    }
    return out;
}

} // namespace Quib
