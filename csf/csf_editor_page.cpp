#include "csf/csf_editor_page.h"

#include "controls/control_factory.h"
#include "controls/page_layout.h"
#include "controls/user_control1.h"
#include "core/dialog_service.h"
#include "core/game_environment.h"
#include "core/general_operations.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/text_codec.h"
#include "core/translation_keys.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <iterator>
#include <limits>

namespace marvok {
namespace {

// The file dialogs' filter names; hidden captions carry them so that language files translate them.
const char kOpenFilterName[] = "Fichier CSF";
const char kSaveAsFilterName[] = "Fichiers CSF";
const QString kCsfPattern = QStringLiteral("|*.csf");
const QString kNewName = QStringLiteral("NAME:NONAME");
const QString kNewText = QStringLiteral("TEXT");
// A language byte the box does not offer gets an entry of its own, so that saving keeps it.
const char kOtherLanguage[] = "Autre langue (code %1)";
constexpr int kOfferedLanguages = int(std::size(CsfLanguageCodes));

using enum Flag;

struct StateFlags {
    Flag newShown, saveShown, saveEnabled, cancelShown, addEnabled, deleteEnabled, chooseEnabled,
        textsEnabled;
};

// Indexed by CsfEditorPage::State.
constexpr StateFlags kStates[] = {
    // Columns as in StateFlags: new shown, save shown, save enabled, cancel shown, then add,
    // delete, "Choisir" and the two text boxes enabled.
    {On, Off, Off, Off, Off, Off, On, Off},       // start
    {Same, Same, Same, Same, On, On, Same, On},   // opened
    {Off, On, Off, On, On, Off, Off, Same},       // new
    {Off, On, On, On, On, On, Same, On},          // added
    {Off, On, On, On, On, WhileRows, Off, Same},  // deleted
    {Off, On, On, On, On, Same, Off, Same},       // edited
    {On, Off, Same, Off, Off, Off, On, Same},     // saved
    {On, Off, Same, Off, Off, Off, On, Same},     // cancelled
    {Same, Same, Same, Same, Same, On, Same, On}, // line clicked
};

// A line longer than this is shown as several blocks of the box, each one marked as continuing the
// line before it. The box lays out only the blocks it shows, so a row of millions of characters
// without a line break shows at once instead of freezing the window while one paragraph is laid out.
constexpr qsizetype kPieceLength = 1000;
constexpr int kContinuesLine = 1; // the block's user state

void showValue(QPlainTextEdit* box, const QString& value) {
    QString shown;
    QList<bool> continues; // for each block of `shown` after the first
    shown.reserve(value.size() + value.size() / kPieceLength + 1);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\n') {
            continues.append(false);
            lineStart = i + 1;
        } else if (i - lineStart == kPieceLength && !value[i].isLowSurrogate()) {
            shown += u'\n';
            continues.append(true);
            lineStart = i;
        }
        shown += value[i];
    }
    box->setPlainText(shown);
    // Undo would bring a joined piece back as a block without its mark, that is as a line break the
    // text never had: a line shown in pieces is edited without undo.
    const bool pieces = continues.contains(true);
    box->setUndoRedoEnabled(!pieces);
    if (!pieces)
        return;
    QTextBlock block = box->document()->begin().next();
    for (qsizetype k = 0; k < continues.size() && block.isValid(); ++k, block = block.next())
        block.setUserState(continues[k] ? kContinuesLine : -1);
}

// The text of Text5 with its line breaks as "\n" and its pieces of one line joined again, with every
// other character as it is (the plain-text export would turn non-breaking spaces into spaces). A block
// split by the user (Enter) does not carry the mark: that break is the user's.
QString plainText(const QPlainTextEdit* box) {
    QString text;
    const QTextDocument* document = box->document();
    text.reserve(document->characterCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin() && block.userState() != kContinuesLine)
            text += u'\n';
        text += block.text();
    }
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

// The spelling on disk of a file whose name differs only in case, so that saving replaces it
// instead of making a second file beside it.
QString existingSpelling(const QString& path) {
    const QFileInfo info(path);
    const QString found = findEntryIgnoringCase(info.path(), info.fileName());
    return found.isEmpty() || found == info.fileName() ? path : joinPath(info.path(), found);
}

