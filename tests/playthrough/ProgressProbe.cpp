/*
 * Reads what a player has done from the running game into a ProgressState. It takes the profile
 * name, the player values, the journal records, the items moved from their start state, each
 * close-up's saved XML, the open close-ups, the pool contents, the passed levels and, when only
 * loaded scenes are read, the unfinished hidden-object board on screen. ToText writes one line per
 * value, each led by its kind word, and FromText reads those lines back. A state can cross a
 * process boundary as text and then be compared with SameProgress or IsFresh.
 */
#include "tests/playthrough/ProgressProbe.h"

#include "platform/TextCodecs.h"
#include "src/screens/GameApp.h"
#include "src/Profiles.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"
#include "src/Scenario.h"
#include "src/game/quest/QstBookRecord.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/ispy/TPicture.h"
#include "src/game/minigames/QstFieldLock15.h"

#include <tinyxml.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace Quib::Playthrough {

bool ProgressState::SameProgress(const ProgressState& other) const
{
    // The profile keeps the progress value to six digits ("%g"): a value
    // read back from it may differ from the one summed in play below that.
    ProgressState a = *this;
    // The player's name is copied over from the other state, so the comparison never depends on
    // whose progress it is.
    a.player = other.player;
    // For example, 0.3333333 summed in play and 0.333333 read from the profile differ by about
    // 3e-7, so they count as the same progress.
    if (std::fabs(a.progress - other.progress) < 1e-5f)
        a.progress = other.progress;
    return a == other;
}

bool ProgressState::IsFresh() const
{
    // A default state has progress 0, tutorial on at step 0 and empty collections. Because the
    // player name is copied in, a fresh state under any profile name passes.
    ProgressState fresh;
    fresh.player = player;
    return *this == fresh;
}

std::string ProgressState::ToText() const
{
    std::ostringstream out;
    char number[32];
    // Six significant digits match the profile's precision, so 0.1234567 is written as 0.123457.
    std::snprintf(number, sizeof number, "%.6g", double(progress));
    out << "player " << player << "\n"
        << "progress " << number << "\n"
        << "complete " << int(complete) << "\n"
        << "tutorial " << int(tutorial) << " " << tutorialStep << "\n";
    // Maps and sets iterate in key order, so equal states always give identical text.
    for (const auto& [item, state] : items)
        out << "item " << item << " " << state << "\n";
    for (const auto& [cluster, entries] : pools)
        out << "pool " << cluster << " " << entries << "\n";
    for (const std::string& record : journal)
        out << "journal " << record << "\n";
    for (const std::string& level : levels)
        out << "level " << level << "\n";
    for (const auto& [field, state] : fields)
        out << "field " << field << " " << state << "\n";
    for (const auto& [scene, open] : closeUps)
        out << "closeups " << scene << " " << open << "\n";
    for (const auto& [level, left] : hog)
        out << "hog " << level << " " << left << "\n";
    return out.str();
}

bool ProgressState::FromText(const std::string& text)
{
    *this = ProgressState();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        // A line with no space has an empty rest, so "complete" alone reads as false.
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        std::istringstream words(rest);
        if (kind == "player") {
            // The whole rest is taken, so a name containing spaces survives the round trip.
            player = rest;
        } else if (kind == "progress") {
            // std::stof throws on text that is not a number instead of making the function return
            // false.
            progress = std::stof(rest);
        } else if (kind == "complete") {
            complete = rest == "1";
        } else if (kind == "tutorial") {
            // shown starts at 1, so a "tutorial" line with no numbers leaves the tutorial on.
            int shown = 1;
            words >> shown >> tutorialStep;
            tutorial = shown != 0;
        } else if (kind == "item" || kind == "pool") {
            std::string key, value;
            // Key and value are each read as one word up to the first space; pool values are
            // joined with "," and contain no spaces.
            words >> key >> value;
            (kind == "item" ? items : pools)[key] = value;
        } else if (kind == "journal") {
            journal.insert(rest);
        } else if (kind == "level") {
            levels.insert(rest);
        } else if (kind == "field" || kind == "closeups") {
            // The split happens only at the first space, because the field XML and close-up lists
            // after the key can themselves contain spaces.
            const size_t gap = rest.find(' ');
            (kind == "field" ? fields : closeUps)[rest.substr(0, gap)] =
                gap == std::string::npos ? std::string() : rest.substr(gap + 1);
        } else if (kind == "hog") {
            std::string level;
            int left = 0;
            words >> level >> left;
            hog[level] = left;
        } else {
            // Reading stops at an unknown kind, and the lines read before it stay in the state.
            return false;
        }
    }
    return true;
}

