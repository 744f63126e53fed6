/*
 * Builds and runs the main window: a banner above an MDI area that holds the instrument windows,
 * the four menus, a status-bar line for recordings and the program's smaller windows. Load() must
 * run after construction, because it creates the hosted dialogs, the technical support window and
 * the instrument windows, and starts the banner's resize polling. Each menu refreshes its entries
 * in an aboutToShow handler that finds them through Action() by caption. The configuration
 * commands go through chooseFile, the load-choice window and the application object. Closing asks
 * first, then UnloadWindows() deletes every owned window, and the final step is queued to the
 * application after the close event.
 */
#include "frmMain.h"

#include "AppInfo.h"
#include "DataFolder.h"
#include "Docking.h"
#include "FileChooser.h"
#include "HostedWindows.h"
#include "LowResolutionBanner.h"
#include "Startup.h"
#include "UiService.h"
#include "WaitCursor.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_LineDecode.h"
#include "cls_Main.h"
#include "cls_SpectAna.h"
#include "frmDemoMode.h"
#include "frmLoadConfig.h"
#include "frmSplash.h"
#include "frmStatusForm.h"
#include "frmTechSupport.h"
#include "frmUnitInfo.h"
#include "lPrinting.h"
#include "lShell.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// resizeTick polls at this interval instead of reacting to each resize event, so the banner is
// laid out at most once a second.
constexpr int kResizeIntervalMs = 1000;
// One filter string, shared by the save and the load dialogs, so both show the same file type.
const QString kConfigFilter = QStringLiteral("Configuration File (*.cfg)");

// Moves `window` to the middle of the screen it is on.
void centreOnScreen(QWidget* window)
{
    // A window not yet placed on any screen falls back to the primary screen; with no screen at
    // all, the window is left where it is.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The std::max clamps keep the top-left corner inside the available area when the window is
    // larger than it. For example, with an area from x 0 to 1920 and a window 2000 wide, the
    // centre 960 minus 1000 gives -40, and the window is placed at x 0.
    window->move(std::max(area.left(), area.center().x() - window->width() / 2),
                 std::max(area.top(), area.center().y() - window->height() / 2));
}

// Shows an instrument's MDI sub-window with the window it holds, and hides it with it.
class FollowVisibility : public QObject {
public:
    using QObject::QObject;
    // Installed on each instrument window by AddInstrument. ShowToParent and HideToParent arrive
    // when the window is explicitly shown or hidden inside its parent, so the borderless
    // sub-window around it follows that state.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        QWidget* frame = frmMain::FrameOf(window);
        // A window that is not inside a sub-window is its own frame, and nothing is done for it.
        if (frame != window) {
            if (event->type() == QEvent::ShowToParent)
                frame->show();
            else if (event->type() == QEvent::HideToParent)
                frame->hide();
        }
        // Returning false lets the window handle its own show and hide events as usual.
        return false;
    }
};

} // namespace

frmMain::frmMain(cls_Main& app, QWidget* parent) : QMainWindow(parent), app_(app)
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // Zero margins and zero spacing put the banner flush against the top of the MDI area.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    banner_ = new LowResolutionBanner(central);
    mdi_ = new QMdiArea(central);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(banner_);
    // Stretch 1 gives the MDI area all the height that the banner does not use.
    layout->addWidget(mdi_, 1);
    setCentralWidget(central);

    buildMenus();
    // The debug entries of the Help menu start hidden until setDebugMenusVisible(true) is called.
    setDebugMenusVisible(false);

    resizeTimer_.setInterval(kResizeIntervalMs);
    connect(&resizeTimer_, &QTimer::timeout, this, &frmMain::resizeTick);

    recordingStatus_ = new QLabel(this);
    recordingStatus_->setObjectName(QStringLiteral("RecordingStatus"));
    recordingStatus_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(recordingStatus_, 1);
    // The status bar stays hidden until RecordingChanged has a non-empty line to show.
    statusBar()->hide();
    recordingTimer_.setInterval(1000);
    // This timer runs only while a recording is in progress (see RecordingChanged). Each tick
    // rebuilds the status line so its elapsed time and size stay current.
    connect(&recordingTimer_, &QTimer::timeout, this, &frmMain::RecordingChanged);
    app_.History().LinkRecordingView(this);
    // The flag pairs this link with the single UnlinkRecordingView call in UnloadWindows.
    recordingLinked_ = true;
}

