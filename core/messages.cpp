/*
 * Holds the program's fixed message table, a second table of texts that no control carries, and
 * the lookups that choose between a language file's text and the built-in French. The message
 * table is built once on first use and keyed by number. MsgStrings, MessageFileName and
 * CaptionStrings are process-wide buffers that other code fills; the functions here only read
 * them. composeMessageText is where the pieces meet: it takes the caller's French text, already
 * filled in, swaps in a translation when MsgStrings has one, and appends the failure details for
 * message 2 or the file name for message 1.
 */
#include "core/messages.h"

#include <map>

namespace marvok {
namespace {

// One row of the texts table: the translation key a language file uses, and the French shown when
// the file gives no text for it.
struct CaptionTextEntry {
    const char* key;
    const char* french; // UTF-8
};

// Searched in order by frenchCaptionText and listed in this order by captionTextKeys; a key
// written twice would only ever yield its first French text.
const CaptionTextEntry kCaptionTexts[] = {
    // Main window: the home panel's line; tooltips of the home panel, the banner and the "Programme"
    // page.
    {"HomeHint", "Choisissez une page dans la colonne de gauche."},
    {"NotInstalled", "Non installé"},
    {"GeneralsTip", "Command & Conquer Generals"},
    {"ZeroHourTip", "Command & Conquer Generals: Heure H"},
    {"BFMETip", "La Bataille pour la Terre du Milieu"},
    // The game lists of the install dialogs.
    {"GameGenerals", "Generals"},
    {"GameZeroHour", "Generals : Heure H"},
    {"GameBFME", "Bataille pour la Terre du Milieu"},
    // Titles of the install windows.
    {"TitleInstallFile", "Installer un fichier"},
    {"TitleInstallMaps", "Installer des cartes"},
    {"TitleInstallReplays", "Installer des replays"},
    {"TitleInstallMods", "Installer des mods"},
    {"TitleAddShellMap", "Ajouter une ShellMap"},
    {"TitleShellMapDetected", "ShellMap détectée"},
    {"InstallFolderTip", "Répertoire dans lequel est installé le jeux."},
    {"PersonalFolderTip",
     "Répertoire dans lequel se trouvent les cartes, les sauvegardes, et les replays du joueur."},
    // Progress window.
    {"ProgressCreate", "Création de %1"},
    {"ProgressHeader", "Ecriture du header"},
    {"ProgressFiles", "Ecriture des fichiers"},
    {"ProgressExtract", "Extraction"},
    // File dialogs: the names of the filters that pages give in French.
    {"FilterFiles", "Fichiers %1"},
    {"FilterArchives", "Fichiers compressés %1"},
    {"FilterAllFiles", "Tous les fichiers"},
    {"FilterImages", "Images"},
    // Labels of message 2's details in a translated program (language files ending their values
    // are trimmed, so the blank after "n°" is ours).
    {"FailureDetails", "Détails :"},
    {"FailureError", "Erreur n°"},
    // The BIG page's search window: its title, the hit list's columns and its status line.
    {"TitleBigSearch", "Rechercher dans l'archive"},
    {"SearchEntry", "Entrée"},
    {"SearchLine", "Ligne"},
    {"SearchLineText", "Texte"},
    {"SearchNoHits", "Aucun résultat."},
    {"SearchHits", "%1 résultat(s)."},
    {"SearchInvalid", "Expression régulière invalide : %1"},
    {"SearchTooMany", "Trop de résultats : seuls les %1 premiers sont affichés."},
    {"SearchTimedOut", "Recherche arrêtée car trop longue : %1 résultat(s) trouvé(s) jusque-là."},
    {"SearchPassedOver", "%1 fichier(s) texte trop gros ou illisible(s) n'ont pas été parcouru(s)."},
};

// Numbers are sparse, and 6, 7 and every other number without a row get the empty entry from
// messageInfo. An empty title means the program's title, and the style values are the MsgStyle
// numbers. As a function-local static, the map is built on the first call and shared by every
// later one.
const std::map<int, MessageInfo>& table() {
    using namespace MsgStyle;
    static const std::map<int, MessageInfo> messages = {
        {0,
         {QStringLiteral(
              "Options enregistrées. Vous devez redémarrer pour que les changements prennent effet."),
          Information,
          {}}},
        {1,
         {QStringLiteral("Le fichier spécifé existe déjà."), Critical, QStringLiteral("Extraction de BIG")}},
        {2, {QStringLiteral("L'opération a échoué. Rien n'a été modifié."), Critical, {}}},
        {3,
         {QStringLiteral("Le fichier %1 existe déjà. Êtes-vous sûr de vouloir l'écraser?"),
          YesNoCancelQuestion,
          {}}},
        {4,
         {QStringLiteral("Êtes-vous sûr de vouloir supprimer la ShellMap \"%1\"?"), YesNoQuestion,
          QStringLiteral("Supprimer une ShellMap")}},
        {5, {QStringLiteral("Êtes-vous sûr de vouloir supprimer ce replay?"), YesNoQuestion, {}}},
        {8, {QStringLiteral("Options enregistrées."), Information, {}}},
        {9, {QStringLiteral("Êtes-vous sûr de vouloir supprimer la carte %1?"), YesNoQuestion, {}}},
        {10,
         {QStringLiteral("La ShellMap que vous essayer d'installer est destinée au jeu Command & Conquer "
                         "Generals: Heure H qui n'a pas été détecté sur votre ordinateur ou n'est pas "
                         "sélectionné. Impossible d'installer la ShellMap."),
          Critical, QStringLiteral("ShellMap pour Heure H")}},
        {11,
         {QStringLiteral("La ShellMap que vous essayer d'installer est destinée aux jeux Command & Conquer "
                         "Generals ou la Bataille pour la Terre du Milieu qui n'ont pas été détectés sur "
                         "votre ordinateur ou ne sont pas sélectionnés. Impossible d'installer la ShellMap."),
          Critical, QStringLiteral("ShellMap pour Generals")}},
        {12,
         {QStringLiteral("Erreur pendant l'installation de la ShellMap.\r\n\r\nCode d'erreur : %1"), Ok, {}}},
        {13, {QStringLiteral("Aucune Shellmap trouvée."), Critical, {}}},
        {14,
         {QStringLiteral("Erreur pendant l'enregistrement des informations.\r\n\r\nCode d'erreur : %1"),
          Ok,
          {}}},
        {15,
         {QStringLiteral("Erreur dans la suppression de la shellmap : %1"), Critical,
          QStringLiteral("Marvok 2")}},
        {16,
         {QStringLiteral("Impossible de détecter une installation valide de Generals, de Heure H ou de la "
                         "Bataille pour la Terre du Milieu."),
          Critical, QStringLiteral("Erreur")}},
        {17, {QStringLiteral("Extraction terminée avec succès."), Information, {}}},
        {18,
         {QStringLiteral(
              "Erreur pendant la lecture du fichier CSF. Ce fichier n'est peut-être pas un fichier "
              "CSF valide."),
          Critical,
          {}}},
        {19, {QStringLiteral("%1 enregistré avec succès."), Information, {}}},
        {20, {QStringLiteral("Cartes installées avec succès."), Information, {}}},
        {21, {QStringLiteral("Aucune carte détectée."), Critical, {}}},
        {22, {QStringLiteral("Replays installés avec succès."), Information, {}}},
        {23, {QStringLiteral("Aucun replay détecté."), Critical, {}}},
        {24, {QStringLiteral("Veuillez entrer un nom pour la shellmap."), Exclamation, {}}},
        {25, {QStringLiteral("Êtes-vous sûr de vouloir supprimer ce mod?"), YesNoQuestion, {}}},
        {26, {QStringLiteral("Aucun mod détecté."), Critical, {}}},
        {27, {QStringLiteral("Mods installés avec succès."), Information, {}}},
        {Msg::CannotEncodeName,
         {QStringLiteral("Le nom \"%1\" contient un caractère que le jeu ne peut pas enregistrer."),
          Critical,
          {}}},
        {Msg::ArchiveTooLarge,
         {QStringLiteral(
              "L'archive dépasserait la taille maximale de 4 Go d'un fichier BIG. Aucun fichier n'a été "
              "écrit."),
          Critical,
          {}}},
        {Msg::WriteFailed,
         {QStringLiteral(
              "Impossible d'enregistrer le fichier. Le fichier existant n'a pas été modifié.\r\n\r\n%1"),
          Critical,
          {}}},
        {Msg::DeleteFailed, {QStringLiteral("La suppression a échoué : %1"), Critical, {}}},
        // CSF editor: 32 to 34.
        {Msg::CsfTableFull,
         {QStringLiteral("Le fichier CSF contient déjà 32767 chaînes, le maximum possible. Aucune chaîne n'a "
                         "été ajoutée."),
          Exclamation,
          {}}},
        {Msg::CsfUnsavedEdits,
         {QStringLiteral("Les modifications du fichier CSF n'ont pas été enregistrées. Voulez-vous les "
                         "enregistrer?"),
          YesNoCancelQuestion,
          {}}},
        {Msg::CsfPartialRead,
         {QStringLiteral("Seules les %1 premières chaînes du fichier ont pu être lues. Les chaînes suivantes "
                         "seraient perdues si vous enregistriez ce fichier."),
          Exclamation,
          {}}},
        // Replays: 35 to 39.
        {Msg::ReplayTitleEmpty,
         {QStringLiteral("Veuillez entrer un titre pour le replay."), Exclamation, {}}},
        {Msg::ReplayTitleInvalid,
         {QStringLiteral(
              "Le titre \"%1\" ne peut pas servir de nom de fichier sous Windows : pas de < > : \" / \\ | ? "
              "*, "
              "pas de point au début, ni de point ou d'espace à la fin, ni de nom réservé (CON, PRN, AUX, "
              "NUL, COM1, LPT1...)."),
          Exclamation,
          {}}},
        {Msg::ReplayNameTaken,
         {QStringLiteral(
              "Un fichier nommé \"%1\" existe déjà dans le dossier des replays. Veuillez choisir un "
              "autre titre."),
          Exclamation,
          {}}},
        {Msg::ReplayRenameFailed,
         {QStringLiteral("Le replay n'a pas pu être renommé, il garde son titre.\r\n\r\n%1"), Critical, {}}},
        {Msg::ReplayDeleteFailed,
         {QStringLiteral("Le replay n'a pas pu être supprimé.\r\n\r\n%1"), Critical, {}}},
        // Replays: 100 to 109.
        {Msg::ReplayFolderNotOpened,
         {QStringLiteral("Impossible d'ouvrir le dossier des replays \"%1\"."), Exclamation, {}}},
        {Msg::ReplayReplaceCopy,
         {QStringLiteral("Un fichier nommé \"%1\" existe déjà dans ce dossier. Voulez-vous le remplacer ?"),
          YesNoQuestion,
          {}}},
        {Msg::ReplayCopyFailed, {QStringLiteral("Le replay n'a pas pu être copié.\r\n\r\n%1"), Critical, {}}},
        // BIG page, text entries: 110 to 114.
        {Msg::BigTextNotEncodable,
         {QStringLiteral(
              "Le texte modifié de l'entrée \"%1\" contient un caractère que le jeu ne peut pas lire "
              "(ce fichier est en Windows-1252). Rien n'a été enregistré."),
          Exclamation,
          {}}},
        {Msg::BigUnsavedTexts,
         {QStringLiteral("Des textes de l'archive ont été modifiés et ne sont pas enregistrés. Voulez-vous "
                         "enregistrer l'archive?"),
          YesNoCancelQuestion,
          {}}},
        // ShellMaps: 40 to 49.
        {Msg::ShellMapGameNotInstalled,
         {QStringLiteral("Le jeu %1 n'a pas été détecté sur votre ordinateur. Impossible d'installer la "
                         "ShellMap."),
          Critical,
          {}}},
        {Msg::ShellMapCatalogueUnusable,
         {QStringLiteral("Le catalogue des ShellMaps %1 est illisible ou endommagé : la ShellMap n'a pas été "
                         "installée."),
          Critical,
          {}}},
        // BIG editor and preview: 50 to 59.
        {Msg::BigExtractionIncomplete,
         {QStringLiteral("Extraction terminée, mais ces fichiers n'ont pas pu être extraits :\r\n\r\n%1"),
          Exclamation, QStringLiteral("Extraction de BIG")}},
        {Msg::BigIndexTooLarge,
         {QStringLiteral(
              "Le fichier %1 annonce plus d'entrées que la mémoire ne peut en contenir. Il n'a pas "
              "été ouvert."),
          Critical,
          {}}},
        // BIG editor, files dropped on the archive tree: 115 to 119.
        {Msg::BigDropSkipped,
         {QStringLiteral("Ces fichiers n'ont pas été ajoutés (liens symboliques, fichiers spéciaux, dossiers "
                         "illisibles ou noms que le jeu ne peut pas enregistrer) : %1"),
          Exclamation,
          {}}},
        // Install dialogs: 60 to 69.
        {Msg::InstallGameNotChosen,
         {QStringLiteral("Veuillez choisir le jeu pour lequel installer les fichiers."), Exclamation, {}}},
        {Msg::InstallGameNotInstalled,
         {QStringLiteral("Le jeu %1 n'a pas été détecté sur votre ordinateur. Impossible d'y installer des "
                         "fichiers."),
          Critical,
          {}}},
        {Msg::InstallCopyFailed,
         {QStringLiteral(
              "Erreur pendant l'installation. Ces fichiers n'ont pas pu être installés :\r\n\r\n%1"),
          Critical,
          {}}},
        // Start-up, launch, mods and maps: 70 to 79.
        {Msg::LaunchGameNotInstalled,
         {QStringLiteral("Le jeu n'a pas été détecté sur votre ordinateur. Impossible de le lancer."),
          Critical,
          {}}},
        {Msg::LaunchExecutableMissing,
         {QStringLiteral("Impossible de lancer le jeu : le fichier %1 est introuvable."), Critical, {}}},
        {Msg::LaunchRunnerMissing,
         {QStringLiteral("Impossible de lancer le jeu : le programme %1 ne peut pas être démarré. Wine "
                         "est-il installé ?"),
          Critical,
          {}}},
        {Msg::LaunchRunnerFailed,
         {QStringLiteral(
              "Le jeu n'a pas pu être lancé : le programme de lancement s'est arrêté aussitôt avec "
              "une erreur.\r\n\r\n%1"),
          Critical,
          {}}},
        {Msg::MapPictureUnreadable,
         {QStringLiteral("Aperçu indisponible : ce système ne sait pas lire les images TGA."), Ok, {}}},
        // CSF editor, continued: 90 to 99.
        {Msg::CsfOverwritePartial,
         {QStringLiteral(
              "Le fichier %1 n'a été lu qu'en partie : les chaînes qui suivent l'erreur de lecture "
              "seront perdues. Êtes-vous sûr de vouloir l'écraser?"),
          YesNoQuestion,
          {}}},
        {Msg::CsfNoLanguage,
         {QStringLiteral("Veuillez choisir la langue du fichier. Le fichier n'a pas été enregistré."),
          Exclamation,
          {}}},
        {Msg::ArchiveEntriesOverlap,
         {QStringLiteral(
              "L'archive %1 a été refusée : plusieurs de ses fichiers partagent les mêmes données."),
          Critical,
          {}}},
        {Msg::ArchiveTooLargeForDisk,
         {QStringLiteral("L'archive %1 a été refusée : une fois décompressée, elle ne laisserait pas assez "
                         "d'espace libre sur le disque."),
          Critical,
          {}}},
        {Msg::ArchiveRatioTooHigh,
         {QStringLiteral("L'archive %1 a été refusée : elle se décompresserait en bien plus de données "
                         "qu'aucun pack réel."),
          Critical,
          {}}},
        {Msg::ArchiveEntriesSkipped,
         {QStringLiteral(
              "Ces fichiers de l'archive n'ont pas été extraits (endommagés, protégés par un mot de "
              "passe ou dangereux) :\r\n\r\n%1"),
          Exclamation,
          {}}},
        {Msg::ReplayReplaceQuestion,
         {QStringLiteral("Un replay nommé \"%1\" existe déjà. Voulez-vous le remplacer ?"),
          YesNoQuestion,
          {}}},
    };
    return messages;
}

} // namespace

// A missing number returns a static default entry (empty text, style 0, empty title) instead of
// inserting one. The table therefore stays unchanged, and the returned reference stays valid for
// the program's life. For example, messageInfo(6) yields that empty entry.
const MessageInfo& messageInfo(int number) {
    static const MessageInfo empty;
    const auto it = table().find(number);
    return it == table().end() ? empty : it->second;
}

// Every "%1" is replaced, and an empty value simply removes it. Only the French text is used here,
// never a translation.
QString messageText(int number, const QString& value) {
    QString text = messageInfo(number).text;
    text.replace(QStringLiteral("%1"), value);
    return text;
}

// Holds 256 slots indexed by message number, so numbers at or above MessageCount can never be
// translated; composeMessageText checks the range before reading.
std::array<QString, MessageCount>& MsgStrings() {
    static std::array<QString, MessageCount> strings;
    return strings;
}

// composeMessageText reads this only for message 1, so its value at the moment message 1 is
// composed is the name shown.
QString& MessageFileName() {
    static QString name;
    return name;
}

// The title of message N, when it has one of its own, is the text "MsgTitleN".
constexpr QStringView kMessageTitlePrefix = u"MsgTitle";

// Caption keys come first in table order. Then comes one "MsgTitleN" per message whose title is
// neither empty nor ProgramTitle, in ascending number because std::map iterates sorted. Message
// 15, titled "Marvok 2", therefore gets no key, and neither does any message without a title.
QStringList captionTextKeys() {
    QStringList keys;
    for (const CaptionTextEntry& entry : kCaptionTexts)
        keys << QString::fromLatin1(entry.key);
    for (const auto& [number, info] : table()) {
        if (!info.title.isEmpty() && info.title != ProgramTitle)
            keys << kMessageTitlePrefix + QString::number(number);
    }
    return keys;
}

// Looks first in the caption table, then treats "MsgTitleN" as the table title of message N.
// Example: "MsgTitle4" returns message 4's title. "MsgTitle" alone or "MsgTitleX" fails toInt and
// gives an empty string, as does a number no message uses.
QString frenchCaptionText(const QString& key) {
    for (const CaptionTextEntry& entry : kCaptionTexts) {
        if (key == QLatin1String(entry.key))
            return QString::fromUtf8(entry.french);
    }
    if (key.startsWith(kMessageTitlePrefix)) {
        bool isNumber = false;
        // mid skips the prefix, and toInt also reports failure on an empty remainder.
        const int number = key.mid(kMessageTitlePrefix.size()).toInt(&isNumber);
        if (isNumber)
            return messageInfo(number).title;
    }
    return QString();
}

// An empty translation counts as none, so a language file that leaves MsgTitleN blank keeps the
// given title.
QString messageTitle(int number, const QString& title) {
    const QString translated = CaptionStrings().value(kMessageTitlePrefix + QString::number(number));
    return translated.isEmpty() ? title : translated;
}

// Only read here, through value(), which returns an empty string for a missing key without adding
// it.
QHash<QString, QString>& CaptionStrings() {
    static QHash<QString, QString> strings;
    return strings;
}

// The key is read as Latin-1, matching how the caption table stores its keys. A key known to
// neither source gives an empty text.
QString captionText(const char* key, const QString& value) {
    const QString name = QString::fromLatin1(key);
    QString text = CaptionStrings().value(name);
    if (text.isEmpty())
        text = frenchCaptionText(name);
    return text.replace(QStringLiteral("%1"), value);
}

bool messageCarriesValue(int number) {
    // Message 1 gets its file name after the text rather than in it.
    return number == 1 || messageInfo(number).text.contains(u"%1");
}

// `text` matters only when no translation exists; with one, the translated text is the base and
// `value` goes into its "%1". number2 is built on every call, but only message 2 uses it.
QString composeMessageText(int number, const QString& text, const FailureDetails& failure,
                           const QString& value) {
    // Numbers outside 0 to MessageCount - 1, negative ones included, count as untranslated instead
    // of indexing the array.
    const QString translated = number >= 0 && number < MessageCount ? MsgStrings()[number] : QString();
    const QString number2 = QString::number(failure.number);
    // When untranslated, message 2 gets English labels. Example: failure {5, "Access denied",
    // "x.big"} appends "\r\n\r\nDetails :\r\nError 5 : Access denied, source : x.big" to the text.
    if (translated.isEmpty()) {
        if (number == 2)
            return text + u"\r\n\r\nDetails :\r\nError " + number2 + u" : " + failure.description +
                   u", source : " + failure.source;
        // Message 1's French text has no "%1", so its file name is appended on a line of its own.
        if (number == 1)
            return text + u"\r\n\r\nFile : " + MessageFileName();
        // Any other number returns the caller's text untouched, since it already holds its value.
        return text;
    }
    // A translation that has room for the value gets it; one without shows alone, as older language
    // files expect.
    QString shown = translated;
    // Message 1 substitutes MessageFileName instead of `value`, so a translated message 1 without
    // "%1" shows no file name at all.
    shown.replace(QStringLiteral("%1"), number == 1 ? MessageFileName() : value);
    // The two labels come from captionText, so they follow the language file or fall back to
    // French; the separators and ", source :" stay as written here.
    if (number == 2)
        return shown + u"\r\n\r\n" + captionText("FailureDetails") + u"\r\n" + captionText("FailureError") +
               u' ' + number2 + u" : " + failure.description + u", source : " + failure.source;
    return shown;
}

} // namespace marvok
