#pragma once
// Opening documents, folders, pictures and web pages with the desktop's
// programs. Every open of the program goes through ShellOpen: it starts the
// desktop opener (xdg-open) and returns at once; the opener is watched
// until it exits, however long that takes, while the windows go on
// answering. A failure -- no opener installed, the opener could not be
// started, or it ended with an error -- is reported in plain words from
// the language files when it comes; a box that comes while a modal window
// is up or long work runs waits until they are gone. An opener that keeps
// running (it waits for the viewer it started) has opened; the program
// never stops it, not even when the program itself ends.
#include <QString>

#include <functional>

namespace Global {
// When set, receives every target instead of the desktop (tests).
inline std::function<void(const QString&)> ShellOpenOverride;
// The opener to start: a program name looked up on PATH, or a path; empty
// means "xdg-open" (tests give a stand-in).
inline QString ShellOpenerOverride;
// The text of a UI text key in the language in use, for the failure
// messages; an empty text (or no function) gives the English text. Set by
// the language table's owner.
inline std::function<QString(int key)> ShellUiText;
// True while the program shows nothing of its own (long work runs): a
// failure box waits for it. Set by the long work's owner.
inline std::function<bool()> ShellBoxMustWait;
} // namespace Global

// UI text keys of the opener's failure messages.
enum : int {
    UiOpenFailed = 910,          // what could not be opened (the target follows)
    UiOpenNoOpener = 911,        // no opener installed (its program name follows)
    UiOpenNotStarted = 912,      // the opener could not be started (program and reason follow)
    UiOpenExitStatus = 913,      // the opener failed with this exit status (the number follows)
    UiOpenMissingTarget = 914,   // exit status 2: the file or folder is not there
    UiOpenNoProgram = 915,       // exit status 3: no program to open it with
    UiOpenActionFailed = 916,    // exit status 4: the program could not open it
    UiOpenStopped = 917,         // the opener was stopped by a signal (the number follows)
};

// The opener's program name ("xdg-open" unless overridden).
QString DesktopOpenerName();

// What became of one request to the desktop opener.
struct DesktopOpenResult {
    enum Outcome {
        Opened,     // the opener exited with 0
        NoOpener,   // no such program
        NotStarted, // it exists but could not be started (code: the system's error number)
        Failed,     // it exited with a non-zero status (code)
        Killed,     // it ended by a signal (code)
    };
    Outcome outcome = Opened;
    int code = 0;
    QString opener; // the opener's program name, as it was started
};

// Starts the opener with `target` (an existing file or folder is given by
// its absolute path, as the bytes of its name on disk; anything else as
// written) and returns at once. `done` runs on this thread's event loop
// when the opener has exited, or before this returns when it could not be
// started. Shows nothing. Needs the application object.
void StartDesktopOpener(const QString& target, std::function<void(const DesktopOpenResult&)> done);

// How many openers started here are still running.
int DesktopOpenersRunning();

// The plain words of a failure, in the language in use: what could not be
// opened, and why. Empty for an open.
QString DesktopOpenFailureText(const QString& target, const DesktopOpenResult& result);

// Asks the desktop to open `target` (a file, a folder or a web address) and
// returns at once: false when the opener could not be started (its box is
// already on its way), true while it runs. A failure the opener reports
// later is shown in an exclamation box when it comes (see above).
bool ShellOpen(const QString& target);
