// bw-controls-demo: a small oscilloscope-like screen made of the instrument
// controls and the graph engine, for looking at them as a user sees them.
// Turn the knobs, click the buttons. With "--screenshot <file.png>" the screen
// is rendered once into that file and the program ends.

#include "PainterSurface.h"
#include "clsGraph.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"
#include "nklKnob.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <array>
#include <cmath>

namespace {

// vKnob's Change handler indexes this by Step(). The display starts at 0.2, which is entry 4 and
// matches vKnob->setStep(4).
const std::array<double, 8> kVoltsPerDiv{0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2};
// hKnob's Change handler indexes this by Step(). The display's 0.001 is entry 3, which matches
// hKnob->setStep(3).
const std::array<double, 6> kSecondsPerDiv{0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005};

// The display: a dense capture painted with clsGraph, laid out in twips.
class ScopeDisplay : public QWidget {
public:
    explicit ScopeDisplay(QWidget *parent) : QWidget(parent)
    {
        // This tells Qt that paintEvent covers the whole widget, so no background is erased before
        // each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // 20 ms of a distorted 440 Hz tone with noise, sampled at 312500 per second.
        std::uint32_t seed = 7;
        const int n = 6250;
        signal_.reserve(n);
        for (int i = 0; i < n; ++i) {
            // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
            seed = seed * 1664525u + 1013904223u;
            // 6250 samples at 312500 per second span 20 ms, from −5 ms to just under 15 ms.
            const double t = i / 312500.0 - 0.005;
            // The top 24 bits divided by 2^24 give a value in [0, 1), which is shifted to [−0.5,
            // 0.5) and scaled to ±0.03.
            const double noise = (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 0.06;
            // A 0.8 fundamental plus a 0.2 third harmonic (1320 = 3 × 440), so with the noise the
            // peaks stay near ±1.
            signal_.push_back(t, 0.8 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 1320 * t) + noise);
        }
    }

    // The knob handlers in main set these fields and then call update() to repaint.
    double voltsPerDiv = 0.2, secondsPerDiv = 0.001, yPos = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Every position below is in twips; tpp converts the widget's pixel size.
        const double tpp = PainterSurface::twipsPerPixel(*this);
        PainterSurface surface(painter, GraphSurface::Picture, tpp);
        surface.setBackColor(bwRGB(24, 26, 30));
        QFont font = this->font();
        font.setPointSizeF(8);
        surface.setFont(font);

        // A 640×470 px display at 15 twips per pixel gives W = 9600 and H = 7050.
        const float W = static_cast<float>(width() * tpp), H = static_cast<float>(height() * tpp);
        clsGraph g;
        g.SetPaintObject(&surface);
        surface.clear();
        // The sizes passed leave 1200 twips across and 1000 down; with the example above that is
        // 8400 by 6050.
        g.SetViewPort(800, 400, W - 800 - 400, H - 400 - 600, false);
        g.SetGraphType({clsGraph::TraceLines});
        // At 1 ms per division the two values are −2 ms and 10 ms, while the capture covers −5 ms
        // to 15 ms.
        g.SetGraphRange(0, -2 * secondsPerDiv, 10 * secondsPerDiv);
        // The range is centred on yPos: at 0.2 V/div and yPos 0 the values are −1 and 2.002.
        g.SetGraphRange(1, yPos - 5 * voltsPerDiv, 1.001 * 10 * voltsPerDiv);
        g.SetSegmentDelimiter(true, -1, 0);
        g.SetAxisFormat(0, true, false, false, 0, 0, 1, 1, 0, 0, static_cast<float>(secondsPerDiv), -1);
        g.SetAxisFormat(1, true, false, false, 0, 1, 1, 1, 0, 0, static_cast<float>(voltsPerDiv), -1);
        g.SetAxisTextFormat(1, 1, QStringLiteral("0.000"), QStringLiteral(" V "));
        g.SetColor(clsGraph::ElemBackground, bwRGB(8, 20, 12));
        for (int e : {clsGraph::ElemFrame, clsGraph::ElemXAxis, clsGraph::ElemYAxis})
            g.SetColor(e, bwRGB(150, 160, 150));
        g.SetColor(clsGraph::ElemYLabels, bwRGB(210, 220, 210));
        g.SetColor(clsGraph::ElemXMajorGrid, bwRGB(70, 110, 80), 1, 2);
        g.SetColor(clsGraph::ElemYMajorGrid, bwRGB(70, 110, 80), 1, 2);
        g.SetColor(clsGraph::ElemTrace1Lines, bwRGB(250, 230, 40));
        g.PaintGraph(signal_);