// What the list shows of a row's text: its beginning, on one line.
QString textPreview(const QString& value) {
    constexpr qsizetype kShown = 160;
    QString shown = value.left(kShown);
    for (QChar& c : shown) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    }
    return shown;
}

// Draws each line of List1 as the row's label, then its text in a second column, and marks the rows
// changed since the last save. A label cut by the column shows its whole text as tooltip.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const CsfTable* table, const QList<bool>* changed, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_table(table)
        , m_changed(changed) {}

    static int labelWidth(const QRect& line) { return line.width() * 9 / 20; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString label = item.text;
        item.text.clear();
        QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

        const int row = index.row();
        const bool changed = m_changed->value(row);
        const bool selected = item.state & QStyle::State_Selected;
        QRect area = item.rect.adjusted(4, 0, -2, 0);
        painter->save();
        if (changed) {
            // A bar at the left edge and a bold label: the row differs from the file.
            painter->fillRect(QRect(item.rect.left(), item.rect.top() + 1, 3, item.rect.height() - 2),
                              QColor(0xD0, 0x70, 0x10));
            QFont bold = item.font;
            bold.setBold(true);
            painter->setFont(bold);
        }
        const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
        painter->setPen(item.palette.color(QPalette::Active, textRole));
        const QRect labelArea(area.left(), area.top(), labelWidth(area) - 6, area.height());
        painter->drawText(labelArea, Qt::AlignVCenter | Qt::AlignLeft,
                          painter->fontMetrics().elidedText(label, Qt::ElideRight, labelArea.width()));
        if (row >= 0 && row < m_table->size()) {
            const CsfEntry& entry = (*m_table)[row];
            painter->setFont(item.font);
            if (!selected)
                painter->setPen(item.palette.color(QPalette::Disabled, QPalette::Text));
            const QRect textArea(area.left() + labelWidth(area), area.top(), area.width() - labelWidth(area),
                                 area.height());
            const QString shown = entry.NoString ? QStringLiteral("\u2014") : textPreview(entry.Value);
            painter->drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
                              painter->fontMetrics().elidedText(shown, Qt::ElideRight, textArea.width()));
        }
        painter->restore();
    }

    // As wide as the list, however long the label: the two columns share the line and elide.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {1, QStyledItemDelegate::sizeHint(option, index).height()};
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString label = index.data(Qt::DisplayRole).toString();
        QFont font = option.font;
        font.setBold(m_changed->value(index.row()));
        const int room = labelWidth(option.rect.adjusted(4, 0, -2, 0)) - 6;
        if (QFontMetrics(font).horizontalAdvance(label) > room)
            QToolTip::showText(event->globalPos(), label, view);
        else
            QToolTip::hideText();
        return true;
    }

private:
    const CsfTable* m_table;
    const QList<bool>* m_changed;
};

} // namespace

