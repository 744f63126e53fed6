// frmPreferences offscreen: options, checks and boxes reach the general settings
// and show what they stored; the serial box keeps its prefix and takes only a
// serial number; the full reset deletes settings.dat and asks for the restart.

#include "DialogTestSupport.h"

#include "DataFolder.h"
#include "cls_GeneralSettings.h"
#include "frmPreferences.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dialogtest;

namespace {

// restarts counts calls of the restart callback given to the dialog. A test reads it after the
// full reset.
class PreferencesTest : public ::testing::Test {
protected:
    nkGlowButton* button(const char* name) { return dialog.findChild<nkGlowButton*>(name); }
    QLineEdit* box(const char* name) { return dialog.findChild<QLineEdit*>(name); }
    // The values are returned in option order 0 to 3, so {0, 0, 1, 0} means only optExport2 is
    // lit.
    QList<int> exportLights()
    {
        QList<int> lit;
        for (const char* name : {"optExport0", "optExport1", "optExport2", "optExport3"})
            lit << button(name)->Value();
        return lit;
    }

    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scoped{ui};
    cls_GeneralSettings settings;
    OfflineHost host;
    int restarts = 0;
    frmPreferences dialog{settings, &host, [this] { ++restarts; }};
};

} // namespace

TEST_F(PreferencesTest, OptionsAndChecksSetTheSettingsAndShowThemBack)
{
    EXPECT_EQ(exportLights(), QList<int>({0, 0, 0, 1})); // the defaults on load
    struct Case {
        const char* option;
        int mode;
        QList<int> lit;
    };
    // The cases end with optExport3, so the dialog goes back to the mode it had on load.
    for (const Case c : {Case{"optExport2", 2, {0, 0, 1, 0}}, Case{"optExport0", 0, {1, 0, 0, 0}},
                         Case{"optExport1", 1, {0, 1, 0, 0}}, Case{"optExport3", 3, {0, 0, 0, 1}}}) {
        SCOPED_TRACE(c.option);
        button(c.option)->performClick();
        button(c.option)->performClick(); // an option stays chosen
        EXPECT_EQ(settings.BMPExportMode(), c.mode);
        EXPECT_EQ(exportLights(), c.lit);
        // Only mode 2 enables the width and height boxes.
        EXPECT_EQ(box("txtWidth")->isEnabled(), c.mode == 2);
        EXPECT_EQ(box("txtHeight")->isEnabled(), c.mode == 2);
    }

    button("optConnect1")->performClick();
    EXPECT_TRUE(settings.ConnectToSerial());
    // The two lights are packed into one number: 1 means only optConnect1 is lit, and 10 means
    // only optConnect0 is lit.
    EXPECT_EQ(button("optConnect0")->Value() * 10 + button("optConnect1")->Value(), 1);
    button("optConnect0")->performClick();
    EXPECT_FALSE(settings.ConnectToSerial());
    EXPECT_EQ(button("optConnect0")->Value() * 10 + button("optConnect1")->Value(), 10);

    struct Flag {
        const char* check;
        bool (cls_GeneralSettings::*stored)() const;
    };
    for (const Flag f : {Flag{"chkAutoPreview", &cls_GeneralSettings::AutoPreviewImage},
                         Flag{"chkLaunchDSO", &cls_GeneralSettings::AlwaysLaunchDSO},
                         Flag{"chkLaunchAna", &cls_GeneralSettings::AlwaysLaunchAna}}) {
        SCOPED_TRACE(f.check);
        // Each check starts lit, matching its getter's initial value.
        EXPECT_EQ(button(f.check)->Value(), 1);
        button(f.check)->performClick();
        EXPECT_FALSE((settings.*f.stored)());
        EXPECT_EQ(button(f.check)->Value(), 0);
        button(f.check)->performClick();
        EXPECT_TRUE((settings.*f.stored)());
        EXPECT_EQ(button(f.check)->Value(), 1);
    }
}

