/*
 * Paints the splash picture by hand and lays five labels over it: the status line, the version,
 * the maker, the rights notice and the web link. paintEvent passes only the damaged rectangle, so
 * paintSplashPicture skips the trace screen and the titles when they lie outside it.
 * setLoadCaption pushes the status text onto the screen even before the event loop runs. Key
 * presses keep the last characters typed, and Enter toggles the debug flag of g_Main when they
 * match the debug sequence. Clicks and loss of activation hide or close the window only while
 * unloadWhenLostFocus is set, but a click on a visible link always opens the maker's web site and
 * hides the window.
 */
#include "frmSplash.h"

#include "AppInfo.h"
#include "HandCursor.h"
#include "Startup.h"
#include "cls_Main.h"
#include "lMisc.h"
#include "lShell.h"

#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <numbers>

namespace {

// Compared case-insensitively with the characters typed; its length also caps how many characters
// typed_ keeps.
const QString kDebugSequence = QStringLiteral("TOWHEE");

constexpr QSize kPictureSize(520, 320);
// Regions in window pixels. QRect's right edge is left + width - 1, so the trace screen spans x
// 28..491 and y 96..245.
constexpr QRect kTraceScreen(28, 96, 464, 150);
constexpr QRect kTitle(28, 18, 464, 44);
constexpr QRect kSubtitle(28, 58, 464, 28);

// The splash picture: the product name over a scope trace on a dark screen. Only
// the parts that reach into `area` are drawn (a new status line repaints its own
// strip).
void paintSplashPicture(QPainter& p, const QRect& area)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient spans the whole picture height, not just `area`, so a partial repaint blends
    // with the pixels around it.
    QLinearGradient background(0, 0, 0, kPictureSize.height());
    background.setColorAt(0, QColor(18, 32, 58));
    background.setColorAt(1, QColor(6, 12, 24));
    p.fillRect(area, background);

    const QRect screen = kTraceScreen;
    // The two-pixel margin catches repaint strips that touch only the pen strokes along the
    // screen's edges.
    if (area.intersects(screen.adjusted(-2, -2, 2, 2))) {
        p.setPen(QPen(QColor(40, 80, 70), 1));
        // Eleven vertical lines mark tenths of the width. Integer division gives offsets 0, 46, 92
        // … 464, so the last line falls at x 492.
        for (int i = 0; i <= 10; ++i)
            p.drawLine(screen.left() + i * screen.width() / 10, screen.top(), screen.left() + i * screen.width() / 10,
                       screen.bottom());
        // Five horizontal lines mark quarters of the height, at offsets 0, 37, 75, 112 and 150.
        for (int i = 0; i <= 4; ++i)
            p.drawLine(screen.left(), screen.top() + i * screen.height() / 4, screen.right(),
                       screen.top() + i * screen.height() / 4);
        QPainterPath trace;
        for (int x = 0; x <= screen.width(); x += 2) { // two pixels a step keep the ripple smooth
            // t runs from 0 at the screen's left edge to 1 at its right edge.
            const double t = x / static_cast<double>(screen.width());
            // The trace is a three-cycle sine whose amplitude decays from 0.42 to about 0.085
            // (0.42·e^-1.6) at the right edge, plus a small 19-cycle ripple of 0.04; y is measured
            // in screen heights.
            const double y = std::sin(t * 6 * std::numbers::pi) * std::exp(-1.6 * t) * 0.42 + std::sin(t * 38 * std::numbers::pi) * 0.04;
            // Screen y grows downwards, hence the minus. For example, y = 0.1 puts the point 15 px
            // above the centre line at y 170.
            const QPointF point(screen.left() + x, screen.center().y() - y * screen.height());
            // The first point starts the path and every later point extends it.
            x == 0 ? trace.moveTo(point) : trace.lineTo(point);
        }
        p.setPen(QPen(QColor(90, 255, 140), 2));
        p.drawPath(trace);
    }

