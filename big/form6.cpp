#include "big/form6.h"

#include "big/big_archive.h"
#include "big/text_entry.h"
#include "big/text_entry_view.h"
#include "core/safe_write.h"
#include "core/translation_keys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/resource.h>

namespace marvok {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

const QString kImageExtensions = QStringLiteral(".bmp/.dds/.dib/.hdr/.jpg/.pfm/.png/.tga/");
const QString kNoValue = QStringLiteral("-");

// A label that shortens a long name in its middle instead of cutting its end off, so that the
// extension stays visible.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(), int(alignment()),
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()));
    }
};

template <typename Label = QLabel>
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect at) {
    auto* label = new Label(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(at);
    return label;
}

// The decoder's limits: far above what a texture of the games needs (a 8192 x 8192 picture and its
// bitmap), far below what would hurt the machine.
constexpr rlim_t kDecoderMemory = rlim_t(1) << 30;
constexpr rlim_t kDecoderProcessorSeconds = 2;
constexpr rlim_t kDecoderFileSize = rlim_t(300) << 20;
constexpr int kDecoderWaitMilliseconds = 3000;

QString decoderProgram() {
    const QString chosen = qEnvironmentVariable("MARVOK_PREVIEW_DECODER");
    if (!chosen.isEmpty())
        return chosen;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/marvok-preview-decoder");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(MARVOK_BUILT_PREVIEW_DECODER);
}

void limit(int resource, rlim_t value) {
    rlimit lowered{};
    if (getrlimit(resource, &lowered) != 0)
        return;
    if (lowered.rlim_max != RLIM_INFINITY && lowered.rlim_max < value)
        value = lowered.rlim_max;
    lowered.rlim_cur = value;
    setrlimit(resource, &lowered);
}

} // namespace

bool isPreviewImageName(const QString& text) {
    // Only a dot and three letters make an extension: shorter texts would match part of the list.
    return text.size() >= 4 && kImageExtensions.contains(text.right(4).toLower() + u'/');
}

