/*
 * Tests the BIG editor page's image preview tool window, Form6, and the demo archives. Free tests
 * check the thumbnail-fitting and image-name rules; PreviewTest tests click archive tree nodes
 * through PageTest helpers and read the result from the window's named QLabels. Every decode must
 * leave the redirected temporary folder empty, even when the picture is broken, crashes the
 * decoder or hangs it. Other tests cover docking beside the main window, clearing on a new
 * archive, keyboard moves and the language taken when the window loads.
 */
#include "app/demo/big_demo.h"
#include "big/form6.h"
#include "core/game_environment.h"
#include "core/paths.h"
#include "core/translation_keys.h"
#include "tests/big/big_page_test_support.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>

using namespace marvok;
using namespace marvok::test;

namespace {

// Encodes a solid-colour RGB32 picture of the given size as BMP bytes in memory, so an archive
// entry can already be a bitmap.
QByteArray bitmapBytes(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

// Loads the preview docked to `panel` and shows it, with TMPDIR pointing at `temporary` for the
// fixture's life.
class PreviewTest : public PageTest {
protected:
    // The old TMPDIR is captured in the initializer list, before the body overwrites it, so the
    // destructor can put it back.
    PreviewTest()
        : m_previousTemp(qgetenv("TMPDIR")) {
        // The preview's temporary folders go there, where the test can see them.
        qputenv("TMPDIR", temporary.path().toLocal8Bit());
        page->loadPreviewWindow(&panel);
        page->setPreviewShown(true);
    }
    ~PreviewTest() override { qputenv("TMPDIR", m_previousTemp); }

    Form6* preview() const { return page->previewWindow(); }
    // A missing label is reported as a failure carrying its object name.
    QLabel* label(const char* name) const {
        auto* found = preview()->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Image2 holds the fitted thumbnail; Image1 holds the picture at full size.
    QSize thumbnail() const { return label("Image2")->pixmap().size(); }
    // Hidden entries are listed too, so any scratch file or folder the preview keeps fails the
    // test.
    QStringList leftBehind() const {
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Receives TMPDIR, so everything the preview writes while decoding lands here.
    TempFolder temporary;

private:
    QByteArray m_previousTemp;
};

} // namespace

// The largest side becomes 105 pixels, small pictures scaled up too. 400 x 200 gives 105 x 52.5,
// whose half rounds to the even 52; 60 x 10 gives 17.5, which rounds to 18.
TEST(ImagePreview, PicturesAreFittedWithHalvesRoundedToEven) {
    const std::pair<QSize, QSize> cases[] = {
        {{400, 200}, {105, 52}},                                                    // 52.5
        {{200, 400}, {52, 105}},    {{64, 64}, {105, 105}}, {{60, 10}, {105, 18}},  // 17.5
        {{1024, 1024}, {105, 105}}, {{3, 2}, {105, 70}},    {{2000, 10}, {105, 1}}, // 0.525
    };
    for (const auto& [picture, shown] : cases)
        EXPECT_EQ(fitThumbnail(picture), shown) << picture.width() << " x " << picture.height();
}

// The check is case-blind and looks at the last four characters only: ".png" alone passes,
// "x.jpeg" ends in "jpeg" and fails, and "tga" is too short.
TEST(ImagePreview, AnImageIsNamedByItsLastFourCharacters) {
    const std::pair<const char*, bool> cases[] = {
        {"a.tga", true}, {"A.JPG", true},   {"x.jpeg", false}, {".png", true},  {"a.dds", true},
        {"a.dib", true}, {"a.hdr", true},   {"a.pfm", true},   {"a.bmp", true}, {"a.txt", false},
        {"tga", false},  {"x.bmpx", false}, {"", false},
    };
    for (const auto& [text, image] : cases)
        EXPECT_EQ(isPreviewImageName(QString::fromLatin1(text)), image) << text;
}

// Checks the window's fixed layout: title, tool flag, 225 x 121 size, placeholder texts, the
// translation key of the size label and the 10 ms docking timer.
TEST_F(PreviewTest, TheWindowIsTheSmallAperçuToolWindow) {
    EXPECT_EQ(preview()->objectName(), QStringLiteral("Form6"));
    EXPECT_EQ(preview()->windowTitle(), QStringLiteral("Aperçu"));
    EXPECT_TRUE(preview()->windowFlags() & Qt::Tool);
    EXPECT_EQ(preview()->size(), QSize(225, 121));
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("-"));
    EXPECT_TRUE(label("Label1")->font().bold());
    EXPECT_EQ(label("Label2")->text(), QStringLiteral("Taille :"));
    EXPECT_EQ(translationKey(label("Label2")), QStringLiteral("Size"));
    EXPECT_EQ(label("Label5")->text(), QStringLiteral("-"));
    EXPECT_FALSE(label("Image1")->isVisible());
    EXPECT_EQ(preview()->dockingTimer()->interval(), 10);
}

// The entry lies at BIG:1 because readme.txt comes first in the archive.
TEST_F(PreviewTest, AnImageEntryShowsItsThumbnailAndLeavesNoFileBehind) {
    // A file of the entry's name in the program's folder is none of the preview's business.
    const QString mine = joinPath(programFolder(), QStringLiteral("a.tga"));
    writeBytes(mine, "the user's own file");
    const QByteArray picture = demoTgaPicture(400, 200);
    page->openArchive(
        writeArchive(QStringLiteral("tex.big"), {{"readme.txt", "hello"}, {"tex\\a.tga", picture}}));
    click(node(QStringLiteral("BIG:1")));

    // The thumbnail label is resized to the fitted picture at (8, 8).
    EXPECT_EQ(label("Image2")->geometry(), QRect(8, 8, 105, 52));
    EXPECT_EQ(thumbnail(), QSize(105, 52));
    EXPECT_EQ(label("Image1")->pixmap().size(), QSize(400, 200));
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("a.tga"));
    // Label5 shows the entry's size in bytes.
    EXPECT_EQ(label("Label5")->text(), QString::number(picture.size()));
    // The picture is the right way up: the diamond in the middle, dark at the top, light below.
    const QImage shown = label("Image2")->pixmap().toImage();
    // (52, 26) is the centre of the 105 x 52 thumbnail.
    const QColor middle = shown.pixelColor(52, 26);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.blue(), 100);
    // Comparing a top-row pixel with a bottom-row pixel catches a picture drawn upside down.
    EXPECT_LT(shown.pixelColor(2, 1).blue(), shown.pixelColor(2, 50).blue());

    EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(u' ').toStdString();
    EXPECT_EQ(readBytes(mine), "the user's own file");
}

// Converting a BMP entry to a bitmap must still show it and leave no scratch file.
TEST_F(PreviewTest, ABitmapEntryIsShownAlthoughItsConversionIsABitmapToo) {
    page->openArchive(writeArchive(QStringLiteral("bmp.big"), {{"a.BMP", bitmapBytes(30, 60)}}));
    click(node(QStringLiteral("BIG:0")));
    EXPECT_EQ(thumbnail(), QSize(52, 105)); // 30 x 105 / 60 = 52.5
    EXPECT_TRUE(leftBehind().isEmpty());
}

// Two archive entries plus two files added from disk, for clicks on every kind of node.
TEST_F(PreviewTest, FoldersAndOtherFilesShowTheirTexts) {
    page->openArchive(writeArchive(QStringLiteral("mixed.big"),
                                   {{"d\\a.tga", demoTgaPicture(64, 64)}, {"d\\notes.ini", "12345"}}));
    const QString image = folder.file(QStringLiteral("sources/new.png"));
    // The bytes are not a picture, so a thumbnail from this file would show it had been decoded.
    writeBytes(image, "not read");
    const QString text = folder.file(QStringLiteral("sources/new.txt"));
    writeBytes(text, "1234567");
    add(image, QStringLiteral("new.png"));
    add(text, QStringLiteral("new.txt"));

    click(node(QStringLiteral("BIG:0")));
    EXPECT_EQ(thumbnail(), QSize(105, 105));
    // A picture added from disk changes nothing.
    click(node(image));
    EXPECT_EQ(thumbnail(), QSize(105, 105));
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("a.tga"));
    // Another entry clears the picture and shows its own name and size.
    click(node(QStringLiteral("BIG:1")));
    EXPECT_TRUE(label("Image2")->pixmap().isNull());
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("notes.ini"));
    EXPECT_EQ(label("Label5")->text(), QStringLiteral("5"));
    // A file from disk shows the size it will have in the archive.
    click(node(text));
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("new.txt"));
    EXPECT_EQ(label("Label5")->text(), QStringLiteral("7"));
    // A folder node resets every label to "-".
    click(node(QStringLiteral("d\\")));
    EXPECT_TRUE(label("Image2")->pixmap().isNull());
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("-"));
    EXPECT_EQ(label("Label5")->text(), QStringLiteral("-"));
    EXPECT_TRUE(leftBehind().isEmpty());
}