frmMain::~frmMain()
{
    UnloadWindows();
}

QAction* frmMain::addEntry(QMenu* menu, const QString& caption, const std::function<void()>& action,
                           const QKeySequence& shortcut)
{
    QAction* entry = menu->addAction(caption);
    entry->setShortcut(shortcut);
    // An empty action gives an entry with no handler. The lambda keeps its own copy of the
    // std::function.
    if (action)
        connect(entry, &QAction::triggered, this, [action] { action(); });
    return entry;
}

void frmMain::buildMenus()
{
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    addEntry(fileMenu_, QStringLiteral("Printer Setup"), [] { lPrinting_PrinterSetup(); });
    addEntry(fileMenu_, QStringLiteral("Page Setup"), [] { lPrinting_PageSetupDialog(); });
    fileMenu_->addSeparator();
    addEntry(fileMenu_, QStringLiteral("Load Configuration"), [this] { LoadConfiguration(); }, QKeySequence::Open);
    addEntry(fileMenu_, QStringLiteral("Save Configuration"), [this] { SaveConfiguration(); }, QKeySequence::Save);
    fileMenu_->addSeparator();
    addEntry(fileMenu_, QStringLiteral("Preferences"), [this] { showHosted(preferences_); });
    fileMenu_->addSeparator();
    addEntry(fileMenu_, QStringLiteral("Exit"), [this] { close(); }, QKeySequence::Quit);
    // Save and Load Configuration are re-enabled or disabled each time the File menu opens,
    // depending on whether the instruments are idle.
    connect(fileMenu_, &QMenu::aboutToShow, this, &frmMain::updateFileMenu);

    instrumentMenu_ = menuBar()->addMenu(QStringLiteral("&Instrument"));
    addEntry(instrumentMenu_, QStringLiteral("Connect to NK-4630"), [this] { app_.LocateDevice(); });
    // Action() lookups compare captions exactly, so updateInstrumentMenu must use this caption
    // character for character, double space included.
    addEntry(instrumentMenu_, QStringLiteral("Disconnect from  NK-4630"), [this] { app_.TerminateDeviceComm(); });
    instrumentMenu_->addSeparator();
    addEntry(instrumentMenu_, QStringLiteral("Show Osciloscope"), [this] { app_.DSO().SetVisible(true); });
    addEntry(instrumentMenu_, QStringLiteral("Show Spectrum Analyzer"), [this] { app_.Analyzer().SetVisible(true); });
    instrumentMenu_->addSeparator();
    // The entry can be used only when a line decoder factory exists.
    addEntry(instrumentMenu_, QStringLiteral("Line Decoder"), [this] { ShowLineDecoder(); })
        ->setEnabled(bool(bw::app::hostedWindows().lineDecoder));
    instrumentMenu_->addSeparator();
    addEntry(instrumentMenu_, QStringLiteral("Start Recording..."), [this] { StartRecording(); });
    addEntry(instrumentMenu_, QStringLiteral("Stop Recording"), [this] { StopRecording(); });
    addEntry(instrumentMenu_, QStringLiteral("Open Recording..."), [this] { OpenRecording(); });
    addEntry(instrumentMenu_, QStringLiteral("Close Recording"), [this] { CloseRecording(); });
    instrumentMenu_->addSeparator();
    addEntry(instrumentMenu_, QStringLiteral("Demonstration Data Selector"), [this] { ShowDemoSelector(); })
        ->setVisible(false);
    connect(instrumentMenu_, &QMenu::aboutToShow, this, &frmMain::updateInstrumentMenu);

    windowMenu_ = menuBar()->addMenu(QStringLiteral("&Window"));
    // This separator is the first action of the Window menu. updateWindowMenu inserts the list of
    // sub-windows before it, so the list always sits above Dock Instruments.
    windowMenu_->addSeparator();
    dockAction_ = addEntry(windowMenu_, QStringLiteral("Dock Instruments"), [this] { ToggleDocking(); });
    dockAction_->setCheckable(true);
    connect(windowMenu_, &QMenu::aboutToShow, this, &frmMain::updateWindowMenu);

    helpMenu_ = menuBar()->addMenu(QStringLiteral("&Help"));
    addEntry(helpMenu_, QStringLiteral("Users Manual"), [] { lFile_ShellOpen(GetDataFilePath(0)); },
             QKeySequence::HelpContents);
    addEntry(helpMenu_, QStringLiteral("NK-4630 Unit Information"), [this] { ShowUnitInformation(); });
    addEntry(helpMenu_, QStringLiteral("Technical Support"), [this] { ShowTechnicalSupport(); });
    addEntry(helpMenu_, bw::app_info::makerName() + QStringLiteral(" Web Site"),
             [] { lFile_ShellOpen(bw::app_info::makerWebSite()); });
    const auto& hosted = bw::app::hostedWindows();
    QAction* update = addEntry(helpMenu_, QStringLiteral("Check for Software/Firmware Updates"), [this] {
        // The factory is checked again when the entry is triggered, not only once when the menu is
        // built.
        if (bw::app::hostedWindows().checkForUpdates)
            bw::app::hostedWindows().checkForUpdates(*this);
    });
    update->setEnabled(bool(hosted.checkForUpdates));
    helpMenu_->addSeparator();
    addEntry(helpMenu_, QStringLiteral("About"), [this] { showAbout(); });
    helpMenu_->addSeparator();
    debugActions_ << addEntry(helpMenu_, QStringLiteral("Show Scope Debug"),
                              [this] { showDebugWindow(scopeDebug_, bw::app::hostedWindows().scopeDebug); })
                  << addEntry(helpMenu_, QStringLiteral("Show Spectrum Debug"),
                              [this] { showDebugWindow(spectrumDebug_, bw::app::hostedWindows().spectrumDebug); })
                  << addEntry(helpMenu_, QStringLiteral("Show Comm Debug"),
                              [this] { showDebugWindow(commDebug_, bw::app::hostedWindows().commDebug); });
    // The indices follow the order of the three << insertions above: 0 is scope, 1 is spectrum, 2
    // is comm.
    debugActions_[0]->setEnabled(bool(hosted.scopeDebug));
    debugActions_[1]->setEnabled(bool(hosted.spectrumDebug));
    debugActions_[2]->setEnabled(bool(hosted.commDebug));
}