qint64 roundHalfToEven(qint64 numerator, qint64 denominator) {
    const qint64 quotient = numerator / denominator;
    const qint64 twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

QSize fitThumbnail(QSize picture, int box) {
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    if (w <= 0 || h <= 0)
        return {};
    if (w > h)
        return {box, int(roundHalfToEven(h * box, w))};
    return {int(roundHalfToEven(w * box, h)), box};
}

bool convertToBitmap(const QString& source, const QString& bitmap) {
    QProcess decoder;
    decoder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    decoder.setStandardOutputFile(QProcess::nullDevice());
    decoder.setChildProcessModifier([] {
        // AddressSanitizer reserves terabytes of address space up front: a checked build of the decoder
        // could not start under the limit. The processor and time limits still hold there.
        if (!kAddressSanitizer)
            limit(RLIMIT_AS, kDecoderMemory);
        limit(RLIMIT_CPU, kDecoderProcessorSeconds);
        limit(RLIMIT_FSIZE, kDecoderFileSize);
        limit(RLIMIT_CORE, 0);
    });
    decoder.start(decoderProgram(), {source, bitmap});
    if (!decoder.waitForStarted(kDecoderWaitMilliseconds))
        return false;
    // A hang (sleeping or busy) ends here; the processor limit ends a busy one on its own.
    if (!decoder.waitForFinished(kDecoderWaitMilliseconds)) {
        decoder.kill();
        decoder.waitForFinished(-1);
        return false;
    }
    return decoder.exitStatus() == QProcess::NormalExit && decoder.exitCode() == 0;
}

Form6::Form6(QWidget* dockTo)
    : QWidget(dockTo, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dockTo(dockTo)
    , m_image2(makeLabel(this, "Image2", {}, {ThumbnailLeft, ThumbnailTop, ThumbnailBox, ThumbnailBox}))
    , m_image1(makeLabel(this, "Image1", {}, {120, 8, ThumbnailBox, ThumbnailBox}))
    , m_label1(makeLabel<ElidingLabel>(this, "Label1", kNoValue, {120, 8, 97, 13}))
    , m_label5(makeLabel(this, "Label5", kNoValue, {160, 32, 57, 13}))
    , m_text(new TextEntryView(this)) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Aperçu"));
    setFixedSize(225, 121);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    setAutoFillBackground(true);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    m_image2->setScaledContents(true);
    m_image2->setAlignment(Qt::AlignCenter);
    m_image1->hide();
    QFont bold(QStringLiteral("Tahoma"));
    bold.setPixelSize(11);
    bold.setBold(true);
    m_label1->setFont(bold);
    QLabel* size = makeLabel(this, "Label2", QStringLiteral("Taille :"), {120, 32, 40, 13});
    setTranslationKey(size, "Size");

    m_text->setObjectName(QStringLiteral("TextView"));
    m_text->setGeometry(ThumbnailLeft, 52, TextWindowSize.width() - 2 * ThumbnailLeft,
                        TextWindowSize.height() - 52 - ThumbnailLeft);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPixelSize(12);
    m_text->setFont(fixed);
    m_text->hide();
    connect(m_text, &TextEntryView::textEdited, this, [this] {
        if (m_textEntry >= 0)
            emit entryTextEdited(m_textEntry, EditedText{m_text->text(), m_textEncoding});
    });

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(10);
    connect(&m_timer1, &QTimer::timeout, this, &Form6::dock);
}

void Form6::clearPreview() {
    clearThumbnail();
    hideText();
    m_label1->setText(kNoValue);
    m_label1->setToolTip({});
    m_label5->setText(kNoValue);
}

void Form6::ShowPreview(const PreviewNode& node) {
    if (node.kind == PreviewNode::Folder) {
        clearPreview();
        return;
    }
    const bool image = isPreviewImageName(node.text);
    // A picture that is not in the archive yet cannot be shown: the window keeps what it showed.
    if (image && node.kind != PreviewNode::Entry)
        return;
    if (image)
        showThumbnail(node.entryNumber, node.text);
    else
        clearThumbnail();
    if (image || node.kind != PreviewNode::Entry || !showText(node.entryNumber, node.edited))
        hideText();
    m_label1->setText(node.text);
    m_label1->setToolTip(node.text);
    if (node.kind == PreviewNode::Entry) {
        const ArchiveEntries& index = ArchiveIndex();
        const bool known = node.entryNumber >= 0 && node.entryNumber < index.size();
        m_label5->setText(known ? QString::number(index[node.entryNumber].Size) : kNoValue);
    } else {
        // The size the file will have in the archive, rather than the size of the node shown before.
        const QFileInfo source(node.sourcePath);
        m_label5->setText(source.isFile() ? QString::number(source.size()) : kNoValue);
    }
}

void Form6::showThumbnail(qsizetype entryNumber, const QString& text) {
    // Our own folder, so that no file of the user's can be overwritten, and one name per role, so
    // that a .bmp entry does not clash with its conversion.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/marvok-apercu-XXXXXX"));
    QImage picture;
    if (folder.isValid()) {
        const QString extracted = folder.filePath(u"entree" + text.right(4).toLower());
        const QString bitmap = folder.filePath(QStringLiteral("apercu.bmp"));
        if (ExtractEntry(entryNumber, CurrentArchivePath(), extracted).ok() &&
            convertToBitmap(extracted, bitmap))
            picture.load(bitmap, "BMP");
        // Whatever the decoder left, the folder goes with everything in it.
        static_cast<void>(removeTree(folder.path()));
    }
    // A picture that cannot be read shows none, rather than the previous node's.
    if (picture.isNull()) {
        clearThumbnail();
        return;
    }
    m_image1->setPixmap(QPixmap::fromImage(picture));
    const QSize fitted = fitThumbnail(m_image1->pixmap().size(), ThumbnailBox);
    m_image2->setGeometry(ThumbnailLeft, ThumbnailTop, fitted.width(), fitted.height());
    m_image2->setPixmap(
        QPixmap::fromImage(picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

bool Form6::showText(qsizetype entryNumber, const std::optional<EditedText>& edited) {
    if (edited) {
        // The text as the user left it, not as the archive has it.
        m_textEncoding = edited->encoding;
        m_text->setText(edited->text);
    } else {
        const ArchiveEntries& index = ArchiveIndex();
        if (!isTextEntry(index, entryNumber, CurrentArchivePath()) ||
            index[entryNumber].Size > ShownTextLimit)
            return false;
        const auto bytes = readEntryBytes(index, entryNumber, CurrentArchivePath());
        if (!bytes)
            return false;
        m_text->setText(decodeEntryText(*bytes, &m_textEncoding));
    }
    m_textEntry = entryNumber;
    // Narrower where the screen ends before the full width: the text's scroll bar stays in reach.
    QSize size = TextWindowSize;
    if (const QScreen* screen = m_dockTo->screen()) {
        const int room = screen->availableGeometry().right() + 1 - dockedPosition().x();
        size.setWidth(std::clamp(room, MinimumTextWidth, TextWindowSize.width()));
    }
    setFixedSize(size);
    m_text->resize(size.width() - 2 * ThumbnailLeft, m_text->height());
    m_text->show();
    return true;
}

void Form6::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find))
        emit findRequested();
    else
        QWidget::keyPressEvent(event);
}

void Form6::hideText() {
    m_textEntry = -1;
    m_text->setText({});
    m_text->hide();
    setFixedSize(225, 121);
}

void Form6::showLine(int line) {
    if (!m_text->isHidden())
        m_text->showLine(line);
}

void Form6::clearThumbnail() {
    m_image1->clear();
    m_image2->clear();
}

QPoint Form6::dockedPosition() const {
    const QRect main = m_dockTo->frameGeometry();
    return {main.x() + main.width() + DockingGap, main.y()};
}

void Form6::dock() {
    if (m_dockTo && pos() != dockedPosition())
        move(dockedPosition());
}

void Form6::placeAtLoading() {
    show();
    if (m_dockTo) {
        const QRect main = m_dockTo->frameGeometry();
        move(main.x() + main.width(), main.y());
    }
    hide();
}

void Form6::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer1.start();
}

void Form6::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer1.stop();
}

} // namespace marvok
