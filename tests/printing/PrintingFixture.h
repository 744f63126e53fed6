#pragma once
// The printing module with a scripted printer and scripted message boxes, and
// the readers that check its documents: pdftotext and pdfinfo (poppler-utils),
// unrtf, and python3's HTML parser.

#include "FakeTrace.h"
#include "ScriptedPrinter.h"
#include "ScriptedUi.h"
#include "lPrinting.h"

#include <QDir>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

inline const QString kAppTitle = QStringLiteral("NK-4630 Instrument Suite");
inline const QString kScopeTitle = QStringLiteral("NK-4630 Digital Oscilloscope Trace");

// Runs a reader; its standard output, or a test failure when it did not run cleanly.
inline QString runReader(const QString &program, const QStringList &arguments, const QString &workingDir = {})
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A folder in the build tree for the documents of one test.
inline QString outputFolder(const QString &test)
{
    const QString path = QStringLiteral(BW_PRINTING_OUT) + u'/' + test;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

class PrintingTest : public testing::Test {
protected:
    void SetUp() override
    {
        lPrinting_SetPrinterService(&printer);
        lPrinting_Init(kAppTitle, QStringLiteral("1.0.47"));
    }
    void TearDown() override
    {
        lPrinting_Shutdown();
        lPrinting_SetPrinterService(nullptr);
    }

    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService uiScope{ui};
    bw::printdoc::ScriptedPrinter printer;
    FakeTrace trace;
};