QAction* frmMain::Action(const QString& caption) const
{
    // Only the top-level actions of the four menus are searched, and the first exact text match is
    // returned. Callers that dereference the result need the caption to exist as it was written in
    // buildMenus.
    for (QMenu* menu : {fileMenu_, instrumentMenu_, windowMenu_, helpMenu_})
        for (QAction* action : menu->actions())
            if (action->text() == caption)
                return action;
    return nullptr;
}

QMenu* frmMain::Menu(const QString& title) const
{
    for (QMenu* menu : {fileMenu_, instrumentMenu_, windowMenu_, helpMenu_})
        if (QString(menu->title()).remove(u'&') == title)
            return menu;
    return nullptr;
}

void frmMain::Load()
{
    // Load starts from an empty instrument list; AddInstrument below fills it in order, scope
    // first.
    instruments_.clear();
    banner_->SetWarning(false);
    UseDocking(app_.Settings().UseDocking());
    app_.Settings().LinkMainWindow(this);
    const auto& hosted = bw::app::hostedWindows();

    emit SplashStatus(QStringLiteral("Loading forms..."));
    // Each hosted dialog is created only when its factory is registered; otherwise its slot stays
    // empty and showHosted ignores it.
    if (hosted.filterDialog)
        filterDialog_.take(hosted.filterDialog(*this));
    if (hosted.colourDialog)
        colourDialog_.take(hosted.colourDialog(*this));
    if (hosted.preferences)
        preferences_.take(hosted.preferences(*this));
    // The Preferences entry is greyed out when no preferences window was made.
    Action(QStringLiteral("Preferences"))->setEnabled(preferences_.window != nullptr);
    // techSupport_ is created only here, so ShowTechnicalSupport needs Load to have run first.
    techSupport_ = new frmTechSupport(TechSupportContacts::Read(TechSupportFilePath()),
                                      [](const QString& address) { lFile_ShellOpen(address); }, this,
                                      nkToolWindow::Build::WhenShown);

    emit SplashStatus(QStringLiteral("Loading Scope..."));
    if (hosted.scope) {
        const bw::app::Hosted scope = hosted.scope(*this);
        // The assignment inside the condition stores the window even when it is null. Only a
        // non-null window is added to the MDI area.
        if ((scope_ = scope.window))
            AddInstrument(scope_, scope.takeStoredPlace);
    }

    emit SplashStatus(QStringLiteral("Loading Spectrum Analyzer..."));
    if (hosted.spectrum) {
        const bw::app::Hosted spectrum = hosted.spectrum(*this);
        if ((spectrum_ = spectrum.window))
            AddInstrument(spectrum_, spectrum.takeStoredPlace);
    }

    emit SplashStatus(QStringLiteral("Ready"));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        CheckScreenResolution(screen->size());
    setWindowTitle(productCaption());
    // The banner polling starts only after the windows exist and the screen check has run.
    resizeTimer_.start();
}

