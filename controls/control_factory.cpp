/*
 * Builds labels and UserControl1 buttons by hand through named(), which sets each control's object
 * name and, when a key is given, its translation key, then places the control at its rectangle.
 * Two kinds of label cut text that is too long. PathLabel replaces QLabel's painting to cut out
 * the middle. CaptionElider is an event filter that takes over a label's Paint events and draws
 * the right-cut caption that shownCaption gives. Because the filter decides from shownCaption, it
 * and any other caller agree on what the label shows.
 */
#include "controls/control_factory.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace marvok {
namespace {

// Draws the cut text itself, so text() keeps the whole path. A 200-pixel path in a 120-pixel
// contents rectangle shows its start and end with "…" between.
class PathLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()));
    }
};

// Marks a tooltip this filter set, so it can later tell its own tooltip from one the window set.
constexpr char kElidedToolTipProperty[] = "elidedToolTip";

// Paints an elided caption in place of the label's own painting, and keeps the tooltip.
class CaptionElider : public QObject {
public:
    explicit CaptionElider(QLabel* label)
        : QObject(label) {}

protected:
    // Returning true stops QLabel from painting the whole caption over the cut one. Returning
    // false, for any other event or for a caption that fits, lets QLabel paint as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = static_cast<QLabel*>(watched);
        if (event->type() != QEvent::Paint)
            return false;
        const QString shown = shownCaption(label);
        const bool elided = shown != label->text();
        // Our own tooltip goes when the caption fits again; one set by the window stays.
        const bool ours = label->property(kElidedToolTipProperty).toBool();
        // The tooltip is set only when it differs from the text, so repeated paints of the same
        // cut caption do not set it again.
        if (elided && label->toolTip() != label->text()) {
            label->setToolTip(label->text());
            label->setProperty(kElidedToolTipProperty, true);
        } else if (!elided && ours) {
            label->setToolTip(QString());
            label->setProperty(kElidedToolTipProperty, false);
        }
        if (!elided)
            return false;
        QPainter painter(label);
        label->style()->drawItemText(&painter, label->contentsRect(), int(label->alignment()),
                                     label->palette(), label->isEnabled(), shown, label->foregroundRole());
        return true;
    }
};

} // namespace

void elideWithToolTip(QLabel* label) {
    // The label is the filter's parent, so the filter is deleted together with the label.
    label->installEventFilter(new CaptionElider(label));
}

QString shownCaption(const QLabel* label) {
    // Wrapped or rich text is returned whole, so the filter never paints over it.
    if (label->wordWrap() || label->textFormat() == Qt::RichText)
        return label->text();
    return label->fontMetrics().elidedText(label->text(), Qt::ElideRight, label->contentsRect().width());
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* text, const char* key, QRect at) {
    auto* label = named(new QLabel(QString::fromUtf8(text), parent), name, key);
    label->setGeometry(at);
    return label;
}

UserControl1* makeButton(QWidget* parent, const char* name, const char* caption, const char* key, QRect at) {
    auto* button = named(new UserControl1(parent), name, key);
    button->setCaption(QString::fromUtf8(caption));
    button->setGeometry(at);
    return button;
}

QLabel* makePathLabel(QWidget* parent, const char* name, const char* text, QRect at) {
    auto* label = named(new PathLabel(QString::fromUtf8(text), parent), name);
    label->setGeometry(at);
    return label;
}

} // namespace marvok
