#include "big/window_progress.h"

#include "core/progress_window.h"

#include <QLabel>
#include <QProgressBar>

namespace marvok {
namespace {

constexpr qint64 kPaintingInterval = 50;

// Between paintings the window takes the values without painting them; the next painting shows
// the last ones.
void setTextQuietly(const QString& text) {
    if (frmProgress* window = currentProgressWindow())
        window->label()->setText(text);
}

void setPositionQuietly(int position) {
    frmProgress* window = currentProgressWindow();
    if (!window)
        return;
    // A progress bar repaints at once when its percentage changes; this painting waits.
    QProgressBar* bar = window->bar();
    bar->setUpdatesEnabled(false);
    bar->setValue(qBound(0, position, 100));
    bar->setUpdatesEnabled(true);
}

} // namespace

bool WindowProgress::mayPaint() {
    if (m_lastPainting.isValid() && m_lastPainting.elapsed() < kPaintingInterval)
        return false;
    m_lastPainting.start();
    return true;
}

void WindowProgress::show(const QString& title, const QString& text) {
    const frmProgress* window = currentProgressWindow();
    if (window && window->isVisible() && window->windowTitle() == title) {
        WindowProgress::text(text);
        return;
    }
    ProgressShow(title, text);
    m_lastPainting.start();
}

void WindowProgress::text(const QString& text) {
    if (mayPaint())
        ProgressText(text);
    else
        setTextQuietly(text);
}

void WindowProgress::change(int position) {
    if (mayPaint())
        ProgressChange(position);
    else
        setPositionQuietly(position);
}

void WindowProgress::hide() {
    ProgressHide();
    m_lastPainting.invalidate();
}

} // namespace marvok
