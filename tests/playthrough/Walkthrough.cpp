/*
 * Drives the game through a text walkthrough with synthetic input on a headless window.
 * ParseWalkthrough turns script lines into WalkSteps. WalkthroughPlayer::Tick, driven with the
 * game's updates, sends queued mouse and key events when their update comes, waits a quiet gap
 * between steps, and calls RunStep until the current step reports done or times out. Steps aim by
 * reading the game's live state (widgets, item layers, the inventory strip, hidden-object draw
 * lists) and click only once a target point has held still over several updates. Close-up puzzles
 * are solved in SolveField from each puzzle's own data, with the phase, counter and solve fields
 * carrying progress between calls.
 */
#include "tests/playthrough/Walkthrough.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/InputTranslator.h"
#include "platform/TextCodecs.h"
#include "platform/WindowMessages.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "src/screens/GameApp.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"
#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldDoorLock.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/minigames/QstFieldMummy.h"
#include "src/game/minigames/QstFieldMusicBox.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "src/game/minigames/QstFieldSpyGlass.h"
#include "src/game/quest/QstTutorDialog.h"
#include "framework/graphics/Image.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/game/quest/QstPoolWidget.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTrashDialog.h"
#include "src/screens/ExitScreen.h"
#include "src/screens/GameBoard.h"
#include "src/screens/MainMenu.h"
#include "src/screens/Movie.h"
#include "src/screens/Options.h"
#include "src/screens/ProfileScreen.h"
#include "src/game/quest/QstBookButton.h"
#include "src/ui/HintWidget.h"
#include "src/screens/InGameMenu.h"
#include "src/screens/TProfileItem.h"
#include "src/screens/TPsdEditDialog.h"
#include "src/ui/TGameButton.h"
#include "tests/support/TileLockSolution.h"
#include "tests/support/WidgetSearch.h"
#include "src/ui/ScaleButton.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <queue>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <typeinfo>

namespace Quib::Playthrough {

namespace {

// Converts seconds in the script to updates, so "wait 1.5" waits 150 updates and the step timeout
// below comes to 3000 updates.
constexpr int kUpdatesPerSecond = 100;
// Updates between one step's last input and the next step.
constexpr int kStepGap = 30;
// Updates an item's picture must have been in place before it is clicked.
constexpr int kAppearUpdates = 50;
// How long a step may wait for what it needs.
constexpr int kStepTimeout = 30 * kUpdatesPerSecond;

// A screen point in whole pixels, as handed to the headless window's mouse calls.
struct Point2 {
    int x = 0;
    int y = 0;
};

// Named keys for the "key" step, built once on first use; std::less<> allows heterogeneous lookup.
// Any key name not listed here must be a single character, which ParseWalkthrough checks.
const std::map<std::string, int, std::less<>>& KeyNames()
{
    static const std::map<std::string, int, std::less<>> keys = {
        {"Escape", VK_ESCAPE}, {"Enter", VK_RETURN}, {"Return", VK_RETURN}, {"Space", VK_SPACE},
        {"Tab", VK_TAB},       {"Backspace", VK_BACK}, {"F1", 0x70},        {"F5", 0x74},
    };
    return keys;
}

// Gives the bare class name of a type. The demangler's buffer is released with std::free by the
// unique_ptr, and a failed demangle (nonzero status) falls back to the raw type name. Everything
// up to the last "::" is cut, so Quib::MainMenu gives MainMenu; BoardName builds its names on
// this.
std::string Demangled(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string text = status == 0 && name ? name.get() : type.name();
    const size_t colon = text.rfind("::");
    return colon == std::string::npos ? text : text.substr(colon + 2);
}

// A widget counts as shown only when it and every ancestor reached by dynamic_cast to Widget are
// visible, and it is attached to a widget manager; a null widget is never shown.
bool IsShown(Widget* widget)
{
    for (Widget* w = widget; w; w = dynamic_cast<Widget*>(w->parent))
        if (!w->visible)
            return false;
    return widget && (widget->manager != nullptr);
}

// The current board as a scene board, or null on any other board (menu, movie, hidden-object
// level); every scene helper below treats null as not found.
GameBoard* SceneBoard(GameApp& app) { return dynamic_cast<GameBoard*>(app.CurrentBoard()); }

// The point of a field's item layer to click: an opaque pixel of the
// item's picture that the field itself finds on top and that no other
// widget covers, the one nearest the middle of all such pixels.
std::optional<Point2> ItemPoint(GameApp& app, const std::string& sceneName, const std::string& itemName,
                                bool onTop = true)
{
    // Nothing is found unless the current board is a scene board showing the named scene and the
    // item has a current state; item layers are then matched by that state, not by name.
    GameBoard* board = SceneBoard(app);
    if (!board || !board->scene)
        return std::nullopt;
    QstScene* scene = board->scene;
    if (scene->GetSceneName() != sceneName)
        return std::nullopt;
    QstItem* item = scene->GetItem(itemName);
    if (!item || !item->GetCurrentState())
        return std::nullopt;
    QstItemState* state = item->GetCurrentState();
    WidgetManager& wm = *app.GetWidgetManager();
    // Closed or hidden close-ups are skipped. The first item layer of the item's state that yields
    // at least one usable pixel decides the answer; later fields and layers are not looked at.
    for (const auto& [name, owned] : scene->fields) {
        QstField* field = owned.get();
        if (!field || field->IsClosed() || !IsShown(field))
            continue;
        for (const auto& layer : field->layers) {
            auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer.get());
            if (!itemLayer || itemLayer->GetState() != state)
                continue;
            const FRect r = itemLayer->GetRect();
            const Point origin = field->GetScreenPosition();
            std::vector<Point2> hits;
            // Samples every second pixel of the layer's rectangle in field coordinates, halving
            // the work in each direction; the first column and row are always tried.
            for (int py = int(r.y); py < int(r.y + r.height); py += 2)
                for (int px = int(r.x); px < int(r.x + r.width); px += 2) {
                    // With onTop, a pixel counts only where the item is opaque, the field's own
                    // layer search picks this layer, the screen point lies inside the app, and the
                    // manager's topmost widget there is the field or a descendant of it. Without
                    // onTop, only opacity and the screen bounds are checked, so items under other
                    // layers or widgets are still found.
                    if (!itemLayer->HitTest(px, py) || (onTop && field->FindLayerAt(px, py) != layer.get()))
                        continue;
                    const int sx = origin.x + px, sy = origin.y + py;
                    if (sx < 0 || sy < 0 || sx >= app.AppWidth() || sy >= app.AppHeight())
                        continue;
                    int lx = 0, ly = 0;
                    Widget* top = wm.GetWidgetAt(sx, sy, &lx, &ly);
                    bool ours = !onTop;
                    for (Widget* w = top; w; w = dynamic_cast<Widget*>(w->parent))
                        ours = ours || w == field;
                    if (ours)
                        hits.push_back({sx, sy});
                }
            if (hits.empty())
                continue;
            // The answer is the hit nearest the hits' mean, not the mean itself, which could fall
            // in a hole of the picture. For hits (0,0), (2,0) and (10,0) the mean is (4,0), and
            // (2,0) wins at squared distance 4. On a tie the earlier hit in scan order stays,
            // since only a strictly smaller distance replaces it.
            double cx = 0, cy = 0;
            for (const Point2& p : hits)
                cx += p.x, cy += p.y;
            cx /= double(hits.size());
            cy /= double(hits.size());
            Point2 best = hits.front();
            double bestDistance = 1e18;
            for (const Point2& p : hits) {
                const double d = (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy);
                if (d < bestDistance)
                    bestDistance = d, best = p;
            }
            return best;
        }
    }
    return std::nullopt;
}

// The middle of the inventory cell holding the item, on the screen.
std::optional<Point2> PoolPoint(GameApp& app, const std::string& itemName)
{
    // Looks through the inventory places for a placed entry whose item has the given name or full
    // name; the point is the cell's middle, offset by the pool widget's screen position.
    GameBoard* board = SceneBoard(app);
    if (!board || !board->poolWidget || !board->poolWidget->pool)
        return std::nullopt;
    QstPoolData& pool = *board->poolWidget->pool;
    const Point origin = board->poolWidget->GetScreenPosition();
    for (const QstPoolPlace& place : pool.places) {
        if (!place.entry || !place.entry->placed || !place.entry->item)
            continue;
        if (place.entry->item->GetName() != itemName && place.entry->item->GetFullName() != itemName)
            continue;
        // While the strip is sliding the cell is still moving, so no point is given. Callers keep
        // asking, and ResolveStable then checks that the point holds still.
        if (pool.strip.slide != 0.0f)
            return std::nullopt; // still coming up
        return Point2{origin.x + int(place.x + place.width / 2), origin.y + int(place.y + place.height / 2)};
    }
    return std::nullopt;
}

// The item (by name or full name) hangs on the mouse.
bool IsDragged(GameApp& app, const std::string& itemName)
{
    GameBoard* board = SceneBoard(app);
    QstItem* dragged = board && board->poolWidget && board->poolWidget->pool
                           ? board->poolWidget->pool->GetDraggedItem()
                           : nullptr;
    return dragged && (dragged->GetName() == itemName || dragged->GetFullName() == itemName);
}

// A point of the strip's visible part (or its arrow), where the mouse
// makes it come up.
std::optional<Point2> StripPoint(GameApp& app)
{
    GameBoard* board = SceneBoard(app);
    if (!board || !board->poolWidget || !board->poolWidget->pool)
        return std::nullopt;
    QstPoolData& pool = *board->poolWidget->pool;
    // Rows run in strip coordinates from the screen's row height-2 up to row 0, two pixels apart.
    // Within a row, columns start at the strip's middle and alternate outwards, two pixels further
    // each time: for width 100, px runs 50, 52, 48, 54, 46 and so on until one side leaves the
    // strip.
    for (int py = app.AppHeight() - 2 - pool.strip.y; py >= -pool.strip.y; py -= 2)
        for (int px = pool.strip.width / 2, step = 0; px >= 0 && px < pool.strip.width;
             ++step, px += (step % 2 ? step : -step) * 2)
            if (pool.IsOverStrip(px, py)) {
                int lx = 0, ly = 0;
                // A point over the strip's shape counts only when the pool widget is the topmost
                // widget there, so points hidden behind another widget are passed over.
                if (app.GetWidgetManager()->GetWidgetAt(pool.strip.x + px, pool.strip.y + py, &lx, &ly) ==
                    board->poolWidget)
                    return Point2{pool.strip.x + px, pool.strip.y + py};
            }
    return std::nullopt;
}

std::optional<Point2> MovieSkipPoint(GameApp& app)
{
    auto* movie = dynamic_cast<Movie*>(app.CurrentBoard());
    if (!movie)
        return std::nullopt;
    // Only direct children of the movie board are searched; a hidden skip button gives no point
    // rather than a search for another one.
    for (Widget* child : movie->children)
        if (auto* button = dynamic_cast<ButtonWidget*>(child); button && button->id == Movie::kSkipButton) {
            if (!IsShown(button))
                return std::nullopt;
            const Point at = button->GetScreenPosition();
            return Point2{at.x + button->width / 2, at.y + button->height / 2};
        }
    return std::nullopt;
}

template <class T>
T* FindInTree(WidgetContainer* parent)
{
    // Depth-first in child order: each child is tested before its own subtree, and the first match
    // is returned, so a match inside an earlier child's subtree wins over a later sibling.
    for (Widget* child : parent->children) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* deeper = FindInTree<T>(child))
            return deeper;
    }
    return nullptr;
}

