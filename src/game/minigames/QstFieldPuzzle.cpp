/*
 * Keeps the jigsaw's parts: each piece picture loaded from the XML becomes a part owned by the
 * parts list and attached as a child, and the first one is locked in place. A drop asks FindJoin
 * for a listed neighbour within range, and Join replaces the two parts with one merged part; this
 * repeats until nothing near joins, and one remaining part wins. Replaced parts are retired:
 * detached at once and freed at the next Update. Layout moves part positions into field
 * coordinates and scatters them once. Save and load write and read the part list, and a damaged
 * list is refused whole.
 */
#include "src/game/minigames/QstFieldPuzzle.h"

#include "framework/core/Color.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "framework/graphics/Image.h"
#include "src/Sounds.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"

#include <algorithm>
#include <set>
#include <tinyxml.h>

namespace Quib {

QstFieldPuzzle::QstFieldPuzzle(QstScene* owner, const std::string& type)
    : QstFieldMinigame(owner, type)
{
}

QstFieldPuzzle::~QstFieldPuzzle() { ClearParts(); }

QstFieldPuzzle::Part* QstFieldPuzzle::NewPart()
{
    // The list keeps ownership; AttachChild only gives the field a raw pointer, which stays valid
    // until the part is retired or cleared.
    auto part = std::make_unique<Part>(this);
    AttachChild(part.get());
    parts.push_back(std::move(part));
    return parts.back().get();
}

// Linear search by raw pointer; a part that is already retired gives end().
std::list<std::unique_ptr<QstFieldPuzzle::Part>>::iterator QstFieldPuzzle::FindPart(const Part* part)
{
    return std::find_if(parts.begin(), parts.end(),
                        [part](const std::unique_ptr<Part>& p) { return p.get() == part; });
}

void QstFieldPuzzle::RetirePart(Part* part)
{
    auto it = FindPart(part);
    // A part that is no longer in the list is ignored, so retiring the same part twice does
    // nothing.
    if (it == parts.end())
        return;
    // Taken out of the list before the erase so the object outlives it.
    std::unique_ptr<Part> gone = std::move(*it);
    parts.erase(it);
    if (part->parent)
        part->parent->DetachChild(part);
    // Not draggable and without a listener, so it raises no more take or drop events before it is
    // freed.
    part->SetDraggable(false);
    part->listener = nullptr;
    // Freed by the clear at the start of the next Update, after any mouse handler still running on
    // it has returned.
    retired.push_back(std::move(gone));
}

void QstFieldPuzzle::ClearParts()
{
    for (std::unique_ptr<Part>& part : parts) {
        // Detached before it is freed, so the parent keeps no pointer to a deleted child.
        if (part->parent)
            part->parent->DetachChild(part.get());
        part.reset();
    }
    parts.clear();
    // Retired parts were detached when they were retired, so dropping them here is enough.
    retired.clear();
}

void QstFieldPuzzle::MakeFreshParts()
{
    for (MinigamePicture* picture : piecePictures) {
        Part* part = NewPart();
        // The piece name is the picture name without its first mask.size() characters: a
        // 10-character name with a 3-character mask gives the last 7. A name shorter than the mask
        // gives an empty name.
        const std::string pieceName = picture->name.substr(std::min(picture->name.size(), mask.size()));
        part->InitFromPicture(this, picture, pieceName, rotationAllowed);
    }
    if (!parts.empty())
        parts.front()->Lock();
}

bool QstFieldPuzzle::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    if (!QstFieldMinigame::DoInitFromXML(element, context))
        return false;
    // The join distance: a negative one is refused rather than wrapped.
    const char* text = element.GetAttrText("range", true);
    if (!text)
        return false;
    // Zero is allowed; only a negative value is refused before the value is cast to unsigned.
    const int value = element.GetAttrInt("range", -1);
    if (value < 0) {
        element.ReportError("Attribute \"range\" must not be negative");
        return false;
    }
    range = unsigned(value);
    // The finished picture may be missing; Layout only scatters when it is there.
    finishedPicture = LoadFieldPicture(context, "redy", this, true);
    pieceCount = 0;
    TiXmlElement* xml = element.GetElement();
    TiXmlElement* sosedi = xml ? xml->FirstChildElement("Sosedi") : nullptr;
    // Reads parts/01, parts/02 and so on, and stops at the first missing number. Pieces after a
    // gap are never loaded, and pieceCount ends as the last number read.
    for (int n = 1;; ++n) {
        const std::string pieceName = StrFormat("parts/%02d", n);
        MinigamePicture* picture = LoadFieldPicture(context, pieceName, this, true);
        if (!picture)
            break;
        piecePictures.push_back(picture);
        pieceCount = n;
        std::vector<int> numbers;
        if (sosedi) {
            // Attribute sNN of Sosedi lists the neighbours of piece NN; a missing attribute or a
            // missing Sosedi leaves the piece with no neighbours.
            const char* list = sosedi->Attribute(StrFormat("s%02d", n).c_str());
            if (list)
                StringToIntVector(list, numbers);
        }
        // operator[] makes an entry even when the list is empty. The relation is stored one way:
        // if s03 lists 2 and 4, parts/03 maps to parts/02 and parts/04, but not the other way
        // round.
        std::vector<std::string>& names = neighbours[pieceName];
        for (int k : numbers)
            names.push_back(StrFormat("parts/%02d", k));
    }
    MakeFreshParts();
    return true;
}

