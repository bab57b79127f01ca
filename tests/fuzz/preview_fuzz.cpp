#include "big/form6.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include <QDir>
#include <QImage>

namespace marvok::fuzz {
namespace {

// The extensions the preview converts; the input's first byte picks one, as an entry's name would.
constexpr const char* kExtensions[] = {".bmp", ".dds", ".dib", ".hdr", ".jpg", ".pfm", ".png", ".tga"};

} // namespace

void previewPicture(QByteArrayView input) {
    if (input.isEmpty())
        return;
    const QString folder = freshScratchFolder();
    const QString picture = folder + u"/entree" + QLatin1String(kExtensions[quint8(input[0]) % 8]);
    const QString bitmap = folder + u"/apercu.bmp";
    writeInput(picture, input.sliced(1));
    // Whatever the decoder does with the picture (a crash, a hang, a huge allocation), the program
    // gets an answer; a bitmap it says it wrote is one the thumbnail can show.
    if (convertToBitmap(picture, bitmap)) {
        const QImage shown(bitmap, "BMP");
        require(!shown.isNull(), "a converted picture is a readable bitmap");
        require(qint64(shown.width()) * shown.height() <= qint64(8192) * 8192,
                "a converted picture is bounded");
    }
    for (const QString& path : treeBelow(folder))
        require(path == QDir(picture).dirName() || path == u"apercu.bmp",
                "the decoder writes only its bitmap");
}

} // namespace marvok::fuzz