void frmMain::setDebugMenusVisible(bool visible)
{
    for (QAction* action : debugActions_)
        action->setVisible(visible);
}

frmStatusForm* frmMain::StatusForm() const { return status_; }
frmDemoMode* frmMain::DemoForm() const { return demo_; }
frmLoadConfig* frmMain::LoadConfigForm() const { return loadConfig_; }
frmUnitInfo* frmMain::UnitInfoForm() const { return unitInfo_; }
frmTechSupport* frmMain::TechSupportForm() const { return techSupport_; }
frmSplash* frmMain::AboutForm() const { return about_; }

// ---- instrument windows ----------------------------------------------------------------------

QWidget* frmMain::FrameOf(QWidget* window)
{
    if (!window)
        return nullptr;
    // A window inside the MDI area has a QMdiSubWindow as its parent widget, and that frame is
    // what moves. Any other window is its own frame, and a null window gives null.
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    return sub ? sub : window;
}

void frmMain::AddInstrument(QWidget* window, const std::function<void()>& takeStoredPlace)
{
    // A window shown before it joins the area stays shown; later its own showing and
    // hiding show and hide its sub-window.
    const bool shown = !window->isHidden();
    QMdiSubWindow* sub = mdi_->addSubWindow(window, Qt::SubWindow | Qt::FramelessWindowHint);
    // Closing the sub-window only hides it, so the instrument window inside survives a close.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setVisible(true);
    // The frame is sized from the window while the window is visible, before the stored place is
    // applied.
    sub->resize(window->size());
    if (takeStoredPlace)
        takeStoredPlace();
    sub->setVisible(shown);
    // The filter is parented to the window, so it is deleted with it. It is installed after
    // setVisible(true) above, so that call does not show the frame.
    window->installEventFilter(new FollowVisibility(window));
    if (!instruments_.isEmpty()) {
        const QWidget* last = FrameOf(instruments_.back());
        // This happens after takeStoredPlace, so every window except the first is placed directly
        // below the last listed frame. For example, a last frame at (0, 0) that is 300 high puts
        // the new one at (0, 300).
        sub->move(last->x(), last->y() + last->height());
    }
    instruments_.append(window);
}

void frmMain::MoveDockedWindows(QWidget* moved)
{
    if (!app_.Settings().UseDocking())
        return;
    // A window that is not in the list, or any call made while docking is off, moves nothing.
    const qsizetype k = instruments_.indexOf(moved);
    if (k < 0)
        return;
    QList<QRect> frames;
    for (const auto& window : instruments_)
        frames << FrameOf(window)->geometry();
    // StackAround receives every frame's geometry and the index of the moved one. Every other
    // frame is then moved to the top-left left in its entry, and the moved frame keeps its place.
    bw::app::StackAround(frames, k);
    for (qsizetype i = 0; i < instruments_.size(); ++i)
        if (i != k)
            FrameOf(instruments_[i])->move(frames[i].topLeft());
}

void frmMain::UnloadInstrument(QWidget* window)
{
    // Removes every entry for that window, in case it was listed more than once.
    instruments_.removeAll(window);
}

