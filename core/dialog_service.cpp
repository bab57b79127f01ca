/*
 * Routes message boxes, input boxes and file and folder dialogs through a DialogService: the one
 * installed with setDialogService, or otherwise a built-in Qt one. File dialogs take Windows
 * filter text ("name|patterns|name|patterns"). nameFilters splits this text into pairs, translates
 * each name through filterName and builds the names the dialog lists. A WindowsNameFilter proxy
 * then hides files by Windows' matching rules, and choosing a filter in the dialog swaps both its
 * patterns and its default suffix. Message box styles split into an icon nibble and a button
 * nibble.
 */
#include "core/dialog_service.h"

#include "core/messages.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace marvok {
namespace {

// Null until setDialogService is called; dialogs() then uses the built-in Qt service.
DialogService* g_installed = nullptr;

// Dialogs open over the active window, and have no parent when no window is active.
QWidget* activeParent() {
    return QApplication::activeWindow();
}

struct NameFilter {
    QString shown;        // as the dialog lists it: "Fichiers BIG (*.big)"
    QStringList patterns; // "*.big"
};

// A filter's name as the pages write it in French ("Fichiers BIG"), in the language file's words
// when it gives them ("BIG files").
QString filterName(const QString& french) {
    // Gives nullopt when the language file has no text for the key, so the French name stays
    // rather than an empty one.
    const auto translated = [](const char* key, const QString& value = QString()) -> std::optional<QString> {
        if (CaptionStrings().value(QString::fromLatin1(key)).isEmpty())
            return std::nullopt;
        return captionText(key, value);
    };
    std::optional<QString> name;
    // The words after the fixed ones fill the translation: "Fichiers compressés ZIP" passes "ZIP"
    // and "Fichiers BIG" passes "BIG". "Fichiers compressés " is tested first because it also
    // starts with "Fichiers ". Any other name stays French.
    if (french == u"Tous les fichiers")
        name = translated("FilterAllFiles");
    else if (french == u"Images")
        name = translated("FilterImages");
    else if (french.startsWith(u"Fichiers compressés "))
        name = translated("FilterArchives", french.section(u' ', 2));
    else if (french.startsWith(u"Fichiers ") || french.startsWith(u"Fichier "))
        name = translated("FilterFiles", french.section(u' ', 1));
    return name.value_or(french);
}

// The filters of a Windows filter text, in order, each shown as its name and its patterns as written
// ("Fichiers BIG (*.big)"); a name that already ends with its patterns ("Tous les fichiers (*.*)")
// does not show them twice.
QList<NameFilter> nameFilters(const QString& windowsFilter) {
    // A trailing name with no patterns part after it is dropped by the i + 1 bound.
    const QStringList parts = windowsFilter.split(u'|');
    QList<NameFilter> filters;
    // "Fichiers BIG|*.big;*.bak" gives one filter with the patterns "*.big" and "*.bak", shown as
    // "Fichiers BIG (*.big *.bak)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        NameFilter filter;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            filter.patterns << pattern.trimmed();
        const QString written = u'(' + filter.patterns.join(u' ') + u')';
        QString name = parts[i].trimmed();
        // "Tous les fichiers (*.*)" loses its "(*.*)" here, is translated, and gets it back once.
        if (name.endsWith(written))
            name = name.chopped(written.size()).trimmed();
        filter.shown = filterName(name) + u' ' + written;
        filters << filter;
    }
    return filters;
}

// Windows matches "*.*" against every name, with a dot or without.
bool matchesAnyPattern(const QString& name, const QStringList& patterns) {
    for (const QString& pattern : patterns) {
        // These are accepted without a regular expression, because the wildcard "*.*" would
        // require a dot.
        if (pattern == u"*.*" || pattern == u"*")
            return true;
        if (QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive).match(name).hasMatch())
            return true;
    }
    // An empty pattern list, as when no filter applies, accepts every name.
    return patterns.isEmpty();
}

// The extension a name typed without one gets: "big" for "*.big"; none for "*.*".
QString filterSuffix(const QStringList& patterns) {
    if (patterns.isEmpty())
        return QString();
    const QString& first = patterns.front();
    if (!first.startsWith(u"*."))
        return QString();
    const QString suffix = first.mid(2);
    // A wildcard in the extension, as in "*.b?g", gives no suffix.
    return suffix.contains(u'*') || suffix.contains(u'?') || suffix.contains(u'[') ? QString() : suffix;
}

// Qt's file model matches names with the letter case of the file system and "*.*" only against
// names with a dot. The model here keeps every name (disabled when Qt's own filter refuses it) and
// this proxy hides and enables names by Windows' rules.
class WindowsNameFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setPatterns(const QStringList& patterns) {
        m_patterns = patterns;
        invalidateFilter();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Every row stays enabled: the source model disables names that Qt's own filter refuses,
        // including names this proxy accepts.
        return QSortFilterProxyModel::flags(index) | Qt::ItemIsEnabled;
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Without a file model there is nothing to match, so every row shows.
        if (!model)
            return true;
        const QModelIndex index = model->index(row, 0, parent);
        // Folders always show, so the user can move through them.
        return model->isDir(index) || matchesAnyPattern(model->fileName(index), m_patterns);
    }

private:
    QStringList m_patterns;
};

