#pragma once
// The progress window behind what BIG writing and extraction report.
#include "big/archive_progress.h"

#include <QElapsedTimer>

namespace marvok {

class WindowProgress : public ArchiveProgress {
public:
    // A window already shown under the same title only gets the new text. Texts and positions reach
    // the window at most every 50 ms (about 20 paintings a second): saving or extracting thousands of
    // entries one by one must not repaint thousands of times.
    void show(const QString& title, const QString& text) override;
    void text(const QString& text) override;
    void change(int position) override;
    void hide() override;

private:
    // True when the window may be painted now, and from then on not for 50 ms.
    bool mayPaint();

    QElapsedTimer m_lastPainting;
};

} // namespace marvok
