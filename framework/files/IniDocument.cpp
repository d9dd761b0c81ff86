/*
 * Keeps an ini document in memory in the same form for 8-bit and 16-bit text. Sections sit in a
 * vector of owned records and are also indexed by name without regard to letter case; each section
 * does the same for its entries and its keys. Every insert or erase renumbers the stored section
 * index or entry position, so each stays equal to the item's place in its vector. Iterators hold
 * only a state, a mask and those two indices, and resolve name and value pointers from them in
 * Load, so an iterator refers to a position rather than to an item.
 */
#include "framework/files/IniDocument.h"

#include <algorithm>

namespace Quib {

namespace {

// Only A to Z fold: u'Q' becomes u'q', while u'É' and other units compare as they are.
char16_t FoldAsciiLetter(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// A static empty string, so Name and Value can return a reference even when the iterator points at
// nothing.
template <class CharT> const std::basic_string<CharT>& EmptyString()
{
    static const std::basic_string<CharT> empty;
    return empty;
}

} // namespace

bool IniNoCaseLessW::operator()(const std::u16string& a, const std::u16string& b) const
{
    // Folded units decide at the first difference; if one name is a prefix of the other, the
    // shorter sorts first, so "Ab" < "abc", and "Key" and "KEY" are equivalent, one map entry.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = FoldAsciiLetter(a[i]);
        char16_t y = FoldAsciiLetter(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// ---- IniEntry ----

template <class CharT> auto BasicIniEntry<CharT>::GetValue(const BasicIniIterator<CharT>& it) -> String
{
    return it.Value();
}

template <class CharT> int BasicIniEntry<CharT>::GetValueInt(const BasicIniIterator<CharT>& it)
{
    const String& value = it.Value();
    if constexpr (std::is_same_v<CharT, char>) {
        return ParseIntScanf(value);
    } else {
        // "%d" reads blanks, a sign and digits; any other character stops it.
        std::string narrow;
        // Units below 0x80 pass unchanged and each other unit becomes '?', so u"42€" narrows to
        // "42?" and keeps its digits.
        narrow.reserve(value.size());
        for (char16_t c : value)
            narrow += c < 0x80 ? char(c) : '?';
        return ParseIntScanf(narrow);
    }
}

// ---- IniSection ----

template <class CharT> auto BasicIniSection<CharT>::FindKey(const String& keyName) const -> Entry*
{
    auto it = keys.find(keyName);
    return it == keys.end() ? nullptr : it->second;
}

// ---- IniIterator ----

template <class CharT>
BasicIniIterator<CharT>::BasicIniIterator(Document* doc, int32_t state, int32_t mask, int32_t section,
                                          int32_t entry)
    : doc(doc), state(state), mask(mask), section(section), entry(entry)
{
    // The pointers are resolved at once, so Name and Value are usable straight after construction.
    Load();
}

template <class CharT> BasicIniIterator<CharT> BasicIniIterator<CharT>::BeginMasked(Document& doc, int32_t mask)
{
    // Starts at section 0 in the section state; if that state is outside the mask (mask 2, say),
    // one Advance moves to the first matching item. An empty document gives the end state and is
    // left there.
    BasicIniIterator it = doc.Begin(true);
    it.mask = mask;
    if (it.state != INI_NONE && !(it.state & mask))
        it.Advance();
    return it;
}

template <class CharT> void BasicIniIterator<CharT>::Load()
{
    // Both pointers are cleared first so no pointer from an earlier position survives. A section
    // gives only a name, a comment only a name (so SetValue fails on it), and an out-of-range
    // entry index gives neither.
    name = nullptr;
    value = nullptr;
    Section* currentSection = doc ? doc->SectionAt(section) : nullptr;
    if (!currentSection || state == INI_NONE)
        return;
    if (state == INI_SECTION) {
        name = &currentSection->name;
        return;
    }
    if (entry < 0 || size_t(entry) >= currentSection->order.size())
        return;
    Entry& currentEntry = *currentSection->order[size_t(entry)];
    name = &currentEntry.name;
    if (currentEntry.kind == INI_KEY)
        value = &currentEntry.value;
}

template <class CharT> void BasicIniIterator<CharT>::Advance()
{
    if (!doc) {
        state = INI_NONE;
        return;
    }
    // Steps until the state is in the mask; INI_NONE matches no mask, so reaching the end also
    // stops. Example: sections A (key k, comment c) and B (empty), mask 2, at k: c is skipped, B's
    // header is skipped, B has no entries, so the state becomes INI_NONE.
    while (state != INI_NONE) {
        Section* currentSection = doc->SectionAt(section);
        bool nextSection = true;
        if (currentSection) {
            if (state == INI_SECTION) {
                // A header leads into its entries only when the mask asks for keys or comments;
                // otherwise the walk goes on to the next header.
                if (!currentSection->order.empty() && (mask & (INI_KEY | INI_COMMENT))) {
                    entry = 0;
                    state = currentSection->order[0]->kind;
                    nextSection = false;
                }
            } else if (entry + 1 >= 0 && size_t(entry + 1) < currentSection->order.size()) {
                ++entry;
                state = currentSection->order[size_t(entry)]->kind;
                nextSection = false;
            }
        }
        if (nextSection) {
            // With INI_IN_SECTION set the walk ends at the section's last entry instead of going
            // on to the next header.
            if (currentSection && section + 1 < doc->SectionCount() && !(mask & INI_IN_SECTION)) {
                ++section;
                entry = 0;
                state = INI_SECTION;
            } else {
                // The indices are zeroed as well, so the end position compares equal to End(),
                // whose indices are zero.
                state = INI_NONE;
                section = 0;
                entry = 0;
            }
        }
        if (state & mask)
            break;
    }
    Load();
}

template <class CharT> auto BasicIniIterator<CharT>::Name() const -> const String&
{
    return name ? *name : EmptyString<CharT>();
}

template <class CharT> auto BasicIniIterator<CharT>::Value() const -> const String&
{
    return value ? *value : EmptyString<CharT>();
}

template <class CharT> bool BasicIniIterator<CharT>::SetValue(String text)
{
    if (!value)
        return false;
    *value = std::move(text);
    return true;
}

// ---- IniDocument ----

template <class CharT> void BasicIniDocument<CharT>::Clear()
{
    byName.clear();
    order.clear();
}

template <class CharT> auto BasicIniDocument<CharT>::Begin(bool atFirst) -> Iterator
{
    // An empty document, or atFirst false, gives the end state, which compares equal to End().
    if (atFirst && !order.empty())
        return Iterator(this, INI_SECTION, INI_SECTION | INI_KEY | INI_COMMENT, 0, 0);
    return Iterator(this, INI_NONE, INI_SECTION | INI_KEY | INI_COMMENT, 0, 0);
}

template <class CharT> auto BasicIniDocument<CharT>::End() -> const Iterator&
{
    // One default iterator (no document, state INI_NONE, indices 0) serves every document of a
    // type; comparison ignores the document and the mask.
    static const Iterator end;
    return end;
}

template <class CharT> auto BasicIniDocument<CharT>::FindSectionRecord(const String& name) const -> Section*
{
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

template <class CharT> auto BasicIniDocument<CharT>::FindSection(const String& name) -> Iterator
{
    Section* section = FindSectionRecord(name);
    if (!section)
        return End();
    // The mask lacks INI_SECTION and has INI_IN_SECTION: advancing visits this section's entries
    // and then ends.
    return Iterator(this, INI_SECTION, INI_KEY | INI_COMMENT | INI_IN_SECTION, section->index, 0);
}

template <class CharT> auto BasicIniDocument<CharT>::FindKey(const String& section, const String& key) -> Iterator
{
    Section* s = FindSectionRecord(section);
    Entry* entry = s ? s->FindKey(key) : nullptr;
    if (!entry)
        return End();
    // The full mask lets advancing carry on past this section into the following ones.
    return Iterator(this, INI_KEY, INI_SECTION | INI_KEY | INI_COMMENT, s->index, int32_t(entry->position));
}

template <class CharT> bool BasicIniDocument<CharT>::EraseSection(const String& name)
{
    auto found = byName.find(name);
    if (found == byName.end())
        return false;
    // The index is read before the erase; the erase destroys the section and all its entries, and
    // renumbering keeps later indices equal to their places.
    const size_t index = size_t(found->second->index);
    byName.erase(found);
    order.erase(order.begin() + std::ptrdiff_t(index));
    RenumberSections(index);
    return true;
}

template <class CharT> void BasicIniDocument<CharT>::RenumberSections(size_t from)
{
    for (size_t i = from; i < order.size(); ++i)
        order[i]->index = int32_t(i);
}

template <class CharT> auto BasicIniDocument<CharT>::InsertSectionAt(const String& name, size_t index) -> Section*
{
    auto section = std::make_unique<Section>();
    section->name = name;
    Section* raw = section.get();
    order.insert(order.begin() + std::ptrdiff_t(index), std::move(section));
    // emplace leaves an existing mapping for the name untouched, so callers look the name up
    // before inserting.
    byName.emplace(name, raw);
    RenumberSections(index);
    return raw;
}

template <class CharT>
auto BasicIniDocument<CharT>::InsertSection(const String& name, const Iterator& position) -> std::pair<Iterator, bool>
{
    // An existing section of that name, in any case, is returned unchanged with false.
    if (Section* existing = FindSectionRecord(name))
        return {Iterator(this, INI_SECTION, INI_SECTION | INI_KEY | INI_COMMENT, existing->index, 0), false};
    size_t index = order.size();
    if (name.empty()) {
        index = 0;
    } else if (position.State() != INI_NONE && position.SectionIndex() >= 0 &&
               position.SectionIndex() < SectionCount()) {
        // The new section takes the position's place and pushes the rest down: a position at
        // section 2 puts it at 2, and the old 2 moves to 3.
        index = size_t(position.SectionIndex());
        // Nothing goes before the unnamed section.
        if (index == 0 && order[0]->name.empty())
            index = 1;
    }
    Section* section = InsertSectionAt(name, index);
    return {Iterator(this, INI_SECTION, INI_SECTION | INI_KEY | INI_COMMENT, section->index, 0), true};
}

template <class CharT> auto BasicIniDocument<CharT>::AddSection(const String& name) -> Iterator
{
    return InsertSection(name, End()).first;
}

template <class CharT>
auto BasicIniDocument<CharT>::InsertEntryAt(Section& section, size_t place, Entry entry) -> std::pair<Entry*, bool>
{
    // A key already present under the name, in any case, is returned as it is: its value is not
    // overwritten. Comments may repeat.
    if (entry.kind == INI_KEY) {
        if (Entry* existing = section.FindKey(entry.name))
            return {existing, false};
    }
    place = std::min(place, section.order.size());
    auto owned = std::make_unique<Entry>(std::move(entry));
    Entry* raw = owned.get();
    section.order.insert(section.order.begin() + std::ptrdiff_t(place), std::move(owned));
    // Positions are renumbered from the insertion point so each equals its index in order.
    for (size_t i = place; i < section.order.size(); ++i)
        section.order[i]->position = uint32_t(i);
    if (raw->kind == INI_KEY)
        section.keys.emplace(raw->name, raw);
    return {raw, true};
}

template <class CharT>
auto BasicIniDocument<CharT>::InsertEntry(const Entry& entry, const Iterator& position) -> std::pair<Iterator, bool>
{
    if (entry.kind != INI_KEY && entry.kind != INI_COMMENT)
        return {End(), false};
    Section* section = nullptr;
    size_t place = 0;
    const int32_t state = position.State();
    const int32_t k = position.SectionIndex();
    // With no usable position the entry is appended to the last section, and an unnamed section is
    // created when the document has none.
    if (state == INI_NONE || k < 0 || k >= SectionCount()) {
        if (order.empty())
            InsertSectionAt(String(), 0);
        section = order.back().get();
        place = section->order.size();
    } else if (state == INI_SECTION) {
        // At a header the entry is added to the end of the section before it; before the first
        // header it goes into a leading unnamed section, created when the first section has a
        // name.
        if (k > 0) {
            section = order[size_t(k - 1)].get();
        } else {
            if (!order[0]->name.empty())
                InsertSectionAt(String(), 0);
            section = order[0].get();
        }
        place = section->order.size();
    } else {
        section = order[size_t(k)].get();
        // At an entry the new one is inserted before it in the same section.
        place = size_t(std::max(position.EntryIndex(), 0));
    }
    auto [added, inserted] = InsertEntryAt(*section, place, entry);
    return {Iterator(this, added->kind, INI_SECTION | INI_KEY | INI_COMMENT, section->index, int32_t(added->position)),
            inserted};
}

template <class CharT>
auto BasicIniDocument<CharT>::AddKey(const String& key, const String& value, const Iterator& position)
    -> std::pair<Iterator, bool>
{
    Entry entry;
    entry.kind = INI_KEY;
    entry.name = key;
    entry.value = value;
    return InsertEntry(entry, position);
}

template <class CharT> auto BasicIniDocument<CharT>::GetOrAddKey(const Iterator& section, const String& key) -> Iterator
{
    // Moving to the next header, or to the end, makes AddKey append to this section (the last one
    // when there is no next header). A key already present is returned by InsertEntryAt's
    // duplicate check.
    Iterator next = section;
    next.SetMask(INI_SECTION);
    next.Advance();
    return AddKey(key, String(), next).first;
}

bool IniDocumentW::Contains(std::string_view section, std::string_view key)
{
    return FindKey(StringToWString(section), AnsiToWString(key)) != End();
}

uint16_t IniDocument::ComputeCrc(const std::string& excludedKey, bool ignoreCase) const
{
    // A reflected CRC-16 (polynomial 0xA001, start 0xFFFF, no final inversion) over the values
    // only; names, comments and the excluded keys add nothing.
    uint16_t crc = 0xFFFF;
    for (int32_t s = 0; s < SectionCount(); ++s) {
        for (const auto& entry : SectionAt(s)->order) {
            if (entry->kind != INI_KEY || entry->name == excludedKey ||
                (ignoreCase && EqualsNoCase(entry->name, excludedKey.c_str())))
                continue;
            for (char c : entry->value) {
                // Bytes are widened with their sign: stored sums depend on it.
                crc ^= uint16_t(int16_t(int8_t(uint8_t(c))));
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
            }
        }
    }
    return crc;
}

// These instantiations match the extern template declarations, so every member of both forms is
// compiled here.
template struct BasicIniEntry<char>;
template struct BasicIniEntry<char16_t>;
template struct BasicIniSection<char>;
template struct BasicIniSection<char16_t>;
template class BasicIniIterator<char>;
template class BasicIniIterator<char16_t>;
template class BasicIniDocument<char>;
template class BasicIniDocument<char16_t>;

} // namespace Quib
