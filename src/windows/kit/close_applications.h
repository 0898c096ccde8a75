#pragma once

namespace ferolin {

class DrawingApplication;
namespace workbook {
class WorkbookWindow;
}

// Ends the workbook and drawing applications as the program ends, each asking about what it has not saved
// (either may be null: nothing to end). False when the user cancels one of those questions: the program then
// goes on, every document as it was.
[[nodiscard]] bool CloseApplications(workbook::WorkbookWindow* book, DrawingApplication* drawing);

}  // namespace ferolin
