#include "app/startup.h"
#include "core/safe_write.h"

#include <QApplication>

int main(int argc, char** argv) {
    // A write past `ulimit -f` is then an ordinary failure, reported, instead of a silent kill.
    marvok::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marvok 2"));
    const marvok::StartupResult started =
        marvok::runStartup(marvok::commandLineFromArguments(app.arguments().mid(1)));
    if (!started.windowOpened)
        return 0;
    return app.exec();
}
