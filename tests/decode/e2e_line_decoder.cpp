// The simulated unit's caller-ID scene end to end on a real X server: the unit's
// records through the communication object into the scope model (100 ms/div with
// long records, triggered by the line signal), decoded into the line decoding
// panel on the screen. The panel is grabbed into the build tree
// (BW_SCREENSHOT_DIR/line_decoder.png) once it shows the message.
//
// Run under xvfb-run with QT_QPA_PLATFORM=xcb (CTest does).

#include "DecodeRig.h"

#include <QDir>
#include <QGuiApplication>
#include <QTreeWidget>

using bw::decode::LineEvent;

using LineDecoder = decodetest::DecodeRig;

TEST_F(LineDecoder, CallerIdSceneOnTheScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    panel_->move(20, 20);
    panel_->resize(900, 560);
    // The burst follows the first ring; a capture triggered by it holds it whole
    // once a ring period (24 s) has passed since the scope started.
    runScene(6, {9, 0, 1, 0.15, true});
    // A message whole with its seizure and mark.
    const auto whole = [this] {
        std::vector<bw::decode::DecodedEntry> out;
        for (int i = 0; i < model_.Count(); ++i) {
            const auto& e = model_.Entry(i);
            if (e.event.kind == LineEvent::CallerId && e.event.message.checksumOk && !e.event.cutStart)
                out.push_back(e);
        }
        return out;
    };
    ASSERT_TRUE(pumpUntil([&] { return !whole().empty(); }, 70));
    const auto messages = whole();
    const bw::decode::DecodedEntry* message = &messages.front();
    EXPECT_EQ(message->title, "Caller ID (Bell 202), MDMF call setup: checksum OK");
    EXPECT_FALSE(message->bad);
    EXPECT_EQ(message->details.mid(0, 3),
              QStringList({"Date and time: 12/12 15:30", "Number: 5551234567", "Name: LINE TEST"}));
    EXPECT_NEAR(message->event.seizureBits, 300, 2);
    EXPECT_EQ(message->event.markBits, 180);
    EXPECT_NEAR(message->event.Duration(), (300 + 180 + 36 * 10) / 1200.0, 0.01);
    // A burst a capture cut says so; a message that did not arrive whole is never valid.
    for (int i = 0; i < model_.Count(); ++i) {
        const auto& e = model_.Entry(i);
        if (e.event.kind != LineEvent::CallerId)
            continue;
        if (e.event.cutStart || e.event.cutEnd)
            EXPECT_TRUE(e.title.contains("(spans captures")) << e.title.toStdString();
        if (!e.event.message.complete)
            EXPECT_FALSE(e.title.contains("checksum OK")) << e.title.toStdString();
    }

    // On the screen: the message's row, its parameters expanded under it.
    QTreeWidget* list = panel_->List();
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(2) == message->title)
            row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isExpanded());
    EXPECT_EQ(row->child(1)->text(2), "Number: 5551234567");
    list->scrollToItem(row, QAbstractItemView::PositionAtCenter);
    events(300);

    QDir().mkpath(BW_SCREENSHOT_DIR);
    const QString shot = QStringLiteral(BW_SCREENSHOT_DIR "/line_decoder.png");
    ASSERT_TRUE(panel_->grab().save(shot));
    std::printf("screenshot: %s\n", qPrintable(shot));
}
