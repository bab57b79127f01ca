/*
 * Implements the check box and option button on a shared base that tracks the pointer, the
 * pressing mouse button, Space and focus, and from them chooses one of the eight glyph cells.
 * m_glyph holds the last choice. chooseGlyph repaints only on a change, and restingGlyph derives
 * the idle cell from the value, the enabled state and hover. A completed click, a Space release or
 * an unambiguous access key calls perform, which runs the subclass's activate and then emits
 * Click. The subclasses decide whether the value changes, and they store it through storeValue,
 * which also resets the glyph.
 */
#include "controls/vorn_controls.h"

#include "controls/skin_artwork.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace marvok {
namespace {

constexpr int captionFlags = Qt::TextShowMnemonic | Qt::TextSingleLine;
// The focus rectangle starts 3 pixels left of the caption and ends 3 pixels after it.
constexpr int FocusLeft = 17;
// Covers the 3 pixels before the caption plus the 3 after it; FocusLeft is CaptionLeft (20) less
// 3.
constexpr int FocusMargin = 6;

// Each ticked cell sits 4 after its unticked one: UntickedHover (1), ticked, gives TickedHover
// (5).
VornToggleControl::Glyph ticked(VornToggleControl::Glyph unticked, bool isTicked) {
    return static_cast<VornToggleControl::Glyph>(unticked + (isTicked ? 4 : 0));
}

} // namespace

VornToggleControl::VornToggleControl(QPixmap (*glyphStrip)(qreal), QWidget* parent)
    : CaptionedControl(parent)
    , m_glyphStrip(glyphStrip) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(GlyphSize, GlyphSize);
}

QColor VornToggleControl::backColor() const {
    return m_backColor.isValid() ? m_backColor : palette().color(QPalette::Window);
}

void VornToggleControl::setBackColor(const QColor& colour) {
    m_backColor = colour;
    update();
}

QColor VornToggleControl::foreColor() const {
    return m_foreColor.isValid() ? m_foreColor : palette().color(QPalette::WindowText);
}

void VornToggleControl::setForeColor(const QColor& colour) {
    m_foreColor = colour;
    update();
}

void VornToggleControl::setBackStyle(int style) {
    m_backStyle = style;
    update();
}

QSize VornToggleControl::sizeHint() const {
    const QSize text = fontMetrics().size(captionFlags, caption());
    // The width is 17 + caption width + 6, so the focus rectangle fits. The height is the taller
    // of the 13-pixel glyph and the text, plus 2.
    return {FocusLeft + text.width() + FocusMargin, qMax(GlyphSize, text.height()) + 2};
}

// The glyph is recomputed at once, so a value set while the pointer is over the control shows the
// hovered cell of the new value.
void VornToggleControl::storeValue(int value) {
    m_value = value;
    m_glyph = restingGlyph();
    update();
}

VornToggleControl::Glyph VornToggleControl::glyph() const {
    // A control made inside a disabled window has seen no change of its own state yet.
    return isEnabled() ? m_glyph : restingGlyph();
}

void VornToggleControl::chooseGlyph(Glyph glyph) {
    // Mouse moves call this on every move; an unchanged cell causes no repaint.
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    update();
}

VornToggleControl::Glyph VornToggleControl::restingGlyph() const {
    const bool isTicked = m_value == 1;
    if (!isEnabled())
        return ticked(UntickedDisabled, isTicked);
    return ticked(m_hovered ? UntickedHover : UntickedNormal, isTicked);
}

VornToggleControl::Glyph VornToggleControl::pressedGlyph() const {
    return ticked(UntickedPressed, m_value == 1);
}

void VornToggleControl::perform() {
    activate();
    emit Click();
}

void VornToggleControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A backStyle of 0 skips the fill, so the parent shows through.
    if (m_backStyle != 0)
        painter.fillRect(rect(), backColor());

    const QSize text = fontMetrics().size(captionFlags, caption());
    const int textTop = (height() - text.height()) / 2;
    painter.setPen(foreColor());
    painter.drawText(QRect(CaptionLeft, textTop, qMax(0, width() - CaptionLeft), text.height()),
                     Qt::AlignLeft | Qt::AlignTop | captionFlags, caption());

    const QPixmap strip = m_glyphStrip(devicePixelRatioF());
    // Cell n starts at n × 13 pixels, so TickedPressed (6) starts at 78. The strip is asked for at
    // the device pixel ratio.
    const QPixmap cell = skin::cellOf(strip, QRect(glyph() * GlyphSize, 0, GlyphSize, GlyphSize));
    painter.drawPixmap(QRectF(0, qRound((height() - GlyphSize) / 2.0), GlyphSize, GlyphSize), cell,
                       QRectF(cell.rect()));

    if (m_focused) {
        painter.setPen(QPen(foreColor(), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel offsets put the 1-pixel dotted line on whole pixels, and the rectangle
        // runs 3 pixels past each end of the caption.
        painter.drawRect(
            QRectF(FocusLeft + 0.5, textTop + 0.5, text.width() + FocusMargin - 1, text.height() - 1));
    }
}

// Any button but the right one presses the control.
void VornToggleControl::mousePressEvent(QMouseEvent* event) {
    // A second button pressed while one is already held is passed on, so only the first press is
    // tracked until it is released.
    if (event->button() == Qt::RightButton || m_pressButton != Qt::NoButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressButton = event->button();
    chooseGlyph(pressedGlyph());
}

void VornToggleControl::mouseMoveEvent(QMouseEvent* event) {
    // Only a held left button follows the pointer in and out of the control.
    if (m_pressButton == Qt::LeftButton && (event->buttons() & Qt::LeftButton)) {
        // Dragged out, the control shows that letting go there will not change it.
        const bool inside = rect().contains(event->position().toPoint());
        // Outside the control, the non-hover resting cell of the unchanged value shows.
        chooseGlyph(inside ? pressedGlyph() : ticked(UntickedNormal, m_value == 1));
        return;
    }
    // A left button held from elsewhere, or a held Space, leaves the glyph as it is.
    if ((event->buttons() & Qt::LeftButton) || m_spaceHeld)
        return;
    m_hovered = true;
    chooseGlyph(restingGlyph());
}

// Letting go outside the control changes nothing, as with any button.
void VornToggleControl::mouseReleaseEvent(QMouseEvent* event) {
    // Only the release of the button that pressed the control counts.
    if (event->button() != m_pressButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressButton = Qt::NoButton;
    if (rect().contains(event->position().toPoint()))
        perform();
    // The glyph is chosen after perform, so it shows the value that activate left.
    chooseGlyph(restingGlyph());
}

void VornToggleControl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        // Space only shows the control pressed; the action waits for the key's release.
        if (!event->isAutoRepeat()) {
            m_spaceHeld = true;
            chooseGlyph(pressedGlyph());
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        focusNextPrevChild(false);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        focusNextPrevChild(true);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

// A Space that went down elsewhere, or the repeats of a held one, do nothing.
void VornToggleControl::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || !m_spaceHeld) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // perform runs before the glyph is chosen, so the resting cell shows the new value.
    m_spaceHeld = false;
    perform();
    chooseGlyph(restingGlyph());
}

// The focus moves in either case; with a key that belongs to this control alone, the control also
// acts as a click would.
void VornToggleControl::accessKeyPressed(bool ambiguous) {
    setFocus(Qt::ShortcutFocusReason);
    if (!ambiguous)
        perform();
}

void VornToggleControl::focusInEvent(QFocusEvent* event) {
    m_focused = true;
    update();
    QWidget::focusInEvent(event);
}

void VornToggleControl::focusOutEvent(QFocusEvent* event) {
    m_focused = false;
    // A Space held when the focus leaves is dropped without acting.
    if (m_spaceHeld) {
        m_spaceHeld = false;
        chooseGlyph(restingGlyph());
    }
    update();
    QWidget::focusOutEvent(event);
}

void VornToggleControl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // This overwrites any colour set through setForeColor.
        m_foreColor = isEnabled() ? palette().color(QPalette::Active, QPalette::ButtonText)
                                  : palette().color(QPalette::Disabled, QPalette::WindowText);
        if (!isEnabled()) {
            // A disabled control drops every press in progress, so a release that arrives later
            // does nothing.
            m_hovered = m_spaceHeld = false;
            m_pressButton = Qt::NoButton;
        }
        // Assigned directly, with the repaint below, so the cell matches the new enabled state
        // even when chooseGlyph would see no difference.
        m_glyph = restingGlyph();
        update();
    } else if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void VornToggleControl::hideEvent(QHideEvent* event) {
    m_hovered = false;
    // A press in progress keeps its glyph; otherwise the control reappears without hover.
    if (m_pressButton == Qt::NoButton && !m_spaceHeld)
        m_glyph = restingGlyph();
    QWidget::hideEvent(event);
}

// The pointer's coming and going arrive as events, also when a window opens on top (the control is
// then left), so nothing needs to watch the pointer while it rests.
void VornToggleControl::enterEvent(QEnterEvent* event) {
    // Entering with the left button held, as in a drag from elsewhere, shows no hover.
    if (isEnabled() && !m_spaceHeld && !(QApplication::mouseButtons() & Qt::LeftButton)) {
        m_hovered = true;
        chooseGlyph(restingGlyph());
    }
    QWidget::enterEvent(event);
}

void VornToggleControl::leaveEvent(QEvent* event) {
    m_hovered = false;
    // While a press is in progress the pressed or dragged-out glyph stays.
    if (m_pressButton == Qt::NoButton && !m_spaceHeld)
        chooseGlyph(restingGlyph());
    QWidget::leaveEvent(event);
}

VornCheckBox::VornCheckBox(QWidget* parent)
    : VornToggleControl(&skin::checkGlyphs, parent) {}

void VornCheckBox::setValue(int Value) {
    // Any non-zero value counts as 1. Handlers write into cancel through the reference, and it is
    // read once emit returns.
    const int proposed = Value != 0 ? 1 : 0;
    if (proposed == value())
        return;
    bool cancel = false;
    emit Changed(cancel, proposed);
    if (!cancel)
        storeValue(proposed);
}

void VornCheckBox::activate() {
    setValue(value() == 1 ? 0 : 1);
}

VornOptionButton::VornOptionButton(QWidget* parent)
    : VornToggleControl(&skin::optionGlyphs, parent) {}

void VornOptionButton::setValue(int Value) {
    const int selected = Value != 0 ? 1 : 0;
    if (selected == value())
        return;
    if (selected == 1) {
        // Frames do not separate groups: every option button of the window counts.
        const QList<VornOptionButton*> buttons = window()->findChildren<VornOptionButton*>();
        for (VornOptionButton* other : buttons) {
            if (other != this && other->group() == m_group)
                other->setValue(0);
        }
    }
    storeValue(selected);
    emit Changed(selected);
}

// Clicking a button that is already selected does nothing, because setValue(1) returns early; a
// click never unselects an option button.
void VornOptionButton::activate() {
    setValue(1);
}

} // namespace marvok
