// Tells the ORVA 87 keyboard utility which application has the focus, so
// that profiles naming an application follow it. The utility matches the name
// against a profile's application ids, ignoring case; an empty name means no
// application has the focus. A call while the utility is not running goes
// nowhere.

// resourceClass is the X11 WM_CLASS class, and for Wayland clients their app
// id; desktopFileName stands in when a client set no class.
function applicationOf(window) {
    if (!window)
        return "";
    return String(window.resourceClass || window.desktopFileName || "");
}

function tellFocused(window) {
    callDBus("org.orva87.Keyboard", "/org/orva87/Keyboard", "org.orva87.Keyboard1",
             "ApplicationFocused", applicationOf(window));
}

// KWin 6 calls the signal windowActivated; KWin 5 only has clientActivated.
if (workspace.windowActivated !== undefined)
    workspace.windowActivated.connect(tellFocused);
else
    workspace.clientActivated.connect(tellFocused);