bool frmMain::IsCommRunning() const
{
    return app_.IsCommRunning();
}

void frmMain::PauseUpdateTimer()
{
    app_.PauseUpdateTimer();
}

void frmMain::ResumeUpdateTimer()
{
    app_.ResumeUpdateTimer();
}

void frmMain::ShowFilterDialog()
{
    showHosted(filterDialog_);
}

void frmMain::ShowColourDialog()
{
    showHosted(colourDialog_);
}

void frmMain::ShowLineDecoder()
{
    showDebugWindow(lineDecoder_, bw::app::hostedWindows().lineDecoder);
}

QString frmMain::ChooseFile(bool save, const QString& title, const QString& filter, const QString& suffix)
{
    bw::capture::cls_CaptureHistory& history = app_.History();
    const QString path = bw::app::chooseFile(this, {save, title, history.RecordingFolder(), filter, suffix});
    // An empty path means the dialog was cancelled, and the stored recording folder is then left
    // unchanged.
    if (!path.isEmpty())
        history.SetRecordingFolder(bw::app::FolderOfChosenFile(path, history.RecordingFolder()));
    return path;
}

// ---- recordings ------------------------------------------------------------------------------------

void frmMain::StartRecording()
{
    const QString path = ChooseFile(true, QStringLiteral("Record to a File"), QStringLiteral("Recording (*.nkrec)"),
                                    QStringLiteral("nkrec"));
    if (path.isEmpty())
        return;
    QString error;
    if (!app_.History().StartRecording(path, error))
        bw::ui::message(QStringLiteral("The recording could not start: ") + error, bw::ui::Buttons::Ok,
                        QStringLiteral("Recording Not Started"), bw::ui::Icon::Exclamation);
}

void frmMain::StopRecording()
{
    app_.History().StopRecording();
}

void frmMain::OpenRecording()
{
    const QString path = ChooseFile(false, QStringLiteral("Open a Recording"), QStringLiteral("Recording (*.nkrec)"), {});
    if (path.isEmpty())
        return;
    QString message;
    const bool opened = app_.History().OpenRecording(path, message);
    if (!message.isEmpty())
        bw::ui::message(message, bw::ui::Buttons::Ok,
                        opened ? QStringLiteral("Damaged Recording") : QStringLiteral("Recording Not Opened"),
                        opened ? bw::ui::Icon::Information : bw::ui::Icon::Exclamation);
}

void frmMain::CloseRecording()
{
    app_.History().CloseRecording();
}

QString frmMain::RecordingStatus() const
{
    const bw::capture::cls_CaptureHistory& history = app_.History();
    // A running recording takes precedence over a recording opened for stepping.
    if (history.IsRecording())
        return history.RecordingStatusText();
    if (history.HasOpenRecording())
        return QStringLiteral("Recording open: ") + QFileInfo(history.OpenRecordingPath()).fileName()
               + QStringLiteral(" (Instrument > Close Recording goes back to the live captures)");
    return {};
}

void frmMain::RecordingChanged()
{
    const QString text = RecordingStatus();
    recordingStatus_->setText(text);
    statusBar()->setVisible(!text.isEmpty());
    const bool recording = app_.History().IsRecording();
    // The timer is started only if it is not already active, so repeated calls do not restart its
    // one-second period. It stops as soon as recording ends.
    if (recording && !recordingTimer_.isActive())
        recordingTimer_.start();
    else if (!recording)
        recordingTimer_.stop();
}

// ---- docking -------------------------------------------------------------------------------------

void frmMain::UseDocking(bool docked)
{
    // Only the check mark changes here; the setting itself is left as it is.
    dockAction_->setChecked(docked);
}

bool frmMain::IsDockingChecked() const
{
    return dockAction_->isChecked();
}

