/*
 * Converts one journal's records between a list of (id, count) pairs and a NotebookEntry, which
 * stores a page number, a new-flag and a map from "NNN:id" keys to counts. Read parses the keys
 * back into the list, skipping any key of the wrong shape, and Write rebuilds the whole map from
 * the list. GetJournalEntry finds or creates the player's notebook slot for a journal name.
 */
#include "src/game/quest/QstBookRecord.h"

#include "framework/files/PrintfFormat.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"

#include <algorithm>
#include <cctype>

namespace Quib {

void QstBookRecord::Read(const NotebookEntry& entry)
{
    entries.clear();
    // A negative stored page is read as page 0.
    page = std::max(0, entry.number);
    isNew = entry.flag;
    // Names sort by their zero-padded index, which keeps the records' order.
    for (const auto& [name, count] : entry.values) {
        // A key must be three digits, a colon and a non-empty id, so "007:key" gives the id "key";
        // shorter or differently shaped keys are skipped silently.
        if (name.size() < 5 || name[3] != ':' || !std::isdigit(static_cast<unsigned char>(name[0])) ||
            !std::isdigit(static_cast<unsigned char>(name[1])) || !std::isdigit(static_cast<unsigned char>(name[2])))
            continue;
        if (entries.size() >= kMaxRecords)
            break;
        // A stored count below 1 is read as 1.
        entries.emplace_back(name.substr(4), std::max(1, count));
    }
}

void QstBookRecord::Write(NotebookEntry& entry) const
{
    entry.number = page;
    entry.flag = isNew;
    // Clearing first drops the keys of records no longer in the list.
    entry.values.clear();
    for (size_t i = 0; i < entries.size() && i < kMaxRecords; ++i)
        entry.values[StrFormat("%03d:", int(i)) + entries[i].first] = entries[i].second;
}

bool QstBookRecord::Has(const std::string& id) const
{
    return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == id; });
}

bool QstBookRecord::IsStorableId(const std::string& id)
{
    // Empty ids and ids holding a comma, CR or LF are refused.
    return !id.empty() && id.find_first_of(",\r\n") == std::string::npos;
}

NotebookEntry* GetJournalEntry(const std::string& journalName)
{
    GameControllerCommon* common = GameControllerCommon::Existing();
    if (!common)
        return nullptr;
    auto& notebook = common->Player().notebook;
    // operator[] adds an empty slot for an unknown journal name, and it is filled at once, so the
    // result is null only when no controller exists.
    auto& slot = notebook[journalName];
    if (!slot)
        slot = std::make_unique<NotebookEntry>();
    return slot.get();
}

} // namespace Quib