TEST_F(PreferencesTest, SizeBoxesTakeNumbersAndShowTheClampedValue)
{
    // Mode 2 is chosen first so that both size boxes take input.
    button("optExport2")->performClick();
    struct Case {
        const char* box;
        QString typed;
        bool enter; // else the box is left
        int stored;
        int (cls_GeneralSettings::*value)() const;
    };
    // The cases run in order on the same dialog. 2000 is clamped to 1024 and 100 is raised to 640.
    // For "8a0b0" the box keeps the digits, so 800 is stored. Height 300 is raised to 480. A box
    // that is left still commits its text, as 600 shows.
    for (const Case c : {Case{"txtWidth", "2000", true, 1024, &cls_GeneralSettings::BMPCustomWidth},
                         Case{"txtWidth", "100", false, 640, &cls_GeneralSettings::BMPCustomWidth},
                         Case{"txtWidth", "8a0b0", true, 800, &cls_GeneralSettings::BMPCustomWidth},
                         Case{"txtHeight", "300", true, 480, &cls_GeneralSettings::BMPCustomHeight},
                         Case{"txtHeight", "600", false, 600, &cls_GeneralSettings::BMPCustomHeight}}) {
        SCOPED_TRACE(c.typed.toStdString());
        QLineEdit* b = box(c.box);
        // Selecting all first makes the typed text replace what the box held.
        b->selectAll();
        typeText(b, c.typed);
        if (c.enter)
            pressEnter(b);
        else
            leave(b);
        EXPECT_EQ((settings.*c.value)(), c.stored);
        // The box then shows the clamped value, not the text that was typed.
        EXPECT_EQ(b->text(), QString::number(c.stored));
    }
}

TEST_F(PreferencesTest, SerialBoxKeepsItsPrefixAndTakesOnlyASerialNumber)
{
    QLineEdit* serial = box("txtSerial");
    EXPECT_EQ(serial->text(), "SN110000");

    serial->selectAll();
    // With all text selected, Backspace removes only what follows the "SN11" prefix, and the
    // cursor ends just after it, at 4.
    pressKey(serial, Qt::Key_Backspace, "\b");
    EXPECT_EQ(serial->text(), "SN11");
    EXPECT_EQ(serial->cursorPosition(), 4);
    typeText(serial, "42x-7.");
    // Letters, "-" and "." are dropped as they are typed.
    EXPECT_EQ(serial->text(), "SN11427") << "only digits are typed";
    pressEnter(serial);
    EXPECT_EQ(settings.ConnectSerial(), "SN11427");

    // Deleting inside the prefix brings it back.
    serial->setCursorPosition(3);
    // With the cursor at 3, Backspace would cut into the prefix, so the text stays unchanged.
    pressKey(serial, Qt::Key_Backspace, "\b");
    EXPECT_EQ(serial->text(), "SN11427");

    // Pasted text must be a serial number: letters, digits, "-" and "_", at most 8 characters.
    for (const QString pasted : {"SN11.5", "SN11/../x", "SN11 5", "SN1100001"}) {
        SCOPED_TRACE(pasted.toStdString());
        serial->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        serial->paste();
        leave(serial);
        EXPECT_EQ(settings.ConnectSerial(), "SN11427");
        // After a refused paste the box may show either the stored serial or the starting one.
        // Either way the stored value stays.
        EXPECT_TRUE(serial->text() == "SN11427" || serial->text() == "SN110000") << serial->text().toStdString();
    }
    serial->selectAll();
    // "SN11_A-9" has eight characters from the allowed set, so it is accepted.
    QGuiApplication::clipboard()->setText("SN11_A-9");
    serial->paste();
    leave(serial);
    EXPECT_EQ(settings.ConnectSerial(), "SN11_A-9");

    settings.SetConnectSerial("SN119999"); // changed elsewhere
    // A change made directly on the settings shows in the box at once.
    EXPECT_EQ(serial->text(), "SN119999");
}