QStringList runFileDialog(QFileDialog::AcceptMode mode, const QString& title, const QString& filter,
                          const QString& initialPath, bool several = false) {
    QFileDialog dialog(activeParent(), title, initialPath);
    // Qt's own dialog is needed for the proxy model set below to take effect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave
                           ? QFileDialog::AnyFile
                           : (several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    const QList<NameFilter> filters = nameFilters(filter);
    QStringList shown;
    for (const NameFilter& each : filters)
        shown << each.shown;
    // The dialog owns the proxy, so the proxy goes with it.
    auto* proxy = new WindowsNameFilter(&dialog);
    dialog.setProxyModel(proxy);
    // Names the model's filter refuses stay as disabled rows instead of being removed, so the
    // proxy still sees them.
    if (auto* model = qobject_cast<QFileSystemModel*>(proxy->sourceModel()))
        model->setNameFilterDisables(true);
    // Looks up the shown string that filterSelected passes; an unknown string clears both the
    // patterns and the suffix.
    const auto useFilter = [&dialog, proxy, filters](const QString& chosen) {
        for (const NameFilter& each : filters) {
            if (each.shown == chosen) {
                proxy->setPatterns(each.patterns);
                dialog.setDefaultSuffix(filterSuffix(each.patterns));
                return;
            }
        }
        proxy->setPatterns({});
        dialog.setDefaultSuffix(QString());
    };
    // The first filter is applied directly, since it is selected before the connection exists.
    // With no filters, the proxy's empty patterns show every file.
    if (!shown.isEmpty()) {
        dialog.setNameFilters(shown);
        useFilter(shown.front());
    }
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useFilter);
    // A cancelled dialog gives an empty list, which value(0) in openFile and saveFile turns into
    // an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

DialogService& dialogs() {
    static QtDialogService qtService;
    return g_installed ? *g_installed : qtService;
}

QStringList DialogService::openFiles(const QString& title, const QString& filter,
                                     const QString& initialPath) {
    // The default for a service that offers only openFile: one path, or an empty list when
    // openFile returns an empty string.
    const QString path = openFile(title, filter, initialPath);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

void setDialogService(DialogService* service) {
    g_installed = service;
}

QString qtFilterFromWindows(const QString& windowsFilter) {
    QStringList shown;
    for (const NameFilter& filter : nameFilters(windowsFilter))
        shown << filter.shown;
    // ";;" separates name filters in a single Qt filter string.
    return shown.join(u";;");
}

bool filterMatches(const QString& windowsFilter, int index, const QString& fileName) {
    const QList<NameFilter> filters = nameFilters(windowsFilter);
    // An index outside the filters gives false rather than failing.
    return index >= 0 && index < filters.size() && matchesAnyPattern(fileName, filters[index].patterns);
}

int QtDialogService::messageBox(int /*number*/, const QString& text, int style, const QString& title) {
    // Without a QApplication, as in a console run, no widget can be shown, so the box answers
    // None.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return MsgResult::None;
    QMessageBox box(activeParent());
    box.setWindowTitle(title.isEmpty() ? ProgramTitle : title);
    // Names in messages are data: "<b>x</b>" shows as written.
    box.setTextFormat(Qt::PlainText);
    QString shown = text;
    // Windows line ends become single line breaks.
    box.setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // 16 Critical, 32 Question, 48 Warning, 64 Information, anything else no icon. A style of 36
    // (32 + 4) gives a question icon with Yes and No.
    switch (style & 0xF0) {
    case 16:
        box.setIcon(QMessageBox::Critical);
        break;
    case 32:
        box.setIcon(QMessageBox::Question);
        break;
    case 48:
        box.setIcon(QMessageBox::Warning);
        break;
    case 64:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    // 3 gives Yes, No and Cancel, 4 gives Yes and No, and anything else gives OK alone.
    switch (style & 0x0F) {
    case 3:
        choices = {{QMessageBox::Yes, MsgResult::Yes},
                   {QMessageBox::No, MsgResult::No},
                   {QMessageBox::Cancel, MsgResult::Cancel}};
        break;
    case 4:
        choices = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}};
        break;
    default:
        choices = {{QMessageBox::Ok, MsgResult::Ok}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& choice : choices)
        buttons |= choice.button;
    box.setStandardButtons(buttons);
    // The first choice, Yes or OK, is the default button.
    box.setDefaultButton(choices.front().button);
    box.exec();
    // Escape or the title bar leaves a button that is in none of the choices, so the loop falls
    // through.
    const auto pressed = box.standardButton(box.clickedButton());
    for (const Choice& choice : choices) {
        if (choice.button == pressed)
            return choice.result;
    }
    // Closed with Escape or the title bar: Windows answers Cancel where there is one, else the only
    // button.
    return choices.size() == 2 ? MsgResult::No : (choices.size() == 3 ? MsgResult::Cancel : MsgResult::Ok);
}

QString QtDialogService::openFile(const QString& title, const QString& filter, const QString& initialPath) {
    // value(0) gives an empty string when the dialog was cancelled.
    return runFileDialog(QFileDialog::AcceptOpen, title, filter, initialPath).value(0);
}

QStringList QtDialogService::openFiles(const QString& title, const QString& filter,
                                       const QString& initialPath) {
    return runFileDialog(QFileDialog::AcceptOpen, title, filter, initialPath, true);
}

QString QtDialogService::saveFile(const QString& title, const QString& filter, const QString& initialPath) {
    return runFileDialog(QFileDialog::AcceptSave, title, filter, initialPath).value(0);
}

std::optional<QString> QtDialogService::inputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(activeParent(), title.isEmpty() ? ProgramTitle : title, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    // Cancelling gives nullopt, so it differs from accepting an empty text.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogService::chooseFolder(const QString& prompt) {
    // An empty string comes back when no folder is chosen.
    return QFileDialog::getExistingDirectory(activeParent(), prompt);
}

int QtDialogService::runModal(QDialog& dialog) {
    return dialog.exec();
}

} // namespace marvok
