/*
 * Drives a UserControl1 button with real mouse and key events through QTest in a shown, active
 * window and checks its look, its pressed state and the Click signal. The fixture lays out three
 * buttons side by side so focus can move between them, and parkPointer moves the system cursor
 * without sending the button any mouse event. The expected looks rank pressed above hover, hover
 * above focus, and disabled above hover and focus. Clicks come from a left-button press and
 * release inside, from Space on its press, from Return or keypad Enter, and from the access key
 * marked in the caption.
 */
#include "controls/user_control1.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace marvok;

namespace {

// A shown, active window with three buttons side by side, the pointer parked away from them.
class ButtonWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 340, 60);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new UserControl1(window.get());
            buttons[i]->setObjectName(QStringLiteral("UserControl1%1").arg(i));
            // The buttons start at x 10, 120 and 230, each 100 wide, so x 330 in parkPointer lies
            // just past the third one.
            buttons[i]->setGeometry(10 + 110 * i, 20, 100, UserControl1::CellHeight);
        }
        button = buttons[1];
        // The "&" marks E as the access key used with Alt+E in the tests.
        button->setCaption(QStringLiteral("&Enregistrer"));
        // Parked before showing, so no button starts out hovered.
        parkPointer();
        window->show();
        window->activateWindow();
        // A failed ASSERT in SetUp ends the test before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void parkPointer() { QCursor::setPos(window->mapToGlobal(QPoint(330, 55))); }

    // Thirty pixels past the right edge, in the button's own coordinates.
    QPoint outside() const { return QPoint(button->width() + 30, 5); }

    std::unique_ptr<QWidget> window;
    // Owned by the window, which the unique_ptr deletes after each test.
    UserControl1* buttons[3] = {};
    UserControl1* button = nullptr;
};

} // namespace

TEST_F(ButtonWindow, CaptionDefaultsToTheNameAndIsAProperty) {
    // The caption falls back to the object name and follows a rename until a caption is set.
    EXPECT_EQ(buttons[0]->caption(), QStringLiteral("UserControl10"));
    buttons[0]->setObjectName(QStringLiteral("cmdBSave"));
    EXPECT_EQ(buttons[0]->caption(), QStringLiteral("cmdBSave"));
    EXPECT_TRUE(buttons[0]->setProperty("caption", QStringLiteral("Choisir")));
    EXPECT_EQ(buttons[0]->caption(), QStringLiteral("Choisir"));
    EXPECT_EQ(button->property("caption").toString(), QStringLiteral("&Enregistrer"));
    EXPECT_EQ(button->sizeHint().height(), UserControl1::CellHeight);
    // The width must leave room beyond the caption's text, measured without its "&".
    EXPECT_GT(button->sizeHint().width(),
              button->fontMetrics().horizontalAdvance(QStringLiteral("Enregistrer")));
}

TEST_F(ButtonWindow, LookFollowsTheState) {
    EXPECT_EQ(button->currentLook(), UserControl1::NormalLook);
    button->setFocus();
    EXPECT_EQ(button->currentLook(), UserControl1::FocusLook);
    QTest::mouseMove(button);
    EXPECT_EQ(button->currentLook(), UserControl1::HoverLook); // hover wins over focus
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(button->currentLook(), UserControl1::PressedLook);
    QTest::mouseRelease(button, Qt::LeftButton);
    // Released inside with the pointer still over it, the button goes back to hover.
    EXPECT_EQ(button->currentLook(), UserControl1::HoverLook);
    // Only the cursor moves, and the look is read at once.
    parkPointer();
    EXPECT_EQ(button->currentLook(), UserControl1::FocusLook);
    buttons[0]->setFocus();
    // Focus moving to another button leaves this one normal.
    EXPECT_EQ(button->currentLook(), UserControl1::NormalLook);
}

