// marvok-preview-decoder SOURCE BITMAP: converts one picture to a Windows bitmap with DevIL.
//
// The preview runs it as a separate process under time and memory limits, because DevIL crashes,
// hangs or allocates without bound on some damaged pictures: a picture that kills this program
// only costs the preview its thumbnail. Exit status 0 when the bitmap was written.
#include <IL/il.h>

#include <csignal>

namespace {

// Pictures larger than this (the games' largest textures are 4096 x 4096) are not converted: their
// bitmap alone would take hundreds of megabytes.
constexpr long long kMostPreviewPixels = 8192LL * 8192;

// Empties DevIL's error stack; true when it held any error.
bool takeErrors() {
    bool any = false;
    while (ilGetError() != IL_NO_ERROR)
        any = true;
    return any;
}

bool isPreviewable() {
    const long long width = ilGetInteger(IL_IMAGE_WIDTH);
    const long long height = ilGetInteger(IL_IMAGE_HEIGHT);
    return width > 0 && height > 0 && width * height <= kMostPreviewPixels;
}

} // namespace

int main(int argc, char** argv) {
    // A bitmap past the file-size limit is a failed conversion, not a kill.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc != 3)
        return 2;
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // DevIL answers true for a file cut short, with an error on its stack: such a picture is as big
    // as its header claims, and would be saved as a bitmap of that size.
    const bool loaded = ilLoadImage(argv[1]) == IL_TRUE && !takeErrors() && isPreviewable();
    const bool saved = loaded && ilSaveImage(argv[2]) == IL_TRUE && !takeErrors();
    ilDeleteImages(1, &image);
    return saved ? 0 : 1;
}
