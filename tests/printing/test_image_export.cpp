// Image export: the four size modes, BMP, PNG and SVG files read back, the
// trace found in the pixels, overwrite and failure handling.

#include "FakeTrace.h"
#include "ImageExport.h"
#include "PainterSurface.h"
#include "PrintingFixture.h"
#include "cls_GeneralSettings.h"
#include "fil_CfgFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <functional>

namespace {

// One export case: the settings it applies, the file name to write, and the size and format
// QImageReader must find in the written file.
struct SizeCase {
    const char *name;
    std::function<void(cls_GeneralSettings &)> configure;
    QString file;
    QSize expected;
    QByteArray format;
};

// gtest uses this to name a case in failure output instead of dumping its bytes.
void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImageExport : public PrintingTest, public testing::WithParamInterface<SizeCase> {
protected:
    // Automatic image preview is switched off, and the trace area gets a size unlike any fixed
    // mode (333×222), so mode 3's result can be recognised.
    void SetUp() override
    {
        PrintingTest::SetUp();
        settings.SetAutoPreviewImage(false);
        trace.screen = QSize(333, 222);
    }
    // Fresh settings for each test; each case's configure function changes them before the save.
    cls_GeneralSettings settings;
};

TEST_P(ImageExport, SizeFormatAndTraceInThePixels)
{
    const SizeCase &c = GetParam();
    c.configure(settings);
    const QString folder = outputFolder(QStringLiteral("image_") + QString::fromLatin1(c.name));
    const QString path = folder + u'/' + c.file;
    // A good save paints the trace once, as a picture with its controls, and asks for one repaint;
    // it shows no message and remembers the file's folder as the last save path.
    ASSERT_TRUE(lPrinting_SaveTraceImage(trace, settings, path));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(settings.LastSavePath(), folder);
    EXPECT_TRUE(trace.lastPrintControls);
    EXPECT_EQ(trace.lastKind, GraphSurface::Picture);
    EXPECT_EQ(trace.repaints, 1);

    QImageReader reader(path);
    EXPECT_EQ(reader.format(), c.format);
    EXPECT_EQ(reader.size(), c.expected);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(image.size(), c.expected);

    // The display colours: trace on the diagonal, glass beside it, border outside.
    const QRectF area(0, 0, image.width(), image.height());
    // Pixels are turned into BwColor so they compare directly with FakeTrace's colour constants.
    auto colour = [&image](QPointF p) { return bwFromQColor(image.pixelColor(p.toPoint())); };
    for (double f : {0.2, 0.5, 0.8})
        EXPECT_EQ(colour(FakeTrace::tracePoint(area, f)), FakeTrace::kTrace) << f;
    // The x of the 60% point with the y of the 20% point lies inside the plot but under the
    // diagonal, where only the glass shows.
    const QPointF below = FakeTrace::tracePoint(area, 0.2);
    EXPECT_EQ(colour({FakeTrace::tracePoint(area, 0.6).x(), below.y()}), FakeTrace::kGlass);
    // Two pixels in from the bottom-right corner is outside the plot, which is inset 10% (about 33
    // by 22 pixels at 333×222), so only the cleared border colour is there.
    EXPECT_EQ(colour({image.width() - 2.0, image.height() - 2.0}), FakeTrace::kBorder);
}

// Mode 0 gives 640×480 and mode 1 gives 800×600; mode 2 set through the setters is clamped, so
// 2000×300 becomes 1024×480; mode 3 uses the trace area. A name without an extension is written as
// BMP.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImageExport,
    testing::Values(
        SizeCase{"mode0_bmp", [](cls_GeneralSettings &s) { s.SetBMPExportMode(0); }, QStringLiteral("trace.bmp"),
                 QSize(640, 480), "bmp"},
        SizeCase{"mode1_png", [](cls_GeneralSettings &s) { s.SetBMPExportMode(1); }, QStringLiteral("trace.png"),
                 QSize(800, 600), "png"},
        SizeCase{"mode2_custom_clamped",
                 [](cls_GeneralSettings &s) {
                     s.SetBMPExportMode(2);
                     s.SetBMPCustomWidth(2000);
                     s.SetBMPCustomHeight(300);
                 },
                 QStringLiteral("trace.bmp"), QSize(1024, 480), "bmp"},
        // Loaded from settings.dat the size is used unclamped.
        SizeCase{"mode2_custom_as_loaded",
                 [](cls_GeneralSettings &s) {
                     // The same mode 2, written into a config section and loaded with
                     // InitSettings; AutoPrevImg 0 keeps the preview off, as SetUp does.
                     fil_CfgFile file;
                     const QString section = QStringLiteral("GEN_SETTINGS");
                     file.ckelm_AddModifySetting(section, QStringLiteral("BMPExportMode"), 2, QStringLiteral("2"));
                     file.ckelm_AddModifySetting(section, QStringLiteral("BMPCustWidth"), 2, QStringLiteral("1200"));
                     file.ckelm_AddModifySetting(section, QStringLiteral("BMPCustHeight"), 2, QStringLiteral("300"));
                     file.ckelm_AddModifySetting(section, QStringLiteral("AutoPrevImg"), 2, QStringLiteral("0"));
                     s.InitSettings(&file, section);
                 },
                 QStringLiteral("trace.png"), QSize(1200, 300), "png"},
        SizeCase{"mode3_trace_area", [](cls_GeneralSettings &s) { s.SetBMPExportMode(3); },
                 QStringLiteral("trace.bmp"), QSize(333, 222), "bmp"},
        SizeCase{"no_extension_is_bmp", [](cls_GeneralSettings &s) { s.SetBMPExportMode(0); },
                 QStringLiteral("trace"), QSize(640, 480), "bmp"}),
    [](const testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

// A separate fixture name, because gtest does not allow TEST_F and TEST_P on the same fixture.
class ImageFile : public ImageExport {};

TEST_F(ImageFile, SvgIsAVectorDrawingOfTheChosenSize)
{
    // Mode 3 makes the SVG's view box the 333×222 trace area.
    settings.SetBMPExportMode(3);
    const QString path = outputFolder(QStringLiteral("image_svg")) + QStringLiteral("/trace.svg");
    ASSERT_TRUE(lPrinting_SaveTraceImage(trace, settings, path));
    // The XPath queries match on local names, so the SVG namespace does not have to be declared.
    auto xpath = [&path](const char *query) {
        return runReader(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QString::fromLatin1(query), path}).trimmed();
    };
    EXPECT_EQ(xpath("string(/*[local-name()='svg']/@viewBox)"), QStringLiteral("0 0 333 222"));
    // The trace is a polyline in the trace colour, the overlay text is text.
    EXPECT_GT(xpath("count(//*[local-name()='polyline'])").toInt(), 0);
    EXPECT_EQ(xpath("string(//*[local-name()='text'])"), QStringLiteral("Overlay"));
    // #00ff00 is kTrace, bwRGB(0, 255, 0), given as the stroke of a group.
    EXPECT_TRUE(xpath("//*[local-name()='g']/@stroke").contains(QStringLiteral("#00ff00")));
}

TEST_F(ImageFile, AnsweringNoLeavesTheFileButRemembersTheFolder)
{
    const QString folder = outputFolder(QStringLiteral("image_overwrite"));
    const QString path = folder + QStringLiteral("/trace.bmp");
    // An existing file with known bytes shows whether the refused save left it untouched.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();

    // Answering No makes the save return false before anything is painted (paints stays 0), yet
    // the trace was still repainted once and the folder remembered.
    ui.queueAnswer(bw::ui::Answer::No);
    EXPECT_FALSE(lPrinting_SaveTraceImage(trace, settings, path));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, path + QStringLiteral(" already exists! Overwrite?"));
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Confirm File Overwrite"));
    EXPECT_EQ(ui.messages()[0].buttons, bw::ui::Buttons::YesNo);
    EXPECT_EQ(settings.LastSavePath(), folder);
    EXPECT_EQ(trace.paints, 0);
    EXPECT_EQ(trace.repaints, 1);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous"));
    old.close();

