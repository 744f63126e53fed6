/*
 * Acts as a printer for tests: each dialog takes the next prepared answer in order. Printing
 * either fails with a preset reason or records the job's name, page count and orientation.
 */
#include "ScriptedPrinter.h"

#include "PrintDocument.h"

namespace bw::printdoc {

// Both start on Letter in portrait; without a printer the name is empty.
ScriptedPrinter::ScriptedPrinter(bool available)
    : available_(available),
      setup_{available ? QStringLiteral("Test Printer") : QString(), QPageSize(QPageSize::Letter), true}
{
}

bool ScriptedPrinter::answer()
{
    // Every dialog call is counted, whether or not an answer was prepared.
    ++dialogs_;
    if (answers_.empty())
        return false; // an unscripted dialog is cancelled
    DialogAnswer a = std::move(answers_.front());
    answers_.pop_front();
    // A scripted setup change takes effect only when that dialog is accepted.
    if (a.accept && a.change)
        setup_ = *a.change;
    return a.accept;
}

bool ScriptedPrinter::printDialog(QWidget *)
{
    return answer();
}

bool ScriptedPrinter::setupDialog(QWidget *)
{
    return answer();
}

bool ScriptedPrinter::print(const PrintDocument &document, const QString &jobName, QString &error)
{
    if (!failure_.isEmpty()) {
        error = failure_;
        return false;
    }
    // Only the job name, page count and orientation are kept, not the pages themselves.
    jobs_.push_back(Job{jobName, document.pageCount(), document.isPortrait()});
    return true;
}

} // namespace bw::printdoc
