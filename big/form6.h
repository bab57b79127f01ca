#pragma once
// The preview window "Aperçu": a small tool window against the right edge of the main window that
// shows the name and size of the node clicked in the BIG page's tree and, for a picture of the
// open archive, a thumbnail. The picture is extracted into a private temporary folder, converted to
// a bitmap by DevIL in a separate process, shown, and the folder is removed again before ShowPreview
// returns.
#include "big/text_entry.h"

#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace marvok {

// What ShowPreview needs of a node of the BIG page's tree.
struct PreviewNode {
    enum Kind { Folder, Entry, NewFile };
    Kind kind = Folder;
    QString text;
    qsizetype entryNumber = -1;       // Entry: its number in ArchiveIndex
    QString sourcePath;               // NewFile: the file on disk
    std::optional<EditedText> edited; // Entry: its text as changed and not saved yet
};

// Whether a node's text names a picture: its last four characters, in lower case, are one of
// ".bmp", ".dds", ".dib", ".hdr", ".jpg", ".pfm", ".png" and ".tga".
bool isPreviewImageName(const QString& text);

// `numerator` / `denominator` rounded to the nearest integer, halves to the even one.
qint64 roundHalfToEven(qint64 numerator, qint64 denominator);

// The size a picture of `picture` is shown at: fitted into `box` x `box`, proportions kept.
QSize fitThumbnail(QSize picture, int box = 105);

// Converts the picture file `source` (its type follows its extension) to a Windows bitmap at
// `bitmap` with DevIL, in the separate program marvok-preview-decoder under time and memory limits;
// false when DevIL cannot read or write it, crashes, or takes too long.
bool convertToBitmap(const QString& source, const QString& bitmap);

class Form6 : public QWidget {
    Q_OBJECT
public:
    static constexpr int ThumbnailBox = 105;
    static constexpr int ThumbnailLeft = 8;
    static constexpr int ThumbnailTop = 8;
    // 130 twips beside the main window, at 15 twips per pixel.
    static constexpr int DockingGap = 9;
    // The window while it shows a text entry: room for the text below the name and size.
    static constexpr QSize TextWindowSize{560, 420};
    // Its narrowest, when the screen has less room beside the main window.
    static constexpr int MinimumTextWidth = 300;
    // Larger entries are not shown as text: a text is held in memory a few times over while it is edited.
    static constexpr quint32 ShownTextLimit = 64u << 20;

    // A tool window of `dockTo`, which it keeps docked to while shown.
    explicit Form6(QWidget* dockTo);

    // Shows `node` as the BIG page's tree has it.
    void ShowPreview(const PreviewNode& node);
    // Shows nothing, as for a folder (another archive was opened).
    void clearPreview();

    // Where Timer1 puts the window: against the right edge of the main window, top aligned.
    QPoint dockedPosition() const;
    // What Timer1 does every 10 ms while the window is shown.
    void dock();
    // Loading of the main window: shown, placed against it and hidden again.
    void placeAtLoading();

    QTimer* dockingTimer() { return &m_timer1; }
    // The text of the text entry shown, to read and change; hidden for any other node.
    class TextEntryView* textView() const {
        return m_text;
    }
    // Whether the window shows the text of an entry.
    bool isShowingText() const { return m_textEntry >= 0; }
    // Scrolls the text shown so that `line` (counted from 1) is in view, selected, the cursor at its
    // start; nothing for a line the text does not have, or when no text is shown.
    void showLine(int line);

signals:
    // The user changed the text of entry `entryNumber` of the open archive; `edited` is all of it.
    void entryTextEdited(qsizetype entryNumber, const marvok::EditedText& edited);
    // Ctrl+F in the window: the archive's search is wanted, as on the page.
    void findRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showThumbnail(qsizetype entryNumber, const QString& text);
    void clearThumbnail();
    bool showText(qsizetype entryNumber, const std::optional<EditedText>& edited);
    void hideText();

    QWidget* m_dockTo;
    QLabel* m_image2; // the thumbnail
    QLabel* m_image1; // never shown: the picture at its natural size
    QLabel* m_label1; // the node's text
    QLabel* m_label5; // the size
    class TextEntryView* m_text;
    qsizetype m_textEntry = -1; // the entry whose text is shown
    TextEncoding m_textEncoding;
    QTimer m_timer1;
};

} // namespace marvok