void QstFieldPuzzle::Layout()
{
    QstFieldMinigame::Layout();
    for (const std::unique_ptr<Part>& part : parts) {
        part->FitSize();
        // On the first layout, part positions are turned into field-relative ones by taking away
        // the field's position.
        if (!inFieldCoordinates)
            part->MoveTo(part->x - x, part->y - y);
        part->SetDragBounds(GetInnerArea());
    }
    // Converted and scattered once: a second layout leaves them alone.
    if (!inFieldCoordinates && !restored) {
        if (finishedPicture && finishedPicture->image) {
            // The area is the finished picture inset by 20 on each side: a 400x300 picture at
            // field-relative 100,50 gives a 360x260 area at 120,70.
            const Rect area(int(finishedPicture->x) - x + 20, int(finishedPicture->y) - y + 20,
                            finishedPicture->image->width - 40, finishedPicture->image->height - 40);
            for (const std::unique_ptr<Part>& part : parts)
                part->Scatter(area);
        }
    }
    // Set even when nothing was scattered, so later layouts never convert twice.
    inFieldCoordinates = true;
}

void QstFieldPuzzle::Update(float seconds)
{
    // Frees the parts retired during the last frame's handlers before the children update.
    retired.clear();
    QstFieldMinigame::Update(seconds);
}

Color QstFieldPuzzle::GetDrawColor() const
{
    const Color sceneColor = scene ? scene->color : Color::White;
    return MultiplyColors(sceneColor, ColorWithAlpha(alpha, Color::White));
}

void QstFieldPuzzle::OnTake(const Point&, ImgPart* part)
{
    auto it = FindPart(static_cast<Part*>(part));
    // The taken part goes to the end of the list, so FindJoin and the join loop check it last.
    // Splice keeps the same owning pointer.
    if (it != parts.end())
        parts.splice(parts.end(), parts, it);
    PlaySoundEffect("take_pic");
}

bool QstFieldPuzzle::OnDrop(ImgPart* part)
{
    OnDropPart(part);
    // Reports the drop as handled whether or not a join happened.
    return true;
}

bool QstFieldPuzzle::AreNeighbours(const ImgPart* dropped, const ImgPart* other) const
{
    // One piece of dropped that lists one piece of other is enough. Only dropped's lists are
    // checked, so a pair whose lists name each other only one way joins from one side only.
    for (const PuzzlePiece& p : dropped->pieces) {
        auto found = neighbours.find(p.name);
        if (found == neighbours.end())
            continue;
        for (const PuzzlePiece& q : other->pieces) {
            if (std::find(found->second.begin(), found->second.end(), q.name) != found->second.end())
                return true;
        }
    }
    return false;
}

QstFieldPuzzle::Part* QstFieldPuzzle::FindJoin(const Part* part, Point& offset) const
{
    for (const std::unique_ptr<Part>& c : parts) {
        if (c.get() == part)
            continue;
        // IsNear fills offset and is checked before the neighbour lists.
        if (part->IsNear(c.get(), range, offset) && AreNeighbours(part, c.get()))
            return c.get();
    }
    return nullptr;
}

QstFieldPuzzle::Part* QstFieldPuzzle::Join(Part* moved, Part* other, const Point& offset)
{
    // The anchored part never moves: the other one snaps onto it.
    Point snap = offset;
    // When only moved is locked, the two change roles so the unlocked part moves. The offset is
    // negated because it is now measured from the other part. When both or neither are locked,
    // nothing is swapped.
    if (moved->locked && !other->locked) {
        std::swap(moved, other);
        snap = Point(-offset.x, -offset.y);
    }
    Part* merged = NewPart();
    merged->InitMerged(this, moved, other, snap, rotationAllowed);
    // Retired only after InitMerged has read both parts.
    RetirePart(moved);
    RetirePart(other);
    return merged;
}

