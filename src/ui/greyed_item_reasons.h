#pragma once

class QMainWindow;

namespace ferolin {

// Shows the status tip of a greyed menu item in the window's status bar while the mouse is on it, as Qt shows an
// enabled item's: a long action that greys an item sets its status tip to the reason, so the user learns why
// the item does nothing now. Covers every menu of the window's menu bar at the time of the call (make it after
// the menus); gives the window its status bar if it has none yet.
void ShowReasonsOfGreyedItems(QMainWindow& window);

}  // namespace ferolin
