#include "app/startup.h"
#include "core/safe_write.h"

#include <QApplication>

int main(int argc, char** argv) {
    // A write past the shell's file-size limit is then a reported failure, not the end of the program.
    marvok::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marvok 2"));
    const marvok::StartupResult started = marvok::runStartup(app.arguments().mid(1));
    if (!started.windowOpened)
        return 0;
    return app.exec();
}
