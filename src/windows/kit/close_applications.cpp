#include "windows/kit/close_applications.h"

#include <optional>

#include "drawing/drawing_application.h"
#include "workbook/workbook_window.h"

namespace ferolin {

bool CloseApplications(workbook::WorkbookWindow* book, DrawingApplication* drawing) {
    // Every question first: the workbooks' answers are only noted, and the drawing's question comes
    // before anything is saved or closed, so that 取消 at any of them leaves everything as it was.
    std::optional<workbook::WorkbookWindow::ChangeAnswers> answers;
    if (book != nullptr && book->isRunning()) {
        answers = book->askAboutChanges();
        if (!answers) return false;
    }
    if (drawing != nullptr && !drawing->CloseApplication()) return false;
    if (answers && !book->closeAsAnswered(*answers)) return false;
    return book == nullptr || book->CloseApplication();
}

}  // namespace ferolin
