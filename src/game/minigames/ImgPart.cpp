/*
 * Implements a draggable jigsaw part made of one or more pieces. Each piece keeps its home
 * position in the solved picture and a float offset inside the part's upright frame. The part
 * holds an integer position, a size and an orientation in quarter turns (0 to 3). Drawing, hit
 * tests and origin lookups all map between the rotated on-screen frame and the upright frame the
 * offsets live in. A merge (InitMerged, then TakePieces for each source) rebases every offset onto
 * the new part's bounds. Save and Load write and read the pieces as "P" children, plus the part's
 * position and lock flag.
 */
#include "src/game/minigames/ImgPart.h"

#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/quest/QstPixelAlpha.h"
#include "src/game/quest/QstXmlElement.h"

#include <cmath>
#include <tinyxml.h>

namespace Quib {

namespace {

// A quarter turn in radians; Draw multiplies it by orientation.
constexpr float kHalfPi = 1.5707964f;

// Image size of a piece, or 0 when it has no picture or image, so FitSize and AcceptsPoint's
// callers cope with pictures that did not load.
int ImageW(const PuzzlePiece& p) { return p.picture && p.picture->image ? p.picture->image->width : 0; }
int ImageH(const PuzzlePiece& p) { return p.picture && p.picture->image ? p.picture->image->height : 0; }

} // namespace

ImgPart::ImgPart()
{
    width = 0;
    height = 0;
}

void ImgPart::InitFromPicture(QstFieldPuzzle* field, MinigamePicture* picture, const std::string& pieceName,
                              bool canRotate)
{
    owner = field;
    PuzzlePiece piece;
    piece.picture = picture;
    piece.name = pieceName;
    piece.homeX = picture ? picture->x : 0.0f;
    piece.homeY = picture ? picture->y : 0.0f;
    // The part takes the whole-pixel part of the home position and the piece keeps only the
    // fraction as its offset. For example, home 12.75 gives part x 12 and piece x 0.75, so
    // sub-pixel placement survives the integer widget position.
    x = int(piece.homeX);
    y = int(piece.homeY);
    piece.x = piece.homeX - float(x);
    piece.y = piece.homeY - float(y);
    pieces.push_back(piece);
    rotatable = canRotate;
}

void ImgPart::FitSize()
{
    // A size already set, by a merge's bounds or otherwise, is kept; only a zero width or height
    // leads to the fit.
    if (width != 0 && height != 0)
        return;
    Rect r;
    bool any = false;
    for (const PuzzlePiece& p : pieces) {
        const Rect pr(int(p.x), int(p.y), ImageW(p), ImageH(p));
        // The first piece seeds the rectangle and later ones widen it by union.
        r = any ? r.Union(pr) : pr;
        any = true;
    }
    // Only the union's width and height are taken; its x and y are not used.
    width = r.width;
    height = r.height;
}

void ImgPart::Draw(Graphics& g)
{
    // Without an owner there is no colour or frame to draw against, so nothing is drawn.
    if (!owner)
        return;
    g.color = owner->GetDrawColor();
    g.colorizeImages = true;
    // The inner area is the owner's size less 20 pixels at each side and the frame bands plus 25
    // pixels at top and bottom. It is set as the drag bounds on every draw, so a change in the
    // owner's size takes effect at once.
    const Rect inner(20, owner->frameTop + 25, owner->width - 40, owner->height - owner->frameTop - owner->frameBottom - 50);
    SetDragBounds(inner);
    // The graphics stands at the part; the clip is cut to the inner area.
    const Rect clip = Rect(x, y, width, height).Intersection(inner);
    // The clip is given relative to the part, since the graphics origin stands at the part's x and
    // y.
    g.NarrowClip(clip.x - x, clip.y - y, clip.width, clip.height);
    const float angle = float(orientation) * kHalfPi;
    for (const PuzzlePiece& p : pieces) {
        if (!p.picture || !p.picture->image)
            continue;
        const int iw = ImageW(p);
        const int ih = ImageH(p);
        const int px = int(p.x);
        const int py = int(p.y);
        DrawTransform t;
        t.Rotate(angle);
        // Odd orientations lay the image on its side, so the half-size offset uses its height for
        // x and its width for y.
        if (orientation % 2 == 1)
            t.Translate(float(ih / 2), float(iw / 2));
        else
            t.Translate(float(iw / 2), float(ih / 2));
        // Places a piece's upright offset into the rotated part, where width and height are the
        // part's current, already swapped size. With orientation 1, a piece at (px, py) lands at
        // (py, height - px - iw); for example, height 200, px 30 and iw 50 put it at y 120.
        switch (orientation) {
        case 1: t.Translate(float(py), float(height - px - iw)); break;
        case 2: t.Translate(float(width - px - iw), float(height - py - ih)); break;
        case 3: t.Translate(float(width - py - ih), float(px)); break;
        default: t.Translate(float(px), float(py)); break;
        }
        g.DrawImageWithTransformRounded(p.picture->image.get(), t, 0.0f, 0.0f);
    }
    // Tinting is switched off again so later draws are not coloured.
    g.colorizeImages = false;
}

// Maps the point back into the upright frame, the inverse of Draw's placement. The point hits when
// any piece's alpha there exceeds 5, so clear corners of a piece do not catch clicks.
bool ImgPart::AcceptsPoint(int px, int py)
{
    int ux = px;
    int uy = py;
    switch (orientation) {
    case 1: ux = height - py; uy = px; break;
    case 2: ux = width - px; uy = height - py; break;
    case 3: ux = py; uy = width - px; break;
    default: break;
    }
    for (const PuzzlePiece& p : pieces) {
        if (p.picture && PictureAlphaAt(p.picture->image.get(), int(float(ux) - p.x), int(float(uy) - p.y)) > 5)
            return true;
    }
    return false;
}

void ImgPart::RotateQuarter()
{
    // Turns about the part's centre: shifting x by half the width-height difference and y the
    // other way keeps the centre fixed while the sides swap. For example, 100x40 at (0,0) becomes
    // 40x100 at (30,-30), with the centre still at (50,20). An odd difference loses half a pixel
    // to integer division.
    orientation = (orientation + 1) % 4;
    const int d = (width - height) / 2;
    x += d;
    y -= d;
    std::swap(width, height);
}

void ImgPart::OnMouseDown(int px, int py, ClickCode code)
{
    Widget::OnMouseDown(px, py, code);
    // A right click turns an unlocked, rotatable part, then reports it to the owner through the
    // same call a drop uses.
    if (code == CLICK_RIGHT && !locked && rotatable) {
        RotateQuarter();
        if (owner)
            owner->OnDropPart(this);
    }
}

void ImgPart::Lock()
{
    // Locking also stops dragging; Load and InitMerged set the same pair.
    locked = true;
    SetDraggable(false);
}

// Uses the first piece: its offset minus its home position gives the solved picture's origin
// relative to the upright part. That vector is then rotated into the current frame as Draw does.
// For example, home (120,80) with offset (0,0) at orientation 0 gives (x-120, y-80), so correctly
// joined parts share one origin.
Point ImgPart::GetOrigin() const
{
    // With no pieces, the part's own position stands in.
    if (pieces.empty())
        return Point(x, y);
    const PuzzlePiece& p = pieces.front();
    const int dx = int(p.x - p.homeX);
    const int dy = int(p.y - p.homeY);
    switch (orientation) {
    case 1: return Point(x + dy, y + height - dx);
    case 2: return Point(x + width - dx, y + height - dy);
    case 3: return Point(x + width - dy, y + dx);
    default: return Point(x + dx, y + dy);
    }
}

bool ImgPart::IsNear(const ImgPart* other, unsigned joinRange, Point& offset) const
{
    // Parts at different orientations never join.
    if (!other || other->orientation != orientation)
        return false;
    const Point a = GetOrigin();
    const Point b = other->GetOrigin();
    // The squares are taken in 64 bits so far-apart parts and large ranges cannot overflow. The
    // test is strict, so a distance equal to the range fails.
    const int64_t dx = int64_t(a.x) - b.x;
    const int64_t dy = int64_t(a.y) - b.y;
    const int64_t r = int64_t(joinRange);
    if (dx * dx + dy * dy >= r * r)
        return false;
    // The offset is this part's origin minus the other's; InitMerged subtracts it from the dropped
    // part to line their origins up.
    offset = Point(int(dx), int(dy));
    return true;
}

// Builds a new part from two: the dropped one is aligned to the other, the bounds become the union
// of both, and each source's pieces are copied and rebased. The sources keep their own pieces.
void ImgPart::InitMerged(QstFieldPuzzle* field, ImgPart* dropped, ImgPart* other, const Point& offset,
                         bool canRotate)
{
    owner = field;
    orientation = dropped->orientation;
    locked = dropped->locked || other->locked;
    // A merge with any locked part is locked too and sent to the bottom of its parent.
    if (locked) {
        SetDraggable(false);
        if (parent)
            parent->LowerToBottom(this);
    }
    // The move must come before the union so the bounds use the aligned position.
    dropped->MoveTo(dropped->x - offset.x, dropped->y - offset.y);
    SetBoundsRect(Rect(dropped->x, dropped->y, dropped->width, dropped->height)
                      .Union(Rect(other->x, other->y, other->width, other->height)));
    TakePieces(dropped);
    TakePieces(other);
    rotatable = canRotate;
}

// Rebases each piece from the source part's frame into this one's, so this part's orientation must
// already equal the source's. The offset is split into whole pixels and a fraction, the shift is
// applied in whole pixels, and the fraction is carried over unchanged. At orientation 0, a source
// at (50,10) and this part at (30,10) move a piece at 5.5 to 25.5. Rotated cases measure from the
// far edges, because the upright origin sits at another corner on screen.
void ImgPart::TakePieces(const ImgPart* s)
{
    for (const PuzzlePiece& src : s->pieces) {
        PuzzlePiece p = src;
        const float c = float(int(src.x));
        const float gy = float(int(src.y));
        const float fx = src.x - c; // keep the fractions
        const float fy = src.y - gy;
        switch (orientation) {
        case 1:
            p.x = c - float(s->y + s->height - y - height) + fx;
            p.y = gy + float(s->x - x) + fy;
            break;
        case 2:
            p.x = c - float(s->x + s->width - x - width) + fx;
            p.y = gy - float(s->y + s->height - y - height) + fy;
            break;
        case 3:
            p.x = c + float(s->y - y) + fx;
            p.y = gy - float(s->x + s->width - x - width) + fy;
            break;
        default:
            p.x = c + float(s->x - x) + fx;
            p.y = gy + float(s->y - y) + fy;
            break;
        }
        pieces.push_back(p);
    }
}

void ImgPart::Scatter(const Rect& r)
{
    // Locked parts stay where they are.
    if (locked)
        return;
    // x is drawn between r.x and r.x + r.width - width, and y likewise. Rotatable parts then take
    // 0 to 3 random quarter turns.
    x = int(RandomFloat(float(r.x), float(r.x + r.width - width)));
    y = int(RandomFloat(float(r.y), float(r.y + r.height - height)));
    if (rotatable) {
        const uint32_t turns = MersenneNext() % 4;
        for (uint32_t i = 0; i < turns; ++i)
            RotateQuarter();
    }
}

// Each piece becomes a "P" child with its name, home position and offset; the part's position and
// lock state go on the element itself. Orientation and size are not written.
void ImgPart::Save(QstXmlElement& element) const
{
    element.EnsureExists();
    for (const PuzzlePiece& p : pieces) {
        QstXmlElement piece(element.GetHandler(), &element, "P");
        piece.SetAttr(p.name, "name");
        SetAttrFloat(piece, "start_x", p.homeX);
        SetAttrFloat(piece, "start_y", p.homeY);
        SetAttrFloat(piece, "x", p.x);
        SetAttrFloat(piece, "y", p.y);
    }
    element.SetAttrInt("x", x);
    element.SetAttrInt("y", y);
    element.SetAttrBool("is_complete", locked);
}

// Any missing or non-finite number, an unknown piece name or an empty part makes it return false.
// Pieces read before the failure stay in the vector.
bool ImgPart::Load(QstXmlElement& element, const std::vector<MinigamePicture*>& piecePictures,
                   const std::string& mask, QstFieldPuzzle* field, bool canRotate)
{
    owner = field;
    TiXmlElement* xml = element.GetElement();
    if (!xml)
        return false;
    for (TiXmlElement* child = xml->FirstChildElement("P"); child; child = child->NextSiblingElement("P")) {
        QstXmlElement cursor(child, element);
        PuzzlePiece p;
        if (!cursor.GetAttr("name", p.name))
            return false;
        if (!cursor.GetAttrFloatOpt("start_x", p.homeX) || !cursor.GetAttrFloatOpt("start_y", p.homeY) ||
            !cursor.GetAttrFloatOpt("x", p.x) || !cursor.GetAttrFloatOpt("y", p.y))
            return false;
        if (!std::isfinite(p.homeX) || !std::isfinite(p.homeY) || !std::isfinite(p.x) || !std::isfinite(p.y))
            return cursor.ReportError("Bad piece position"), false;
        // The picture is matched by the mask plus the piece name; if several match, the last one
        // wins.
        for (MinigamePicture* picture : piecePictures) {
            if (picture && picture->name == mask + p.name)
                p.picture = picture;
        }
        if (!p.picture)
            return cursor.ReportError("Unknown piece \"" + p.name + "\""), false;
        pieces.push_back(p);
    }
    if (pieces.empty())
        return element.ReportError("A part without pieces"), false;
    // Positions may lie left of or above the field: signed.
    if (!element.HasAttr("x") || !element.HasAttr("y")) {
        // Reads the absent attribute, asking for y when x exists and for x otherwise, so the
        // missing one is the one named.
        element.GetAttrText(element.HasAttr("x") ? "y" : "x", true);
        return false;
    }
    x = element.GetAttrInt("x", 0);
    y = element.GetAttrInt("y", 0);
    bool complete = false;
    if (!element.GetAttrBoolOpt("is_complete", complete))
        return false;
    // Orientation is not read, so it keeps whatever value the part already has.
    locked = complete;
    SetDraggable(!locked);
    rotatable = canRotate;
    return true;
}

} // namespace Quib