using Testing::FindButton;

// The named button of what is shown: the main menu's play, profiles,
// options, credits and exit; the options' close (options_close), the quit
// question's "No" (exit_no) and a close-up's help box's close (help_close);
// the profile screen's create, delete, rename and back; a scene's journal,
// menu and hint; a movie's skip and fast.
Widget* NamedButton(GameApp& app, const std::string& name)
{
    // The special names come first because they are searched anywhere under the board. After them,
    // the order of the board checks decides which names resolve.
    BaseBoard* board = app.CurrentBoard();
    if (!board)
        return nullptr;
    if (name == "options_close") {
        Options* options = FindInTree<Options>(board);
        return options ? FindButton(options, Options::kClose) : nullptr;
    }
    if (name == "exit_no") {
        ExitScreen* question = FindInTree<ExitScreen>(board);
        return question ? FindButton(question, ExitScreen::kNo) : nullptr;
    }
    if (name == "help_close") {
        QstTutorDialog* help = FindInTree<QstTutorDialog>(board);
        return help ? help->closeButton : nullptr;
    }
    // A profile screen anywhere under the board takes over. While one is present, only back,
    // create, delete and rename resolve, so main menu names give null even when the main menu is
    // the board.
    if (ProfileScreen* profiles = FindInTree<ProfileScreen>(board)) {
        static const std::map<std::string, int, std::less<>> ids = {
            {"create", ProfileScreen::kCreate}, {"delete", ProfileScreen::kDelete}, {"rename", ProfileScreen::kRename}};
        if (name == "back")
            return profiles->backButton;
        if (const auto id = ids.find(name); id != ids.end())
            return profiles->buttons[size_t(id->second)];
        return nullptr;
    }
    // The menu's ids index its buttons, checked against the button count, so a missing button
    // gives null.
    if (auto* menu = dynamic_cast<MainMenu*>(board)) {
        static const std::map<std::string, int, std::less<>> ids = {{"play", MainMenu::kPlay},
                                                                    {"profiles", MainMenu::kProfiles},
                                                                    {"options", MainMenu::kOptions},
                                                                    {"credits", MainMenu::kCredits},
                                                                    {"exit", MainMenu::kExit}};
        const auto id = ids.find(name);
        return id != ids.end() && size_t(id->second) < menu->buttons.size()
                   ? menu->buttons[size_t(id->second)].get()
                   : nullptr;
    }
    // The in-game menu's main_menu and resume are found only while that menu is in the board's
    // tree. Any other name, or no menu, falls through to the board's own buttons.
    if (dynamic_cast<GameBoard*>(board) || dynamic_cast<ISpy*>(board)) {
        if (InGameMenu* menu = FindInTree<InGameMenu>(board)) {
            if (name == "main_menu")
                return menu->mainMenuButton;
            if (name == "resume")
                return menu->resumeButton;
        }
    }
    // On a hidden-object level only "menu" resolves.
    if (auto* hog = dynamic_cast<ISpy*>(board))
        return name == "menu" ? FindButton(hog, ISpy::kMenuButton) : nullptr;
    if (auto* scene = dynamic_cast<GameBoard*>(board)) {
        if (name == "journal")
            return scene->bookButton;
        if (name == "hint")
            return scene->hintWidget;
        if (name == "menu")
            return FindButton(scene, GameBoard::kMenuButton);
        return nullptr;
    }
    if (auto* movie = dynamic_cast<Movie*>(board); movie && (name == "skip" || name == "fast"))
        return FindButton(movie, name == "skip" ? Movie::kSkipButton : Movie::kFastButton);
    return nullptr;
}

