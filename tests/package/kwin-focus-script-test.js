// Runs the shipped KWin focus script against stand-ins for the workspace of
// KWin 6 and of KWin 5 and checks the D-Bus calls it makes on activation.
// Usage: node kwin-focus-script-test.js <main.js>
"use strict";
const assert = require("assert");
const fs = require("fs");
const vm = require("vm");

const source = fs.readFileSync(process.argv[2], "utf8");
const call = ["org.orva87.Keyboard", "/org/orva87/Keyboard", "org.orva87.Keyboard1", "ApplicationFocused"];

function signal() {
    const slots = [];
    return { slots, connect: (slot) => slots.push(slot), emit: (arg) => slots.forEach((slot) => slot(arg)) };
}

for (const [desktop, signalName] of [["KWin 6", "windowActivated"], ["KWin 5", "clientActivated"]]) {
    const workspace = { [signalName]: signal() };
    const calls = [];
    vm.runInNewContext(source, { workspace, callDBus: (...args) => calls.push(args) });
    assert.strictEqual(workspace[signalName].slots.length, 1, `${desktop}: the script does not listen to ${signalName}`);

    const activated = workspace[signalName];
    activated.emit({ resourceClass: "firefox", desktopFileName: "org.mozilla.firefox" });
    activated.emit({ resourceClass: "", desktopFileName: "org.kde.dolphin" });
    activated.emit({ resourceClass: "it's \"quoted\" and spaced" });
    activated.emit({});
    activated.emit(null); // the desktop itself took the focus
    assert.deepStrictEqual(calls, [
        [...call, "firefox"],
        [...call, "org.kde.dolphin"],
        [...call, "it's \"quoted\" and spaced"],
        [...call, ""],
        [...call, ""],
    ], desktop);
}
console.log("the KWin focus script reports activations on KWin 5 and 6");