        surface.setTextColor(bwRGB(210, 220, 210));
        font.setBold(true);
        surface.setFont(font);
        // One decimal of milliseconds: 0.0001 reads "0.1 ms/div" and 0.005 reads "5.0 ms/div".
        const QString timeText = QString::number(secondsPerDiv * 1000, 'f', 1) + QStringLiteral(" ms/div");
        // Both scale texts sit 450 twips above the bottom edge.
        surface.setCurrentPos({800, H - 450});
        surface.drawText(QString::number(voltsPerDiv, 'f', 2) + QStringLiteral(" V/div"));
        // The text is right-aligned to end 400 twips from the right edge, measured in the bold
        // font just set.
        surface.setCurrentPos({W - 400 - surface.textWidth(timeText), H - 450});
        surface.drawText(timeText);
        surface.setCurrentPos({W - 400 - surface.textWidth(QStringLiteral("Trig'd")), 100});
        surface.drawText(QStringLiteral("Trig'd"));
    }

private:
    bw::SignalArray signal_;
};

QLabel *caption(const QString &text, QWidget *parent, QRect where)
{
    // The label is owned by its parent widget and is deleted with it.
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: rgb(235, 235, 240); font-size: 8pt; font-weight: bold;"));
    label->setGeometry(where);
    return label;
}

