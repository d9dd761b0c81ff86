/*
 * Turns a stream of characters into INI entries and walks them, either only reporting each one or
 * also putting it into a document. ReadLine builds one entry with a fresh IniTokenizer, which
 * takes one character at a time through Step. When Step returns false, that character stays in the
 * document's read state as pending, and the next ReadLine begins with it. The read state also
 * carries the detected line ending and a slash cut off from the entry before, so it is reset
 * before reading starts. Advance then either numbers each entry in reading order or inserts it,
 * and skips kinds the mask does not ask for.
 */
#include "framework/files/IniReadIterator.h"

#include "framework/files/IniCharSource.h"
#include "framework/files/IniStdIFile.h"

namespace Quib {

namespace {

// Decides the line ending from the first two line-end characters read in the document. The first
// one is recorded. The second makes the ending two characters long only when it is the other one
// of CR and LF. For "a\r\nb" the ending becomes CR LF with length 2; for "\n\n" it stays LF with
// length 1. Later calls change nothing.
template <class CharT> void DetectLineEnd(CharT c, IniReadState<CharT>& state)
{
    if (state.lineEndState == 0) {
        state.lineEnd[0] = c;
        state.lineEndLength = 1;
        state.lineEndState = 1;
    } else if (state.lineEndState == 1) {
        if ((c == CharT('\n') && state.lineEnd[0] == CharT('\r')) ||
            (c == CharT('\r') && state.lineEnd[0] == CharT('\n'))) {
            state.lineEnd[1] = c;
            state.lineEndLength = 2;
        }
        state.lineEndState = 2;
    }
}

} // namespace

// ---- IniTokenizer ----

template <class CharT> void IniTokenizer::Append(std::basic_string<CharT>& s, CharT c, bool escaped, Kept& kept)
{
    // Escaped characters widen the kept range, which runs from the first escaped character to just
    // past the last, so TrimKept never cuts into it.
    if (escaped) {
        kept.first = std::min(kept.first, s.size());
        kept.end = s.size() + 1;
    }
    s += c;
}

template <class CharT>
void IniTokenizer::Store(CharT c, bool escaped, BasicIniEntry<CharT>& entry, IniReadState<CharT>& state)
{
    switch (entry.kind) {
    case INI_NONE:
        // Before anything is stored, '[' opens a section, unescaped blanks are dropped, and any
        // other character starts a key; a leading '=' gives a key with an empty name.
        if (c == CharT('[')) {
            entry.kind = INI_SECTION;
            state.atLineStart = true;
            return;
        }
        if (IniIsBlank(c) && !escaped)
            return;
        entry.kind = INI_KEY;
        state.atLineStart = true;
        if (c == CharT('='))
            afterEquals = true;
        else
            Append(entry.name, c, escaped, nameKept);
        return;
    // After ']' the rest of a section line is ignored.
    case INI_SECTION:
        if (!inSectionName)
            return;
        if (c == CharT(']'))
            inSectionName = false;
        else
            Append(entry.name, c, escaped, nameKept);
        return;
    // Only the first '=' splits name from value; later ones belong to the value.
    case INI_KEY:
        if (afterEquals)
            Append(entry.value, c, escaped, valueKept);
        else if (c == CharT('='))
            afterEquals = true;
        else
            Append(entry.name, c, escaped, nameKept);
        return;
    // Comments take their characters as they come.
    default:
        entry.name += c;
        return;
    }
}

template <class CharT> bool IniTokenizer::Step(CharT c, BasicIniEntry<CharT>& entry, IniReadState<CharT>& state)
{
    if (c == CharT('\r') || c == CharT('\n')) {
        DetectLineEnd(c, state);
        // A backslash right before a line end joins the lines: this and the following line-end
        // characters, up to lineEndLength in all, are swallowed. With CR LF both are skipped, and
        // a third one (an empty line) is a normal line end again.
        if (pendingBackslash) {
            pendingBackslash = false;
            continuation = true;
            continuationCount = 0;
        }
        if (continuation) {
            if (++continuationCount <= state.lineEndLength)
                return true;
            continuation = false;
        }
        // A slash still waiting at the end of a line can no longer start a comment and is stored
        // as a plain '/'.
        if (pendingSlash && !inBlock) {
            pendingSlash = false;
            Store(CharT('/'), false, entry, state);
        }
        prevLineEnd = true;
        // Inside a block comment, line ends become part of its text, and a '*' before them does
        // not carry over.
        if (inBlock) {
            entry.name += c;
            star = false;
        } else {
            // Whatever comes next begins a line.
            state.atLineStart = true;
        }
        return true;
    }
    continuation = false;

    // The first character after a line end ends an entry already begun, unless a block comment is
    // still open; blank lines before any content are passed over.
    if (prevLineEnd) {
        if (entry.kind != INI_NONE && !inBlock)
            return false;
        prevLineEnd = false;
    }

    if (inBlock) {
        entry.name += c;
        if (c == CharT('/') && star) {
            inBlock = false;
            blockClosed = true;
        }
        star = c == CharT('*');
        return true;
    }

    if (entry.kind == INI_COMMENT) {
        if (blockClosed) {
            if (IniIsBlank(c))
                return true;
            entry.flags |= INI_COMMENT_TEXT_AFTER;
            return false;
        }
        // A line comment keeps its slashes and backslashes; they only wait
        // for a line end to continue the comment.
        if (pendingBackslash) {
            pendingBackslash = false;
            entry.name += CharT('\\');
        } else if (pendingSlash) {
            pendingSlash = false;
            entry.name += CharT('/');
        }
        if (c == CharT('\\'))
            pendingBackslash = true;
        else if (c == CharT('/'))
            pendingSlash = true;
        else
            entry.name += c;
        return true;
    }

    // A backslash escapes the next character: 'n' and 'r' become line ends, any other character
    // stands for itself, and all of them are kept from trimming.
    if (pendingBackslash) {
        pendingBackslash = false;
        if (c == CharT('n'))
            c = CharT('\n');
        else if (c == CharT('r'))
            c = CharT('\r');
        Store(c, true, entry, state);
        return true;
    }

    if (pendingSlash) {
        pendingSlash = false;
        if (c == CharT('/') || c == CharT('*')) {
            if (entry.kind != INI_NONE) {
                state.carriedSlash = true;
                state.atLineStart = false;
                return false;
            }
            entry.kind = INI_COMMENT;
            entry.flags = state.atLineStart ? INI_COMMENT_LINE_START : 0;
            if (!slashCarried)
                state.atLineStart = true;
            entry.name.assign(1, CharT('/'));
            entry.name += c;
            if (c == CharT('*')) {
                inBlock = true;
                star = true;
            }
            return true;
        }
        // A slash followed by anything else is a plain character.
        Store(CharT('/'), false, entry, state);
    }

    // '#' and ';' start a comment in the same way; after an entry already begun, they end that
    // entry first.
    if (c == CharT('#') || c == CharT(';')) {
        if (entry.kind != INI_NONE) {
            state.atLineStart = false;
            return false;
        }
        entry.kind = INI_COMMENT;
        entry.flags = state.atLineStart ? INI_COMMENT_LINE_START : 0;
        state.atLineStart = true;
        entry.name.assign(1, c);
        return true;
    }
    if (c == CharT('\\')) {
        pendingBackslash = true;
        return true;
    }
    if (c == CharT('/')) {
        pendingSlash = true;
        return true;
    }
    Store(c, false, entry, state);
    return true;
}

// A slash or backslash still waiting when the source ends is kept as a literal character.
template <class CharT> void IniTokenizer::Finish(BasicIniEntry<CharT>& entry, IniReadState<CharT>& state)
{
    if (pendingSlash && !inBlock)
        Store(CharT('/'), false, entry, state);
    if (pendingBackslash)
        Store(CharT('\\'), false, entry, state);
    pendingSlash = pendingBackslash = false;
}

template <class CharT> void IniTokenizer::TrimKept(std::basic_string<CharT>& s, const Kept& kept, bool leading)
{
    // Trailing blanks are cut down to the end of the kept range, and leading ones (when asked) up
    // to its start. Example: a value read as " x", an escaped blank, and two blanks has the kept
    // range [2,3) and becomes "x ".
    size_t end = s.size();
    while (end > kept.end && IniIsBlank(s[end - 1]))
        --end;
    size_t begin = 0;
    if (leading)
        while (begin < end && begin < kept.first && IniIsBlank(s[begin]))
            ++begin;
    if (begin != 0 || end != s.size())
        s = s.substr(begin, end - begin);
}

template <class CharT> void IniTokenizer::Trim(BasicIniEntry<CharT>& entry) const
{
    // Key names lose only trailing blanks, since leading unescaped blanks are never stored; values
    // and section names lose both. Comments keep everything.
    if (entry.kind == INI_KEY) {
        TrimKept(entry.name, nameKept, false);
        TrimKept(entry.value, valueKept, true);
    } else if (entry.kind == INI_SECTION) {
        TrimKept(entry.name, nameKept, true);
    }
}

// ---- IniReadIterator ----

template <class CharT>
BasicIniReadIterator<CharT>::BasicIniReadIterator(Document& doc, IniCharSource* source, bool insert)
    : source(source), insert(insert)
{
    // Without a source the iterator just walks the document from its beginning.
    if (!source) {
        Base::operator=(doc.Begin(true));
        return;
    }
    this->doc = &doc;
    SetEnd();
    // The source is told whether to deliver 16-bit characters before the first entry is read.
    source->Start(sizeof(CharT) == 2);
    Advance();
}

template <class CharT>
BasicIniReadIterator<CharT> BasicIniReadIterator<CharT>::Start(Document& doc, IniStdIStream& source)
{
    // Only the read state is reset: the document keeps its contents, and entries are numbered
    // rather than inserted.
    doc.ReadState().Reset();
    return BasicIniReadIterator(doc, &source, false);
}

template <class CharT>
BasicIniReadIterator<CharT> BasicIniReadIterator<CharT>::StartN(Document& doc, IniCharSource& source)
{
    doc.ReadState().Reset();
    doc.Clear();
    return BasicIniReadIterator(doc, &source, true);
}

template <class CharT> void BasicIniReadIterator<CharT>::SetEnd()
{
    this->state = INI_NONE;
    this->section = 0;
    this->entry = 0;
    this->name = nullptr;
    this->value = nullptr;
}

template <class CharT> bool BasicIniReadIterator<CharT>::ReadLine(Entry& entry)
{
    entry = Entry();
    IniReadState<CharT>& state = this->doc->ReadState();
    // A pending character ended the entry before and begins this one; otherwise a fresh character
    // is read, and an exhausted source means no more entries.
    if (!state.pending) {
        uint16_t c;
        if (!source->Next(c))
            return false;
        state.current = CharT(c);
    }
    state.pending = false;
    // A new tokenizer for each entry; only the read state carries over.
    IniTokenizer tokenizer;
    if (state.carriedSlash) {
        state.carriedSlash = false;
        tokenizer.StartWithCarriedSlash();
    }
    for (;;) {
        if (!tokenizer.Step(state.current, entry, state)) {
            state.pending = true;
            break;
        }
        uint16_t c;
        if (!source->Next(c)) {
            tokenizer.Finish(entry, state);
            break;
        }
        state.current = CharT(c);
    }
    tokenizer.Trim(entry);
    // The kind stays INI_NONE only when the source ended after nothing but unescaped blanks and
    // line ends, and that ends the iteration.
    return entry.kind != INI_NONE;
}

template <class CharT> void BasicIniReadIterator<CharT>::PositionOnRead()
{
    // Without inserting, sections are numbered in reading order and entries from 0 within each
    // section. Name and value point into read, so they change with the next read.
    this->state = read.kind;
    if (read.kind == INI_SECTION) {
        this->section = scannedSections++;
        this->entry = 0;
        scannedEntries = 0;
        this->value = nullptr;
    } else {
        this->entry = scannedEntries++;
        this->value = read.kind == INI_KEY ? &read.value : nullptr;
    }
    this->name = &read.name;
}

template <class CharT> bool BasicIniReadIterator<CharT>::InsertRead()
{
    Document& doc = *this->doc;
    if (read.kind == INI_SECTION) {
        // A repeated section line sends later entries into the earlier section and reports
        // nothing.
        if (Section* existing = doc.FindSectionRecord(read.name)) {
            // A repeated section line: what follows goes into that section.
            target = existing;
            return false;
        }
        // The unnamed section goes first, any other after the last.
        size_t index = read.name.empty() ? 0 : size_t(doc.SectionCount());
        target = doc.InsertSectionAt(read.name, index);
        this->state = INI_SECTION;
        this->section = target->index;
        this->entry = 0;
        this->Load();
        return true;
    }
    // Entries that come before any section line go into an unnamed section made for them.
    if (doc.SectionCount() == 0 || !target)
        target = doc.SectionCount() == 0 ? doc.InsertSectionAt({}, 0) : doc.SectionAt(doc.SectionCount() - 1);
    Section& section = *target;
    if (read.kind == INI_KEY && section.FindKey(read.name))
        return false;  // the first key of a name wins
    // The entry is moved to the end of its section; read is overwritten by the next ReadLine.
    auto [added, inserted] = doc.InsertEntryAt(section, section.order.size(), std::move(read));
    (void)inserted;
    this->state = added->kind;
    this->section = section.index;
    this->entry = int32_t(added->position);
    this->Load();
    return true;
}

template <class CharT> void BasicIniReadIterator<CharT>::Advance()
{
    for (;;) {
        // A null or exhausted source puts the iterator at the end.
        if (!source || !ReadLine(read)) {
            SetEnd();
            return;
        }
        // When iterating within one section, the next section line ends the walk. An inserting
        // iterator first reads the rest of the source into the document with no mask, so the
        // document is complete, and then restores the mask.
        if (read.kind == INI_SECTION && (this->mask & INI_IN_SECTION)) {
            if (insert) {
                const int32_t mask = this->mask;
                this->mask = 0;
                do
                    InsertRead();
                while (ReadLine(read));
                this->mask = mask;
            }
            SetEnd();
            return;
        }
        if (insert) {
            // A repeated section or a duplicate key is not reported, and the loop reads on.
            if (!InsertRead())
                continue;
        } else {
            PositionOnRead();
        }
        // Entries whose kind is not in the mask are skipped.
        if (this->state & this->mask)
            return;
    }
}

// ---- IniDocument::Load ----

template <class CharT> void BasicIniDocument<CharT>::Load(IniCharSource* source)
{
    // A null source empties the document.
    if (!source) {
        Clear();
        return;
    }
    // StartN clears the document, and advancing to the end inserts every entry.
    auto it = BasicIniReadIterator<CharT>::StartN(*this, *source);
    while (it != End())
        it.Advance();
}

template void BasicIniDocument<char>::Load(IniCharSource*);
template void BasicIniDocument<char16_t>::Load(IniCharSource*);
template class BasicIniReadIterator<char>;
template class BasicIniReadIterator<char16_t>;

} // namespace Quib