TEST_F(PreviewTest, APictureThatCannotBeReadShowsNoneAndLeavesNothingBehind) {
    QByteArray bytes = archiveBytes(
        {{"good.tga", demoTgaPicture(20, 10)},
         {"broken.tga", QByteArray(300, '\x7f')},
         {"header.tga", QByteArray("\0\0\2\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff\x18\x20", 18) + "cut short"},
         {"outside.png", "\x89PNG"}});
    // A picture of 65535 x 65535 pixels cut short after its header; the last entry's data lies past
    // the end of the file.
    bytes.replace(bytes.indexOf("outside.png") - 8, 4, bigEndian(quint32(bytes.size()) + 100));
    const QString path = folder.file(QStringLiteral("bad.big"));
    writeBytes(path, bytes);
    page->openArchive(path);
    // Before each bad entry the good one is shown, so a cleared thumbnail proves the bad entry
    // cleared it rather than never setting one.
    for (const char* key : {"BIG:1", "BIG:2", "BIG:3"}) {
        click(node(QStringLiteral("BIG:0")));
        ASSERT_EQ(thumbnail(), QSize(105, 52)) << key;
        click(node(QString::fromLatin1(key)));
        EXPECT_TRUE(label("Image2")->pixmap().isNull()) << key;
        // Label1 shows the node's own text even when decoding fails.
        EXPECT_EQ(label("Label1")->text(), node(QString::fromLatin1(key))->text(0));
        EXPECT_TRUE(leftBehind().isEmpty()) << key;
    }
}

// A DDS header found by mutation that makes DevIL write far outside its buffer (a segmentation fault):
// an ATI2 picture of 8 x 8 whose height says 13320 and whose depth field is garbage.
QByteArray crashingDds() {
    QByteArray bytes(160, '\0');
    // Writes `value` little-endian, lowest byte first, at byte offset `at`.
    const auto put = [&](int at, quint32 value) {
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = char(value >> (8 * k));
    };
    bytes.replace(0, 4, "DDS ");
    put(4, 124);
    put(8, 0x81007);
    put(12, 8 + (52 << 8)); // the height, one byte changed
    put(16, 8);
    put(20, 32);
    put(28, 1);
    put(40, 66 << 8); // a reserved field, one byte changed
    put(76, 32);
    put(80, 4);
    bytes.replace(84, 4, "ATI2");
    put(108, 0x1000);
    return bytes;
}

// The bad DDS must cost only its thumbnail: labels still fill, no files remain and the page keeps
// working.
TEST_F(PreviewTest, APictureThatCrashesTheDecoderCostsOnlyItsThumbnail) {
    // The same picture kills the decoder when it runs on its own: this is the real fault.
    const QString alone = temporary.file(QStringLiteral("alone/crash.dds"));
    writeBytes(alone, crashingDds());
    // The direct conversion returns false instead of taking the test process down; its scratch
    // folder is removed so leftBehind starts empty.
    EXPECT_FALSE(convertToBitmap(alone, temporary.file(QStringLiteral("alone/out.bmp"))));
    QDir(temporary.file(QStringLiteral("alone"))).removeRecursively();

    page->openArchive(writeArchive(QStringLiteral("crash.big"), {{"good.tga", demoTgaPicture(20, 10)},
                                                                 {"art\\crash.dds", crashingDds()}}));
    click(node(QStringLiteral("BIG:0")));
    ASSERT_EQ(thumbnail(), QSize(105, 52));
    click(node(QStringLiteral("BIG:1")));
    EXPECT_TRUE(label("Image2")->pixmap().isNull());
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("crash.dds"));
    // 160 is the length of the crashingDds bytes.
    EXPECT_EQ(label("Label5")->text(), QStringLiteral("160"));
    EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(u' ').toStdString();
    // The page goes on: the good picture again, and its tree is whole.
    click(node(QStringLiteral("BIG:0")));
    EXPECT_EQ(thumbnail(), QSize(105, 52));
    // good.tga and the art folder are the two top-level nodes.
    EXPECT_EQ(tree()->topLevelItemCount(), 2);
}

