/*
 * Builds and runs the journal popup. On opening it reads the journal's stored records and page,
 * lays out the frame, buttons, side rectangles and page designs from the notebook picture, and
 * expands each record into one or more text pages that alternate left and right. After BuildPages,
 * page is the even index of the left page of the shown spread; the arrow buttons step it by two,
 * and the destructor writes it back. AddRecordTo appends a record to a stored journal and sets the
 * page so the new record opens, and Update removes the popup once its closing animation ends.
 */
#include "src/game/quest/QstBook.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstBookRecord.h"
#include "src/game/quest/QstScene.h"
#include "src/ui/DarkBack.h"
#include "src/ui/PopupAnimation.h"
#include "src/ui/ScaleButton.h"

#include <algorithm>
#include <cstdlib>

namespace Quib {

namespace {

// Pages a record may span; the text table is finite, this only bounds a
// damaged one.
constexpr int kMaxRecordPages = 100;

bool JournalHasText(const std::string& section, const std::string& key)
{
    // Tells whether the language document has that key; the page-counting loops stop at the first
    // missing one.
    return const_cast<IniDocumentW&>(Lang::Instance().Document()).Contains(section, key);
}

Rect LayerRect(PsdPicture* layout, const std::string& name)
{
    // Stays default-constructed when there is no layout.
    Rect r;
    if (layout)
        layout->GetLayerRect(r, name, false);
    return r;
}

} // namespace

QstBook::QstBook(const std::string& journalName, DarkBack* back, PsdPicture* layoutPicture)
    : name(journalName), backdrop(back)
{
    // Without a given picture the shared notebook picture is used; BuildPages logs and builds
    // nothing when both are missing.
    layout = layoutPicture;
    if (!layout) {
        if (GameControllerCommon* common = GameControllerCommon::Existing())
            layout = common->GetSharedPicture(GameControllerCommon::PICTURE_NOTEBOOK);
    }
    zOrder = kZOrder;
    BuildPages();
}

QstBook::~QstBook()
{
    if (NotebookEntry* entry = GetJournalEntry(name)) {
        QstBookRecord record;
        // Only the page is changed, so the saved records and the new flag are kept from the stored
        // entry.
        record.Read(*entry);
        record.page = page;
        record.Write(*entry);
    }
    DetachAllChildren(true, false);
}

std::string QstBook::StyleOf(const std::string& journalName)
{
    // The style names both the language section of the texts and the folder prefix in the layout.
    return journalName == "boat" ? "book_old" : "book_new";
}

std::vector<int> QstBook::TakeRecordNumbers()
{
    std::vector<int> recordNumbers;
    if (NotebookEntry* entry = GetJournalEntry(name)) {
        QstBookRecord record;
        record.Read(*entry);
        page = record.page;
        // Opening the book clears the new flag and picks up the page saved on the last close.
        record.isNew = false;
        record.Write(*entry);
        for (const auto& [id, count] : record.entries)
            recordNumbers.push_back(std::atoi(id.c_str()));
    }
    return recordNumbers;
}

void QstBook::ReadFrameAndBack(const std::string& prefix)
{
    Rect bounds;
    if (PsdPictureLayer* frameLayer = layout->FindLayer("frame")) {
        frame = frameLayer->image;
        bounds = LayerRect(layout, "frame");
    }
    // SetBounds comes first because every later layer position is made relative to x and y; with
    // no frame layer the bounds stay default.
    SetBounds(bounds.x, bounds.y, bounds.width, bounds.height);

    if (PsdPictureLayer* backLayer = layout->FindLayer(prefix + "_back")) {
        back = backLayer->image;
        backX = backLayer->x - x;
        backY = backLayer->y - y;
    }
}

void QstBook::CreateButtons()
{
    const Color ink(kInkColor);
    // From the layout's place to the book's.
    const auto place = [this](std::unique_ptr<ScaleButton> made) {
        made->MoveTo(made->x - x, made->y - y);
        made->homeX -= x;
        made->homeY -= y;
        ScaleButton* button = AdoptChild(std::move(made));
        AnimatePopupButton(*this, button, progress);
        return button;
    };
    // Ids 0, 1 and 2 are the ones ButtonDepress handles as close, previous and next.
    closeButton = place(CreateScaleButton(*layout, 0, "buttons/close/close_in", "buttons/close/close_ac", this,
                                          Lang::Instance()("Interface", "close"), ink));
    leftButton = place(CreateScaleButton(*layout, 1, "buttons/arrow_left/arrow_left_in",
                                         "buttons/arrow_left/arrow_left_ac", this, u"", ink));
    rightButton = place(CreateScaleButton(*layout, 2, "buttons/arrow_right/arrow_right_in",
                                          "buttons/arrow_right/arrow_right_ac", this, u"", ink));
}

void QstBook::ReadSideRects()
{
    const char* sides[2] = {"left", "right"};
    for (int s = 0; s < 2; ++s) {
        // Index 0 holds the left page and 1 the right, read from layers such as date_left or
        // text_right.
        Rect* targets[3] = {&dateRects[s], &textRects[s], &numberRects[s]};
        const char* kinds[3] = {"date_", "text_", "number_"};
        for (int k = 0; k < 3; ++k) {
            *targets[k] = LayerRect(layout, std::string(kinds[k]) + sides[s]);
            targets[k]->x -= x;
            targets[k]->y -= y;
        }
    }
}

void QstBook::ReadPageImages(const std::string& prefix)
{
    // Draw picks a design by page index modulo 4, so page index 5 uses pages/1/2 again.
    const char* pageNames[4] = {"pages/1/1", "pages/1/2", "pages/2/1", "pages/2/2"};
    for (int i = 0; i < 4; ++i) {
        if (PsdPictureLayer* layer = layout->FindLayer(prefix + pageNames[i])) {
            pageImages[i] = layer->image;
            pageX[i] = layer->x - x;
            pageY[i] = layer->y - y;
        }
    }
}

void QstBook::AddRecordPages(int n, const std::string& prefix)
{
    Lang& lang = Lang::Instance();
    // Record 3 reads the keys rec03, rec03_1, rec03_2 and so on in the style's section, stopping
    // before the first missing key or after kMaxRecordPages pages.
    const std::string recordKey = StrFormat("rec%02d", n);
    for (int j = 0; j < kMaxRecordPages; ++j) {
        QstBookPage sheet;
        // The side follows the total page count so far, so a record may start on either side.
        const int side = int(pages.size() % 2);
        sheet.textRect = textRects[side];
        if (j == 0)
            sheet.head = lang(style, StrFormat("head%02d", n));
        sheet.text = lang(style, j == 0 ? recordKey : recordKey + StrFormat("_%d", j));
        // Only a record's first page can carry a note picture.
        PsdPictureLayer* note = j == 0 ? layout->FindLayer(prefix + StrFormat("records/note_%02d", n)) : nullptr;
        if (note) {
            // The note layer sits at the left page's place in the layout; dx and dy move it to the
            // page's actual side and into book coordinates. Example: left text x 50, right text x
            // 450 and book x 100 give dx 300 on a right page.
            const int dx = textRects[side].x - textRects[0].x - x;
            const int dy = textRects[side].y - textRects[0].y - y;
            sheet.note = note->image;
            sheet.noteX = note->x + dx;
            sheet.noteY = note->y + dy;
            const std::string noteText = prefix + StrFormat("records/note_%02d_text", n);
            if (layout->FindLayer(noteText)) {
                sheet.textRect = LayerRect(layout, noteText);
                sheet.textRect.x += dx;
                sheet.textRect.y += dy;
            } else {
                // Without a text layer for the note, the text starts 10 units under the note and
                // keeps its old bottom edge, with the height not going below zero.
                const int bottom = sheet.textRect.y + sheet.textRect.height;
                sheet.textRect.y = sheet.noteY + (note->image ? note->image->height : 0) + 10;
                sheet.textRect.height = std::max(0, bottom - sheet.textRect.y);
            }
        }
        pages.push_back(std::move(sheet));
        if (!JournalHasText(style, recordKey + StrFormat("_%d", j + 1)))
            break;
    }
}

void QstBook::BuildPages()
{
    const std::vector<int> recordNumbers = TakeRecordNumbers();
    style = StyleOf(name);
    const std::string prefix = style + "/";
    pages.clear();

    if (!layout) {
        QUIB_LOG_ERROR("The journal \"%s\" has no layout (data/gui/notebook/)", name);
        return;
    }

    ReadFrameAndBack(prefix);
    CreateButtons();
    ReadSideRects();
    ReadPageImages(prefix);
    for (int n : recordNumbers)
        AddRecordPages(n, prefix);
    // Clamping and then rounding down to even makes the spread start on a left page: with 5 pages
    // a stored page 7 becomes 4, and a stored 3 becomes 2.
    page = std::clamp(page, 0, std::max(0, int(pages.size()) - 1));
    page -= page % 2;
}

bool QstBook::AddRecordTo(const std::string& journalName, const std::string& recordId)
{
    if (!QstBookRecord::IsStorableId(recordId)) {
        QUIB_LOG_ERROR("Journal record \"%s\" not added: not a record id", recordId);
        return false;
    }
    NotebookEntry* entry = GetJournalEntry(journalName);
    if (!entry)
        return false;
    QstBookRecord record;
    record.Read(*entry);
    if (record.Has(recordId))
        return false;
    if (record.entries.size() >= QstBookRecord::kMaxRecords) {
        QUIB_LOG_ERROR("The journal \"%s\" is full; record \"%s\" not added", journalName, recordId);
        return false;
    }
    // firstPage ends as the one-based number of the new record's first page, one past all the
    // pages of earlier records.
    int firstPage = 1;
    for (const auto& e : record.entries)
        firstPage += e.second;

    const std::string style = StyleOf(journalName);
    const int n = std::atoi(recordId.c_str());
    int count = 1;
    // Counts pages the same way AddRecordPages does: 1 for rec07 alone, 3 when rec07_1 and rec07_2
    // exist.
    while (count < kMaxRecordPages && JournalHasText(style, StrFormat("rec%02d_", n) + StrFormat("%d", count)))
        ++count;
    record.entries.emplace_back(recordId, count);

    // Picks the spread that holds the new record's first page: firstPage 4 gives page 2 (indices 2
    // and 3), and firstPage 5 gives page 4.
    if (firstPage <= 2)
        record.page = 0;
    else
        record.page = firstPage % 2 == 0 ? firstPage - 2 : firstPage - 1;
    record.isNew = true;
    record.Write(*entry);
    return true;
}

void QstBook::Update()
{
    Widget::Update();
    // The removed flag stops a second removal once the closing animation has reached zero.
    if (StepPopupProgress(progress, target) && target == 0.0f && !removed) {
        removed = true;
        RemoveAndDeleteWidget(this);
    }
    for (ScaleButton* button : {closeButton, leftButton, rightButton})
        AnimatePopupButton(*this, button, progress);
    Invalidate();
}

void QstBook::Close()
{
    // Closing only sets the animation target; Update removes the widget when the progress gets
    // there.
    target = 0.0f;
    DismissBackdrop(backdrop);
}

void QstBook::ButtonDepress(int id)
{
    if (id == 0) {
        Close();
    } else if (id == 1) {
        page = std::max(0, page - 2);
    } else if (id == 2) {
        const int count = int(pages.size());
        if (count > 2) {
            // Next stops at the last left page: 5 or 6 pages both give 4, and with two pages or
            // fewer the spread never moves.
            const int lastLeft = count % 2 == 0 ? count - 2 : count - 1;
            page = std::min(page + 2, lastLeft);
        }
    }
}

void QstBook::DrawPage(Graphics& g, int p)
{
    // p may lie past the last page, on the right of the final spread; then only the page number is
    // drawn.
    const int side = p % 2;
    const Color ink = ColorWithAlpha(std::clamp(progress, 0.0f, 1.0f), Color(kInkColor));
    if (p >= 0 && p < int(pages.size())) {
        const QstBookPage& sheet = pages[size_t(p)];
        g.font = FONT_TEXT_BOLD;
        g.color = ink;
        const Rect& date = dateRects[side];
        // The head is centred in the date rectangle, while the page number sits at the left on
        // left pages and at the right on right ones.
        const int headX = date.x + (date.width - g.TextWidth(sheet.head)) / 2;
        g.DrawText(sheet.head, headX, CentredBaseline(date, g.font));
        if (sheet.note)
            g.DrawImageAt(sheet.note, sheet.noteX, sheet.noteY);
        g.font = FONT_TEXT;
        g.color = ink;
        g.DrawWrappedText(sheet.text, sheet.textRect, -1, -1, nullptr);
    }
    g.font = FONT_TEXT_BOLD;
    g.color = ink;
    const Rect& number = numberRects[side];
    const std::u16string label = WStrFormat(u"%d", p + 1);
    const int numberX = side == 0 ? number.x : number.x + number.width - g.TextWidth(label);
    g.DrawText(label, numberX, CentredBaseline(number, g.font));
}

void QstBook::Draw(Graphics& g)
{
    ApplyPopupTransform(g, progress, width, height);
    // The caller's colour is put back after each page because DrawPage overwrites it.
    const Color tint = g.color;
    if (back)
        g.DrawImageAt(back, backX, backY);
    // Both pages' backgrounds and trash decorations are drawn before either page's text, and the
    // frame comes last, on top.
    for (int p = page; p <= page + 1; ++p) {
        const int design = p % 4;
        if (pageImages[design])
            g.DrawImageAt(pageImages[design], pageX[design], pageY[design]);
        if (layout) {
            if (PsdPictureLayer* trash = layout->FindLayer(style + StrFormat("/trash/%d", p + 1));
                trash && trash->image)
                g.DrawImageAt(trash->image, trash->x - x, trash->y - y);
        }
    }
    for (int p = page; p <= page + 1; ++p) {
        DrawPage(g, p);
        g.color = tint;
    }
    if (frame)
        g.DrawImageAt(frame, 0, 0);
}

void QstBook::AddRecord(const std::string& recordId)
{
    GameControllerCommon* common = GameControllerCommon::Existing();
    auto* scene = common ? dynamic_cast<QstScene*>(common->activeLevel) : nullptr;
    if (!scene) {
        QUIB_LOG_ERROR("Journal record \"%s\" not added: no scene is active", recordId);
        return;
    }
    // The journal is the active scene's cluster name, and the delegate fires only when a record
    // was actually added.
    if (AddRecordTo(scene->GetClusterName(), recordId) && scene->journalRecordDelegate)
        scene->journalRecordDelegate();
}

void AddJournalRecord(const std::string& recordId)
{
    QstBook::AddRecord(recordId);
}

} // namespace Quib
