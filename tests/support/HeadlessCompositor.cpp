/*
 * Starts a headless Wayland compositor, weston or sway, as a child process whose runtime folder
 * lives inside a private temporary folder, then polls for up to 10 s until a socket named
 * "wayland-…" appears there. On success it fills socket_ and sets ready_; every failure path
 * (missing binary, no nobody user, failed chown, compositor exiting, timeout) instead fills
 * reason_ and leaves ready_ false. For sway under root the command is wrapped in setpriv so that
 * sway runs as nobody, who is given the runtime folder. Command finds sway's IPC socket in that
 * same folder and drives it through swaymsg.
 */
#include "support/HeadlessCompositor.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

HeadlessCompositor::HeadlessCompositor(Kind kind)
{
    // When the binary is missing, no process is started and Ready() stays false.
    const std::string compositor = kind == Kind::Weston ? "/usr/bin/weston" : "/usr/bin/sway";
    if (!fs::exists(compositor)) {
        reason_ = compositor + " is not installed";
        return;
    }
    const fs::path run = folder_.Path() / "run";
    fs::create_directories(run);
    // Replacing the mode leaves the folder owner-only (700), as the XDG base directory spec asks
    // of a runtime folder.
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    // The display variables are cleared so that nothing from the session running the tests reaches
    // the compositor.
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + run.string(), "HOME=" + folder_.Path().string(),
                                    "WAYLAND_DISPLAY=", "WAYLAND_SOCKET=", "DISPLAY="};
    std::string program = compositor;
    std::vector<std::string> args;
    if (kind == Kind::Weston) {
        // Weston gets a fixed socket name and a 1280 x 1024 output; an idle time of 0 turns its
        // idle timeout off.
        args = {"--backend=headless-backend.so", "--socket=wayland-test", "--width=1280", "--height=1024",
                "--idle-time=0"};
    } else {
        args = {"-c", "/dev/null"};
        // These variables select wlroots' headless backend, the pixman software renderer and no
        // input devices.
        env.insert(env.end(), {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody) {
                reason_ = "sway does not run as root and there is no user nobody";
                return;
            }
            // nobody reaches the runtime folder through the test's folder.
            fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::add);
            if (::chown(run.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                reason_ = "the runtime folder cannot be given to nobody";
                return;
            }
            // The command becomes "setpriv --reuid=N --regid=N --clear-groups /usr/bin/sway -c
            // /dev/null", where N is nobody's id.
            args.insert(args.begin(), {"--reuid=" + std::to_string(nobody->pw_uid),
                                       "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", program});
            program = "/usr/bin/setpriv";
        }
    }
    process_ = std::make_unique<Subprocess>(program, args, env, Subprocess::kWithErrors);
    // Ready once a socket is there; a compositor that ends first, or takes
    // longer than a few seconds, is not.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        // The error_code overload makes an unreadable folder yield no entries instead of throwing,
        // so the loop simply tries again.
        for (const auto& entry : fs::directory_iterator(run, error)) {
            // sway picks the socket's name itself.
            if (entry.is_socket(error) && entry.path().filename().string().rfind("wayland-", 0) == 0) {
                socket_ = entry.path().string();
                ready_ = true;
                return;
            }
        }
        siginfo_t info{};
        // WNOWAIT only peeks at the child's exit without reaping it, so Subprocess can still wait
        // for it later; the si_pid check is needed because WNOHANG returns 0 with si_pid left at 0
        // while the child still runs.
        if (::waitid(P_PID, static_cast<id_t>(process_->Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == process_->Pid()) {
            // This allows up to 100 ms to collect a first line of the compositor's output for the
            // reason text.
            process_->WaitForOutput("\n", 100ms);
            reason_ = "the compositor ended at start: " + process_->Output();
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
    reason_ = "the compositor did not listen within 10 s";
}

// The first runtime entry whose name starts with "sway-ipc." is used. The command is passed as one
// argument, and the result is true only when swaymsg exits with 0 within 5 s, since Wait returns
// -1 on timeout or signal. With no such socket, as under weston, the result is false.
bool HeadlessCompositor::Command(const std::string& command) const
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Runtime(), error)) {
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) {
            Subprocess swaymsg("/usr/bin/swaymsg", {"-s", entry.path().string(), command});
            return swaymsg.Wait(5s) == 0;
        }
    }
    return false;
}
