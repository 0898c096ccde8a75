#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <QString>

#include "ui/dialogs.h"

namespace ferolin::bench {

// The dialogs of a benchmark: nobody is there to answer, so every question is answered No, Discard or
// cancelled, and messages are counted. With `abortOnMessage`, a message means the benchmark went wrong:
// it is printed and the run stops.
class QuietDialogs final : public Dialogs {
public:
    explicit QuietDialogs(bool abortOnMessage = false) : abortOnMessage_(abortOnMessage) {}

    void message(QWidget*, const QString& t) override { shown(t); }
    void messageBox(QWidget*, const QString&, const QString& t) override { shown(t); }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    SaveChoice askSaveChanges(QWidget*, const QString&, const QString&) override { return SaveChoice::Discard; }
    std::optional<std::filesystem::path> openFile(QWidget*, const FileDialogOptions&) override { return {}; }
    std::optional<std::filesystem::path> saveFile(QWidget*, const FileDialogOptions&) override { return {}; }
    std::optional<QString> inputText(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    std::optional<int> askChoice(QWidget*, const QString&, const QString&, const std::vector<QString>&) override {
        return {};
    }
    void showModal(QDialog&) override {}
    void errorReport(QWidget*, const QString& t) override { shown(t); }

    int messages = 0;

private:
    void shown(const QString& t) {
        ++messages;
        if (!abortOnMessage_) return;
        std::fprintf(stderr, "unexpected dialog: %s\n", t.toUtf8().constData());
        std::abort();
    }

    bool abortOnMessage_;
};

}  // namespace ferolin::bench
