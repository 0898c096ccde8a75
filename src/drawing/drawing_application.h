#pragma once

#include <memory>

#include "core/cad.h"

namespace ferolin {

class Dialogs;
class DrawingWindow;

// The built-in drawing application behind the Cad operations: one window and one document. It runs
// while its window is open with a document; closing the window ends it. Failures throw ferolin::Error.
class DrawingApplication final : public Cad {
public:
    explicit DrawingApplication(Dialogs& dialogs);
    ~DrawingApplication() override;

    [[nodiscard]] DrawingWindow& window() { return *window_; }
    // Whether the window is open with a document.
    [[nodiscard]] bool running() const;

    // Starts the application with a new document unless it runs, and shows its window.
    void StartOrShow();
    // Ends the application as the program ends, asking about an unsaved drawing. False when the user
    // cancels: the window and its document stay.
    [[nodiscard]] bool CloseApplication();

    void Attach() override;
    void Start() override;
    void Show() override;
    void Document() override;
    CadPoint GetPoint(std::string_view prompt) override;
    CadPoint TranslateCoordinates(const CadPoint& point, CadSystem from, CadSystem to) override;
    void AddLine(const CadPoint& start, const CadPoint& end) override;
    void AddText(std::string_view text, const CadPoint& insertion, int height) override;
    void Update() override;
    void ZoomExtents() override;

private:
    void requireDocument() const;

    std::unique_ptr<DrawingWindow> window_;
};

}  // namespace ferolin
