/*
 * Runs the item pool: a list of places, each holding at most one entry for an item. Around that it
 * keeps the strip layout, item flights and drags as extensions, a timed hint, and save and load.
 * The self shared pointer lets flight callbacks reach the pool only while it exists. Update drives
 * the frame: it advances the extensions, slides and compacts the strip, scrolls it, then lays out
 * and magnifies the places. The board lends pick-up, tooltip and tutorial hooks through
 * boardHooks.
 */
#include "src/game/quest/QstPoolData.h"
#include "src/DesignSize.h"

#include "framework/files/ProcessLog.h"
#include "framework/widgets/WidgetApp.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/WindowMessages.h"
#include "src/ui/GameAppHost.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolItemDrag.h"
#include "src/game/quest/QstPoolItemFly.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/game/quest/QstPoolXml.h"
#include "src/game/quest/QstScene.h"
#include "src/particles/ParticlesRef.h"
#include "src/particles/cGlobalParticles.h"

#include <algorithm>

namespace Quib {

namespace {

// Shared by every pool: the developer keys are read every 50 updates.
int gDeveloperKeyCounter = 0;

// Height of the game screen the strip sinks into.
int32_t DesignHeight()
{
    // Without a host the built-in design height is used.
    if (GameAppHost* app = GetGameAppHost())
        return app->DesignHeight();
    return kDesignHeight;
}

// Where a flight into the pool starts: the given point without a fly-from
// item, else the centre of the fly-from item's (or the item's own) current
// state.
TPoint<float> FlightStart(QstItem* item, QstItem* flyFromItem, const TPoint<float>* flyFromPoint)
{
    // The point is used only when there is no fly-from item, and an item always wins over it. With
    // no current state the flight starts at (0,0).
    if (flyFromPoint && !flyFromItem)
        return *flyFromPoint;
    QstItem* source = flyFromItem ? flyFromItem : item;
    if (QstItemState* state = source->GetCurrentState()) {
        const FRect r = state->GetBoundingRect();
        return TPoint<float>(r.x + r.width / 2.0f, r.y + r.height / 2.0f);
    }
    return TPoint<float>();
}

} // namespace

// self owns a pointer back to this pool. Flights copy it as weak pointers, so their callbacks can
// tell whether the pool still exists.
QstPoolData::QstPoolData() : self(std::make_shared<QstPoolData*>(this)) {}

QstPoolData::~QstPoolData()
{
    // Flights still held here finish without reaching back.
    self.reset();
    // self was reset above, so an arrival callback fired while the kept extensions are cleared
    // finds no pool.
    extensions.ClearKept();
    places.clear();
}

// ---- Places and entries ----

QstPoolPlace& QstPoolData::GetPoolPlace(QstItem* item)
{
    for (QstPoolPlace& place : places) {
        // A null item asks for the first place without an entry. Otherwise the place holding that
        // item's entry is returned.
        if (item ? (place.entry && place.entry->item == item) : !place.entry)
            return place;
    }
    if (item)
        QUIB_LOG_ERROR("Item \"%s\" in pool not found", item->GetName());
    QstPoolPlace place;
    // When nothing matches, a new empty place is appended. Its size copies the first place's, or
    // the strip's cell size when the list is empty. A missing item is logged and also gets an
    // empty place.
    place.baseWidth = places.empty() ? strip.cellWidth : places.front().baseWidth;
    place.baseHeight = places.empty() ? strip.cellHeight : places.front().baseHeight;
    places.push_back(std::move(place));
    return places.back();
}

QstPoolEntry* QstPoolData::FindEntry(const QstItem* item) const
{
    if (!item)
        return nullptr;
    for (const QstPoolPlace& place : places) {
        if (place.entry && place.entry->item == item)
            return place.entry.get();
    }
    return nullptr;
}

bool QstPoolData::HasItem(const QstItem* item) const
{
    return FindEntry(item) != nullptr;
}

void QstPoolData::AddItem(QstItem* item, const std::string& stateName, const std::string& followUpAction,
                          QstItem* destination, bool noFly, QstItem* flyFromItem, const TPoint<float>* flyFromPoint)
{
    if (!item) {
        QUIB_LOG_ERROR("No item to put into the pool (state \"%s\")", stateName);
        return;
    }
    if (destination && !HasItem(destination)) {
        // Merging into a destination that has no entry would lose the item:
        // it takes a place of its own instead.
        QUIB_LOG_ERROR("Item \"%s\" in pool not found", destination->GetName());
        destination = nullptr;
    }
    // Putting an item onto itself is treated as having no destination.
    if (destination == item)
        destination = nullptr;

    // With a destination, the destination's entry is used and the item gets no entry of its own.
    QstPoolEntry* existing = destination ? nullptr : FindEntry(item);
    QstPoolPlace* place = nullptr;
    std::unique_ptr<QstPoolEntry> fresh;
    QstPoolEntry* entry = nullptr;
    if (destination) {
        place = &GetPoolPlace(destination);
        entry = place->entry.get();
    } else if (existing) {
        // An item has one entry: it shows the new state.
        place = &GetPoolPlace(item);
        entry = existing;
        entry->SetState(stateName);
    } else {
        place = &GetPoolPlace(nullptr);
        fresh = std::make_unique<QstPoolEntry>(this, item);
        fresh->SetState(stateName);
        entry = fresh.get();
    }

    if (noFly) {
        // Without a flight, the entry is placed right away. A new entry also enters its free place
        // at full scale; with a destination, the places do not change.
        if (!destination) {
            entry->placed = true;
            if (fresh) {
                place->entry = std::move(fresh);
                place->targetScale = place->scale = 1.0f;
            }
        }
    } else {
        auto fly = std::make_unique<QstPoolItemFly>(item, stateName, FlightStart(item, flyFromItem, flyFromPoint),
                                                    strip.FlightTarget(), followUpAction);
        // Only flights without a destination mark an entry placed on arrival. Until then the entry
        // sits in its place unplaced, and MouseDown will not pick it up.
        if (!destination) {
            std::weak_ptr<QstPoolData*> weak = self;
            // The callback holds a weak pointer and the item, and looks the entry up again on
            // arrival because the entry may be gone by then.
            fly->arrivalCallback = [weak, item]() {
                if (auto pool = weak.lock())
                    (*pool)->OnFlightArrived(item);
            };
            if (fresh) {
                place->entry = std::move(fresh);
                place->targetScale = place->scale = 1.0f;
            }
        }
        AddExtension(std::move(fly));
    }

    // With a destination, the destination's entry is the one whose size is refreshed.
    QstItem* shown = destination ? destination : item;
    item->SetState(stateName, false);
    // The state change may have run scripts that changed the places.
    if (QstPoolEntry* held = FindEntry(shown))
        held->RefreshSize();
}

void QstPoolData::OnFlightArrived(QstItem* item)
{
    // An entry removed during the flight is simply not found.
    if (QstPoolEntry* entry = FindEntry(item))
        entry->placed = true;
}

void QstPoolData::RemoveItem(QstItem* item)
{
    // The hint is cleared first so its effect stops while the entry still exists.
    if (item && item == hintItem)
        ClearHint();
    for (QstPoolPlace& place : places) {
        if (place.entry && place.entry->item == item)
            place.entry.reset();
    }
    changed = true;
}

void QstPoolData::CollectItems(std::vector<QstPoolItemInfo>& out) const
{
    for (const QstPoolPlace& place : places) {
        // Results are appended in place order; out is not cleared first.
        if (place.entry)
            out.push_back({place.entry.get(), place.entry->item, place.entry->StateName()});
    }
}

void QstPoolData::UpdateItemPicture(QstItem* item)
{
    QstPoolEntry* entry = FindEntry(item);
    // Nothing happens for an item without an entry or without a current state.
    if (!entry || !item->GetCurrentState())
        return;
    entry->SetState(item->GetCurrentState()->GetName());
}

void QstPoolData::ShowHintOn(QstItem* item)
{
    QstPoolEntry* entry = FindEntry(item);
    if (!entry)
        return;
    // Only the previous hinted item's effect is stopped, and only when that item is different.
    if (hintItem && hintItem != item) {
        if (QstPoolEntry* old = FindEntry(hintItem))
            old->StopHintEffect();
    }
    hintItem = item;
    StartHintEffect(entry);
    // The timer restarts on every call, even for the same item.
    hintTime = kHintSeconds;
}

void QstPoolData::StartHintEffect(QstPoolEntry* entry)
{
    if (!entry)
        return;
    // Any running effect is stopped first, so repeated hints never stack.
    entry->StopHintEffect();
    cGlobalParticles* particles = cGlobalParticles::Instance();
    if (!particles)
        return;
    entry->hintEffect = particles->NewEffect("Hint", false);
    if (!entry->hintEffect)
        return;
    for (const QstPoolPlace& place : places) {
        if (place.entry.get() == entry) {
            // The effect is emitted once, at the centre of the entry's place in screen coordinates
            // at the time of the call.
            entry->hintEffect->Emit(TPoint<float>(float(strip.x) + place.x + place.width / 2.0f,
                                                  float(strip.y) + place.y + place.height / 2.0f));
            break;
        }
    }
}

void QstPoolData::ClearHint()
{
    if (QstPoolEntry* entry = FindEntry(hintItem))
        entry->StopHintEffect();
    hintItem = nullptr;
    hintTime = 0.0f;
}

void QstPoolData::AddExtension(std::unique_ptr<QstPoolItemExtBase> extension)
{
    extensions.Hand(std::move(extension));
}

void QstPoolData::AddExtensionListener(const Widget* owner, QstPoolExtensions::Listener listener)
{
    extensions.AddListener(owner, std::move(listener));
}

void QstPoolData::RemoveExtensionListener(const Widget* owner)
{
    extensions.RemoveListener(owner);
}

void QstPoolData::ForgetExtension(const QstPoolItemExtBase* extension)
{
    // The drag forgets an extension that is going away.
    drag.Forget(extension);
}

void QstPoolData::RefreshTexts()
{
    for (QstPoolPlace& place : places)
        if (place.entry)
            place.entry->RefreshCaption();
}

void QstPoolData::RefreshPlaces()
{
    for (QstPoolPlace& place : places) {
        // Only places that hold an item have their layers loaded.
        if (place.entry && place.entry->item)
            place.entry->item->LoadAllLayers();
    }
}

std::string QstPoolData::Save() const
{
    return WritePoolXml(places);
}

void QstPoolData::Load(const std::string& text)
{
    // Entries are read in document order into the first free places, each already placed at full
    // scale.
    ReadPoolXml(text, [this](const char* itemName, const char* stateName) {
        QstItem* item = QstScene::GetItemByRef(itemName);
        if (!item) {
            // An entry without its item could never be drawn, used or saved.
            QUIB_LOG_ERROR("Pool item \"%s\" not found; its entry is dropped", itemName);
            return;
        }
        if (HasItem(item)) {
            QUIB_LOG_ERROR("Pool item \"%s\" is listed twice; the second entry is dropped", itemName);
            return;
        }
        QstPoolPlace& place = GetPoolPlace(nullptr);
        place.targetScale = place.scale = 1.0f;
        place.entry = std::make_unique<QstPoolEntry>(this, item);
        place.entry->SetState(stateName);
        place.entry->placed = true;
        place.entry->scale = 1.0f;
    });
}

void QstPoolData::Compact()
{
    // Occupied places move to the front in their old order. For example, 7 places with entries in
    // the 2nd and 5th end with those entries 1st and 2nd, and the list shrinks to the larger of
    // kMinPlaces and 2.
    std::stable_partition(places.begin(), places.end(), [](const QstPoolPlace& p) { return p.entry != nullptr; });
    size_t occupied = 0;
    for (const QstPoolPlace& place : places)
        occupied += place.entry ? 1 : 0;
    const size_t keep = std::max(size_t(kMinPlaces), occupied);
    if (places.size() > keep)
        places.resize(keep);
}

// ---- Strip layout and update ----

void QstPoolData::LoadLayout()
{
    // Entries are resized from the new layout before padding. Then the list grows to kMinPlaces
    // and every place takes the new cell size.
    strip.Read(layout, DesignHeight());
    for (QstPoolPlace& place : places) {
        if (place.entry)
            place.entry->RefreshSize();
    }
    while (places.size() < size_t(kMinPlaces))
        places.emplace_back();
    for (QstPoolPlace& place : places) {
        place.baseWidth = strip.cellWidth;
        place.baseHeight = strip.cellHeight;
    }
}

void QstPoolData::CheckDeveloperHintKeys()
{
    if (WidgetApp* app = TheWidgetApp(); app && app->GetWidgetManager()) {
        // The counter is shared by all pools and counts calls. On every 50th call, numpad keys 0
        // to 8 show the hint on the first nine places.
        if (++gDeveloperKeyCounter % 50 == 0) {
            for (int n = 0; n <= 8 && size_t(n) < places.size(); ++n) {
                if (app->GetWidgetManager()->IsKeyDown(VK_NUMPAD0 + n) && places[size_t(n)].entry)
                    ShowHintOn(places[size_t(n)].entry->item);
            }
        }
    }
}

void QstPoolData::UpdateHintTime(float dt)
{
    if (hintTime > 0.0f) {
        // The hint ends on the update that brings the time to zero or below.
        hintTime -= dt;
        if (hintTime <= 0.0f)
            ClearHint();
    }
}

void QstPoolData::Update(float dt)
{
    // Finished extensions are dropped from the drag before anything else reads it.
    extensions.UpdateKept(dt, [this](const QstPoolItemExtBase* done) { drag.Forget(done); });

    const TPoint<int> mouse = QstPoolItemDrag::PointerOf(mousePosition);
    // The pointer is made relative to the strip's corner, which is the space the hover, scroll and
    // magnify steps use.
    const float mx = float(mouse.x - strip.x), my = float(mouse.y - strip.y);

    if (strip.StepSlide(dt, drag.Picture() != nullptr, hintTime > 0.0f, lockedHidden)) {
        // Hovering follows the moving strip.
        MouseMove(int(mx), int(my));
    } else if (strip.Hidden() && changed) {
        // Compact runs only while the strip is hidden, so the visible places never jump, and only
        // once after each RemoveItem.
        changed = false;
        Compact();
    }
    float scrollTarget = strip.PointerScroll(places, mx);
    CheckDeveloperHintKeys();
    UpdateHintTime(dt);
    // Centring on the hinted item overrides the pointer's scroll.
    if (std::optional<float> centring = strip.CentringScroll(places, hintItem))
        scrollTarget = *centring;
    strip.StepScroll(scrollTarget, dt);
    strip.LimitMagnification(places.size());
    strip.LayoutPlaces(places, dt);
    // Each magnified place with an entry shows its caption for 0.1 seconds, unless the strip is
    // locked hidden or the board lent no tooltip.
    strip.Magnify(places, mx, my, [this](const QstPoolPlace& place) {
        if (place.entry && !lockedHidden && boardHooks.showTooltip)
            boardHooks.showTooltip(place.entry->caption, 0.1f);
    });
}

// ---- Drawing and input ----

void QstPoolData::Draw(Graphics& g)
{
    strip.Draw(g, places);
}

void QstPoolData::Unused(int, int) {}

bool QstPoolData::IsOverStrip(int px, int py)
{
    return strip.IsOver(px, py);
}

void QstPoolData::MouseMove(int px, int py)
{
    strip.hovered = IsOverStrip(px, py);
}

void QstPoolData::MouseDrag(int px, int py)
{
    MouseMove(px, py);
}

void QstPoolData::ClearHover()
{
    strip.hovered = false;
}

void QstPoolData::MouseDown(int px, int py, int, int)
{
    // A press while dragging puts the item back, and does nothing else.
    if (drag.PutBack())
        return;
    QstPoolPlace* place = FindPlaceAt(float(px), float(py));
    // An entry still in flight is not placed yet and cannot be picked up.
    if (!place || !place->entry || !place->entry->placed || !place->entry->item)
        return;
    QstItem* item = place->entry->item;
    // The board's hooks decide whether the item may be taken in its current state.
    if (QstPoolDrag::MayPickUp(item, place->entry->StateName(), boardHooks))
        StartDrag(item);
}

void QstPoolData::MouseUp(int, int, int, int) {}

QstPoolPlace* QstPoolData::FindPlaceAt(float px, float py)
{
    return strip.FindPlaceAt(places, px, py);
}

void QstPoolData::StartDrag(QstItem* item)
{
    // Any drag already in progress is put back before the new one starts.
    drag.PutBack();
    AddExtension(drag.Start(item));
}

QstItem* QstPoolData::GetDraggedItem() const
{
    return drag.Item();
}

QstPoolItemDrag* QstPoolData::EndDrag(bool used)
{
    // The board's hooks are passed on to finish the drag.
    return drag.End(used, boardHooks);
}

} // namespace Quib
