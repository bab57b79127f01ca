#pragma once
// The "ShellMaps" page: the current game's ShellMap catalogue, the details and screenshot of the entry
// clicked, "Ajouter" (the installation dialogs) and "Supprimer". It fills the panel it is given,
// below the panel's title.
#include "core/game_environment.h"
#include "shellmaps/shellmap_catalogue.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace marvok {

class UserControl1;

class ShellMapsPage : public QWidget {
    Q_OBJECT
public:
    explicit ShellMapsPage(QWidget* panel);

    // Points the current catalogue at `game`'s catalogue and lists its entries.
    void ListShellMaps(GameKind game);

    UserControl1* addButton() const { return m_add; }

private:
    void showEntry(QListWidgetItem* item);
    void addShellMap();
    void deleteShellMap();

    // The game listed and its entries, read with the list: a row shows its own values whatever catalogue
    // an installation pointed the current catalogue at since.
    GameKind m_game = Generals;
    QList<CatalogueEntry> m_entries;
    QListWidget* m_list;   // ListView1
    QLabel* m_name;        // SMName
    QLabel* m_date;        // SMDate
    QLabel* m_description; // SMDescription
    QLabel* m_url;         // SMURL
    QLabel* m_screenshot;  // Image4
    UserControl1* m_add;   // CommandButton1
};

// What message 15 names for a removal that stopped.
namespace RemovalDetail {
inline const QString NotFound = QStringLiteral("ShellMap introuvable.");
inline const QString SortFailed = QStringLiteral("Erreur dans le tri de la liste de fichiers.");
inline const QString ActiveEntry =
    QStringLiteral("Cette ShellMap est actuellement active dans le jeu et ne peut pas être supprimée.");
inline const QString CatalogueNotWritten = QStringLiteral("Erreur dans l'enregistrement du catalogue.");
// After the catalogue was written: the entry is gone but something of it could not be deleted.
inline const QString FolderLeft = QStringLiteral("Le dossier %1 n'a pas pu être supprimé entièrement.");
} // namespace RemovalDetail

// Removes entry row-1 (row counted from 1) of `game`'s catalogue with its folder; message 15 names
// why when it is refused. True when it was removed.
bool RemoveShellMap(qint16 row, GameKind game);

} // namespace marvok