// MARVOK_PREVIEW_DECODER points the preview at a script that sleeps 60 seconds.
TEST_F(PreviewTest, ADecoderThatHangsIsStoppedAndLeavesNothingBehind) {
    // A decoder that never answers, as DevIL looping on a damaged header would.
    const QString hanging = folder.file(QStringLiteral("hanging-decoder"));
    writeBytes(hanging, "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(hanging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The old value is put back after the click: an empty one is unset, any other restored.
    const QByteArray previous = qgetenv("MARVOK_PREVIEW_DECODER");
    qputenv("MARVOK_PREVIEW_DECODER", hanging.toLocal8Bit());
    page->openArchive(writeArchive(QStringLiteral("hang.big"), {{"a.tga", demoTgaPicture(20, 10)}}));
    QElapsedTimer timer;
    timer.start();
    click(node(QStringLiteral("BIG:0")));
    const qint64 waited = timer.elapsed();
    if (previous.isEmpty())
        qunsetenv("MARVOK_PREVIEW_DECODER");
    else
        qputenv("MARVOK_PREVIEW_DECODER", previous);
    EXPECT_TRUE(label("Image2")->pixmap().isNull());
    // Under 10 seconds against the script's 60 shows the preview stopped the decoder rather than
    // waiting it out.
    EXPECT_LT(waited, 10000);
    EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(u' ').toStdString();
}

// Opening a second archive must drop the first one's thumbnail and texts.
TEST_F(PreviewTest, OpeningAnotherArchiveClearsTheWindow) {
    page->openArchive(writeArchive(QStringLiteral("first.big"), {{"a.tga", demoTgaPicture(20, 10)}}));
    click(node(QStringLiteral("BIG:0")));
    ASSERT_EQ(thumbnail(), QSize(105, 52));
    page->openArchive(writeArchive(QStringLiteral("second.big"), {{"b.ini", "b"}}));
    EXPECT_TRUE(label("Image2")->pixmap().isNull());
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("-"));
    EXPECT_EQ(label("Label5")->text(), QStringLiteral("-"));
}

TEST_F(PreviewTest, TheWindowIsDockedToTheMainWindowWhileShown) {
    // The docking timer runs every 10 ms; a loaded machine may take longer to get to it.
    panel.move(100, 120);
    const QRect main = panel.frameGeometry();
    // The docked position is just past the main frame's right edge plus DockingGap, level with the
    // frame's top.
    const QPoint first(main.x() + main.width() + Form6::DockingGap, main.y());
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview()->pos() == first; }, 5000));
    EXPECT_EQ(preview()->pos(), first);
    panel.move(40, 60);
    // right() + 1 equals x + width, so this is the same rule as the first position.
    const QPoint second(panel.frameGeometry().right() + 1 + Form6::DockingGap, 60);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview()->pos() == second; }, 5000));
    EXPECT_EQ(preview()->pos(), second);
    // Hiding the window also stops its docking timer; showing it again brings the window back.
    page->setPreviewShown(false);
    EXPECT_FALSE(preview()->isVisible());
    EXPECT_FALSE(preview()->dockingTimer()->isActive());
    page->setPreviewShown(true);
    EXPECT_TRUE(preview()->isVisible());
    page->unloadPreviewWindow();
    EXPECT_EQ(page->previewWindow(), nullptr);
}

// Loading alone leaves the window hidden, placed at the main frame's right edge with no gap.
TEST(ImagePreviewWindow, LoadingMakesTheWindowAndHidesItAgain) {
    QWidget main;
    main.setGeometry(50, 50, 300, 200);
    main.show();
    BigEditorPage page(&main);
    page.loadPreviewWindow(&main);
    ASSERT_NE(page.previewWindow(), nullptr);
    EXPECT_FALSE(page.previewWindow()->isVisible());
    EXPECT_EQ(page.previewWindow()->pos(),
              QPoint(main.frameGeometry().x() + main.frameGeometry().width(), main.frameGeometry().y()));
}