    // Yes replaces the text file with a real BMP.
    ui.queueAnswer(bw::ui::Answer::Yes);
    EXPECT_TRUE(lPrinting_SaveTraceImage(trace, settings, path));
    EXPECT_EQ(QImageReader(path).format(), QByteArray("bmp"));
}

TEST_F(ImageFile, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    const QString folder = outputFolder(QStringLiteral("image_unwritable"));
    // The missing subfolder is not created, so the write fails. The error text starts with "Error
    // [", and the folder is remembered even though it does not exist.
    const QString path = folder + QStringLiteral("/missing/trace.png");
    EXPECT_FALSE(lPrinting_SaveTraceImage(trace, settings, path));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral("Error ["))) << ui.messages()[0].text.toStdString();
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Error Saving File"));
    EXPECT_EQ(settings.LastSavePath(), folder + QStringLiteral("/missing"));
    // Nothing is left in the test folder, hidden files included.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // An image too large to allocate is an error too, not a crash or an empty file.
    ui.clearMessages();
    int number = 0;
    QString text;
    // Called directly with a 0×480 size, the writer must return false and leave no empty.bmp
    // behind.
    EXPECT_FALSE(lPrinting_WriteTraceImage(trace, QSize(0, 480), folder + QStringLiteral("/empty.bmp"), number, text));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/empty.bmp")));
}

} // namespace
