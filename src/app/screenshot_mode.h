#pragma once

#include <optional>

class QElapsedTimer;

namespace ferolin {

struct Windows;

// The developer options of the program (scripts/screenshot makes the pictures of docs/ with them; the program
// itself takes no arguments):
//   --startup-time                  print how long it took until the main window was shown and painted, then end
//   --screenshot FILE [WINDOW [FIELD=TEXT...] [BUTTON]]
//                                   save a picture (PNG) of the main window as it starts, or of the tool window
//                                   of that class name, shown, with the texts typed into its fields of those
//                                   names, after a click on its button of that name; then end
//   --drawing-screenshot FILE       draw a chain of stakes with their labels into the drawing window, as the
//                                   drawing assistant does, save a picture of it, then end
//   --plan-screenshot FILE          draw the plan of the example table (工具 → 绘制平面图, its dialog accepted as
//                                   it comes) and save a picture of the drawing window, then end
//   --scan-screenshot FILE POINTS   run the one-click tunnel window's scan report on the point file POINTS (the
//                                   report into a temporary folder) and save a picture of the dialog, then end
//   --workbook-screenshot FILE      the same of the workbook window holding the example batch
//   --batch-screenshot FILE         run the main window's batch into the workbook, close its closing message as
//                                   the user does and save a picture of both windows side by side, then end
//   --breaks-screenshot FILE        open a break file (a 长链 and a 短链 on the example alignment) in the break
//                                   table window and save a picture of it beside the main window, then end
//   --cross-section-screenshot FILE open the example cross-section table in its window, invert the right stake of
//                                   station 150 with a measured Z in the inverse window and save a picture of
//                                   both windows side by side, then end
// Each picture is taken once the window is on the screen and at rest (its busy captions back), not after a
// fixed delay.
//
// Runs the mode the command line asks for, with the application's event loop, once the windows exist and the
// main window is shown; returns the program's exit code. Nothing when no developer option was given (the
// program runs as usual). An option the parser does not know is reported on stderr and otherwise ignored, as
// the program has always ignored its arguments.
[[nodiscard]] std::optional<int> RunDeveloperMode(Windows& windows, const QElapsedTimer& sinceStart);

}  // namespace ferolin