TEST_F(ButtonWindow, DisabledShowsItsLookAndNeverClicks) {
    QSignalSpy clicks(button, &UserControl1::Click);
    button->setFocus();
    // Focused before it is disabled, yet the disabled look wins over focus and hover.
    button->setEnabled(false);
    QTest::mouseMove(button);
    EXPECT_EQ(button->currentLook(), UserControl1::DisabledLook);
    // Each way of clicking is tried: mouse, Space, Return and the access key.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(button->currentLook(), UserControl1::DisabledLook);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ButtonWindow, PressAndReleaseInsideClicksOnce) {
    QSignalSpy clicks(button, &UserControl1::Click);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    // Only the left button clicks.
    QTest::mouseClick(button, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ButtonWindow, DraggingOutAndInTogglesThePressedLook) {
    QSignalSpy clicks(button, &UserControl1::Click);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(button->isPressed());
    QTest::mouseMove(button, outside());
    // Dragged out while held, it stops looking pressed without having been released.
    EXPECT_FALSE(button->isPressed());
    QTest::mouseMove(button, QPoint(20, 10));
    EXPECT_TRUE(button->isPressed());
    QTest::mouseMove(button, outside());
    // Released outside, so no click.
    QTest::mouseRelease(button, Qt::LeftButton, {}, outside());
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(clicks.count(), 0);

    // Out and back in before letting go is still a click.
    QTest::mousePress(button, Qt::LeftButton);
    // The second round ends with a release inside after leaving and coming back.
    QTest::mouseMove(button, outside());
    QTest::mouseMove(button, QPoint(20, 10));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ButtonWindow, SpaceClicksOnThePressOnce) {
    QSignalSpy clicks(button, &UserControl1::Click);
    button->setFocus();
    // Space clicks as it goes down, not as it comes up.
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(button->currentLook(), UserControl1::PressedLook);
    EXPECT_EQ(clicks.count(), 1);
    // The repeats of a held key neither click nor release.
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    // The last argument marks both events as auto-repeats of a held key.
    QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(button, &repeatUp);
    QApplication::sendEvent(button, &repeatDown);
    EXPECT_EQ(button->currentLook(), UserControl1::PressedLook);
    EXPECT_EQ(clicks.count(), 1);
    // The real release adds no click and only brings back the focus look.
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button->currentLook(), UserControl1::FocusLook);
}

TEST_F(ButtonWindow, EnterClicksOncePerPress) {
    QSignalSpy clicks(button, &UserControl1::Click);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    // Keypad Enter clicks just as Return does.
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks.count(), 2);
    // An auto-repeated Return adds nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(button, &repeat);
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(ButtonWindow, FocusLeavingWhileSpaceIsHeldReleasesTheButton) {
    QSignalSpy clicks(button, &UserControl1::Click);
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    // Focus leaves while Space is still down.
    buttons[2]->setFocus();
    EXPECT_FALSE(button->isPressed());
    // The release arrives after focus has gone and makes no second click.
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ButtonWindow, AccessKeyClicks) {
    QSignalSpy clicks(button, &UserControl1::Click);
    buttons[0]->setFocus();
    // Sent to the window while another button has focus; the access key still reaches this button.
    QTest::keyClick(window.get(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);

    // "&&" is a plain ampersand, not a marker.
    button->setCaption(QStringLiteral("Tout && rien"));
    // The R of "rien" is not marked, so Alt+R finds no button and the count stays at 1.
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ButtonWindow, ArrowKeysMoveTheFocus) {
    button->setFocus();
    // Right and Down move to the next button, Left and Up to the previous one.
    QTest::keyClick(button, Qt::Key_Right);
    EXPECT_TRUE(buttons[2]->hasFocus());
    QTest::keyClick(buttons[2], Qt::Key_Up);
    EXPECT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Left);
    EXPECT_TRUE(buttons[0]->hasFocus());
    QTest::keyClick(buttons[0], Qt::Key_Down);
    EXPECT_TRUE(button->hasFocus());
}

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    // Counts paint events only; returning false lets every paint still reach the button.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST_F(ButtonWindow, HoverTimerRedrawsWhenThePointerHasGone) {
    QTest::mouseMove(button);
    ASSERT_EQ(button->currentLook(), UserControl1::HoverLook);
    // Waits for the window to be exposed and drains pending events, so paints caused by the hover
    // are done before counting starts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    PaintCounter counter;
    button->installEventFilter(&counter);
    // Jumping away gives the button no mouse event; only its timer notices.
    parkPointer();
    // The hover timer gets up to one second to notice and redraw.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 1000));
    EXPECT_EQ(button->currentLook(), UserControl1::NormalLook);
}
