/*
 * Searches the text of the open archive's entries and lists the hits. search() builds a request
 * from the box, the check box and the hit and time limits. It runs searchArchive synchronously and
 * puts one row per hit in the tree, carrying the entry number and line as item data. It then keeps
 * the outcome so that showStatus can rebuild the status text at any time, including after a
 * language change. A click or Enter on a row emits hitChosen. setSearchable(false) empties the
 * list and makes later searches find nothing.
 */
#include "big/search_window.h"

#include "big/big_archive.h"
#include "controls/control_factory.h"
#include "controls/vorn_controls.h"
#include "core/messages.h"
#include "core/translation_keys.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTreeWidget>

namespace marvok {
namespace {

// Both roles are stored on column 0 of each row.
constexpr int EntryRole = Qt::UserRole;
constexpr int LineRole = Qt::UserRole + 1;

} // namespace

BigSearchWindow::BigSearchWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_text(new QLineEdit(this))
    , m_regex(named(new VornCheckBox(this), "chkRegex", "RegularExpression"))
    , m_button(makeButton(this, "cmdSearch", "Rechercher", "SearchButton", {436, 8, 116, 21}))
    , m_hits(new QTreeWidget(this))
    , m_status(new QLabel(this)) {
    setObjectName(QStringLiteral("frmBigSearch"));
    setTitleKey(this, "TitleBigSearch");
    setFixedSize(560, 360);

    makeLabel(this, "lblSearch", "Rechercher :", "Search", {8, 11, 80, 17});
    m_text->setObjectName(QStringLiteral("txtSearch"));
    m_text->setGeometry(90, 8, 338, 21);
    m_regex->setCaption(QStringLiteral("Expression régulière"));
    m_regex->setBackStyle(0);
    m_regex->setGeometry(90, 36, 338, 17);

    m_hits->setObjectName(QStringLiteral("lstHits"));
    m_hits->setGeometry(8, 60, 544, 270);
    m_hits->setColumnCount(3);
    m_hits->setRootIsDecorated(false);
    m_hits->setUniformRowHeights(true);
    m_hits->setAllColumnsShowFocus(true);
    m_hits->setSelectionMode(QAbstractItemView::SingleSelection);
    m_hits->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_hits->setColumnWidth(0, 200);
    m_hits->setColumnWidth(1, 50);
    m_hits->header()->setStretchLastSection(true);
    // Kept apart from the constructor so that changeEvent can rename the columns in a new
    // language.
    nameColumns();

    m_status->setObjectName(QStringLiteral("lblHits"));
    m_status->setGeometry(8, 336, 544, 17);

    connect(m_text, &QLineEdit::returnPressed, this, &BigSearchWindow::search);
    connect(m_button, &UserControl1::Click, this, &BigSearchWindow::search);
    connect(m_hits, &QTreeWidget::itemClicked, this, &BigSearchWindow::choose);
    // Enter on a hit. Not "activated", which a double click (or a style's single click) emits too and
    // would read the entry a second time.
    m_hits->installEventFilter(this);
}

void BigSearchWindow::setSearchable(bool searchable) {
    m_searchable = searchable;
    if (!searchable)
        clearHits();
}

void BigSearchWindow::open() {
    // m_placed makes the window place itself only the first time; later calls keep wherever the
    // user moved it.
    if (!m_placed && parentWidget()) {
        // Below the main window the first time, where it hides neither the tree nor the preview;
        // over it when the screen has no room there.
        const QRect main = parentWidget()->window()->frameGeometry();
        QPoint at(main.left(), main.bottom() + 1);
        if (const QScreen* screen = parentWidget()->screen()) {
            const QRect room = screen->availableGeometry();
            // Example: screen bottom 1079, main window bottom 799, height 360: 800 + 360 > 1079,
            // so y becomes max(top, 719) = 719, overlapping the main window.
            if (at.y() + height() > room.bottom())
                at.setY(qMax(room.top(), room.bottom() - height()));
        }
        move(at);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
    m_text->setFocus();
    // The previous pattern is selected so that typing replaces it.
    m_text->selectAll();
}

void BigSearchWindow::clearHits() {
    m_hits->clear();
    // With m_searched false, showStatus empties the status line instead of reporting a search.
    m_searched = false;
    showStatus();
}

void BigSearchWindow::search() {
    ArchiveSearch request;
    request.pattern = m_text->text();
    request.regularExpression = m_regex->value() != 0;
    request.maxHits = m_maxHits;
    request.timeLimit = m_timeLimit;
    ArchiveSearchResult result;
    // When not searchable or the pattern is empty, no search runs: the list is still emptied and
    // the status comes from a default result.
    if (m_searchable && !request.pattern.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        result = searchArchive(ArchiveIndex(), CurrentArchivePath(), request);
        QApplication::restoreOverrideCursor();
    }
    // Repainting is off while the list is rebuilt, and the rows go in with one call.
    m_hits->setUpdatesEnabled(false);
    m_hits->clear();
    const ArchiveEntries& index = ArchiveIndex();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(result.hits.size());
    for (const TextHit& hit : std::as_const(result.hits)) {
        auto* row = new QTreeWidgetItem(
            QStringList{index[hit.entryNumber].Name, QString::number(hit.line), hit.text});
        // Stored as qint64 so that choose reads it back with toLongLong.
        row->setData(0, EntryRole, qint64(hit.entryNumber));
        row->setData(0, LineRole, hit.line);
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setToolTip(0, row->text(0));
        row->setToolTip(2, row->text(2));
        rows.append(row);
    }
    m_hits->addTopLevelItems(rows);
    m_hits->setUpdatesEnabled(true);
    m_searched = true;
    m_outcome = result.outcome;
    m_error = result.error;
    m_found = result.hits.size();
    // Entries too large and entries unreadable are reported together as one count.
    m_passedOver = result.tooLarge + result.unreadable;
    showStatus();
}

void BigSearchWindow::choose(QTreeWidgetItem* item) {
    if (item)
        emit hitChosen(item->data(0, EntryRole).toLongLong(), item->data(0, LineRole).toInt());
}

// Works from the stored fields, not from a result, so it can be called again after a language
// change.
void BigSearchWindow::showStatus() {
    if (!m_searched) {
        m_status->clear();
        return;
    }
    QString text;
    switch (m_outcome) {
    case ArchiveSearchResult::InvalidPattern:
        text = captionText("SearchInvalid", m_error);
        break;
    case ArchiveSearchResult::TooManyHits:
        text = captionText("SearchTooMany", QString::number(m_found));
        break;
    case ArchiveSearchResult::TimedOut:
        text = captionText("SearchTimedOut", QString::number(m_found));
        break;
    case ArchiveSearchResult::Complete:
        text =
            m_found == 0 ? captionText("SearchNoHits") : captionText("SearchHits", QString::number(m_found));
        break;
    }
    // The skipped count is appended after whichever outcome message was chosen.
    if (m_passedOver > 0)
        text += u' ' + captionText("SearchPassedOver", QString::number(m_passedOver));
    m_status->setText(text);
}

void BigSearchWindow::nameColumns() {
    m_hits->setHeaderLabels(
        {captionText("SearchEntry"), captionText("SearchLine"), captionText("SearchLineText")});
}

bool BigSearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_hits && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is taken only when a row is current; returning true keeps the tree from handling
        // the key too.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_hits->currentItem()) {
            choose(m_hits->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BigSearchWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes it as it would a dialog; Ctrl+F in it goes back to the search box.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        hide();
    else if (event->matches(QKeySequence::Find))
        open();
    else
        QWidget::keyPressEvent(event);
}

// Column titles and status are rebuilt in the new language; the hits themselves stay.
void BigSearchWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        nameColumns();
        showStatus();
    }
}

} // namespace marvok