TEST_F(PreferencesTest, RestoreDefaultsAsksDeletesTheSettingsFileAndRestarts)
{
    QTemporaryDir data;
    // The settings file is kept in a temporary folder here. The empty path at the end puts the
    // data folder back.
    SetDataFolder(data.path());
    const QString settingsFile = data.path() + "/settings.dat";
    enum class Before { File, NoFile, Undeletable };
    struct Case {
        const char* name;
        Before before;
        bw::ui::Answer answer;
        bool restarted;
        QStringList messages; // after the question
    };
    // Each row gives the file's state before the click, the answer to the question, whether a
    // restart is expected, and the error messages that follow the question. A directory at the
    // file's path makes the deletion fail with "Is a directory", and the restart still happens.
    const Case cases[] = {
        {"No", Before::File, bw::ui::Answer::No, false, {}},
        {"Yes", Before::File, bw::ui::Answer::Yes, true, {}},
        {"Yes without a file", Before::NoFile, bw::ui::Answer::Yes, true, {}},
        {"Yes, file not deletable", Before::Undeletable, bw::ui::Answer::Yes, true,
         {"Unable to delete file " + settingsFile + " [21] Is a directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both a directory and a file left at this path by the case before are removed, so every
        // case starts with nothing there.
        QDir(settingsFile).removeRecursively();
        QFile::remove(settingsFile);
        if (c.before == Before::File) {
            QFile f(settingsFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else if (c.before == Before::Undeletable) {
            // Making a child folder leaves a non-empty directory at the settings file's path, so
            // it cannot be removed as a file.
            ASSERT_TRUE(QDir().mkpath(settingsFile + "/kept"));
        }
        restarts = 0;
        ui.clearMessages();
        ui.queueAnswer(c.answer);
        button("cmdRestoreDefaults")->performClick();

        // The first message is always the question, whatever the answer.
        ASSERT_GE(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].title, "Confirm Restore Default Settings");
        EXPECT_EQ(ui.messages()[0].text, "Restoring to system defaults will reboot the program and all settings will "
                                         "be lost. Do you want to continue?");
        EXPECT_EQ(ui.messages()[0].buttons, bw::ui::Buttons::YesNo);
        QStringList later;
        // Every message after the question must be a file error.
        for (size_t i = 1; i < ui.messages().size(); ++i) {
            later << ui.messages()[i].text;
            EXPECT_EQ(ui.messages()[i].title, "Error Saving File");
        }
        EXPECT_EQ(later, c.messages);
        EXPECT_EQ(restarts, c.restarted ? 1 : 0);
        // The path is still there only when the user said No, or when the path was the directory.
        EXPECT_EQ(QFile::exists(settingsFile), c.before == Before::Undeletable || c.answer == bw::ui::Answer::No);
        // The button's light is back to 0 after every case.
        EXPECT_EQ(button("cmdRestoreDefaults")->Value(), 0);
    }
    QDir(settingsFile).removeRecursively();
    SetDataFolder(QString());
}

// The main window's dialog makes its controls when first shown: then it has its
// full size and shows what the settings hold at that moment.
TEST(PreferencesMadeWhenShown, OpensWithTheSettingsOfThatMoment)
{
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scoped{ui};
    cls_GeneralSettings settings;
    // The empty braces pass no restart callback.
    frmPreferences dialog(settings, nullptr, {}, nullptr, nkToolWindow::Build::WhenShown);
    EXPECT_TRUE(dialog.findChildren<QLineEdit*>().isEmpty()) << "no controls while it waits";

    settings.SetBMPExportMode(2);
    settings.SetBMPCustomWidth(1000);
    settings.SetConnectToSerial(true);
    settings.SetConnectSerial("SN110042");
    // All of these changes are made before the first show, so the controls must read them when
    // they are built.
    settings.SetAlwaysLaunchAna(false);
    dialog.ShowAndFocus();
    const auto lit = [&dialog](const char* name) { return dialog.findChild<nkGlowButton*>(name)->Value(); };
    // The three boxes are width, height and serial.
    ASSERT_EQ(dialog.findChildren<QLineEdit*>().size(), 3);
    EXPECT_EQ(lit("optExport2"), 1);
    EXPECT_EQ(lit("optExport3"), 0);
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("txtWidth")->isEnabled());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtWidth")->text(), "1000");
    EXPECT_EQ(lit("optConnect1"), 1);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtSerial")->text(), "SN110042");
    // The DSO check was never changed, so it keeps its initial lit state.
    EXPECT_EQ(lit("chkLaunchDSO"), 1);
    EXPECT_EQ(lit("chkLaunchAna"), 0);
    EXPECT_EQ(dialog.size(), frmPreferences(settings, nullptr, {}).size());
}

TEST_F(PreferencesTest, DraggingRestacksTheDockedWindows)
{
    dialog.ShowAndFocus();
    emit dialog.Outline()->MouseDown(1, 0, 100, 100);
    // The drag runs from (100,100) to (100,400), the vertical counterpart of the filter dialog's
    // horizontal drag.
    emit dialog.Outline()->MouseMove(1, 0, 100, 400);
    EXPECT_EQ(host.moved, QList<QWidget*>({&dialog}));
}
