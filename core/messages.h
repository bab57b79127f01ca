#pragma once
// The one table of the program's messages: number, French text, box style and title. Texts that a
// caller completes with a value hold "%1" where the value goes. A language file replaces a text by
// number through MsgStrings.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

namespace marvok {

// Message-box styles (buttons + icon) and results, as Windows numbers them.
namespace MsgStyle {
constexpr int Ok = 0;
constexpr int Critical = 16;
constexpr int YesNoCancelQuestion = 35;
constexpr int YesNoQuestion = 36;
constexpr int Exclamation = 48;
constexpr int Information = 64;
} // namespace MsgStyle
namespace MsgResult {
constexpr int None = 0;
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgResult

constexpr int MessageCount = 256;
inline const QString ProgramTitle = QStringLiteral("Marvok 2");

struct MessageInfo {
    QString text; // French default; empty for free and reserved numbers
    int style = 0;
    QString title; // empty: the program's title
};

// The entry of `number`; an empty entry for numbers no message uses.
const MessageInfo& messageInfo(int number);

// The French text of `number` with "%1" replaced by `value`.
QString messageText(int number, const QString& value = QString());

// The failure reported by message 2.
struct FailureDetails {
    qint32 number = 0;
    QString description;
    QString source;
};

// Translated texts by number, all empty until a language file fills them.
std::array<QString, MessageCount>& MsgStrings();

// The file name that message 1 shows.
QString& MessageFileName();

// The text the box shows for `number`, after the rules for messages 1 and 2 and the translation.
// `text` is the French text with its value built in; a translation holding "%1" gets `value` there
// (message 1: MessageFileName()).
QString composeMessageText(int number, const QString& text, const FailureDetails& failure = {},
                           const QString& value = QString());

// Whether the message shows a value: its French text holds "%1", or it is message 1 (the file name).
bool messageCarriesValue(int number);

// Texts that no control carries as a caption (tooltips, the progress window's texts, the labels of
// message 2's details) are in one table, by translation key with their French text; a language file
// translates them in its "LNG" section like captions.
// The keys of the texts table, in table order.
QStringList captionTextKeys();
// The French text of `key` in the texts table; empty for a key not in it.
QString frenchCaptionText(const QString& key);
// The text of `key` in the program's language: the language file's text when it gives one, else the
// French. "%1" is replaced by `value`.
QString captionText(const char* key, const QString& value = QString());
// The title of message `number` in the program's language: the language file's "MsgTitleN" when it
// gives one, else `title`. The keys list of the texts table holds "MsgTitleN" for every message with a
// title of its own.
QString messageTitle(int number, const QString& title);

// The language file's texts for the table's keys, refilled each time a language file is applied.
QHash<QString, QString>& CaptionStrings();

// Numbers of the messages added to the original table, for clear errors the original passed over.
namespace Msg {
// The original table, 0 to 27.
constexpr int OptionsSaved = 0;
constexpr int FileExists = 1;
constexpr int Failure = 2;
constexpr int OverwriteQuestion = 3;
constexpr int DeleteShellMapQuestion = 4;
constexpr int DeleteReplayQuestion = 5;
constexpr int StartupOptionsSaved = 8;
constexpr int DeleteMapQuestion = 9;
constexpr int ShellMapNeedsZeroHour = 10;
constexpr int ShellMapNeedsGenerals = 11;
constexpr int ShellMapInstallFailed = 12;
constexpr int NoShellMapFound = 13;
constexpr int ShellMapInfoNotSaved = 14;
constexpr int ShellMapNotDeleted = 15;
constexpr int NoGameDetected = 16;
constexpr int ExtractionDone = 17;
constexpr int CsfUnreadable = 18;
constexpr int FileSaved = 19;
constexpr int MapsInstalled = 20;
constexpr int NoMapFound = 21;
constexpr int ReplaysInstalled = 22;
constexpr int NoReplayFound = 23;
constexpr int ShellMapNameMissing = 24;
constexpr int DeleteModQuestion = 25;
constexpr int NoModFound = 26;
constexpr int ModsInstalled = 27;
constexpr int CannotEncodeName = 28;
constexpr int ArchiveTooLarge = 29;
constexpr int WriteFailed = 30;
constexpr int DeleteFailed = 31;
// CSF editor: 32 to 34.
constexpr int CsfTableFull = 32;
constexpr int CsfUnsavedEdits = 33;
constexpr int CsfPartialRead = 34;
// Replays: 35 to 39.
constexpr int ReplayTitleEmpty = 35;
constexpr int ReplayTitleInvalid = 36;
constexpr int ReplayNameTaken = 37;
constexpr int ReplayRenameFailed = 38;
constexpr int ReplayDeleteFailed = 39;
// Replays, the menu's "Ouvrir le dossier" and "Copier vers...": 100 to 109.
constexpr int ReplayFolderNotOpened = 100;
constexpr int ReplayReplaceCopy = 101;
constexpr int ReplayCopyFailed = 102;
// ShellMaps: 40 to 49.
constexpr int ShellMapGameNotInstalled = 40;
constexpr int ShellMapCatalogueUnusable = 41;
// BIG editor and preview: 50 to 59.
constexpr int BigExtractionIncomplete = 50;
constexpr int BigIndexTooLarge = 51;
// BIG editor, files dropped on the archive tree: 115 to 119.
constexpr int BigDropSkipped = 115;
// Install dialogs: 60 to 69.
constexpr int InstallGameNotChosen = 60;
constexpr int InstallGameNotInstalled = 61;
constexpr int InstallCopyFailed = 62;
// Start-up, launch, mods and maps: 70 to 79.
constexpr int LaunchGameNotInstalled = 70;
constexpr int LaunchExecutableMissing = 71;
constexpr int LaunchRunnerMissing = 72;
constexpr int LaunchRunnerFailed = 73;
constexpr int MapPictureUnreadable = 74;
// CSF editor, continued: 90 to 99.
constexpr int CsfOverwritePartial = 90;
constexpr int CsfNoLanguage = 91;
constexpr int ArchiveEntriesOverlap = 63;
constexpr int ArchiveTooLargeForDisk = 64;
constexpr int ArchiveRatioTooHigh = 65;
constexpr int ArchiveEntriesSkipped = 66;
constexpr int ReplayReplaceQuestion = 67;
// BIG page, text entries: 110 to 114.
constexpr int BigTextNotEncodable = 110;
constexpr int BigUnsavedTexts = 111;
} // namespace Msg

} // namespace marvok
