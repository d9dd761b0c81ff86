#pragma once
// What the targets on the player's files share: the keys of a profile or
// settings document, and a file read back whole.
#include "FuzzSupport.h"
#include "framework/files/IniDocument.h"
#include "platform/headless/CapturingSink.h"

#include <filesystem>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace Quib::Fuzz {

// Every key of a document as (section, name, value), in file order.
template <class CharT>
std::vector<std::tuple<std::basic_string<CharT>, std::basic_string<CharT>, std::basic_string<CharT>>>
KeysOf(BasicIniDocument<CharT>& doc)
{
    std::vector<std::tuple<std::basic_string<CharT>, std::basic_string<CharT>, std::basic_string<CharT>>> keys;
    for (auto it = BasicIniIterator<CharT>::BeginMasked(doc, INI_KEY); it != BasicIniDocument<CharT>::End();
         it.Advance())
        keys.emplace_back(doc.SectionAt(it.SectionIndex())->name, it.Name(), it.Value());
    return keys;
}

// The player's folder emptied but for an empty profiles folder, and what
// the sink caught of the last run forgotten.
inline void StartUserFolder(const ScratchFolder& user, CapturingSink& sink)
{
    sink.debugLines.clear();
    sink.boxes.clear();
    sink.NotePlayerAction(); // a new run: a box said before may come again
    user.Clear();
    std::filesystem::create_directory(user.Path() + "/profiles");
}

// The bytes of a file; empty when it cannot be read.
inline std::string ReadBack(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

} // namespace Quib::Fuzz
