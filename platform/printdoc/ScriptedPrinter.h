#pragma once
// A printer for tests: installed or not, with a setup the test chooses, dialogs
// answered from a script (each answer may change the setup, as a user would in
// the dialog), and a list of the jobs it printed.

#include "PrinterService.h"

#include <deque>
#include <optional>
#include <vector>

namespace bw::printdoc {

class ScriptedPrinter final : public PrinterService {
public:
    struct Job {
        QString name;
        int pages = 0;
        bool portrait = true;
    };
    struct DialogAnswer {
        bool accept = true;
        std::optional<PaperSetup> change; // the setup the user picks in the dialog
    };

    explicit ScriptedPrinter(bool available = true);

    void setAvailable(bool available) { available_ = available; }
    void setSetup(const PaperSetup &setup) { setup_ = setup; }
    void queueDialogAnswer(DialogAnswer answer) { answers_.push_back(std::move(answer)); }
    // Print jobs fail with this reason while it is not empty.
    void setFailure(const QString &reason) { failure_ = reason; }

    const std::vector<Job> &jobs() const { return jobs_; }
    int dialogsShown() const { return dialogs_; }

    bool isAvailable() const override { return available_; }
    PaperSetup setup() const override { return setup_; }
    void setPortrait(bool portrait) override { setup_.portrait = portrait; }
    bool printDialog(QWidget *parent) override;
    bool setupDialog(QWidget *parent) override;
    bool print(const PrintDocument &document, const QString &jobName, QString &error) override;

private:
    bool answer();

    bool available_;
    PaperSetup setup_;
    std::deque<DialogAnswer> answers_;
    std::vector<Job> jobs_;
    QString failure_;
    int dialogs_ = 0;
};

} // namespace bw::printdoc