CsfEditorPage::CsfEditorPage(QWidget* panel)
    : QWidget(panel)
    , m_path(new QLineEdit(this))
    , m_choose(makeButton(this, "UserControl11", "Choisir", "Choose", {548, 0, 96, 21}))
    , m_list(new QListWidget(this))
    , m_name(new QLineEdit(this))
    , m_value(new QPlainTextEdit(this))
    , m_language(new QComboBox(this))
    , m_newFile(makeButton(this, "cmdCNew", "Nouveau fichier CSF", "NewCSF", {440, 386, 204, 21}))
    , m_saveButton(makeButton(this, "cmdCSave", "Enregistrer", "Save", {440, 386, 100, 21}))
    , m_cancel(makeButton(this, "cmdCCancel", "Annuler", "Cancel", {544, 386, 100, 21}))
    , m_add(makeButton(this, "cmdCAdd", "Ajouter", "Add", {16, 386, 100, 21}))
    , m_delete(makeButton(this, "cmdCDelete", "Supprimer", "Delete", {124, 386, 100, 21}))
    , m_otherLanguage(
          makeLabel(this, "lblCOtherLanguage", kOtherLanguage, "OtherCSFLanguage", {436, 345, 208, 24}))
    , m_openFilter(makeLabel(this, "lblCOpenFilter", kOpenFilterName, "CSFFilter", {16, 0, 90, 22}))
    , m_saveAsFilter(makeLabel(this, "lblCSaveFilter", kSaveAsFilterName, "CSFFilesFilter", {16, 0, 90, 22}))
    , m_search(new QLineEdit(this))
    , m_sound(new QLineEdit(this)) {
    setObjectName(QStringLiteral("CsfEditorPage"));
    setGeometry(0, PageTop, panel->width(), panel->height() - PageTop);

    makeLabel(this, "Label42", "Fichier CSF :", "CSFFile", {16, 0, 90, 22});
    m_path->setObjectName(QStringLiteral("Text3"));
    m_path->setGeometry(108, 0, 432, 22);

    // Only its text is used, as the template of the entry for a language byte the box does not offer.
    m_otherLanguage->hide();
    m_openFilter->hide();
    m_saveAsFilter->hide();

    makeLabel(this, "lblCSearch", "Rechercher :", "CSFSearch", {16, 34, 80, 22});
    m_search->setObjectName(QStringLiteral("txtCSearch"));
    m_search->setGeometry(96, 34, 180, 22);
    m_search->setClearButtonEnabled(true);

    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setGeometry(16, 62, 260, 314);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every line is one text line: the list lays out a game's 20,000 rows at once.
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setItemDelegate(new RowDelegate(&m_table, &m_changed, m_list));

    makeLabel(this, "Label43", "Nom :", "Name", {292, 34, 352, 18});
    m_name->setObjectName(QStringLiteral("Text4"));
    m_name->setGeometry(292, 54, 352, 22);
    // Label names may be as long as the format allows.
    m_name->setMaxLength(std::numeric_limits<int>::max());

    makeLabel(this, "Label44", "Valeur :", "Value", {292, 86, 352, 18});
    m_value->setObjectName(QStringLiteral("Text5"));
    m_value->setGeometry(292, 106, 352, 196);
    m_value->setTabChangesFocus(true);

    makeLabel(this, "lblCSound", "Son :", "CSFSound", {292, 310, 50, 22});
    m_sound->setObjectName(QStringLiteral("txtCSound"));
    m_sound->setGeometry(344, 310, 300, 22);
    m_sound->setEnabled(false);

    makeLabel(this, "Label45", "Langue du fichier :", "FileLang", {292, 346, 140, 22});
    m_language->setObjectName(QStringLiteral("cmbLanguage"));
    m_language->setGeometry(436, 345, 208, 24);
    // Hidden captions carry the language names' translation keys; the box copies their texts.
    const char* const names[] = {"Anglais", "Allemand", "Français", "Coréen"};
    const char* const keys[] = {"CSFEnglish", "CSFGerman", "CSFFrench", "CSFKorean"};
    for (int i = 0; i < kOfferedLanguages; ++i) {
        QLabel* caption = makeLabel(this, "", names[i], keys[i], {436, 345, 208, 24});
        caption->setObjectName(arrayName("lblCLanguage", i));
        caption->hide();
        m_languageNames.append(caption);
        m_language->addItem(caption->text());
    }
    m_language->setCurrentIndex(-1);
    attachLanguageCodes();

    m_name->installEventFilter(this);
    m_value->installEventFilter(this);
    // Typing is not the only way to change a text: pasting with the mouse and input methods count too.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        m_nameEdited = true;
        userEdited();
    });
    connect(m_value, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        m_valueEdited = true;
        userEdited();
    });
    connect(m_sound, &QLineEdit::textEdited, this, &CsfEditorPage::soundEdited);
    connect(m_search, &QLineEdit::textChanged, this, &CsfEditorPage::filterRows);
    connect(m_list, &QListWidget::itemClicked, this, &CsfEditorPage::lineClicked);
    // A line chosen with the keyboard is shown too, so that typing never changes another row.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CsfEditorPage::lineClicked);
    connect(m_choose, &UserControl1::Click, this, &CsfEditorPage::choose);
    connect(m_newFile, &UserControl1::Click, this, &CsfEditorPage::newFile);
    connect(m_add, &UserControl1::Click, this, &CsfEditorPage::addRow);
    connect(m_delete, &UserControl1::Click, this, &CsfEditorPage::deleteRow);
    connect(m_saveButton, &UserControl1::Click, this, &CsfEditorPage::save);
    connect(m_cancel, &UserControl1::Click, this, &CsfEditorPage::cancelClicked);

    applyState(Start);
}

