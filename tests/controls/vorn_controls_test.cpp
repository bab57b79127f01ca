/*
 * Exercises VornCheckBox and VornOptionButton, both VornToggleControl kinds, through real input in
 * a window, checking their glyph, value, Changed and Click signals, option groups, focus and
 * properties. Each test first adds its controls with add and only then calls showWindow, so every
 * control exists before the window is shown and activated. The glyph combines ticked or unticked
 * with normal, hover, pressed or disabled. The check box's Changed hands the slot a Cancel flag by
 * reference that can veto the proposed value, while the option button's Changed only reports the
 * new value.
 */
#include "controls/vorn_controls.h"

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace marvok;
using Glyph = VornToggleControl::Glyph;

namespace {

// A shown, active window; the pointer parked away from the controls.
class ToggleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 400, 200);
        // Not shown yet, so each test can add its controls first.
        parkPointer();
    }

    void showWindow() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The bottom-right corner of the 400 by 200 window, clear of every control, which spans x 10
    // to 160.
    void parkPointer() { QCursor::setPos(window->mapToGlobal(QPoint(395, 195))); }

    template <typename Control> Control* add(QWidget* parent, const QString& name, int top) {
        auto* control = new Control(parent);
        control->setObjectName(name);
        control->setCaption(name);
        // Each control is 150 by 17 at x 10; the tests place rows 30 apart.
        control->setGeometry(10, top, 150, 17);
        return control;
    }

    // x 200 is past the 150-pixel width while y 8 stays within the row.
    static QPoint outside() { return QPoint(200, 8); }

    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(ToggleWindow, CheckBoxGlyphFollowsPointerButtonAndValue) {
    auto* box = add<VornCheckBox>(window.get(), QStringLiteral("Check1"), 10);
    showWindow();
    EXPECT_EQ(box->glyph(), VornToggleControl::UntickedNormal);
    QTest::mouseMove(box);
    EXPECT_EQ(box->glyph(), VornToggleControl::UntickedHover);
    QTest::mousePress(box, Qt::LeftButton);
    // The press shows pressed; the value changes only on release.
    EXPECT_EQ(box->glyph(), VornToggleControl::UntickedPressed);
    QTest::mouseRelease(box, Qt::LeftButton);
    EXPECT_EQ(box->value(), 1);
    EXPECT_EQ(box->glyph(), VornToggleControl::TickedHover);
    QTest::mousePress(box, Qt::LeftButton);
    EXPECT_EQ(box->glyph(), VornToggleControl::TickedPressed);
    QTest::mouseRelease(box, Qt::LeftButton);
    EXPECT_EQ(box->value(), 0);

    // setValue ticks without any click.
    box->setValue(1);
    // The pointer leaves for the window's empty corner.
    parkPointer();
    // Moving onto the window gives the box its leave; the glyph is awaited because it may change
    // through the event loop.
    QTest::mouseMove(window.get(), QPoint(395, 195));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->glyph() == VornToggleControl::TickedNormal; }, 1000));
    box->setEnabled(false);
    // The disabled glyph still shows whether the box is ticked.
    EXPECT_EQ(box->glyph(), VornToggleControl::TickedDisabled);
    box->setValue(0);
    EXPECT_EQ(box->glyph(), VornToggleControl::UntickedDisabled);
}

TEST_F(ToggleWindow, CheckBoxChangedCanCancel) {
    auto* box = add<VornCheckBox>(window.get(), QStringLiteral("Check1"), 10);
    showWindow();
    QList<int> proposed;
    bool refuse = false;
    // Cancel set to true keeps the old value.
    QObject::connect(box, &VornCheckBox::Changed, box, [&](bool& Cancel, int Value) {
        proposed << Value;
        Cancel = refuse;
    });
    QSignalSpy clicks(box, &VornToggleControl::Click);

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->value(), 1);
    refuse = true;
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->value(), 1);
    // Still ticked after the refused click, and drawn normal.
    EXPECT_EQ(box->glyph(), VornToggleControl::TickedNormal);
    box->setValue(0);
    EXPECT_EQ(box->value(), 1);
    refuse = false;
    box->setValue(5); // any number but 0 ticks; it is ticked already, so nothing is proposed
    box->setValue(0);
    EXPECT_EQ(box->value(), 0);
    // First click proposes 1 (kept), second proposes 0 (refused), setValue(0) proposes 0
    // (refused), setValue(5) proposes nothing, the last setValue(0) proposes 0 (kept).
    EXPECT_EQ(proposed, (QList<int>{1, 0, 0, 0}));
    // Both mouse clicks emit Click, refused or not; setValue emits none.
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(ToggleWindow, OnlyACompleteClickWithoutTheRightButtonToggles) {
    auto* box = add<VornCheckBox>(window.get(), QStringLiteral("Check1"), 10);
    showWindow();
    // The right button toggles nothing and leaves no pressed glyph.
    QTest::mouseClick(box, Qt::RightButton);
    EXPECT_EQ(box->value(), 0);
    EXPECT_EQ(box->glyph(), VornToggleControl::UntickedNormal);

    QTest::mousePress(box, Qt::LeftButton);
    QTest::mouseMove(box, outside());
    // Held and dragged out, the glyph no longer shows pressed.
    EXPECT_EQ(box->glyph(), VornToggleControl::UntickedNormal);
    QTest::mouseRelease(box, Qt::LeftButton, {}, outside());
    EXPECT_EQ(box->value(), 0);

    // The middle button toggles.
    QTest::mouseClick(box, Qt::MiddleButton);
    EXPECT_EQ(box->value(), 1);
}

