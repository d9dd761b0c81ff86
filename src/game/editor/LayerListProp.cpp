/*
 * Shows a scene's layers as a tree of collapsible groups built from slash-separated names, in the
 * order of their indices. Each Group keeps its child rows in an index-keyed map for order, with
 * separate owning maps for layers and subgroups. When a new entry falls inside an existing group's
 * index range, that group is split so rows stay in index order. A back widget inside a fixed
 * 300-pixel viewport draws the tree and routes mouse events to it, the scrollbar moves the back,
 * and the list keeps one selected and one hovered row.
 */
#include "src/game/editor/LayerListProp.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "src/GameResources.h"
#include "src/game/editor/QstSceneEditor.h"

#include <algorithm>

namespace Quib {

namespace LayerListPropRoutines {

int RowHeight()
{
    // Falls back to 16 pixels while the font is not loaded.
    return FONT_CORBEL ? FONT_CORBEL->Height() : 16;
}

Elem::Elem(Group* parentGroup, LayerListProp* rowListener, const std::u16string& rowPath,
           const std::u16string& rowName, int rowIndex)
    : parent(parentGroup), index(rowIndex), listener(rowListener), name(rowName), path(rowPath)
{
}

void Elem::Layout(int newX, int newY, int newWidth)
{
    x = newX;
    y = newY;
    width = newWidth;
    // Position is set first because a group's Measure lays its rows out from its own x and y.
    height = Measure();
}

// --- Layer ---

int Layer::Measure()
{
    return RowHeight();
}

void Layer::Draw(Graphics& g)
{
    if (selected) {
        g.color = Color(0xff555599u);
        g.FillRectangle(x, y, width, height);
    }
    g.font = FONT_CORBEL;
    g.color = hovered ? Color(0xffaaaaaau) : Color(0, 0, 0, 255);
    g.DrawText(name, x, y + (FONT_CORBEL ? FONT_CORBEL->Ascent() : 0));
}

Layer* Layer::HitTest(int px, int py)
{
    return Contains(px, py) ? this : nullptr;
}

bool Layer::MouseDown(int px, int py, int, int)
{
    if (!Contains(px, py))
        return false;
    listener->Select(this);
    return true;
}

bool Layer::MouseMove(int px, int py)
{
    if (!Contains(px, py))
        return false;
    listener->SetHover(this);
    return true;
}

// --- Group ---

int Group::Measure()
{
    int total = 0;
    const int rowHeight = RowHeight();
    // The root has no parent and no header, so its rows start at its top; a shown header takes one
    // row and centres a 12-pixel toggle box in it, row height 20 giving boxY = y + 4.
    if (parent && headerShown) {
        total = rowHeight;
        boxX = x;
        boxY = y + (rowHeight - 12) / 2;
        boxWidth = 12;
        boxHeight = 12;
    }
    if (expanded) {
        for (auto& [i, row] : rows) {
            // Children are indented 10 pixels and stacked; a collapsed group measures only its
            // header.
            row->Layout(x + 10, y + total, width - 10);
            total += row->height;
        }
    }
    return total;
}

void Group::Draw(Graphics& g)
{
    if (parent && headerShown) {
        g.colorizeImages = true;
        g.color = Color(0xff858585u);
        Point corners[3];
        // Expanded draws a triangle pointing down, collapsed one pointing right.
        if (expanded) {
            corners[0] = Point(boxX, boxY);
            corners[1] = Point(boxX + boxWidth, boxY);
            corners[2] = Point(boxX + boxWidth / 2, boxY + boxHeight);
        } else {
            corners[0] = Point(boxX, boxY);
            corners[1] = Point(boxX, boxY + boxHeight);
            corners[2] = Point(boxX + boxWidth, boxY + boxHeight / 2);
        }
        g.FillPolygon(corners, 3);
        g.color = textColor;
        g.font = FONT_CORBEL;
        g.DrawText(name, boxX + boxWidth + 2, y + (FONT_CORBEL ? FONT_CORBEL->Ascent() : 0));
    }
    if (expanded)
        for (auto& [i, row] : rows)
            row->Draw(g);
}

Layer* Group::HitTest(int, int)
{
    return nullptr;
}

bool Group::MouseDown(int px, int py, int button, int clicks)
{
    if (!Contains(px, py))
        return false;
    // A press on the toggle box flips the group before any row is asked.
    if (parent && headerShown && px >= boxX && py >= boxY && px < boxX + boxWidth && py < boxY + boxHeight) {
        SetExpanded(!expanded);
        return true;
    }
    if (expanded)
        for (auto& [i, row] : rows)
            if (row->MouseDown(px, py, button, clicks))
                return true;
    return false;
}

bool Group::MouseMove(int px, int py)
{
    if (!Contains(px, py) || !expanded)
        return false;
    for (auto& [i, row] : rows)
        if (row->MouseMove(px, py))
            return true;
    return false;
}

void Group::SetExpanded(bool value)
{
    if (value == expanded)
        return;
    expanded = value;
    // Expanding or collapsing moves every later row, so the whole list is laid out again.
    if (listener)
        listener->RelayoutRows();
}

Layer* Group::AddLayer(std::unique_ptr<Layer> layer)
{
    Layer* row = layer.get();
    row->parent = this;
    // rows keeps every child by index for order and layout; layers and groups own them.
    rows[row->index] = row;
    layers[row->index] = std::move(layer);
    return row;
}

Group* Group::AddGroup(std::unique_ptr<Group> group)
{
    Group* row = group.get();
    rows[row->index] = row;
    groups[row->index] = std::move(group);
    return row;
}

int Group::LastIndex() const
{
    // An empty group ends at its own index.
    if (rows.empty())
        return index;
    int last = rows.rbegin()->first;
    // The last subgroup may hold indices beyond the highest key here, so its own last index is
    // taken when larger.
    if (!groups.empty())
        last = std::max(last, groups.rbegin()->second->LastIndex());
    return last;
}

// The subgroup of g with the greatest index not above at, when no other row of g lies between it
// and at; kept when its name matches or at lies before its last index. With group 2 ending at 5
// and a row at 6, at 4 finds the group and at 7 finds nothing.
Group* Group::FindGroupAt(Group* g, const std::u16string& wanted, int at)
{
    auto it = g->groups.upper_bound(at);
    if (it == g->groups.begin())
        return nullptr;
    Group* found = std::prev(it)->second.get();
    auto next = g->rows.upper_bound(found->index);
    if (next != g->rows.end() && next->first < at)
        return nullptr;
    if (found->name == wanted)
        return found;
    return at < found->LastIndex() ? found : nullptr;
}

// Cuts h at index at into a new group with h's path and name, taking every subgroup and layer from
// newIndex on. A subgroup of h containing at is split first, recursively, and its tail becomes the
// new group's first child; else newIndex is the first row key above at, or one past h's last
// index.
std::unique_ptr<Group> Group::SplitAt(Group* h, const std::u16string& prefix, const std::u16string& splitName,
                                      int at)
{
    std::unique_ptr<Group> inner;
    int newIndex;
    if (Group* child = FindGroupAt(h, splitName, at)) {
        inner = SplitAt(child, prefix + splitName + u"/", child->name, at);
        newIndex = inner->index;
    } else {
        auto above = h->rows.upper_bound(at);
        newIndex = above != h->rows.end() ? above->first : h->LastIndex() + 1;
    }
    auto made = std::make_unique<Group>(h, h->listener, h->path, h->name, newIndex);
    if (inner)
        made->AddGroup(std::move(inner));
    // Moved subgroups need their parent reset here; AddLayer resets a layer's parent itself.
    for (auto it = h->groups.lower_bound(newIndex); it != h->groups.end();) {
        it->second->parent = made.get();
        made->AddGroup(std::move(it->second));
        h->rows.erase(it->first);
        it = h->groups.erase(it);
    }
    for (auto it = h->layers.lower_bound(newIndex); it != h->layers.end();) {
        made->AddLayer(std::move(it->second));
        h->rows.erase(it->first);
        it = h->layers.erase(it);
    }
    return made;
}

// Walks the path one segment at a time at index at. A covering group of the same name is entered;
// a covering group of another name is split so the new group sits between its halves. Layers A/x
// at 0, B at 1 and A/z at 2 give group A, layer B, then a second group A.
Group* Group::GetOrCreatePath(Group* g, const std::u16string& prefix, const std::u16string& rest, int at)
{
    const size_t slash = rest.find(u'/');
    if (slash != std::u16string::npos) {
        const std::u16string segment = rest.substr(0, slash);
        const std::u16string remainder = rest.substr(slash + 1);
        Group* found = FindGroupAt(g, segment, at);
        if (found && found->name == segment)
            return GetOrCreatePath(found, prefix + segment + u"/", remainder, at);
        if (found)
            g->AddGroup(SplitAt(found, prefix, found->name, at));
        Group* made = g->AddGroup(std::make_unique<Group>(g, g->listener, prefix + segment + u"/", segment, at));
        if (remainder.empty())
            return made;
        return GetOrCreatePath(made, prefix + segment + u"/", remainder, at);
    }
    // The last segment names the layer, so only a group whose range covers at is split, keeping
    // the layer out of a neighbouring group.
    if (!rest.empty())
        if (Group* found = FindGroupAt(g, std::u16string(), at))
            g->AddGroup(SplitAt(found, prefix, found->name, at));
    return g;
}

// --- PropertyListBack ---

PropertyListBack::PropertyListBack(LayerListProp* owner) : list(owner) {}

void PropertyListBack::Draw(Graphics& g)
{
    // The root lays rows out in the back's own coordinates, so scrolling only has to move the
    // back.
    list->Root()->Draw(g);
}

void PropertyListBack::OnMouseDownButton(int px, int py, int button, int count)
{
    // A press on no row clears the selection.
    if (!list->Root()->MouseDown(px, py, button, count))
        list->Select(nullptr);
}

void PropertyListBack::OnMouseMove(int px, int py)
{
    // Moving over no row clears the hover.
    if (!list->Root()->MouseMove(px, py))
        list->SetHover(nullptr);
}

void PropertyListBack::OnMouseLeave()
{
    list->SetHover(nullptr);
}

} // namespace LayerListPropRoutines

using namespace LayerListPropRoutines;

LayerListProp::LayerListProp(RowDelegate first, RowDelegate second, RowDelegate third)
    : PropertyBlock(u"Layers", false, true)
{
    // The root is always expanded and has no header, so top-level rows start at the list's top.
    root = std::make_unique<Group>(nullptr, this, u"/", std::u16string(), 0);
    root->expanded = true;
    root->headerShown = false;
    viewport = std::make_unique<Widget>();
    back = std::make_unique<PropertyListBack>(this);
    // The back is the viewport's child; scrolling moves it inside the viewport.
    viewport->AttachChild(back.get());
    AttachChild(viewport.get());
    scrollbar = std::make_unique<ScrollbarWidget>(this);
    AttachChild(scrollbar.get());
    delegates[0] = std::move(first);
    delegates[1] = std::move(second);
    delegates[2] = std::move(third);
}

LayerListProp::~LayerListProp()
{
    // The back leaves the viewport before the viewport goes.
    back.reset();
    viewport.reset();
    scrollbar.reset();
    root.reset();
}

void LayerListProp::AddLayer(const std::u16string& path, int index)
{
    const size_t slash = path.rfind(u'/');
    // The row shows the last path segment: 'Bg/Sky' shows 'Sky', and a name without a slash shows
    // itself.
    const std::u16string rowName = slash == std::u16string::npos ? path : path.substr(slash + 1);
    Group* group = Group::GetOrCreatePath(root.get(), std::u16string(), path, index);
    group->AddLayer(std::make_unique<Layer>(group, this, path, rowName, index));
}

void LayerListProp::FillFromScene(QstSceneEditor* editor)
{
    if (!editor)
        return;
    const std::vector<PsdLayerInfo>& entries = editor->loadContext.layers;
    for (size_t i = 0; i < entries.size(); ++i)
        AddLayer(std::u16string(entries[i].name.begin(), entries[i].name.end()), int(i));
    // Before the first layout the width is unknown, so the rows wait for LayoutAll.
    if (laidOut)
        RelayoutRows(width);
}

void LayerListProp::Select(Layer* row)
{
    // Only one row is marked at a time; the old mark is cleared first, and null clears the
    // selection.
    if (selected)
        selected->selected = false;
    selected = row;
    if (selected)
        selected->selected = true;
}

void LayerListProp::SetHover(Layer* row)
{
    if (hovered)
        hovered->hovered = false;
    hovered = row;
    if (hovered)
        hovered->hovered = true;
}

void LayerListProp::RelayoutRows(int newWidth)
{
    root->Layout(0, 0, newWidth);
    // The back is 20 pixels narrower, leaving room for the scrollbar, and as tall as the whole
    // tree.
    back->SetBounds(0, 0, newWidth - 20, root->height);
    // The page is the viewport's fixed 300 pixels and the range the tree's height.
    scrollbar->SetPageSize(300);
    scrollbar->SetMaxValue(back->height);
}

void LayerListProp::LayoutAll(int newX, int newY, int newWidth)
{
    RelayoutRows(newWidth);
    // The header's height is known only after the block's own layout.
    PropertyBlock::LayoutAll(newX, newY, newWidth);
    viewport->SetBounds(0, topMargin, newWidth - 20, 300);
    scrollbar->ResizeScrollbar(viewport->x + viewport->width, topMargin, 20, 300);
    // Reserves the 300-pixel viewport plus 2 pixels below the header, so the second base layout
    // gives the block room for it.
    bottomMargin = 302;
    PropertyBlock::LayoutAll(newX, newY, newWidth);
}

void LayerListProp::OnScroll(int, double value)
{
    // A scroll value moves the back up by as many pixels; 40 puts it at y -40.
    back->MoveTo(back->x, -int(value));
}

} // namespace Quib