// Builds the demo content, reads the mod archive from "game" and the sample archive from "docs",
// then checks the sample's contents.
TEST(BigDemo, TheSampleArchivesHoldFoldersTextsAndAPicture) {
    TempFolder folder;
    QString error;
    ASSERT_TRUE(
        addBigDemoContent(folder.file(QStringLiteral("game")), folder.file(QStringLiteral("docs")), &error))
        << error.toStdString();
    ArchiveEntries mod;
    ASSERT_EQ(ReadArchiveIndex(folder.file(u"game/" + BigDemoModFileName), mod), IndexReadResult::Read);
    ArchiveEntries sample;
    const QString samplePath = folder.file(u"docs/" + BigDemoSampleFileName);
    ASSERT_EQ(ReadArchiveIndex(samplePath, sample), IndexReadResult::Read);
    EXPECT_FALSE(mod.isEmpty());
    bool nested = false;
    int texts = 0;
    // -1 means no .tga entry was found; with several, the last one is kept.
    qsizetype picture = -1;
    for (qsizetype k = 0; k < sample.size(); ++k) {
        // Three or more backslashes mean the name lies at least four levels deep.
        nested = nested || sample[k].Name.count(u'\\') >= 3;
        texts += sample[k].Name.endsWith(QStringLiteral(".ini")) ? 1 : 0;
        if (sample[k].Name.endsWith(QStringLiteral(".tga")))
            picture = k;
    }
    EXPECT_TRUE(nested);
    EXPECT_GE(texts, 3);
    ASSERT_GE(picture, 0);
    const QString extracted = folder.file(QStringLiteral("picture.tga"));
    // The picture is extracted and converted, so it must decode to a readable BMP as well as
    // exist.
    ASSERT_TRUE(ExtractEntry(sample, picture, samplePath, extracted, nullptr));
    EXPECT_TRUE(convertToBitmap(extracted, folder.file(QStringLiteral("picture.bmp"))));
    EXPECT_FALSE(QImage(folder.file(QStringLiteral("picture.bmp"))).isNull());
}

// The language file is chosen only around loadPreviewWindow and restored before the checks, so the
// label must have taken its text when the window was made.
TEST(ImagePreviewWindow, TakesTheChosenLanguageThoughMadeAfterTheMainWindow) {
    TempFolder folder;
    const QString language = folder.file(QStringLiteral("English.lng"));
    writeBytes(language, "[Infos]\r\nLanguage=English\r\n[LNG]\r\nSize=Size:\r\n");
    QWidget main;
    main.resize(660, 470);
    BigEditorPage page(&main);
    const QString chosen = environment().TradFileName;
    environment().TradFileName = language;
    // The main window took the language when it loaded; the preview window comes after.
    page.loadPreviewWindow(&main);
    environment().TradFileName = chosen;
    auto* size = page.previewWindow()->findChild<QLabel*>(QStringLiteral("Label2"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(translationKey(size), QStringLiteral("Size"));
    EXPECT_EQ(size->text(), QStringLiteral("Size:"));
}

// Down and Up move the preview between entries like clicks; Delete removes the current node, and
// shape lists the remaining nodes as name and key.
TEST_F(PreviewTest, TheKeyboardMovesThePreviewAndDeleteRemovesTheNode) {
    page->openArchive(
        writeArchive(QStringLiteral("keys.big"), {{"a.ini", "12"}, {"b.tga", demoTgaPicture(20, 10)}}));
    click(node(QStringLiteral("BIG:0")));
    ASSERT_EQ(label("Label1")->text(), QStringLiteral("a.ini"));
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Down);
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("b.tga"));
    EXPECT_EQ(thumbnail(), QSize(105, 52));
    QTest::keyClick(tree(), Qt::Key_Up);
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("a.ini"));
    EXPECT_TRUE(label("Image2")->pixmap().isNull());
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(shape(), QStringList{QStringLiteral("b.tga BIG:1")});
}