TEST_F(ToggleWindow, SpaceTogglesWhenReleased) {
    auto* box = add<VornCheckBox>(window.get(), QStringLiteral("Check1"), 10);
    showWindow();
    box->setFocus();
    QSignalSpy clicks(box, &VornToggleControl::Click);
    // Unlike UserControl1, Space here acts on release: pressing only shows the pressed glyph.
    QTest::keyPress(box, Qt::Key_Space);
    EXPECT_EQ(box->glyph(), VornToggleControl::UntickedPressed);
    EXPECT_EQ(box->value(), 0);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    // An auto-repeated release is ignored.
    QApplication::sendEvent(box, &repeatUp);
    EXPECT_EQ(box->value(), 0);
    QTest::keyRelease(box, Qt::Key_Space);
    // The real release ticks the box and emits one Click.
    EXPECT_EQ(box->value(), 1);
    EXPECT_EQ(box->glyph(), VornToggleControl::TickedNormal);
    EXPECT_EQ(clicks.count(), 1);

    // A Space that went down elsewhere does nothing here.
    QTest::keyRelease(box, Qt::Key_Space);
    EXPECT_EQ(box->value(), 1);
}

TEST_F(ToggleWindow, AccessKeyFocusesAndToggles) {
    auto* box = add<VornCheckBox>(window.get(), QStringLiteral("Check1"), 10);
    auto* other = add<VornCheckBox>(window.get(), QStringLiteral("Check2"), 40);
    // "&c" makes C the access key of this box.
    box->setCaption(QStringLiteral("Ajouter une &capture d'écran"));
    showWindow();
    other->setFocus();
    // Alt+C, sent to the window while the other box has focus, moves focus to this box and ticks
    // it.
    QTest::keyClick(window.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->value(), 1);
}

TEST_F(ToggleWindow, OptionButtonsKeepOneSelectedPerGroupAcrossFrames) {
    // Two frames as separate parents: option1 and option2 in the first, option3 and otherGroup in
    // the second.
    auto* frame1 = new QFrame(window.get());
    frame1->setGeometry(0, 0, 200, 100);
    auto* frame2 = new QFrame(window.get());
    frame2->setGeometry(200, 0, 200, 100);
    auto* option1 = add<VornOptionButton>(frame1, QStringLiteral("Option1"), 10);
    auto* option2 = add<VornOptionButton>(frame1, QStringLiteral("Option2"), 40);
    auto* option3 = add<VornOptionButton>(frame2, QStringLiteral("Option3"), 10);
    auto* otherGroup = add<VornOptionButton>(frame2, QStringLiteral("Option4"), 40);
    // Parents do not decide exclusion: options 1 to 3 share the default group across both frames,
    // and otherGroup stands alone in group 1.
    otherGroup->setGroup(1);
    // Selected before showing; it must stay selected through everything below.
    otherGroup->setValue(1);
    showWindow();

    QStringList changes;
    for (VornOptionButton* option : {option1, option2, option3, otherGroup}) {
        // Records "name=value" for every Changed.
        QObject::connect(option, &VornOptionButton::Changed, option, [&changes, option](int Value) {
            changes << option->objectName() + QLatin1Char('=') + QString::number(Value);
        });
    }
    QTest::mouseClick(option1, Qt::LeftButton);
    QTest::mouseClick(option3, Qt::LeftButton);
    // The old selection announces 0 before the new one announces 1.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("Option1=1"), QStringLiteral("Option1=0"),
                                    QStringLiteral("Option3=1")}));

    changes.clear();
    option2->setValue(1);
    // setValue keeps the same order: Option3 is cleared, then Option2 selected.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("Option3=0"), QStringLiteral("Option2=1")}));
    // A sum of 1 means exactly one of the three is selected.
    EXPECT_EQ(option1->value() + option2->value() + option3->value(), 1);
    EXPECT_EQ(otherGroup->value(), 1);

    // Clicking the selected one changes nothing; right clicks do nothing.
    changes.clear();
    // Clicking the option that is already selected emits no Changed.
    QTest::mouseClick(option2, Qt::LeftButton);
    QTest::mouseClick(option1, Qt::RightButton);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(option2->value(), 1);
}

