#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/text_table.h"

class QWidget;

namespace ferolin {

class Dialogs;
class DrawingApplication;
class Spreadsheet;
namespace workbook {
class WorkbookWindow;
}
class TForm1;
class TForm2;
class TForm3;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TFormfansuan;
class TFormshiqu;
class TFormzhengsuan;
class TforR;
class Tsuidao;
class Tsuidaofutu;

// The single instances of the application's windows, made once at start, through which windows reach
// each other (no global singletons). A pointer is null while its window does not exist (a test that
// builds only the windows it needs). The set owns the windows it creates.
struct Windows {
    Windows();
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // The built-in workbook application, and the spreadsheet the batch outputs write into (the
    // workbook; a test may put a stand-in here).
    workbook::WorkbookWindow* Workbook = nullptr;
    Spreadsheet* spreadsheet = nullptr;

    TForm1* Form1 = nullptr;  // main window
    TForm5* Form5 = nullptr;  // degrees-minutes-seconds to degrees
    TForm8* Form8 = nullptr;  // drawing assistant
    TForm2* Form2 = nullptr;  // degrees to degrees-minutes-seconds
    TFormfansuan* Formfansuan = nullptr;      // azimuth and distance between two points
    TFormzhengsuan* Formzhengsuan = nullptr;  // bearing and distance to coordinates
    TFormshiqu* Formshiqu = nullptr;          // points picked in the drawing into a workbook
    TForm3* Form3 = nullptr;                  // inverse chainage
    Tsuidao* suidao = nullptr;                // manual tunnel section transform
    Tsuidaofutu* suidaofutu = nullptr;        // picture of the section coordinate system
    TForm6* Form6 = nullptr;                  // one-click over/under-break
    TforR* forR = nullptr;                    // spiral end radius
    TForm7* Form7 = nullptr;                  // triangle by the law of cosines

    // The built-in drawing application: the CAD program of the point-picking tools and the drawing
    // assistant, which take it as a Cad&. Null while it does not exist.
    DrawingApplication* Drawing = nullptr;

    // The one profile table: every elevation of the program comes from it. It is held here until the
    // profile window exists and owns it; callers reach it only through profileTable().
    [[nodiscard]] const TextTable& profileTable() const noexcept { return profileTable_; }
    [[nodiscard]] TextTable& profileTable() noexcept { return profileTable_; }

    // The window whose class (and object) name is `className` ("TForm2"), or null while it does not exist.
    [[nodiscard]] QWidget* window(std::string_view className) const;
    // Takes ownership of a window; its object name must be its class name. Returns it.
    template <typename Window>
    Window* own(std::unique_ptr<Window> w) {
        Window* raw = w.get();
        adopt(std::unique_ptr<QWidget>(std::move(w)));
        return raw;
    }

    // Takes ownership of the drawing application. Returns it.
    DrawingApplication* own(std::unique_ptr<DrawingApplication> application);

private:
    void adopt(std::unique_ptr<QWidget> w);

    std::unique_ptr<DrawingApplication> drawing_;  // destroyed after the windows that use it

    TextTable profileTable_;
    std::vector<std::unique_ptr<QWidget>> owned_;  // in creation order; destroyed in reverse
};

// Creates every window of the application once, in the application's order with the main window
// first, and enables the main window's menu items of the windows that exist. Only the main window is
// shown (by the caller).
void CreateWindows(Windows& windows, Dialogs& dialogs);

}  // namespace ferolin