void CsfEditorPage::showEvent(QShowEvent* event) {
    refreshLanguageNames();
    QWidget::showEvent(event);
}

void CsfEditorPage::changeEvent(QEvent* event) {
    // A language file was applied: the hidden captions have their new texts.
    if (event->type() == QEvent::LanguageChange)
        refreshLanguageNames();
    QWidget::changeEvent(event);
}

void CsfEditorPage::refreshLanguageNames() {
    for (int i = 0; i < kOfferedLanguages && i < m_language->count(); ++i)
        m_language->setItemText(i, m_languageNames[i]->text());
    if (m_language->count() > kOfferedLanguages)
        m_language->setItemText(kOfferedLanguages,
                                m_otherLanguage->text().arg(m_language->itemData(kOfferedLanguages).toInt()));
}

void CsfEditorPage::attachLanguageCodes() {
    for (int i = 0; i < kOfferedLanguages; ++i)
        m_language->setItemData(i, CsfLanguageCodes[i]);
}

void CsfEditorPage::applyState(State state) {
    const StateFlags& flags = kStates[state];
    const bool rows = m_list->count() > 0;
    applyFlag(flags.newShown, &QWidget::setVisible, m_newFile, rows);
    applyFlag(flags.saveShown, &QWidget::setVisible, m_saveButton, rows);
    applyFlag(flags.saveEnabled, &QWidget::setEnabled, m_saveButton, rows);
    applyFlag(flags.cancelShown, &QWidget::setVisible, m_cancel, rows);
    applyFlag(flags.addEnabled, &QWidget::setEnabled, m_add, rows);
    applyFlag(flags.deleteEnabled, &QWidget::setEnabled, m_delete, rows);
    applyFlag(flags.chooseEnabled, &QWidget::setEnabled, m_choose, rows);
    applyFlag(flags.textsEnabled, &QWidget::setEnabled, m_name, rows);
    applyFlag(flags.textsEnabled, &QWidget::setEnabled, m_value, rows);
}

QString CsfEditorPage::dialogFolder() const {
    if (!m_path->text().isEmpty())
        return m_path->text();
    return environment().InstallFolder[environment().CurrentGame];
}

bool CsfEditorPage::hasUnsavedEdits() const {
    if (chosenLanguage() != m_originalLanguage || m_table.size() != m_original.size())
        return true;
    for (qsizetype i = 0; i < m_table.size(); ++i) {
        if (m_origin.value(i) != i || m_changed.value(i))
            return true;
    }
    return false;
}

bool CsfEditorPage::mayDropEdits() {
    return !hasUnsavedEdits() || MayDropUnsaved(Msg::CsfUnsavedEdits, [this] { return save(); });
}

void CsfEditorPage::takeAsSaved() {
    m_original = m_table;
    m_origin.resize(m_table.size());
    for (qsizetype i = 0; i < m_origin.size(); ++i)
        m_origin[i] = i;
    m_changed.fill(false, m_table.size());
    m_originalLanguage = chosenLanguage();
    m_list->viewport()->update();
}

void CsfEditorPage::markRow(int row) {
    const qsizetype from = m_origin.value(row, -1);
    const bool changed = from < 0 || from >= m_original.size() || m_table[row] != m_original[from];
    if (m_changed[row] != changed) {
        m_changed[row] = changed;
        m_list->update(m_list->model()->index(row, 0));
    }
}

void CsfEditorPage::choose() {
    if (!mayDropEdits())
        return;
    const QString path = dialogs().openFile(QString(), m_openFilter->text() + kCsfPattern, dialogFolder());
    if (path.isEmpty())
        return;
    OpenCsf(path);
}

void CsfEditorPage::OpenCsf(const QString& path) {
    clearList();
    m_path->setText(path);
    // The reader does not let window events run, so no handler of the page can run in the middle.
    CsfReadResult read = ReadCsf(path);
    m_table = std::move(read.table);
    // The box shows this file's language, also after a failed read: never the previous file's.
    selectLanguage(read.language);
    fillList();
    takeAsSaved();
    // A table that holds no string was read to its end: saving it loses nothing.
    const bool partial = !read.ok() && read.problem != CsfReadProblem::NoStrings;
    m_partialPath = partial ? path : QString();
    showTexts(QString(), QString());
    m_list->scrollToTop();
    applyState(Opened);
    if (!read.ok()) {
        ShowTableMessage(CsfMsg::ReadFailed);
        if (partial)
            ShowTableMessage(Msg::CsfPartialRead, QString::number(m_table.size()));
    }
}