TEST_F(ToggleWindow, ArrowKeysMoveTheFocusWithoutSelecting) {
    auto* option1 = add<VornOptionButton>(window.get(), QStringLiteral("Option1"), 10);
    auto* option2 = add<VornOptionButton>(window.get(), QStringLiteral("Option2"), 40);
    auto* option3 = add<VornOptionButton>(window.get(), QStringLiteral("Option3"), 70);
    showWindow();
    option1->setFocus();
    // Down and Right move to the next option, Up and Left to the previous one.
    QTest::keyClick(option1, Qt::Key_Down);
    EXPECT_TRUE(option2->hasFocus());
    QTest::keyClick(option2, Qt::Key_Right);
    EXPECT_TRUE(option3->hasFocus());
    QTest::keyClick(option3, Qt::Key_Up);
    QTest::keyClick(option2, Qt::Key_Left);
    EXPECT_TRUE(option1->hasFocus());
    // Focus moved four times and nothing was selected.
    EXPECT_EQ(option1->value() + option2->value() + option3->value(), 0);

    // Space selects the focused option.
    QTest::keyClick(option1, Qt::Key_Space);
    EXPECT_EQ(option1->value(), 1);
}

TEST_F(ToggleWindow, DisabledControlPassesTheFocusOn) {
    auto* first = add<VornCheckBox>(window.get(), QStringLiteral("Check1"), 10);
    auto* disabled = add<VornOptionButton>(window.get(), QStringLiteral("Option1"), 40);
    auto* last = add<VornCheckBox>(window.get(), QStringLiteral("Check2"), 70);
    disabled->setEnabled(false);
    showWindow();
    first->setFocus();
    // Tab passes over the disabled option to the next control.
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(last->hasFocus());
    disabled->setFocus();
    // The disabled option cannot take focus even when asked.
    EXPECT_FALSE(disabled->hasFocus());
}

TEST_F(ToggleWindow, EnablingSetsTheSystemTextColour) {
    auto* box = add<VornCheckBox>(window.get(), QStringLiteral("Check1"), 10);
    // The custom colour is replaced on each change of the enabled state.
    box->setForeColor(Qt::red);
    box->setEnabled(false);
    // Disabled takes the palette's disabled WindowText, enabled the active ButtonText.
    EXPECT_EQ(box->foreColor(), box->palette().color(QPalette::Disabled, QPalette::WindowText));
    box->setEnabled(true);
    EXPECT_EQ(box->foreColor(), box->palette().color(QPalette::Active, QPalette::ButtonText));
}

TEST_F(ToggleWindow, PropertiesAndSmallestSize) {
    auto* option = new VornOptionButton(window.get());
    option->setObjectName(QStringLiteral("Option1"));
    // The caption falls back to the object name.
    EXPECT_EQ(option->caption(), QStringLiteral("Option1"));
    EXPECT_TRUE(option->setProperty("caption", QStringLiteral("Capture d'écran du fichier ZIP")));
    EXPECT_EQ(option->caption(), QStringLiteral("Capture d'écran du fichier ZIP"));
    // backStyle is 1 and the back colour comes from the parent window's Window colour.
    EXPECT_EQ(option->backStyle(), 1);
    EXPECT_EQ(option->backColor(), window->palette().color(QPalette::Window));
    // The group property takes a qint16.
    EXPECT_TRUE(option->setProperty("group", QVariant::fromValue<qint16>(3)));
    EXPECT_EQ(option->group(), 3);
    option->resize(5, 5);
    // A size below 13 by 13 is raised to it.
    EXPECT_EQ(option->size(), QSize(13, 13));
}

// Resting on a control, the pointer costs nothing: no timer runs for it, and its leaving still brings
// back the resting glyph, also when a window opens on top.
TEST_F(ToggleWindow, APointerRestingOnAControlRunsNoTimer) {
    auto* box = add<VornCheckBox>(window.get(), QStringLiteral("Check1"), 10);
    auto* option = add<VornOptionButton>(window.get(), QStringLiteral("Option1"), 40);
    showWindow();
    // The casts give the initializer list one element type.
    for (VornToggleControl* control :
         {static_cast<VornToggleControl*>(box), static_cast<VornToggleControl*>(option)}) {
        QTest::mouseMove(control);
        EXPECT_EQ(control->glyph(), Glyph::UntickedHover);
        // Twenty milliseconds for any timer started by the hover to be registered.
        QTest::qWait(20);
        // registeredTimers lists what the event dispatcher holds for this object; it must be
        // empty.
        EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(control).isEmpty());
        // Sent directly, as when a window opens on top and no mouse move arrives.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(control, &leave);
        EXPECT_EQ(control->glyph(), Glyph::UntickedNormal);
    }
}