void frmMain::ToggleDocking()
{
    cls_GeneralSettings& settings = app_.Settings();
    // The setting is flipped first, and the check mark is then set from the stored value, not from
    // the action's own toggle.
    settings.SetUseDocking(!settings.UseDocking());
    dockAction_->setChecked(settings.UseDocking());
    // Entries whose windows were deleted are null QPointers. They are dropped before FrameOf reads
    // their geometry.
    instruments_.removeAll(nullptr);
    if (!settings.UseDocking() || instruments_.isEmpty())
        return;
    QList<QRect> frames;
    for (const auto& window : instruments_)
        frames << FrameOf(window)->geometry();
    QList<QPointer<QWidget>> ordered;
    // OrderByTop returns list indices. The list is rebuilt in that order and then stacked around
    // its first window. For example, tops of 400 and 0 give the order [1, 0].
    for (const qsizetype i : bw::app::OrderByTop(frames))
        ordered << instruments_[i];
    instruments_ = ordered;
    MoveDockedWindows(instruments_.front());
}

// ---- menus ---------------------------------------------------------------------------------------

bool frmMain::instrumentsIdle() const
{
    return !app_.DSO().RunStop() && !app_.Analyzer().Enable();
}

void frmMain::updateFileMenu()
{
    const bool idle = instrumentsIdle();
    Action(QStringLiteral("Save Configuration"))->setEnabled(idle);
    Action(QStringLiteral("Load Configuration"))->setEnabled(idle);
}

void frmMain::updateInstrumentMenu()
{
    const bool running = app_.IsCommRunning();
    Action(QStringLiteral("Connect to NK-4630"))->setEnabled(!running);
    Action(QStringLiteral("Disconnect from  NK-4630"))->setEnabled(running);
    // The Show entries are enabled again each time the menu opens.
    SetShowInstrumentEntriesEnabled(true);
    updateRecordingEntries();
}

void frmMain::updateRecordingEntries()
{
    const bw::capture::cls_CaptureHistory& history = app_.History();
    Action(QStringLiteral("Start Recording..."))->setEnabled(!history.IsRecording());
    Action(QStringLiteral("Stop Recording"))->setEnabled(history.IsRecording());
    Action(QStringLiteral("Close Recording"))->setEnabled(history.HasOpenRecording());
}

void frmMain::updateWindowMenu()
{
    // The window-list entries from the previous opening are removed and deleted, so only the ones
    // from this opening remain.
    for (QAction* action : std::as_const(windowListActions_))
        windowMenu_->removeAction(action);
    qDeleteAll(windowListActions_);
    windowListActions_.clear();
    // With the old entries gone, the first action is the separator from buildMenus, and it becomes
    // the insertion point.
    QAction* before = windowMenu_->actions().value(0);
    int n = 0;
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        // Hidden sub-windows are skipped, and only visible ones are numbered, from 1. With two
        // visible frames the entries read "&1 title" and "&2 title".
        if (!sub->isVisible())
            continue;
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->widget()->windowTitle()), windowMenu_);
        action->setCheckable(true);
        action->setChecked(sub == mdi_->activeSubWindow());
        // The lambda captures the raw sub-window pointer. The entry is rebuilt on every opening of
        // the menu, so it lives only until the next one.
        connect(action, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
        windowMenu_->insertAction(before, action);
        windowListActions_ << action;
    }
}

void frmMain::SetDemoMenuVisible(bool visible)
{
    Action(QStringLiteral("Demonstration Data Selector"))->setVisible(visible);
}

void frmMain::SetShowInstrumentEntriesEnabled(bool enabled)
{
    Action(QStringLiteral("Show Osciloscope"))->setEnabled(enabled);
    Action(QStringLiteral("Show Spectrum Analyzer"))->setEnabled(enabled);
}