void CsfEditorPage::newFile() {
    if (!mayDropEdits())
        return;
    const QString path = dialogs().saveFile(QString(), m_openFilter->text() + kCsfPattern, dialogFolder());
    if (path.isEmpty())
        return;
    m_path->setText(path);
    m_table.clear();
    m_partialPath.clear();
    clearList();
    takeAsSaved();
    showTexts(QString(), QString());
    applyState(New);
}

void CsfEditorPage::addRow() {
    if (m_table.size() >= CsfMaxRows) {
        ShowTableMessage(Msg::CsfTableFull);
        return;
    }
    m_table.append({kNewName, kNewText, false, {}});
    m_origin.append(-1);
    m_changed.append(true);
    {
        const QSignalBlocker quiet(m_list);
        m_list->addItem(kNewName);
    }
    selectRow(m_list->count() - 1);
    applyState(Added);
}

void CsfEditorPage::deleteRow() {
    const int row = selectedRow();
    if (row < 0)
        return;
    m_table.removeAt(row);
    m_origin.removeAt(row);
    m_changed.removeAt(row);
    {
        const QSignalBlocker quiet(m_list);
        delete m_list->takeItem(row);
        m_list->clearSelection();
        m_list->selectionModel()->clearCurrentIndex();
    }
    m_sound->setEnabled(false);
    applyState(Deleted);
}

QString CsfEditorPage::pathToWrite() {
    QString path = m_path->text();
    if (path.isEmpty()) {
        // After "Annuler" the page names no file any more: ask for one rather than fail.
        path = dialogs().saveFile(QString(), m_saveAsFilter->text() + kCsfPattern, dialogFolder());
        if (!path.isEmpty())
            m_path->setText(path);
        return path;
    }
    path = existingSpelling(path);
    if (!FileExists(path))
        return path;
    if (!m_partialPath.isEmpty() && QFileInfo(path) == QFileInfo(m_partialPath)) {
        // Only the rows before the read failure are here: writing drops the others for good.
        return ShowTableMessage(Msg::CsfOverwritePartial, path) == MsgResult::Yes ? path : QString();
    }
    switch (ShowTableMessage(Msg::OverwriteQuestion, path)) {
    case MsgResult::Yes:
        return path;
    case MsgResult::No:
        // The path chosen now is not tested again: the file dialog has asked already.
        path = dialogs().saveFile(QString(), m_saveAsFilter->text() + kCsfPattern, path);
        if (!path.isEmpty())
            m_path->setText(path);
        return path;
    default: // Cancel, Escape or no box: the table, the path and the edits stay
        return QString();
    }
}

bool CsfEditorPage::save() {
    const int language = chosenLanguage();
    if (language < 0) {
        ShowTableMessage(Msg::CsfNoLanguage);
        return false;
    }
    const QString path = pathToWrite();
    if (path.isEmpty())
        return false;

    const Status written = WriteCsf(path, m_table, quint8(language));
    if (written) {
        if (!m_partialPath.isEmpty() && QFileInfo(path) == QFileInfo(m_partialPath))
            m_partialPath.clear();
        takeAsSaved();
        ShowTableMessage(CsfMsg::Saved, path);
        applyState(Saved);
        return true;
    }
    const auto bad = std::find_if(m_table.cbegin(), m_table.cend(),
                                  [](const CsfEntry& row) { return !fitsWindows1252(row.Name); });
    if (written.failure().action == FailedAction::Encode && bad != m_table.cend()) {
        // Show the first row that cannot be written, so that the user can rename it.
        selectRow(int(bad - m_table.cbegin()));
        applyState(LineClicked);
        ShowTableMessage(Msg::CannotEncodeName, bad->Name);
        return false;
    }
    // The file on disk is as it was and the edits stay; the system's reason says why.
    ShowWriteFailure(written.failure());
    return false;
}

void CsfEditorPage::cancelClicked() {
    if (mayDropEdits())
        cancel();
}

void CsfEditorPage::cancel() {
    // The table goes with the list, so that later rows and lines stay aligned.
    m_table.clear();
    m_partialPath.clear();
    clearList();
    m_path->clear();
    showTexts(QString(), QString());
    takeAsSaved();
    applyState(Cancelled);
}