// A point of the close (index 0) or skip (1) control of the close-up on
// top, where the field finds that control.
std::optional<Point2> FieldControlPoint(GameApp& app, size_t index)
{
    // Only the last of the scene's on-screen fields is used, as the close-up on top. A closed or
    // hidden field, an index past its controls, or an invisible control gives no point.
    GameBoard* board = SceneBoard(app);
    if (!board || !board->scene || board->scene->onScreenFields.empty())
        return std::nullopt;
    QstField* field = board->scene->onScreenFields.back();
    if (!field || field->IsClosed() || !IsShown(field) || index >= field->controls.size())
        return std::nullopt;
    const QstFieldControl* control = field->controls[index].get();
    if (!control->visible)
        return std::nullopt;
    const Point origin = field->GetScreenPosition();
    const int cx = control->x + control->width / 2, cy = control->y + control->height / 2;
    // Searches square rings around the control's middle, two pixels apart, trying only each ring's
    // top and bottom rows: r=0 tries the middle alone, and r=2 tries dx -2, 0, 2 at dy -2 and 2.
    // The first point that the field's own ControlAt gives to this control wins, so a control
    // whose middle the field does not give to it can still be hit.
    for (int r = 0; r < std::max(control->width, control->height); r += 2)
        for (int dy = -r; dy <= r; dy += std::max(1, 2 * r))
            for (int dx = -r; dx <= r; dx += 2)
                if (field->ControlAt(cx + dx, cy + dy) == int(index))
                    return Point2{origin.x + cx + dx, origin.y + cy + dy};
    return std::nullopt;
}

std::optional<Point2> ButtonPoint(GameApp& app, const std::string& name)
{
    // close and skip_puzzle are the top close-up's controls 0 and 1, found by the field's own hit
    // test rather than by widget.
    if (name == "close" || name == "skip_puzzle")
        return FieldControlPoint(app, name == "close" ? 0 : 1);
    if (name == "found_ok") {
        // The dialog that shows what a won hidden-object level gave.
        auto* dialog = app.CurrentBoard() ? FindInTree<QstTrashDialog>(app.CurrentBoard()) : nullptr;
        // The gift dialog's close button is offered only once the dialog's progress has reached 1,
        // so the click is not aimed while the dialog is still opening.
        if (!dialog || !dialog->closeButton || !IsShown(dialog->closeButton) || dialog->progress < 1.0f)
            return std::nullopt;
        const Point at = dialog->closeButton->GetScreenPosition();
        return Point2{at.x + dialog->closeButton->width / 2, at.y + dialog->closeButton->height / 2};
    }
    if (name == "dialog_ok" || name == "dialog_cancel") {
        // The question asked over everything (a dialog of the manager).
        auto* dialog = FindInTree<TPsdEditDialog>(app.GetWidgetManager());
        // The edit dialog is looked for from the widget manager itself rather than from the board,
        // since it sits over everything. Without one, or with its button hidden, there is no
        // point.
        TGameButton* button = dialog ? (name == "dialog_ok" ? dialog->okButton : dialog->cancelButton) : nullptr;
        if (!button || !IsShown(button))
            return std::nullopt;
        const Point at = button->GetScreenPosition();
        return Point2{at.x + button->width / 2, at.y + button->height / 2};
    }
    Widget* button = NamedButton(app, name);
    if (!button || !IsShown(button))
        return std::nullopt;
    // Every button is clicked at the middle of its rectangle.
    const Point at = button->GetScreenPosition();
    return Point2{at.x + button->width / 2, at.y + button->height / 2};
}

// The element drawn on top at a board point, of those that can be hit.
TPaintElement* HogTopAt(TPicture& picture, int x, int y)
{
    // Walks the draw list from its end, taking the last drawn as on top, and tests each element in
    // picture coordinates. The i-- > 0 form keeps the unsigned index from wrapping and gives null
    // on an empty list.
    for (size_t i = picture.drawList.size(); i-- > 0;)
        if (picture.drawList[i]->CanBeHitAt(x - picture.pictureRect.x, y - picture.pictureRect.y))
            return picture.drawList[i];
    return nullptr;
}

// A screen point of an object still to be found: of an active notepad
// line, in view, and answered by the level's own hit test.
std::optional<Point2> HogPoint(GameApp& app, std::string& which)
{
    // For each notepad line still active with a count left, its untaken elements with the same key
    // text and a current frame are tried in draw-list order. The first with a usable pixel is the
    // answer, and its name goes to which so RunStep can recognise repeated clicks on the same
    // element.
    auto* board = dynamic_cast<ISpy*>(app.CurrentBoard());
    if (!board || !board->picture)
        return std::nullopt;
    TPicture& picture = *board->picture;
    const Point origin = board->GetScreenPosition();
    for (auto& line : picture.notepad.lines) {
        if (!line->active || line->count == 0)
            continue;
        for (TPaintElement* e : picture.drawList) {
            if (e->text != line->keyText || e->taken || !e->currentFrame)
                continue;
            const Point at = e->GetFramePosition();
            const Point size = e->GetFrameSize();
            std::vector<Point2> hits;
            // Frame pixels are sampled two apart and turned into board coordinates through the
            // picture rectangle and the frame's position.
            for (int y = 0; y < size.y; y += 2)
                for (int x = 0; x < size.x; x += 2) {
                    const int bx = picture.pictureRect.x + at.x + x, by = picture.pictureRect.y + at.y + y;
                    // A pixel counts only where this element is the topmost hittable one and the
                    // level's own HitTest agrees, so a click there lands on this element.
                    if (HogTopAt(picture, bx, by) == e && picture.HitTest(bx, by) == e)
                        hits.push_back({bx, by});
                }
            if (hits.empty())
                continue;
            which = e->name;
            // The middle hit in scan order is used, not a centroid: with 7 hits it is the fourth,
            // which is always a real hit of the element.
            const Point2 mid = hits[hits.size() / 2];
            return Point2{origin.x + mid.x, origin.y + mid.y};
        }
    }
    return std::nullopt;
}

// The things the level's notepad still lists.
int HogLeft(GameApp& app)
{
    auto* board = dynamic_cast<ISpy*>(app.CurrentBoard());
    // 0 when the board is not a hidden-object level, or when the level is missing.
    return board && board->picture && board->picture->level ? board->picture->level->CountRecordsLeft() : 0;
}

bool HogWon(GameApp& app)
{
    auto* board = dynamic_cast<ISpy*>(app.CurrentBoard());
    return board && board->won;
}

// ---- Close-up puzzles: their solutions from their own data ----

using Testing::TileMove;
using Testing::TileSolution;

bool FieldOnScreen(GameApp& app, const std::string& sceneName, const std::string& fieldName)
{
    // True only when the scene board shows the named scene and a close-up of that name is among
    // its on-screen fields, wherever it stands in their order.
    GameBoard* board = SceneBoard(app);
    if (!board || !board->scene || board->scene->GetSceneName() != sceneName)
        return false;
    for (const QstField* f : board->scene->onScreenFields)
        if (f->name == fieldName)
            return true;
    return false;
}

// The middle of a puzzle picture on the screen (pictures are in scene
// coordinates).
std::optional<Point2> PicturePoint(GameApp& app, const MinigamePicture* picture)
{
    GameBoard* board = SceneBoard(app);
    if (!board || !board->scene || !picture || !picture->image)
        return std::nullopt;
    // Puzzle pictures hold scene coordinates, so the scene's screen position is added before
    // taking the middle of the picture's image.
    const Point origin = board->scene->GetScreenPosition();
    return Point2{origin.x + int(picture->x) + picture->image->width / 2,
                  origin.y + int(picture->y) + picture->image->height / 2};
}

// A point of a jigsaw part where the part itself takes the mouse.
std::optional<Point2> PartPoint(GameApp& app, ImgPart* part)
{
    // Tries the middle of each piece of the part in turn and keeps the first where the widget
    // manager gives the part itself, so a piece hidden under another part is passed over.
    const Point screen = part->GetScreenPosition();
    for (const PuzzlePiece& piece : part->pieces) {
        if (!piece.picture || !piece.picture->image)
            continue;
        const int px = screen.x + int(piece.x) + piece.picture->image->width / 2;
        const int py = screen.y + int(piece.y) + piece.picture->image->height / 2;
        int lx = 0, ly = 0;
        if (app.GetWidgetManager()->GetWidgetAt(px, py, &lx, &ly) == part)
            return Point2{px, py};
    }
    return std::nullopt;
}

bool SplitRef(const std::string& ref, std::string& scene, std::string& item)
{
    // Splits at the first slash and rejects a missing, leading or trailing slash. "harbour/door"
    // gives harbour and door, and "a/b/c" gives a and b/c; "/door" and "harbour/" fail, leaving
    // scene and item untouched.
    const size_t slash = ref.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == ref.size())
        return false;
    scene = ref.substr(0, slash);
    item = ref.substr(slash + 1);
    return true;
}

} // namespace

