#pragma once
#include "framework/core/Point.h"
#include "src/game/quest/QstPoolBoardHooks.h"
#include "src/game/quest/QstPoolDrag.h"
#include "src/game/quest/QstPoolExtensions.h"
#include "src/game/quest/QstPoolStrip.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quib {

class Graphics;
class PsdPicture;
class QstItem;
class QstPoolEntry;
class QstPoolItemDrag;
class QstPoolItemExtBase;
class QstPoolPlace;
class Widget;

// An entry of the pool with its item and the state its picture shows.
struct QstPoolItemInfo {
    QstPoolEntry* entry = nullptr;
    QstItem* item = nullptr;
    std::string state;
};

// The inventory pool of one cluster of scenes: its places and entries,
// adding and removing items, the hint on an entry and the text kept in the
// profile; the strip that shows it (strip), the entry in the player's hand
// (drag) and the hand-over of flying and dragged items (extensions) are
// helpers of its own. Coordinates are relative to the strip's top-left,
// the inventory widget's origin.
class QstPoolData {
public:
    static constexpr int kMinPlaces = 5;
    static constexpr float kHintSeconds = 3.0f;

    QstPoolData();
    QstPoolData(const QstPoolData&) = delete;
    QstPoolData& operator=(const QstPoolData&) = delete;
    virtual ~QstPoolData();

    // ---- Strip, in slot order ----
    virtual void Draw(Graphics& g);
    virtual void Unused(int a, int b);
    virtual bool IsOverStrip(int px, int py);
    virtual void MouseMove(int px, int py);
    virtual void MouseDrag(int px, int py);
    virtual void ClearHover();
    virtual void MouseDown(int px, int py, int button, int clicks);
    virtual void MouseUp(int px, int py, int button, int clicks);

    // ---- Places and entries ----
    // The place holding the item (null: the first empty place). None: a new
    // empty place at the end (logged when an item was asked for).
    QstPoolPlace& GetPoolPlace(QstItem* item);
    // Puts the item into the pool showing the state and switches the item
    // to that state in its scene. With a destination item, the item merges
    // into the destination's entry; a destination without an entry takes
    // the item as a new entry. An item that has an entry already keeps it
    // (its picture takes the state). flyFromPoint is used without a
    // fly-from item.
    void AddItem(QstItem* item, const std::string& stateName, const std::string& followUpAction,
                 QstItem* destination, bool noFly, QstItem* flyFromItem, const TPoint<float>* flyFromPoint);
    // Deletes every entry of the item; its place stays empty until the
    // strip compacts.
    void RemoveItem(QstItem* item);
    bool HasItem(const QstItem* item) const;
    QstPoolEntry* FindEntry(const QstItem* item) const;
    void CollectItems(std::vector<QstPoolItemInfo>& out) const;
    // The item's entry shows the item's current state at once.
    void UpdateItemPicture(QstItem* item);
    // The strip shows and glints the item's entry for kHintSeconds.
    void ShowHintOn(QstItem* item);
    void StartHintEffect(QstPoolEntry* entry);
    void ClearHint();
    // Hands a new flying or dragged item to the first extension listener;
    // without one the pool keeps and updates it itself.
    void AddExtension(std::unique_ptr<QstPoolItemExtBase> extension);
    void AddExtensionListener(const Widget* owner, QstPoolExtensions::Listener listener);
    void RemoveExtensionListener(const Widget* owner);
    // A flying or dragged item goes away: the drag ends with it.
    void ForgetExtension(const QstPoolItemExtBase* extension);
    // Loads the layers of every state of every item with an entry.
    void RefreshPlaces();
    // The entries' captions read again (after a text reload).
    void RefreshTexts();
    // The pool as XML text ("" without entries), and back.
    std::string Save() const;
    void Load(const std::string& text);
    // Occupied places first in their order, then the empty ones; cut to
    // max(kMinPlaces, occupied).
    void Compact();

    // ---- Strip layout, update and drag ----
    // Reads the strip from the layout picture; at least kMinPlaces places.
    void LoadLayout();
    void Update(float dt);
    QstItem* GetDraggedItem() const;
    // Puts the item in the player's hand (a press on its cell); an entry
    // already in hand is put back first.
    void StartDrag(QstItem* item);
    // Ends the drag (the picture fades out); unused drags step the
    // tutorial back. Returns the dragged picture, which its board owns.
    QstPoolItemDrag* EndDrag(bool used);
    // The place whose hit area holds the point; null when none.
    QstPoolPlace* FindPlaceAt(float px, float py);
    // The fire-mode flag: while it is set (an aiming mini-game is running)
    // the strip stays hidden and shows no tooltips.
    void SetFireMode(bool on) { lockedHidden = on; }
    bool IsFireMode() const { return lockedHidden; }

    // ---- Data ----
    PsdPicture* layout = nullptr; // the board's interface picture
    QstPoolStrip strip;
    QstPoolDrag drag;
    std::vector<QstPoolPlace> places;
    bool changed = false; // an entry was removed since the last compaction
    QstItem* hintItem = nullptr;
    float hintTime = 0.0f;
    bool lockedHidden = false;
    QstPoolBoardHooks boardHooks;
    // The mouse position the update uses (board coordinates); null: the
    // widget manager's.
    std::function<TPoint<int>()> mousePosition;

private:
    // A flight of this pool arrived: the item's unplaced entry is placed.
    void OnFlightArrived(QstItem* item);
    void CheckDeveloperHintKeys();
    void UpdateHintTime(float dt);

    QstPoolExtensions extensions;
    // Flights hold a weak reference to this, so that a flight outliving its
    // pool touches nothing.
    std::shared_ptr<QstPoolData*> self;
};

} // namespace Quib
