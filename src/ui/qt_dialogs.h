/*
 * Declares QtDialogs, the implementation of the Dialogs interface that puts up real Qt message
 * boxes, file dialogs and an input dialog. Windows hold only a Dialogs reference, so each call
 * they make through it lands in one of these overrides. The class is final and declares no fields,
 * so one instance can serve every window.
 */
#pragma once

#include "ui/dialogs.h"

namespace ferolin {

// The real dialogs: Qt message boxes, file dialogs and input dialogs (Chinese through Qt's translations).
class QtDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text) override;
    void messageBox(QWidget* parent, const QString& title, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override;
    SaveChoice askSaveChanges(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<std::filesystem::path> openFile(QWidget* parent, const FileDialogOptions& options) override;
    std::optional<std::filesystem::path> saveFile(QWidget* parent, const FileDialogOptions& options) override;
    std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& defaultText) override;
    std::optional<int> askChoice(QWidget* parent, const QString& title, const QString& text,
                                 const std::vector<QString>& choices) override;
    void showModal(QDialog& window) override;
    void errorReport(QWidget* parent, const QString& description) override;
};

}  // namespace ferolin