void CsfEditorPage::lineClicked() {
    const int row = selectedRow();
    if (row < 0)
        return;
    showTexts(m_table[row].Name, m_table[row].Value);
    applyState(LineClicked);
}

void CsfEditorPage::userEdited() {
    const int row = selectedRow();
    if (row >= 0) {
        CsfEntry& entry = m_table[row];
        if (m_nameEdited) {
            entry.Name = m_name->text();
            m_list->item(row)->setText(entry.Name);
        }
        if (m_valueEdited) {
            entry.Value = plainText(m_value);
            if (m_valueCrLf)
                entry.Value.replace(u'\n', QStringLiteral("\r\n"));
            // Typing a text gives a label without a string one.
            entry.NoString = false;
        }
        markRow(row);
    }
    applyState(Edited);
}

void CsfEditorPage::soundEdited() {
    const int row = selectedRow();
    if (row < 0 || !m_table[row].HasExtra)
        return;
    // The sound name is 8-bit text in the file: a character it cannot hold is not taken.
    const std::optional<QByteArray> bytes = encodeWindows1252(m_sound->text());
    if (!bytes) {
        m_sound->setText(decodeWindows1252(m_table[row].Extra));
        return;
    }
    m_table[row].Extra = *bytes;
    markRow(row);
    applyState(Edited);
}

void CsfEditorPage::filterRows() {
    const QString needle = m_search->text();
    const int count = m_list->count();
    for (int i = 0; i < count && i < m_table.size(); ++i) {
        const CsfEntry& entry = m_table[i];
        const bool shown = needle.isEmpty() || entry.Name.contains(needle, Qt::CaseInsensitive) ||
                           entry.Value.contains(needle, Qt::CaseInsensitive);
        // Only rows whose state changes are touched: a keystroke costs a walk, not a relayout per row.
        if (m_list->isRowHidden(i) == shown)
            m_list->setRowHidden(i, !shown);
    }
}

bool CsfEditorPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && (watched == m_name || watched == m_value))
        userEdited();
    return QWidget::eventFilter(watched, event);
}

int CsfEditorPage::selectedRow() const {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->row(selected.front());
}

void CsfEditorPage::selectRow(int row) {
    {
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    m_list->scrollToItem(m_list->item(row));
    showTexts(m_table[row].Name, m_table[row].Value);
}

void CsfEditorPage::showTexts(const QString& name, const QString& value) {
    m_showing = true;
    m_name->setText(name);
    // The box edits with "\n"; a row written with CR LF gets them back when it is edited.
    m_valueCrLf = value.contains(QStringLiteral("\r\n"));
    showValue(m_value,
              m_valueCrLf ? QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : value);
    const int row = selectedRow();
    const bool sound = row >= 0 && row < m_table.size() && m_table[row].HasExtra;
    m_sound->setText(sound ? decodeWindows1252(m_table[row].Extra) : QString());
    m_sound->setEnabled(sound);
    m_showing = false;
    m_nameEdited = false;
    m_valueEdited = false;
}

void CsfEditorPage::fillList() {
    QStringList names;
    names.reserve(m_table.size());
    for (const CsfEntry& row : std::as_const(m_table))
        names.append(row.Name);
    {
        const QSignalBlocker quiet(m_list);
        m_list->addItems(names);
    }
    if (!m_search->text().isEmpty())
        filterRows();
}

void CsfEditorPage::clearList() {
    const QSignalBlocker quiet(m_list);
    m_list->clear();
}

void CsfEditorPage::selectLanguage(int code) {
    while (m_language->count() > kOfferedLanguages)
        m_language->removeItem(kOfferedLanguages);
    if (code < 0) {
        m_language->setCurrentIndex(-1);
        return;
    }
    int index = m_language->findData(code);
    if (index < 0) {
        m_language->addItem(m_otherLanguage->text().arg(code), code);
        index = kOfferedLanguages;
    }
    m_language->setCurrentIndex(index);
    refreshLanguageNames();
}

int CsfEditorPage::chosenLanguage() const {
    bool ok = false;
    const int code = m_language->currentData().toInt(&ok);
    return m_language->currentIndex() >= 0 && ok ? code : -1;
}

} // namespace marvok