ProgressState ReadProgress(bool allScenes)
{
    ProgressState state;
    state.player = Utf16ToUtf8(Profiles::Instance().CurrentName());
    GameControllerCommon& common = GameControllerCommon::Instance();
    const PlayerInfo& player = common.Player();
    state.progress = player.progress;
    state.complete = player.gameComplete;
    state.tutorial = player.showTutorial;
    state.tutorialStep = player.currentTutorialStep;
    for (const auto& [journal, entry] : player.notebook) {
        // Notebook slots without an entry are skipped.
        if (!entry)
            continue;
        QstBookRecord record;
        record.Read(*entry);
        for (const auto& [id, pages] : record.entries)
            state.journal.insert(journal + ":" + id);
    }

    QstGameControllerScene& scenes = QstGameControllerScene::Instance();
    if (allScenes) {
        std::vector<QstScene*> all;
        // Collecting every scene loads them into the controller, so Scenes() below lists the whole
        // game.
        scenes.CollectAllScenes(all);
    }
    for (const auto& [name, scene] : scenes.Scenes()) {
        // Scenes that are missing or failed to load contribute nothing.
        if (!scene || scene->LoadFailed())
            continue;
        for (const auto& [itemName, item] : scene->items) {
            const QstItemState* current = item ? item->GetCurrentState() : nullptr;
            // Only items away from their start state are listed, so a new game has no item lines.
            if (current && current->GetName() != item->GetStartState())
                state.items[item->GetFullName()] = current->GetName();
        }
        for (const auto& [fieldName, field] : scene->fields) {
            // SaveState fills cursor.element. If it is still null afterwards, the close-up keeps
            // nothing and gets no entry.
            QstXmlElement cursor(QstXmlErrorHandler{}, nullptr, "Field");
            field->SaveState(cursor);
            if (!cursor.element)
                continue;
            // The sliding-tile lock keeps its tiles once a key is in; before
            // that, every start scrambles them anew.
            if (dynamic_cast<QstFieldLock15*>(field.get()) && !cursor.element->Attribute("lock0") &&
                !cursor.element->Attribute("lock1") && !cursor.element->Attribute("lock2") &&
                !cursor.element->Attribute("lock3"))
                cursor.element->RemoveAttribute("parts");
            TiXmlPrinter printer;
            // Stream printing emits the XML without line breaks, so it fits on one text line.
            printer.SetStreamPrinting();
            cursor.element->Accept(&printer);
            // The element is freed here once it has been printed.
            delete cursor.element;
            state.fields[name + ":" + fieldName] = printer.Str();
        }
        std::string open;
        // Index 0 is left out. From index 1 on, each close-up whose target alpha is not zero is
        // listed in stack order.
        for (size_t i = 1; i < scene->onScreenFields.size(); ++i)
            if (scene->onScreenFields[i]->targetAlpha != 0.0f) // one fading out is closed
                open += (open.empty() ? "" : ",") + scene->onScreenFields[i]->GetName();
        if (!open.empty())
            state.closeUps[name] = open;
    }
    if (!allScenes)
        state.hog = ReadHogOnScreen();
    for (const auto& [cluster, pool] : scenes.pools) {
        std::vector<std::string> entries;
        // Places without an entry or an item are skipped.
        for (const QstPoolPlace& place : pool->places)
            if (place.entry && place.entry->item)
                entries.push_back(place.entry->item->GetFullName() + "/" + place.entry->StateName());
        if (entries.empty())
            continue;
        // Sorting makes the text independent of place order: places holding "b" and then "a" give
        // "a,b".
        std::sort(entries.begin(), entries.end());
        std::string joined;
        for (const std::string& entry : entries)
            joined += (joined.empty() ? "" : ",") + entry;
        state.pools[cluster] = joined;
    }

    std::vector<std::string> names;
    for (const auto& level : Scenario::Instance().levels)
        names.push_back(level->levelName);
    if (allScenes)
        Profiles::Instance().SectionKeys("Levels", names);
    for (const std::string& name : names)
        // [Levels] also keeps the time played, which is no level.
        if (name != "TimePlayed" && Scenario::Instance().GetLevelInfo(name)->passed)
            state.levels.insert(name);
    return state;
}

std::map<std::string, int> ReadHogOnScreen()
{
    std::map<std::string, int> hog;
    GameApp* app = GetGameApp();
    // The cast gives null when no app exists or the current board is not an ISpy board, and the
    // map then stays empty.
    auto* board = app ? dynamic_cast<ISpy*>(app->CurrentBoard()) : nullptr;
    // A won board or one without a level is left out.
    if (board && !board->won && board->picture && board->picture->level)
        hog[board->picture->level->levelName] = board->picture->level->CountRecordsLeft();
    return hog;
}

} // namespace Quib::Playthrough
