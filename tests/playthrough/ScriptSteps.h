#pragma once
// Pieces of walkthrough scripts (data-src/walkthrough.txt tells the steps)
// that the whole-game tests share.

#include <string>

namespace Quib::Playthrough {

// From the logos to the main menu.
inline const std::string kTitleToMenu =
    "wait_board TitleScreen\nclick 512 384\nwait 1\nclick 512 384\nwait_board MainMenu\nwait 1\n";

// From a scene back to the main menu, through the in-game menu.
inline const std::string kToMainMenu = "click_button menu\nwait 1\nclick_button main_menu\nwait_board MainMenu\nwait 1\n";

// Play for a new player: the intro movie, skipped, then the harbour.
inline const std::string kNewGame =
    "click_button play\nwait_board Movie:intro\nwait 1\nskip_movie\nwait_board GameBoard:harbour\nwait 2\n";

// The first player, named in the box that a first start (no player yet)
// opens by itself on the main menu.
inline std::string NameFirstPlayer(const std::string& name)
{
    return "wait 1.5\ntype " + name + "\nwait 1.5\n";
}

// A new player, made on the profile screen (and made current).
inline std::string CreatePlayer(const std::string& name)
{
    return "click_button profiles\nwait 1.5\nclick_button create\nwait 1\ntype " + name + "\nwait 1.5\n";
}

// Another player chosen on the profile screen.
inline std::string ChoosePlayer(const std::string& name)
{
    return "click_button profiles\nwait 1.5\nclick_profile " + name + "\nwait 0.5\nclick_button back\nwait 1.5\n";
}

} // namespace Quib::Playthrough