bool ParseWalkthrough(const std::string& text, std::vector<WalkStep>& steps, std::string& error)
{
    // Least and most argument counts of every verb that RunStep handles. A verb missing here is
    // refused as unknown, so a new step needs an entry here as well as a branch in RunStep.
    static const std::map<std::string, std::pair<int, int>, std::less<>> kArity = {
        {"wait_board", {1, 1}}, {"click", {2, 2}},     {"click_item", {1, 1}}, {"use_item", {2, 2}},
        {"type", {1, 1}},       {"key", {1, 1}},       {"skip_movie", {0, 0}}, {"solve_field", {1, 2}},
        {"solve_hog", {0, 0}},  {"find_hog", {1, 1}},  {"wait", {1, 1}},      {"move", {2, 2}},       {"click_button", {1, 1}},
        {"click_close", {1, 1}},  {"click_profile", {1, 1}}, {"mark", {1, 1}},
        {"take_item", {1, 1}},  {"close_help", {0, 0}}, {"hover_button", {2, 2}},
    };
    // steps is cleared first. On an error it keeps the steps of the lines before the bad one, and
    // error names the bad line.
    steps.clear();
    std::istringstream in(text);
    std::string line;
    // Line numbers count every line, blank and comment lines included, so step.line matches the
    // file. A trailing carriage return from a CRLF line end is dropped first.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // Lines that are empty, all blanks, or whose first non-blank character is # are skipped.
        if (first == std::string::npos || line[first] == '#')
            continue;
        WalkStep step;
        step.line = number;
        step.text = line.substr(first);
        std::istringstream words(step.text);
        words >> step.verb;
        // type keeps the rest of the line as one argument, inner spaces included, with only
        // leading blanks trimmed: "type  Ann Lee" gives the single argument "Ann Lee". Every other
        // verb splits on whitespace.
        if (step.verb == "type") {
            // The rest of the line, as typed.
            std::string rest;
            std::getline(words, rest);
            const size_t start = rest.find_first_not_of(" \t");
            step.args.push_back(start == std::string::npos ? std::string() : rest.substr(start));
        } else {
            for (std::string word; words >> word;)
                step.args.push_back(word);
        }
        const auto arity = kArity.find(step.verb);
        if (arity == kArity.end()) {
            error = "line " + std::to_string(number) + ": unknown step \"" + step.verb + "\"";
            return false;
        }
        // A type step always has exactly one argument, so its empty text is checked separately;
        // without text, RunStep would queue only the Enter key.
        if (int(step.args.size()) < arity->second.first || int(step.args.size()) > arity->second.second ||
            (step.verb == "type" && step.args[0].empty())) {
            error = "line " + std::to_string(number) + ": wrong arguments for " + step.verb;
            return false;
        }
        // A key is either a name from KeyNames or any single character, which RunStep uppercases.
        if (step.verb == "key" && !KeyNames().contains(step.args[0]) && step.args[0].size() != 1) {
            error = "line " + std::to_string(number) + ": unknown key " + step.args[0];
            return false;
        }
        std::string scene, item;
        // Scene references are checked here, which is why the SplitRef calls in RunStep ignore
        // their result.
        if ((step.verb == "click_item" || step.verb == "solve_field" || step.verb == "click_close") &&
            !SplitRef(step.args[0], scene, item)) {
            error = "line " + std::to_string(number) + ": expected <scene>/<name>";
            return false;
        }
        if (step.verb == "use_item" && !SplitRef(step.args[1], scene, item)) {
            error = "line " + std::to_string(number) + ": expected <scene>/<item> as the target";
            return false;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

std::string BoardName(GameApp& app)
{
    // Names the current board by its class, with the scene, movie or hidden-object picture name
    // after a colon, such as "GameBoard:harbour" or "Movie:intro"; gives "none" when there is no
    // board.
    BaseBoard* board = app.CurrentBoard();
    if (!board)
        return "none";
    std::string name = Demangled(typeid(*board));
    if (auto* scene = dynamic_cast<GameBoard*>(board); scene && scene->scene)
        name += ":" + scene->scene->GetSceneName();
    else if (auto* movie = dynamic_cast<Movie*>(board))
        name += ":" + movie->movieName;
    else if (auto* hog = dynamic_cast<ISpy*>(board); hog && hog->picture)
        name += ":" + hog->picture->name;
    return name;
}

bool BoardMatches(const std::string& shown, const std::string& wanted)
{
    // The full name, its class part, or (for a scene) the scene's name.
    const size_t colon = shown.find(':');
    // For example, "GameBoard:harbour" matches "GameBoard:harbour", "GameBoard" and "harbour",
    // while "Movie:intro" matches "Movie" but not "intro".
    return shown == wanted || shown.substr(0, colon) == wanted ||
           (shown.rfind("GameBoard:", 0) == 0 && shown.substr(colon + 1) == wanted);
}

bool BoardSettled(GameApp& app)
{
    // Settled means no board change is running or pending: no transition, no loading screen, no
    // loading work on the threads, and the next board is the current one. Steps that aim at
    // widgets wait for this, so they do not aim at a board on its way out.
    return app.CurrentBoard() && !app.Transformer() && !app.GetLoadingScreen() &&
           !app.Threads().LoadingUnderWay() && app.NextBoard() == app.CurrentBoard();
}

void WalkthroughPlayer::Queue(int gap, std::function<void(HeadlessWindow&)> send)
{
    // Gaps chain: each event's time is the previous queued event's time plus gap, or now plus gap
    // on an empty queue. QueueClick at update 100 with an empty queue moves at 101, presses at 104
    // and releases at 107.
    const int base = queued.empty() ? now : queued.back().atUpdate;
    queued.push_back({base + gap, std::move(send)});
}

void WalkthroughPlayer::QueueClick(int x, int y)
{
    // Every click goes into the trace, so a failure's trace shows where the input went.
    trace.push_back("    click " + std::to_string(x) + "," + std::to_string(y));
    Queue(1, [x, y](HeadlessWindow& w) { w.MouseMove(x, y); });
    Queue(3, [x, y](HeadlessWindow& w) { w.MouseDown(InputEvent::Left, x, y); });
    Queue(3, [x, y](HeadlessWindow& w) { w.MouseUp(InputEvent::Left, x, y); });
}

void WalkthroughPlayer::Fail(const std::string& reason)
{
    // Reports against steps[next], the step being run, so this may only be called while next
    // indexes a step; the step's line, its text and the current update go into error.
    const WalkStep& step = steps[next];
    failed = true;
    error = "line " + std::to_string(step.line) + " \"" + step.text + "\" at update " + std::to_string(now) + ": " +
            reason;
}

bool WalkthroughPlayer::ClickWhenStable(bool found, int x, int y)
{
    // Queues the click only on the call where ResolveStable accepts the point; until then it
    // returns false, so the step is tried again on a later update.
    int atX = 0, atY = 0;
    if (!ResolveStable(found, x, y, atX, atY))
        return false;
    QueueClick(atX, atY);
    return true;
}

bool WalkthroughPlayer::ResolveStable(bool found, int x, int y, int& outX, int& outY, int needed)
{
    // Losing the target resets the count, so the point must be found on consecutive calls.
    if (!found) {
        stableCount = 0;
        return false;
    }
    // The first sighting of a point sets the count to 0 and each later identical sighting adds
    // one, so acceptance comes on the needed+1st consecutive sighting: with kAppearUpdates, that
    // is 51 calls in a row at the same point.
    if (x == stableX && y == stableY) {
        ++stableCount;
    } else {
        stableX = x;
        stableY = y;
        stableCount = 0;
    }
    if (stableCount < needed)
        return false;
    outX = x;
    outY = y;
    // Cleared on success, so the next target of the same step (as in use_item or take_item) starts
    // its own count.
    stableCount = 0;
    stableX = stableY = -1;
    return true;
}

void WalkthroughPlayer::Tick(GameApp& app, HeadlessWindow& window)
{
    // now is the app's update count, the unit in which all queue times, gaps and timeouts are
    // measured.
    now = app.Timing().UpdateCount();
    // Every due event is sent in queue order, several in one update if they fell behind, and
    // lastInput marks the update of the last one sent.
    while (!queued.empty() && queued.front().atUpdate <= now) {
        auto send = std::move(queued.front().send);
        queued.pop_front();
        send(window);
        lastInput = now;
    }
    // While input is still queued the current step is not run again, so each call of RunStep sees
    // the game after all its earlier input has gone out.
    if (!queued.empty() || Finished())
        return;
    // After the last step, the player finishes only once kStepGap updates have passed without
    // input, so the game has reacted to the final input first.
    if (next >= steps.size()) {
        if (now - lastInput >= kStepGap)
            done = true;
        return;
    }
    // A new step starts after kStepGap quiet updates. Its phase, counter and stability state are
    // reset here, which lets RunStep's verbs keep state in these fields across updates.
    if (!inStep) {
        if (now - lastInput < kStepGap)
            return;
        inStep = true;
        stepStart = now;
        phase = 0;
        counter = 0;
        stableCount = 0;
        stableX = stableY = -1;
        trace.push_back(std::to_string(now) + " " + BoardName(app) + " | " + steps[next].text);
        if (onStep)
            onStep(app, steps[next]);
    }
    if (now - stepStart > kStepTimeout) {
        Fail("timed out on board " + BoardName(app));
        return;
    }
    // On completion lastInput is set to now, so the next step's gap counts from here even when the
    // step queued nothing.
    if (RunStep(app, steps[next])) {
        inStep = false;
        ++next;
        lastInput = now;
    }
}

bool WalkthroughPlayer::RunStep(GameApp& app, const WalkStep& step)
{
    const std::string& verb = step.verb;
    const auto& args = step.args;
    int x = 0, y = 0;
    if (verb == "wait") {
        // Seconds times 100, counted from the step's start: "wait 1.5" ends 150 updates in, and
        // atof reads a non-number as 0, which ends the step at once.
        return now - stepStart >= int(std::atof(args[0].c_str()) * kUpdatesPerSecond);
    }
    if (verb == "wait_board") {
        // The board must be settled and must match on 20 updates in a row; any miss starts the
        // count over.
        if (BoardSettled(app) && BoardMatches(BoardName(app), args[0]))
            ++counter;
        else
            counter = 0;
        return counter >= 20;
    }
    if (verb == "click" || verb == "move") {
        x = std::atoi(args[0].c_str());
        y = std::atoi(args[1].c_str());
        if (verb == "click")
            QueueClick(x, y);
        else
            Queue(1, [x, y](HeadlessWindow& w) { w.MouseMove(x, y); });
        return true;
    }
    if (verb == "key") {
        const auto found = KeyNames().find(args[0]);
        // Without a name, the single character is uppercased, read as unsigned so that a byte
        // above 127 is not negative: "key m" sends the code of 'M'. Press and release come 3
        // updates apart.
        const int vk = found != KeyNames().end() ? found->second : std::toupper(uint8_t(args[0][0]));
        Queue(1, [vk](HeadlessWindow& w) { w.KeyDown(uint8_t(vk)); });
        Queue(3, [vk](HeadlessWindow& w) { w.KeyUp(uint8_t(vk)); });
        return true;
    }
    if (verb == "type") {
        // Characters go 4 updates apart and Enter 6 after the last one. For "Ann" from an empty
        // queue at update t: A, n, n at t+4, t+8 and t+12, Enter down at t+18 and up at t+21.
        for (char c : args[0]) {
            const std::string one(1, c);
            Queue(4, [one](HeadlessWindow& w) { w.Type(one); });
        }
        Queue(6, [](HeadlessWindow& w) { w.KeyDown(VK_RETURN); });
        Queue(3, [](HeadlessWindow& w) { w.KeyUp(VK_RETURN); });
        return true;
    }
    if (verb == "skip_movie") {
        // The skip button is aimed at only on a settled movie board.
        if (!BoardMatches(BoardName(app), "Movie") || !BoardSettled(app))
            return false;
        const auto p = MovieSkipPoint(app);
        return ClickWhenStable(p.has_value(), p ? p->x : 0, p ? p->y : 0);
    }
    if (verb == "click_button") {
        const auto p = BoardSettled(app) ? ButtonPoint(app, args[0]) : std::nullopt;
        return ClickWhenStable(p.has_value(), p ? p->x : 0, p ? p->y : 0);
    }
    if (verb == "hover_button") {
        // Onto the button and off it, 80 pixels above, again and again.
        const auto p = BoardSettled(app) ? ButtonPoint(app, args[0]) : std::nullopt;
        if (!ResolveStable(p.has_value(), p ? p->x : 0, p ? p->y : 0, x, y))
            return false;
        // Each round moves onto the button's middle, then 80 pixels above it, 4 updates apart, so
        // n rounds take 8n updates; a count of 0 or less queues nothing.
        for (int i = std::atoi(args[1].c_str()); i > 0; --i) {
            Queue(4, [x, y](HeadlessWindow& w) { w.MouseMove(x, y); });
            Queue(4, [x, y](HeadlessWindow& w) { w.MouseMove(x, y - 80); });
        }
        return true;
    }
    if (verb == "mark") {
        // Calls the onMark hook with the name and ends at once; without a hook it does nothing.
        if (onMark)
            onMark(args[0]);
        return true;
    }
    if (verb == "click_profile") {
        // The profile screen's slot showing the name, once it has opened.
        ProfileScreen* screen =
            BoardSettled(app) && app.CurrentBoard() ? FindInTree<ProfileScreen>(app.CurrentBoard()) : nullptr;
        std::optional<Point2> p;
        // Waits for the profile screen's opening progress to reach 1. The name is compared after
        // conversion to UTF-16, and with more than one shown slot of that name, the last one is
        // clicked.
        if (screen && screen->progress >= 1.0f)
            for (TProfileItem* item : screen->items)
                if (item->name == Utf8ToUtf16(args[0]) && IsShown(item)) {
                    const Point at = item->GetScreenPosition();
                    p = Point2{at.x + item->width / 2, at.y + item->height / 2};
                }
        return ClickWhenStable(p.has_value(), p ? p->x : 0, p ? p->y : 0);
    }
    if (verb == "click_close") {
        std::string scene, field;
        SplitRef(args[0], scene, field);
        GameBoard* board = SceneBoard(app);
        // The close control is clicked only while the named close-up is the top one of the named
        // scene.
        const bool open = BoardSettled(app) && board && board->scene && board->scene->GetSceneName() == scene &&
                          !board->scene->onScreenFields.empty() && board->scene->onScreenFields.back()->name == field;
        const auto p = open ? FieldControlPoint(app, 0) : std::nullopt;
        return ClickWhenStable(p.has_value(), p ? p->x : 0, p ? p->y : 0);
    }
    if (verb == "click_item") {
        std::string scene, item;
        SplitRef(args[0], scene, item);
        // The item's point must hold still for kAppearUpdates, that is 51 consecutive calls,
        // before anything is queued.
        const auto p = BoardSettled(app) ? ItemPoint(app, scene, item) : std::nullopt;
        // A picture that has just appeared fades in first.
        if (ResolveStable(p.has_value(), p ? p->x : 0, p ? p->y : 0, x, y, kAppearUpdates)) {
            // The mouse rests on it first: a way out shows its label then.
            const int hx = x + 3, hy = y + 3;
            // From update t: the hover 3 pixels off at t+1, the wait until t+13, then the click's
            // move at t+14, press at t+17 and release at t+20.
            Queue(1, [hx, hy](HeadlessWindow& w) { w.MouseMove(hx, hy); });
            QueueWait(12);
            QueueClick(x, y);
            return true;
        }
        return false;
    }
    if (verb == "use_item") {
        std::string scene, item;
        SplitRef(args[1], scene, item);
        if (!BoardSettled(app))
            return false;
        // phase persists across updates within the step and is reset when the step starts. Phase 0
        // finds the target, phase 1 takes the item from the strip and carries it, and any later
        // phase clicks the target.
        switch (phase) {
        case 0: { // the target first, while the strip is out of the way
            const auto p = ItemPoint(app, scene, item);
            // The target's point is recorded before the strip is brought up, while the strip does
            // not yet cover it.
            if (ResolveStable(p.has_value(), p ? p->x : 0, p ? p->y : 0, x, y)) {
                targetX = x;
                targetY = y;
                // Still on the mouse from a use that left its next target in
                // view: carried straight over.
                if (IsDragged(app, args[0])) {
                    // Phase 2 will click the target wherever it is found then, not at this
                    // recorded point.
                    const int toX = x, toY = y;
                    Queue(1, [toX, toY](HeadlessWindow& w) { w.MouseMove(toX, toY); });
                    phase = 2;
                    return false;
                }
                // Moving the mouse over the strip makes it come up; a scene with no findable strip
                // point fails the step at once.
                const auto strip = StripPoint(app);
                if (!strip) {
                    Fail("no inventory strip");
                    return false;
                }
                const Point2 s = *strip;
                trace.push_back("    strip " + std::to_string(s.x) + "," + std::to_string(s.y));
                Queue(1, [s](HeadlessWindow& w) { w.MouseMove(s.x, s.y); });
                phase = 1;
            }
            return false;
        }
        case 1: { // the item's cell, once it stays put: taken up and carried over
            // PoolPoint gives nothing while the strip slides, so the cell is clicked only after
            // the strip has stopped and the point has held still.
            const auto p = PoolPoint(app, args[0]);
            if (!ResolveStable(p.has_value(), p ? p->x : 0, p ? p->y : 0, x, y))
                return false;
            const int fromX = x, fromY = y, toX = targetX, toY = targetY;
            trace.push_back("    take " + std::to_string(fromX) + "," + std::to_string(fromY));
            QueueClick(fromX, fromY);
            constexpr int kMoves = 12;
            for (int i = 1; i <= kMoves; ++i) {
                // Twelve moves, 2 updates apart, carry the item in straight steps using integer
                // division. From (100,700) to (400,300) the first move is to (125,667), since
                // -400*1/12 truncates to -33, and the twelfth lands exactly on the target.
                const int mx = fromX + (toX - fromX) * i / kMoves, my = fromY + (toY - fromY) * i / kMoves;
                Queue(2, [mx, my](HeadlessWindow& w) { w.MouseMove(mx, my); });
            }
            phase = 2;
            return false;
        }
        default: { // the target where it shows now (the strip stays up while carrying)
            // The target is looked up again, since the view may have changed while the item was
            // carried; the step ends when that click is queued.
            const auto p = ItemPoint(app, scene, item);
            return ClickWhenStable(p.has_value(), p ? p->x : 0, p ? p->y : 0);
        }
        }
    }
    if (verb == "close_help") {
        // A close-up's help box closed, when one shows within a second.
        const auto p = BoardSettled(app) ? ButtonPoint(app, "help_close") : std::nullopt;
        if (p)
            return ClickWhenStable(true, p->x, p->y);
        // When no help box shows, the step ends 100 updates (one second) after it began.
        return now - stepStart >= kUpdatesPerSecond;
    }
    if (verb == "take_item") {
        // Taken up from the strip; it stays on the mouse.
        if (!BoardSettled(app))
            return false;
        // Phase 0 brings the strip up and fails without one, phase 1 clicks the item's cell once
        // it holds still, and phase 2 ends the step once the item hangs on the mouse, bounded only
        // by the step timeout.
        if (phase == 0) {
            const auto strip = StripPoint(app);
            if (!strip) {
                Fail("no inventory strip");
                return false;
            }
            const Point2 s = *strip;
            Queue(1, [s](HeadlessWindow& w) { w.MouseMove(s.x, s.y); });
            phase = 1;
            return false;
        }
        if (phase == 1) {
            const auto p = PoolPoint(app, args[0]);
            if (ResolveStable(p.has_value(), p ? p->x : 0, p ? p->y : 0, x, y)) {
                QueueClick(x, y);
                phase = 2;
            }
            return false;
        }
        return IsDragged(app, args[0]);
    }
    if (verb == "find_hog" || verb == "solve_hog") {
        // Phase 0 clicks objects until the level is won (or, for find_hog, until enough are
        // found); phase 1 closes the gift dialog and waits for the scene to return.
        if (phase == 0) {
            if (!BoardMatches(BoardName(app), "ISpy") || !BoardSettled(app))
                return false;
            if (HogWon(app)) {
                phase = 1;
                return false;
            }
            if (verb == "find_hog") {
                // Done once that many more are found (their notepad lines
                // count down as they are taken).
                const int left = HogLeft(app);
                // counter is reset when the step starts, so the first call records how many
                // records are left. "find_hog 3" with 10 left at the start ends once 7 or fewer
                // are left and 50 updates have passed since the last input.
                if (counter++ == 0)
                    hogLeftAtStart = left;
                if (left <= hogLeftAtStart - std::atoi(args[0].c_str()))
                    return now - lastInput >= 50;
            }
            std::string which;
            const auto p = HogPoint(app, which);
            if (!p)
                return false;
            // The same element is not clicked again within 100 updates of the last input, leaving
            // time for a find to be taken off the picture.
            if (which == lastTarget && now - lastInput < 100)
                return false; // the last click is still being taken
            lastTarget = which;
            // hogClicks counts every click queued on hidden-object levels; Tick does not reset it
            // between steps.
            ++hogClicks;
            QueueClick(p->x, p->y);
            // An empty event 25 updates after the click keeps the step from running again until
            // then.
            Queue(25, [](HeadlessWindow&) {});
            return false;
        }
        // Won: the dialog of what it gave is closed; done once the level
        // hands back to its scene.
        if (BoardMatches(BoardName(app), "ISpy")) {
            // While the level is still shown, the gift dialog's button is clicked once it holds
            // still, followed by 50 quiet updates; if the board stays, the button is aimed at
            // again.
            const auto p = ButtonPoint(app, "found_ok");
            if (ResolveStable(p.has_value(), p ? p->x : 0, p ? p->y : 0, x, y)) {
                QueueClick(x, y);
                Queue(50, [](HeadlessWindow&) {});
            }
            return false;
        }
        // Once the board is no longer the level, the step ends as soon as the next board has
        // settled.
        return BoardSettled(app);
    }
    if (verb == "solve_field") {
        std::string scene, field;
        SplitRef(args[0], scene, field);
        // An optional second argument limits how many keys a code lock presses, and -1 means no
        // limit; only pressCode in SolveField reads it.
        inputLimit = args.size() > 1 ? std::atoi(args[1].c_str()) : -1;
        return SolveField(app, scene, field);
    }
    // Steps from ParseWalkthrough always carry one of the verbs above, so only a step built some
    // other way reaches this.
    Fail("unknown step");
    return false;
}


void WalkthroughPlayer::QueueButtonClick(int x, int y, bool right)
{
    // Like QueueClick, with the button chosen: right selects InputEvent::Right, otherwise Left.
    const uint8_t button = right ? InputEvent::Right : InputEvent::Left;
    trace.push_back(std::string("    ") + (right ? "right " : "") + "click " + std::to_string(x) + "," +
                    std::to_string(y));
    Queue(1, [x, y](HeadlessWindow& w) { w.MouseMove(x, y); });
    Queue(3, [x, y, button](HeadlessWindow& w) { w.MouseDown(button, x, y); });
    Queue(3, [x, y, button](HeadlessWindow& w) { w.MouseUp(button, x, y); });
}

void WalkthroughPlayer::QueueDrag(int fromX, int fromY, int toX, int toY)
{
    trace.push_back("    drag " + std::to_string(fromX) + "," + std::to_string(fromY) + " to " + std::to_string(toX) +
                    "," + std::to_string(toY));
    // The press comes 2 updates after reaching the start, then six moves 2 apart, then the release
    // 2 after the last move: 17 updates in all from an empty queue. The sixth move already reaches
    // the end point, so the release happens where the drag was meant to end.
    Queue(1, [fromX, fromY](HeadlessWindow& w) { w.MouseMove(fromX, fromY); });
    Queue(2, [fromX, fromY](HeadlessWindow& w) { w.MouseDown(InputEvent::Left, fromX, fromY); });
    constexpr int kMoves = 6;
    for (int i = 1; i <= kMoves; ++i) {
        const int mx = fromX + (toX - fromX) * i / kMoves, my = fromY + (toY - fromY) * i / kMoves;
        Queue(2, [mx, my](HeadlessWindow& w) { w.MouseMove(mx, my); });
    }
    Queue(2, [toX, toY](HeadlessWindow& w) { w.MouseUp(InputEvent::Left, toX, toY); });
}

void WalkthroughPlayer::QueueWait(int updates)
{
    // An event that sends nothing: it holds Tick back from the step for that many updates and
    // pushes later queued events back by the same amount.
    Queue(updates, [](HeadlessWindow&) {});
}

bool WalkthroughPlayer::TakeFromPool(GameApp& app, const std::string& itemRef)
{
    // Keeps its own takePhase so it can run inside SolveField, whose phase is already in use.
    // Phase 0 moves onto the strip and keeps trying, without failing, when there is none; then the
    // cell is clicked once stable, and takePhase goes back to 0.
    if (takePhase == 0) {
        const auto strip = StripPoint(app);
        if (!strip)
            return false;
        const Point2 s = *strip;
        Queue(1, [s](HeadlessWindow& w) { w.MouseMove(s.x, s.y); });
        takePhase = 1;
        return false;
    }
    const auto p = PoolPoint(app, itemRef);
    if (!ClickWhenStable(p.has_value(), p ? p->x : 0, p ? p->y : 0))
        return false;
    takePhase = 0;
    return true;
}

bool WalkthroughPlayer::SolveField(GameApp& app, const std::string& sceneName, const std::string& fieldName)
{
    GameBoard* board = SceneBoard(app);
    QstScene* scene = board ? board->scene : nullptr;
    // phase 0 waits for the close-up to be open on a settled board, phase 1 deals with any help
    // box, phase 2 and up run the solver for the field's kind, and 99 marks a field that has gone.
    if (phase == 0) {
        // The close-up is open, and its help (when it shows one) is read.
        if (!BoardSettled(app) || !FieldOnScreen(app, sceneName, fieldName))
            return false;
        QueueWait(40);
        phase = 1;
        return false;
    }
    if (phase == 1) {
        // A click at (2,2) is sent while a help box is still in the scene, and the scene is
        // checked again 40 updates later.
        if (scene && FindInTree<QstTutorDialog>(scene)) {
            QueueClick(2, 2);
            QueueWait(40);
            return false;
        }
        // Per-puzzle state is reset once, here, before solving begins.
        QueueWait(20);
        phase = 2;
        solveIndex = 0;
        solveGuard = 0;
        parked = 0;
        takePhase = 0;
        tileMoves.clear();
        return false;
    }
    if (!FieldOnScreen(app, sceneName, fieldName)) {
        // Won: the close-up has gone.
        if (phase != 99) {
            // The first call after the close-up goes queues 50 updates, so the step ends on the
            // call after they pass.
            phase = 99;
            QueueWait(50);
            return false;
        }
        return true;
    }
    QstField* field = scene ? scene->GetField(fieldName) : nullptr;
    if (!field)
        return false;
    // Every solver call counts, and 400 calls with the field still open fail the step. Calls come
    // only once queued input has gone out, so the limit is in rounds, not updates.
    if (++solveGuard > 400) {
        Fail("the puzzle " + sceneName + "/" + fieldName + " was not solved");
        return false;
    }
    // The scene's screen position, for puzzles whose pictures are in scene coordinates.
    const Point origin = scene->GetScreenPosition();

    if (auto* box = dynamic_cast<QstFieldMusicBox*>(field)) {
        // Each stage's tune set pin by pin, then played.
        const int stage = box->stage;
        // Outside stages 0 to 2 there is no tune to set, so the solver only waits.
        if (stage < 0 || stage >= 3) {
            QueueWait(20);
            return false;
        }
        // One pin per call: for column c, the pin in row melodies[stage][c] of pins[0]. After the
        // last column the play button is pressed, 400 updates are waited, and solveIndex goes back
        // to 0 for the next stage.
        if (solveIndex < QstFieldMusicBox::kColumns) {
            const int c = solveIndex++;
            const auto& pin = box->pins[0][size_t(box->melodies[size_t(stage)][size_t(c)])][size_t(c)];
            QueueClick(origin.x + int(pin.x), origin.y + int(pin.y));
        } else if (box->playButton) {
            const Point at = box->playButton->GetScreenPosition();
            QueueClick(at.x + box->playButton->width / 2, at.y + box->playButton->height / 2);
            QueueWait(400);
            solveIndex = 0;
        }
        return false;
    }
    // A code lock: the key of each of the code's characters pressed in turn
    // (keyOf gives the picture of a key, by its index from the first
    // character), a few updates apart.
    const auto pressCode = [&](const std::string& code, char first, auto keyOf) {
        // Half done: the close-up stays open with that many keys pressed.
        if (inputLimit >= 0 && solveIndex >= inputLimit)
            return now - lastInput >= 50;
        // One key per call, its index being the character minus first: with first '1', the code
        // "312" presses keys 2, 0 and 1; with '0', "907" presses 9, 0 and 7. A key with no picture
        // point is passed over but still counted.
        if (solveIndex < int(code.size())) {
            if (const auto p = PicturePoint(app, keyOf(size_t(code[size_t(solveIndex++)] - first))))
                QueueClick(p->x, p->y);
            QueueWait(3);
        } else {
            // With every key pressed the solver only waits; the step ends when the close-up goes
            // or the guard runs out.
            QueueWait(100);
        }
        return false;
    };
    // The bureau's code counts from '1' and uses its buttons' hover pictures; the safe's counts
    // from '0' and uses its digits' pictures. In both, an index past the list gives no picture.
    if (auto* buro = dynamic_cast<QstFieldBuro*>(field))
        return pressCode(buro->combination, '1', [&](size_t i) -> const MinigamePicture* {
            return i < buro->buttons.size() ? buro->buttons[i].hoverPicture : nullptr;
        });
    if (auto* safe = dynamic_cast<QstFieldSeif*>(field))
        return pressCode(safe->combination, '0', [&](size_t i) -> const MinigamePicture* {
            return i < safe->digits.size() ? safe->digits[i].picture : nullptr;
        });
    if (auto* door = dynamic_cast<QstFieldDoorLock*>(field)) {
        // Turned until it opens.
        if (door->solved || door->turning) {
            QueueWait(10);
            return false;
        }
        // Clicks 10 pixels in from the inner area's left and bottom edges, then waits 10 updates,
        // repeating until the door is turning or solved.
        const Rect inner = door->GetInnerArea();
        const Point at = door->GetScreenPosition();
        QueueClick(at.x + inner.x + 10, at.y + inner.y + inner.height - 10);
        QueueWait(10);
        return false;
    }
    if (auto* lock = dynamic_cast<QstFieldLock15*>(field)) {
        // The key into each lock, then the tiles home.
        if (!lock->AllKeysIn()) {
            // While something hangs on the mouse, it is dropped on the first lock without a key,
            // with 30 updates after the click; otherwise the key is taken from the inventory,
            // which takes several calls.
            QstPoolData* pool = scene->GetPool();
            if (pool && pool->GetDraggedItem()) {
                for (const auto& l : lock->locks)
                    if (!l.inserted) {
                        if (const auto p = PicturePoint(app, l.lockPicture))
                            QueueClick(p->x, p->y);
                        QueueWait(30);
                        break;
                    }
                return false;
            }
            TakeFromPool(app, "study:key");
            return false;
        }
        // The tile moves are computed on the first call with all keys in, from the lock's
        // arrangement, and 120 updates pass before the first move; an empty answer fails the step.
        if (tileMoves.empty() && solveIndex == 0) {
            QueueWait(120);
            tileMoves = TileSolution(lock->Arrangement());
            if (tileMoves.empty()) {
                Fail("no way to put the tiles home");
                return false;
            }
            return false;
        }
        // No move is sent while tiles are still moving.
        if (lock->moving) {
            QueueWait(5);
            return false;
        }
        if (solveIndex < int(tileMoves.size())) {
            // Each move clicks the picture of lock move.first: with the right button when
            // move.second is false, the left when true.
            const TileMove move = tileMoves[size_t(solveIndex++)];
            if (const auto p = PicturePoint(app, lock->locks[size_t(move.first)].lockPicture))
                QueueButtonClick(p->x, p->y, !move.second);
            QueueWait(10);
        } else {
            QueueWait(20);
        }
        return false;
    }
    if (auto* puzzle = dynamic_cast<QstFieldPuzzle*>(field)) {
        // Parts joined to the anchored group one by one; a part lying over
        // the wanted ones is put aside below the picture first.
        if (puzzle->parts.size() <= 1) {
            // With one part or none there is nothing to join, so the solver only waits.
            QueueWait(20);
            return false;
        }
        const Rect inner = puzzle->GetInnerArea();
        const Point at = puzzle->GetScreenPosition();
        // Parts whose top lies at or below spotY - 10 are not put aside again; spotY is 88 pixels
        // above the inner area's bottom.
        const int spotY = at.y + inner.y + inner.height - 88;
        QstFieldPuzzle::Part* anchor = nullptr;
        // The anchor is the last locked part in parts.
        for (const auto& part : puzzle->parts)
            if (part->locked)
                anchor = part.get();
        if (!anchor) {
            Fail("the jigsaw has no anchored part");
            return false;
        }
        QstFieldPuzzle::Part* part = nullptr;
        QstFieldPuzzle::Part* top = nullptr;
        Point2 press, topPress;
        // Children are tried from the last back. The loop stops at the first part that neighbours
        // the anchor and has a pressable point, and on the way it remembers the first pressable
        // part above the parking row as the one to put aside.
        for (auto it = puzzle->children.rbegin(); it != puzzle->children.rend() && !part; ++it) {
            auto* candidate = dynamic_cast<QstFieldPuzzle::Part*>(*it);
            if (!candidate || candidate->locked ||
                std::none_of(puzzle->parts.begin(), puzzle->parts.end(),
                             [candidate](const auto& p) { return p.get() == candidate; }))
                continue;
            if (!top && candidate->GetScreenPosition().y < spotY - 10)
                if (const auto p = PartPoint(app, candidate)) {
                    top = candidate;
                    topPress = *p;
                }
            if (puzzle->AreNeighbours(candidate, anchor))
                if (const auto p = PartPoint(app, candidate)) {
                    part = candidate;
                    press = *p;
                }
        }
        if (!part) {
            if (!top) {
                QueueWait(10);
                return false;
            }
            // Parking spots cycle through four places 125 pixels apart, starting 30 pixels left of
            // the inner area. The part is dragged by its press point, so that its position lands
            // on the spot.
            const Point spot(at.x + inner.x - 30 + 125 * (parked++ % 4), spotY);
            const Point topAt = top->GetScreenPosition();
            QueueDrag(topPress.x, topPress.y, topPress.x + spot.x - topAt.x, topPress.y + spot.y - topAt.y);
            QueueWait(5);
            return false;
        }
        const Point target = anchor->GetOrigin();
        const Point from = part->GetOrigin();
        // The drag moves the part by the anchor's origin minus its own: pressing at (300,200) with
        // the anchor at (100,50) and the part at (160,90) drops at (240,160).
        QueueDrag(press.x, press.y, press.x + target.x - from.x, press.y + target.y - from.y);
        QueueWait(5);
        return false;
    }
    if (auto* burner = dynamic_cast<QstFieldGorelka*>(field)) {
        // Each part dropped on the assembly.
        if (burner->stages.empty() || !burner->stages[0].first) {
            QueueWait(10);
            return false;
        }
        // The burner keeps its pictures in its own coordinates.
        const MinigamePicture* first = burner->stages[0].first;
        if (!first->image) {
            QueueWait(10);
            return false;
        }
        const Point fieldAt = burner->GetScreenPosition();
        // The drop point is the middle of stage 0's first picture, placed by the burner's own
        // screen position.
        const int stageX = fieldAt.x + int(first->x) + first->image->width / 2;
        const int stageY = fieldAt.y + int(first->y) + first->image->height / 2;
        // One part per call: the first unplaced part is dragged from its middle to the drop point,
        // and 200 updates are waited.
        for (const auto& part : burner->parts) {
            if (part->placed)
                continue;
            const Point screen = part->GetScreenPosition();
            QueueDrag(screen.x + part->width / 2, screen.y + part->height / 2, stageX, stageY);
            QueueWait(200);
            return false;
        }
        QueueWait(20);
        return false;
    }
    if (auto* spy = dynamic_cast<QstFieldSpyGlass*>(field)) {
        // The glass swept over the view until it has seen what it looks for.
        const Point at = spy->GetScreenPosition();
        // Ten moves per call, 2 updates apart, at (400,300) in the field plus solveIndex modulo
        // 200 across and modulo 100 down. solveIndex 150 gives (550,350); the two offsets wrap at
        // different counts, so later calls reach other points.
        for (int i = 0; i < 10; ++i, ++solveIndex) {
            const int mx = at.x + 400 + (solveIndex % 200), my = at.y + 300 + (solveIndex % 100);
            Queue(2, [mx, my](HeadlessWindow& w) { w.MouseMove(mx, my); });
        }
        return false;
    }
    if (dynamic_cast<QstFieldChain*>(field)) {
        // The hook, then the two posts.
        static const char* const kOrder[] = {"hook", "post1", "post2"};
        // Once hook, post1 and post2 are clicked, the solver only waits.
        if (solveIndex >= 3) {
            QueueWait(20);
            return false;
        }
        // The chain follows the mouse over the posts: their pictures are
        // found whether it lies over them or not.
        if (solveIndex > 0 && counter++ < 1) {
            QueueWait(60); // the post's new picture fades in
            return false;
        }
        // Items are found with onTop false, since the chain may lie over them. After each click
        // counter goes back to 0, so the next call waits 60 updates before aiming at the next
        // item.
        if (const auto p = ItemPoint(app, sceneName, kOrder[solveIndex], false)) {
            QueueClick(p->x, p->y);
            QueueWait(10);
            ++solveIndex;
            counter = 0;
        }
        return false;
    }
    if (auto* mummy = dynamic_cast<QstFieldMummy*>(field)) {
        // The torch taken up starts the aiming; the mummy is hit until it gives in.
        if (!mummy->fireMode) {
            // Until aiming starts, the torch is taken from the inventory by its scene:torch full
            // name, with 100 updates after each call.
            TakeFromPool(app, sceneName + ":torch");
            QueueWait(100);
            return false;
        }
        int x = 0, y = 0;
        const auto p = ItemPoint(app, sceneName, "mummy");
        if (!p) {
            QueueWait(10);
            return false;
        }
        // The click point is the mummy's item point less the field's virtualOffset; 230 updates
        // pass before the next shot.
        x = p->x - mummy->virtualOffset.x;
        y = p->y - mummy->virtualOffset.y;
        QueueClick(x, y);
        QueueWait(230);
        return false;
    }
    // A close-up kind with no branch above fails the step.
    Fail("no solver for the close-up kind of " + sceneName + "/" + fieldName);
    return false;
}

} // namespace Quib::Playthrough