    if (area.intersects(kTitle)) {
        p.setPen(QColor(235, 240, 250));
        QFont title(QStringLiteral("Sans"), 26, QFont::Bold);
        p.setFont(title);
        p.drawText(kTitle, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("NK-4630"));
    }
    if (area.intersects(kSubtitle)) {
        QFont subtitle(QStringLiteral("Sans"), 15);
        p.setFont(subtitle);
        p.setPen(QColor(160, 190, 230));
        p.drawText(kSubtitle, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Instrument Suite"));
    }
}

// Makes a child label that the parent owns, at a fixed place, with light text and the given point
// size. The label fills no background of its own, so the painted picture shows behind its text.
QLabel* overlayLabel(QWidget* parent, const QRect& geometry, Qt::Alignment alignment, int pointSize)
{
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xdf, 0xe8, 0xf5));
    label->setPalette(palette);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

} // namespace

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(bw::app_info::productName());
    // The picture is painted straight onto the window, every pixel of it (paintEvent).
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The window is exactly the picture's size, so paintSplashPicture covers every pixel, as
    // WA_OpaquePaintEvent requires.
    setFixedSize(kPictureSize);

    // The status line and the version share the strip at y 290..311; the maker and the link sit at
    // y 250, and the rights notice at y 268.
    status_ = overlayLabel(this, QRect(28, 290, 300, 22), Qt::AlignLeft | Qt::AlignVCenter, 9);
    version_ = overlayLabel(this, QRect(332, 290, 160, 22), Qt::AlignRight | Qt::AlignVCenter, 9);
    maker_ = overlayLabel(this, QRect(28, 250, 230, 20), Qt::AlignLeft | Qt::AlignVCenter, 9);
    rights_ = overlayLabel(this, QRect(28, 268, 464, 20), Qt::AlignLeft | Qt::AlignVCenter, 8);
    link_ = overlayLabel(this, QRect(262, 250, 230, 20), Qt::AlignRight | Qt::AlignVCenter, 9);

    // Joins the three version parts with dots; for example, 2, 5 and 11 give "Version: 2.5.11".
    version_->setText(QStringLiteral("Version: ") + lMisc_FormatInvariant(bw::app_info::kVersionMajor) + u'.'
                      + lMisc_FormatInvariant(bw::app_info::kVersionMinor) + u'.'
                      + lMisc_FormatInvariant(bw::app_info::kVersionRevision));
    maker_->setText(bw::app_info::makerName());
    // The year comes from the date when the window is built.
    rights_->setText(QStringLiteral("Copyright © %1 %2. All rights reserved.")
                         .arg(QDate::currentDate().year())
                         .arg(bw::app_info::makerName()));
    // Only the shown text loses the scheme. A click still opens the full address from app_info.
    link_->setText(QString(bw::app_info::makerWebSite()).remove(QStringLiteral("https://")));
    QPalette linkPalette = link_->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0x8f, 0xc4, 0xff));
    link_->setPalette(linkPalette);
    QFont linkFont = link_->font();
    linkFont.setUnderline(true);
    link_->setFont(linkFont);
    link_->setCursor(handCursor());

    // Centred on the screen, never beyond its top left corner.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // std::max keeps the window's corner inside the available area when the window is larger
        // than it. For example, a 400 px wide area gives (400 - 520) / 2 = -60, which becomes the
        // area's left edge.
        move(std::max(area.left(), area.left() + (area.width() - width()) / 2),
             std::max(area.top(), area.top() + (area.height() - height()) / 2));
    }
}

void frmSplash::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only the damaged rectangle is painted, so a status-line update redraws just the background
    // strip behind that label.
    paintSplashPicture(painter, event->rect());
}

void frmSplash::setLoadCaption(const QString& text)
{
    status_->setText(text);
    // Start-up runs before the event loop: show the new text now. Once the window
    // is on the screen, painting the line is enough; before, it has to get there.
    if (!isVisible())
        return;
    // When the window is exposed, a synchronous repaint of the label is enough. Otherwise pending
    // events are run so the window can appear with the text; user input is left queued so it is
    // not handled in the middle of start-up.
    if (windowHandle() && windowHandle()->isExposed())
        status_->repaint();
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmSplash::setShowCopyrightAndLink(bool show)
{
    maker_->setVisible(show);
    rights_->setVisible(show);
    link_->setVisible(show);
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    // Enter neither clears typed_ nor adds to it, so each further Enter toggles debug mode again.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (typed_.toUpper() == kDebugSequence && g_Main) {
            const bool wasOn = g_Main->IsDebugOn();
            // The caption is chosen from the old state, before the flag flips.
            setLoadCaption(wasOn ? QStringLiteral("Debug Off") : QStringLiteral("Debug On"));
            g_Main->setIsDebugOn(!wasOn);
        }
        return;
    }
    // Keys without text, such as Shift or the arrows, are ignored and do not break a sequence in
    // progress.
    if (event->text().isEmpty())
        return;
    // Only the last six characters are kept, so anything typed before the sequence does not stop
    // it from matching.
    typed_ = (typed_ + event->text()).right(kDebugSequence.size());
}

void frmSplash::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The link is checked first, so a click on it opens the site whatever unloadWhenLostFocus
    // says.
    if (link_->isVisible() && link_->geometry().contains(at)) {
        lFile_ShellOpen(bw::app_info::makerWebSite());
        hide();
        return;
    }
    if (unloadWhenLostFocus_)
        hide();
}

void frmSplash::changeEvent(QEvent* event)
{
    // The base class handles the change first; only activation changes matter after that.
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        // Regaining activation restores the "Debug On" caption while debug mode is on.
        if (g_Main && g_Main->IsDebugOn())
            setLoadCaption(QStringLiteral("Debug On"));
    } else if (unloadWhenLostFocus_) {
        // Losing activation closes the window, whereas a click on the picture only hides it.
        close();
    }
}