void frmMain::showWindow(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void frmMain::showHosted(HostedSlot& slot)
{
    if (!slot.window)
        return;
    // A contribution's own show-and-focus function, when it has one, takes the place of the
    // default show, raise and activate.
    if (slot.show)
        slot.show();
    else
        showWindow(slot.window);
}

void frmMain::showDebugWindow(HostedSlot& slot, const bw::app::WindowFactory& factory)
{
    // The factory runs only while the slot is empty, that is, on first use or after the window was
    // deleted and the QPointer was cleared.
    if (!slot.window && factory)
        slot.take(factory(*this));
    showHosted(slot);
}

// ---- low-resolution banner ------------------------------------------------------------------------

void frmMain::CheckScreenResolution(QSize pixels)
{
    banner_->CheckScreen(pixels);
}

void frmMain::resizeTick()
{
    const int width = centralWidget()->width();
    // lastInnerWidth_ starts at 0, so the first tick with a real width lays out the banner. Ticks
    // with an unchanged width, or while minimized, do nothing.
    if (width == lastInnerWidth_ || isMinimized())
        return;
    lastInnerWidth_ = width;
    banner_->LayOut();
}

// ---- status and demonstration windows ----------------------------------------------------------------

frmStatusForm* frmMain::LoadStatusForm()
{
    // Created once and kept; later calls return the same window until it is deleted.
    if (!status_)
        status_ = new frmStatusForm(this);
    return status_;
}

void frmMain::UnloadStatusForm()
{
    delete status_;
}

frmDemoMode* frmMain::LoadDemoForm()
{
    if (!demo_)
        demo_ = new frmDemoMode(
            GetDataFolder(5),
            [this](const QString& path, QString& error) { return app_.LoadFromConfigurationFile(path, error, false); },
            this);
    return demo_;
}

void frmMain::UnloadDemoForm()
{
    delete demo_;
}

void frmMain::ShowDemoSelector()
{
    frmDemoMode* demo = LoadDemoForm();
    centreOnScreen(demo);
    showWindow(demo);
}

// ---- configuration files ---------------------------------------------------------------------------

void frmMain::SaveConfiguration()
{
    // The early return makes the keyboard shortcut follow the same rule as the File menu entry.
    if (!instrumentsIdle()) // the keyboard shortcut follows the File menu's rule
        return;
    cls_GeneralSettings& settings = app_.Settings();
    const QString path = bw::app::chooseFile(
        this, {true, QStringLiteral("Save To Configuration File"), settings.LastCfgPath(), kConfigFilter, QStringLiteral("cfg")});
    if (path.isEmpty())
        return;
    // The folder is remembered before the save runs, so it is kept even when saving fails.
    settings.SetLastCfgPath(bw::app::FolderOfChosenFile(path, settings.LastCfgPath()));
    QString error;
    bw::app::WaitCursor wait;
    if (!app_.SaveToConfigurationFile(path, error))
        bw::ui::message(QStringLiteral("Error saving configuration: ") + error, bw::ui::Buttons::Ok,
                        QStringLiteral("Error Saving Configuration"), bw::ui::Icon::Exclamation);
}

void frmMain::LoadConfiguration()
{
    if (!instrumentsIdle())
        return;
    cls_GeneralSettings& settings = app_.Settings();
    const QString path = bw::app::chooseFile(
        this, {false, QStringLiteral("Load From Configuration File"), settings.LastCfgPath(), kConfigFilter, {}});
    if (!path.isEmpty())
        LoadConfigurationFile(path);
}

void frmMain::LoadConfigurationFile(const QString& path)
{
    cls_GeneralSettings& settings = app_.Settings();
    // The window is created on demand. After a load it is deleted, while a Cancel or a No answer
    // keeps it for the next call.
    if (!loadConfig_)
        loadConfig_ = new frmLoadConfig(this);
    const int choice = loadConfig_->ShowModal(this);
    // Cancel returns before the last configuration folder is updated.
    if (choice == frmLoadConfig::Cancel)
        return;
    settings.SetLastCfgPath(bw::app::FolderOfChosenFile(path, settings.LastCfgPath()));
    // Only a load that includes data needs the device connection ended, and answering anything
    // other than Yes leaves everything unchanged.
    if (choice == frmLoadConfig::SettingsAndData) {
        if (bw::ui::message(QStringLiteral("In order to display the data properly commications with the NK-4630 will "
                                           "be terminated. Do you want to continue?\r\nNote: You can re-connect to the "
                                           "NK-4630 through the [Instrument][Connect to NK-4630] menu at any time."),
                            bw::ui::Buttons::YesNo, QStringLiteral("Confirm Disconnect"), bw::ui::Icon::Question)
            != bw::ui::Answer::Yes)
            return;
        app_.TerminateDeviceComm();
    }
    QString error; // not shown: a file that cannot be loaded changes nothing
    {
        // The wait cursor lives only in this block, so it is gone before the load-choice window is
        // deleted.
        bw::app::WaitCursor wait;
        app_.LoadFromConfigurationFile(path, error, choice == frmLoadConfig::SettingsOnly);
    }
    delete loadConfig_;
}

// ---- Help -------------------------------------------------------------------------------------------

void frmMain::ShowUnitInformation()
{
    if (!unitInfo_)
        unitInfo_ = new frmUnitInfo(this);
    frmUnitInfo::UnitInfo info;
    const bool connected = app_.IsCommRunning();
    if (connected) {
        // These three values are collected and then discarded. When not connected, info keeps its
        // defaults for InfoText.
        QString optSoft, optHard, devType;
        app_.GetUnitInfo(info.name, info.serial, info.uid, info.vrsSoft, info.vrsHard, optSoft, optHard, devType,
                         info.mode);
    }
    unitInfo_->ShowInfo(frmUnitInfo::InfoText(connected, info));
    // Subtracting the window's own centre from the main window's centre puts the two centres on
    // top of each other.
    unitInfo_->move(geometry().center() - unitInfo_->rect().center());
    showWindow(unitInfo_);
}

void frmMain::ShowTechnicalSupport()
{
    techSupport_->move(geometry().center() - techSupport_->rect().center());
    showWindow(techSupport_);
}

void frmMain::showAbout()
{
    if (!about_) {
        about_ = new frmSplash;
        // With WA_DeleteOnClose, closing deletes the window and about_ reads null, so the next
        // About creates it again. It has no parent, so UnloadWindows deletes it explicitly.
        about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    about_->setLoadCaption(QString());
    about_->setShowCopyrightAndLink(true);
    about_->setUnloadWhenLostFocus(true);
    about_->show();
    about_->raise();
    about_->activateWindow();
}

// ---- closing ----------------------------------------------------------------------------------------

QString frmMain::closeQuestion()
{
    return QStringLiteral("Are you sure you want to close ") + bw::app_info::productName() + u'?';
}

QString frmMain::productCaption()
{
    return bw::app_info::productName();
}

QString frmMain::demoCaption()
{
    return bw::app_info::productName() + QStringLiteral("  (Demonstration Mode)");
}

namespace {

// Deletes a window, with its MDI sub-window when it has one.
template <typename W> void unload(QPointer<W>& window)
{
    if (!window)
        return;
    QWidget* frame = frmMain::FrameOf(window);
    // The QPointer is cleared before the deletion, so it already reads null while the frame and
    // the window inside it are destroyed.
    window = nullptr;
    // Deleting a sub-window also deletes the instrument window it holds.
    delete frame;
}

} // namespace

void frmMain::UnloadWindows()
{
    // The guard makes the unlink and the timer stop happen once, although UnloadWindows runs from
    // both closeEvent and the destructor.
    if (recordingLinked_) {
        recordingLinked_ = false;
        recordingTimer_.stop();
        app_.History().UnlinkRecordingView();
    }
    // The two instruments are taken out of the list before their windows are deleted.
    instruments_.removeAll(scope_);
    instruments_.removeAll(spectrum_);
    lPrinting_Shutdown(); // the print preview and the page setup, first
    unload(scope_);
    unload(spectrum_);
    unload(status_);
    unload(filterDialog_.window);
    unload(colourDialog_.window);
    unload(preferences_.window);
    unload(about_);
    unload(techSupport_);
    unload(scopeDebug_.window);
    unload(spectrumDebug_.window);
    unload(demo_);
    unload(commDebug_.window);
    unload(unitInfo_);
    unload(loadConfig_);
    unload(lineDecoder_.window);
    // Whatever else was opened over this window (the update report, ...).
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow())
            delete child;
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A close that arrives after one has been accepted is let through without asking again.
    if (closing_) {
        event->accept();
        return;
    }
    // A pending restart skips the question, and any answer other than Yes keeps the window open.
    if (!RestartPending
        && bw::ui::message(closeQuestion(), bw::ui::Buttons::YesNo, QStringLiteral("Confirm Close"),
                           bw::ui::Icon::Question) != bw::ui::Answer::Yes) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    UnloadWindows();
    // The application object releases this window, so its termination runs once
    // this event is over.
    QMetaObject::invokeMethod(qApp, &FinishMainWindowClose, Qt::QueuedConnection);
}
