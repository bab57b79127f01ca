#pragma once
// "Rechercher dans l'archive": the BIG page's search through the text entries of the open archive
// (Ctrl+F on the page). It lists one hit per line (entry, line number, the line's text); a click on a
// hit, or Enter, asks the page to show that line.
#include "big/archive_search.h"

#include <QWidget>
#include <chrono>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace marvok {

class UserControl1;
class VornCheckBox;

class BigSearchWindow : public QWidget {
    Q_OBJECT
public:
    // A tool window of `owner` (the page), which finds it among its windows for translation.
    explicit BigSearchWindow(QWidget* owner);

    // What a search looks through: the open archive, or nothing while the page shows none.
    void setSearchable(bool searchable);
    bool searchable() const { return m_searchable; }
    // Ctrl+F: shows the window with the search box ready for typing.
    void open();
    // Searches for the box's text, as a regular expression when the box is ticked.
    void search();
    // The hits belong to an archive that is no longer shown.
    void clearHits();

    // How long a search may run before it stops with what it found.
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    void setMaxHits(qsizetype count) { m_maxHits = count; }

    QLineEdit* searchBox() const { return m_text; }
    VornCheckBox* regexBox() const { return m_regex; }
    QTreeWidget* hitList() const { return m_hits; }
    QLabel* statusLabel() const { return m_status; }

signals:
    void hitChosen(qsizetype entryNumber, int line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void choose(QTreeWidgetItem* item);
    void showStatus();
    void nameColumns();

    QLineEdit* m_text;      // txtSearch
    VornCheckBox* m_regex;  // chkRegex
    UserControl1* m_button; // cmdSearch
    QTreeWidget* m_hits;    // lstHits
    QLabel* m_status;       // lblHits
    bool m_searchable = false;
    bool m_placed = false;
    std::chrono::milliseconds m_timeLimit{10000};
    qsizetype m_maxHits = 10000;
    // What the status line tells, kept to tell it again in another language.
    bool m_searched = false;
    ArchiveSearchResult::Outcome m_outcome = ArchiveSearchResult::Complete;
    QString m_error;
    qsizetype m_found = 0;
    qsizetype m_passedOver = 0;
};

} // namespace marvok
