#pragma once

// Closes the small windows around the main window at once, the first open
// one of each title in this order: the close prompt, the custom key dialog,
// the message box (closed with result 2, so a question counts as cancelled),
// the wait dialog and popup menus; the key tip and the open list of a combo
// box are hidden. Runs on the UI thread (a call from another thread waits
// for it), so no window can go away between finding and closing it.
void CloseAuxiliaryWindows();
