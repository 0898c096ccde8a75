#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <variant>
#include <vector>

#include <QDialog>
#include <gtest/gtest.h>

#include "ui/dialogs.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace ferolin::test {

// Dialogs for window tests: records every text shown, hands out the answers queued by the test in
// order, and fails the test on a dialog nobody expected. Nothing ever blocks.
class ScriptedDialogs final : public Dialogs {
public:
    using ModalScript = std::function<void(QDialog&)>;
    struct OpenAnswer {
        std::optional<std::filesystem::path> file;
    };
    struct SaveAnswer {
        std::optional<std::filesystem::path> file;
    };
    struct InputAnswer {
        std::optional<QString> text;
    };
    struct ChoiceAnswer {
        std::optional<int> index;
    };
    using Answer = std::variant<bool, SaveChoice, OpenAnswer, SaveAnswer, InputAnswer, ChoiceAnswer, ModalScript>;

    // What the user answers to the next dialog that needs an answer.
    void answerYesNo(bool yes) { answers_.emplace_back(yes); }
    void answerSaveChanges(SaveChoice choice) { answers_.emplace_back(choice); }
    void answerOpenFile(std::optional<std::filesystem::path> file) {
        answers_.emplace_back(OpenAnswer{std::move(file)});
    }
    void answerSaveFile(std::optional<std::filesystem::path> file) {
        answers_.emplace_back(SaveAnswer{std::move(file)});
    }
    void answerInput(std::optional<QString> text) { answers_.emplace_back(InputAnswer{std::move(text)}); }
    // The button clicked in the next choice question (its index among the choices), none for 取消.
    void answerChoice(std::optional<int> index) { answers_.emplace_back(ChoiceAnswer{index}); }
    // The choices offered by the last choice question.
    [[nodiscard]] const std::vector<QString>& lastChoices() const { return choices_; }
    // What the user does in the next modal window (type, click); the window is never really shown.
    void answerModal(ModalScript script) { answers_.emplace_back(std::move(script)); }

    // The texts shown since the last call (messages, boxes, questions, error reports), in order.
    std::vector<QString> takeTexts() { return std::exchange(texts_, {}); }
    // The titles of the message boxes and questions since the last call.
    std::vector<QString> takeTitles() { return std::exchange(titles_, {}); }
    // The options of the last file dialog.
    [[nodiscard]] const FileDialogOptions& lastFileOptions() const { return fileOptions_; }

    // Fails when a queued answer was not used or a text shown was not checked.
    void expectAllUsed() {
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " queued answer(s) not used";
        for (const QString& t : texts_) ADD_FAILURE() << "text shown but not checked: " << t.toStdString();
        texts_.clear();
    }

    void message(QWidget*, const QString& text) override { texts_.push_back(text); }
    void messageBox(QWidget*, const QString& title, const QString& text) override {
        titles_.push_back(title);
        texts_.push_back(text);
    }
    bool askYesNo(QWidget*, const QString& title, const QString& text) override {
        titles_.push_back(title);
        texts_.push_back(text);
        const bool* yes = next<bool>("question " + text);
        return yes != nullptr && *yes;
    }
    SaveChoice askSaveChanges(QWidget*, const QString& title, const QString& text) override {
        titles_.push_back(title);
        texts_.push_back(text);
        const SaveChoice* choice = next<SaveChoice>("save question " + text);
        return choice != nullptr ? *choice : SaveChoice::Cancel;
    }
    std::optional<std::filesystem::path> openFile(QWidget*, const FileDialogOptions& options) override {
        fileOptions_ = options;
        const OpenAnswer* a = next<OpenAnswer>(QStringLiteral("open dialog"));
        return a != nullptr ? a->file : std::nullopt;
    }
    std::optional<std::filesystem::path> saveFile(QWidget*, const FileDialogOptions& options) override {
        fileOptions_ = options;
        const SaveAnswer* a = next<SaveAnswer>(QStringLiteral("save dialog"));
        return a != nullptr ? a->file : std::nullopt;
    }
    std::optional<QString> inputText(QWidget*, const QString& caption, const QString&, const QString&) override {
        const InputAnswer* a = next<InputAnswer>("input dialog " + caption);
        return a != nullptr ? a->text : std::nullopt;
    }
    std::optional<int> askChoice(QWidget*, const QString& title, const QString& text,
                                 const std::vector<QString>& choices) override {
        titles_.push_back(title);
        texts_.push_back(text);
        choices_ = choices;
        const ChoiceAnswer* a = next<ChoiceAnswer>("choice " + text);
        return a != nullptr ? a->index : std::nullopt;
    }
    void showModal(QDialog& window) override {
        const ModalScript* script = next<ModalScript>("modal window " + window.objectName());
        if (script == nullptr) return;
        const ModalScript run = *script;
        run(window);
        if (window.isVisible()) window.hide();  // a modal window ends when its script is done
    }
    void errorReport(QWidget*, const QString& description) override { texts_.push_back(description); }

private:
    template <typename T>
    const T* next(const QString& what) {
        if (answers_.empty() || !std::holds_alternative<T>(answers_.front())) {
            ADD_FAILURE() << "unexpected " << what.toStdString();
            return nullptr;
        }
        current_ = std::move(answers_.front());
        answers_.pop_front();
        return &std::get<T>(current_);
    }

    std::deque<Answer> answers_;
    Answer current_;
    std::vector<QString> texts_;
    std::vector<QString> titles_;
    FileDialogOptions fileOptions_;
    std::vector<QString> choices_;
};

}  // namespace ferolin::test