nkGlowButton *button(const QString &text, QWidget *parent, QRect where, QColor on, QColor off)
{
    auto *b = new nkGlowButton(parent);
    // The caption, corner radius and background colour go through ReadProperties; the face colours
    // go through the setters below.
    b->ReadProperties({{"Caption", text}, {"CornerRadius", 75}, {"BGColour", QColor(100, 100, 150)}});
    b->setOnFaceColour(on);
    b->setOffFaceColour(off);
    QFont font = b->font();
    font.setPointSizeF(8);
    b->setFont(font);
    b->setGeometry(where);
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString screenshot;
    const QStringList args = app.arguments();
    // --screenshot without a following file name is ignored, and the window runs as usual.
    if (const qsizetype i = args.indexOf(QStringLiteral("--screenshot")); i >= 0 && i + 1 < args.size())
        screenshot = args[i + 1];

    QWidget window;
    window.setWindowTitle(QStringLiteral("NK-4630 Scope (controls demo)"));
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.resize(900, 520);
    window.setStyleSheet(QStringLiteral("background: transparent;"));

    auto *outline = new nkShapeOutline(&window);
    outline->setGeometry(0, 0, 900, 520);
    outline->setCaption(QStringLiteral("NK-4630 Digital Oscilloscope"));
    outline->setCaptionStyle(0);
    outline->setCaptionMargin(200);
    outline->setBorderWidth(2);

    auto *display = new ScopeDisplay(outline);
    display->setGeometry(16, 34, 640, 470);

    // Scale knobs: stepped, with ticks; position knob: endless, with a lit PIP.
    auto *vKnob = new nklKnob(outline);
    // NumSteps is one less than the table size, which is 7 for the eight entries.
    vKnob->ReadProperties({{"MinAngle", 45.0}, {"MaxAngle", 315.0}, {"NumSteps", int(kVoltsPerDiv.size() - 1)},
                           {"LineColour", QColor(224, 224, 224)}, {"ScaleTickColour", QColor(230, 230, 235)}});
    vKnob->setStep(4);
    vKnob->move(680, 60);
    caption(QStringLiteral("VOLTS/DIV"), outline, QRect(672, 40, vKnob->width() + 16, 16));

    auto *hKnob = new nklKnob(outline);
    hKnob->ReadProperties({{"MinAngle", 45.0}, {"MaxAngle", 315.0}, {"NumSteps", int(kSecondsPerDiv.size() - 1)},
                           {"LineColour", QColor(224, 224, 224)}, {"ScaleTickColour", QColor(230, 230, 235)}});
    hKnob->setStep(3);
    hKnob->move(785, 60);
    caption(QStringLiteral("TIME/DIV"), outline, QRect(777, 40, hKnob->width() + 16, 16));

    auto *posKnob = new nklKnob(outline);
    posKnob->ReadProperties({{"UseKnobLine", false}, {"UseKnobPIP", true}, {"ShowScaleTicks", false},
                             {"ScaleTickLength", 50}, {"MultiTurnScale", 0.05}, {"IsOn", true}});
    // The same 1.5 is subtracted in posKnob's handler, so yPos starts at 0.
    posKnob->setMultiTurnValue(0.05 * 30);
    posKnob->move(695, 190);
    caption(QStringLiteral("POSITION"), outline, QRect(680, 170, posKnob->width() + 30, 16));

    auto *levelKnob = new nklKnob(outline);
    levelKnob->ReadProperties({{"UseKnobLine", false}, {"UseKnobPIP", true}, {"ShowScaleTicks", false},
                               {"ScaleTickLength", 50}, {"MultiTurnScale", 0.01}});
    levelKnob->setValue(70);
    levelKnob->move(800, 190);
    caption(QStringLiteral("LEVEL"), outline, QRect(785, 170, levelKnob->width() + 30, 16));

    // display is the context object, so the connection ends when display is destroyed; the lambda
    // copies the knob and display pointers.
    QObject::connect(vKnob, &nklKnob::Change, display, [=] {
        // Step() is used as an index without a check, so it has to stay within the eight entries.
        display->voltsPerDiv = kVoltsPerDiv[static_cast<std::size_t>(vKnob->Step())];
        display->update();
    });
    QObject::connect(hKnob, &nklKnob::Change, display, [=] {
        display->secondsPerDiv = kSecondsPerDiv[static_cast<std::size_t>(hKnob->Step())];
        display->update();
    });
    QObject::connect(posKnob, &nklKnob::Change, display, [=] {
        display->yPos = posKnob->MultiTurnValue() - 0.05 * 30;
        display->update();
    });

    const QColor lit(0, 255, 0), dark(0, 90, 0), grey(224, 224, 224), blue(200, 200, 255);
    auto *run = button(QStringLiteral("Run/Stop"), outline, QRect(680, 290, 90, 28), lit, QColor(255, 0, 0));
    run->setValue(1);
    auto *single = button(QStringLiteral("Single"), outline, QRect(785, 290, 90, 28), blue, grey);
    Q_UNUSED(single);
    // A C array captured by [=] is copied element by element, so each lambda below holds its own
    // list of the three buttons.
    nkGlowButton *modes[3] = {
        button(QStringLiteral("Auto"), outline, QRect(680, 340, 60, 24), lit, dark),
        button(QStringLiteral("Normal"), outline, QRect(748, 340, 60, 24), lit, dark),
        button(QStringLiteral("Single"), outline, QRect(816, 340, 60, 24), lit, dark),
    };
    // Normal starts lit.
    modes[1]->setValue(1);
    for (nkGlowButton *m : modes)
        m->setOffCaptionColour(QColor(190, 220, 190));
    for (nkGlowButton *m : modes) {
        // Option buttons: the clicked one lights, the others go dark.
        QObject::connect(m, &nkGlowButton::QueryClick, m, [=](bool &cancel) {
            for (nkGlowButton *other : modes)
                other->setValue(other == m ? 1 : 0);
            cancel = true;
        });
    }
    auto *trigd = button(QStringLiteral("Trig'd"), outline, QRect(680, 390, 60, 24), QColor(255, 200, 0), dark);
    trigd->setOffCaptionColour(QColor(190, 220, 190));
    trigd->setBlinkRate(500);
    trigd->setBlink(true);

    // A check box: the "x" shows only when on.
    auto *check = new nkGlowButton(outline);
    // OffCaptionColour equals the grey face, so the x blends into the face when the value is 0;
    // Value 1 starts the box checked.
    check->ReadProperties({{"Caption", "x"}, {"OnFaceColour", grey}, {"OffFaceColour", grey},
                           {"OnCaptionColour", QColor(0, 0, 128)}, {"OffCaptionColour", grey},
                           {"BGColour", QColor(100, 100, 150)}, {"Value", 1}});
    QFont italic = check->font();
    italic.setItalic(true);
    check->setFont(italic);
    check->setGeometry(754, 392, 21, 17);
    caption(QStringLiteral("Cursors"), outline, QRect(778, 392, 60, 17))->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The window-close button of a frameless instrument window.
    auto *close = new nkGlowButton(outline);
    close->ReadProperties({{"Caption", "x"}, {"CornerRadius", 60}, {"OffFaceColour", QColor(192, 192, 192)},
                           {"OnFaceColour", QColor(200, 40, 40)}, {"OnCaptionColour", QColor(255, 255, 255)},
                           {"BGColour", QColor(100, 100, 150)}});
    // The button is placed 42 px in from the outline's right edge.
    close->setGeometry(outline->width() - 42, 10, 19, 17);
    // A click ends the event loop, and with it the program.
    QObject::connect(close, &nkGlowButton::Click, &app, &QApplication::quit);

    lTransparent_SetWindowShape(&window, outline);

    if (!screenshot.isEmpty()) {
        window.show();
        // The 500 ms delay lets the window be shown and painted before the grab. The lambda takes
        // window, screenshot and app by reference, and they stay alive in main until exec returns.
        QTimer::singleShot(500, &app, [&] {
            // On a real display the screen around the window shows its shape too.
            QScreen *screen = window.screen();
            // The grab area includes 10 px of screen on each side of the frame.
            const QRect around = window.frameGeometry().adjusted(-10, -10, 10, 10);
            // Only under xcb is the screen area grabbed, which shows the window's shape against
            // what lies behind it; on other platforms grab() renders the widget alone.
            const QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb")
                                     ? screen->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                                     : window.grab();
            // A failed save is not reported, and the program quits either way.
            shot.save(screenshot);
            app.quit();
        });
        return app.exec();
    }
    window.show();
    return app.exec();
}