void QstFieldPuzzle::OnDropPart(ImgPart* droppedPart)
{
    if (finishing)
        return;
    auto* dropped = static_cast<Part*>(droppedPart);
    // A part retired earlier in the same frame is no longer listed and is ignored.
    if (FindPart(dropped) == parts.end())
        return;
    Point offset;
    Part* match = FindJoin(dropped, offset);
    if (!match)
        return;
    Part* group = Join(dropped, match, offset);
    // Pieces laid in their places before their neighbours came join the
    // group now; each snaps onto it (or the group onto the anchored one).
    for (bool joined = true; joined;) {
        joined = false;
        for (const std::unique_ptr<Part>& c : parts) {
            Point d;
            if (c.get() != group && c->IsNear(group, range, d) && AreNeighbours(group, c.get())) {
                group = Join(c.get(), group, d);
                joined = true;
                break;
            }
        }
    }
    // One part left means every piece has joined.
    if (parts.size() == 1)
        Win();
    // Played on every join, including the winning one.
    PlaySoundEffect("right_pic");
}

bool QstFieldPuzzle::SaveMinigameState(QstXmlElement& element)
{
    if (!QstFieldMinigame::SaveMinigameState(element))
        return false;
    QstXmlElement list(element.GetHandler(), &element, "Parts");
    // The Parts element is made even when the list is empty.
    list.EnsureExists();
    for (const std::unique_ptr<Part>& part : parts) {
        QstXmlElement one(element.GetHandler(), &list, "Part");
        part->Save(one);
    }
    return true;
}

bool QstFieldPuzzle::LoadMinigameState(QstXmlElement& element, bool* openedFlag)
{
    if (!QstFieldMinigame::LoadMinigameState(element, openedFlag))
        return false;
    TiXmlElement* xml = element.GetElement();
    TiXmlElement* saved = xml ? xml->FirstChildElement("Parts") : nullptr;
    // Without saved parts the fresh parts stay, and loading still succeeds.
    if (!saved)
        return true;
    // Read every part aside first: a damaged state (a piece missing, twice
    // or unknown, a value missing) is refused whole and the puzzle starts
    // afresh instead of losing pieces.
    std::vector<std::unique_ptr<Part>> loaded;
    std::multiset<std::string> seen;
    bool sound = true;
    QstXmlElement list(saved, element);
    // The loop stops at the first part that fails to load.
    for (TiXmlElement* child = saved->FirstChildElement("Part"); child && sound;
         child = child->NextSiblingElement("Part")) {
        QstXmlElement cursor(child, list);
        auto part = std::make_unique<Part>(this);
        if (!part->Load(cursor, piecePictures, mask, this, rotationAllowed)) {
            sound = false;
            break;
        }
        for (const PuzzlePiece& p : part->pieces)
            seen.insert(p.name);
        loaded.push_back(std::move(part));
    }
    if (sound) {
        // seen keeps duplicates, so its size counts every piece of every part. It must equal the
        // number of piece pictures, and no name may appear twice. With 5 pictures, saved pieces
        // 01,02,02,04,05 match the count but 02 appears twice, so they are refused.
        sound = seen.size() == piecePictures.size() && !loaded.empty();
        for (const std::string& pieceName : seen)
            sound = sound && seen.count(pieceName) == 1;
    }
    if (!sound) {
        ProcessLog::GetInstance()->LogInfo("Puzzle \"%s\": the saved parts are damaged; the puzzle starts afresh",
                                           name);
        // Not an error: the fresh parts stay, and restored stays false, so Layout still scatters
        // them.
        return true;
    }
    // The current parts are replaced only after the whole saved list has passed the checks.
    ClearParts();
    for (std::unique_ptr<Part>& part : loaded) {
        Part* p = part.get();
        AttachChild(p);
        parts.push_back(std::move(part));
        if (p->locked)
            LowerToBottom(p);
    }
    restored = true;
    // Saved positions are already field-relative, so Layout must neither convert nor scatter them.
    inFieldCoordinates = true;
    if (openedFlag)
        *openedFlag = true;
    return true;
}

} // namespace Quib
