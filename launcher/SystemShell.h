#pragma once
// The launcher's shell on this system: documents open through the desktop's
// opener (xdg-open), print through the print command (lp). Window states have
// no equivalent here: the opened program places its own window.
//
// The opener's exit status is waited for up to OpenWaitMs, unseen (the
// launcher has no window): an opener that fails in that time (no program for
// the document's type, say, which an opener may take seconds to find out)
// is a failure with its status; one still running then has started its
// program and waits for it, and goes on by itself when the launcher ends.
#include "Launcher.h"

class SystemShell : public LaunchShell {
  public:
    static constexpr int OpenWaitMs = 30000;

    // The programs are looked up on PATH unless given with a path.
    explicit SystemShell(QString opener = QStringLiteral("xdg-open"), QString printer = QStringLiteral("lp"),
                         int openWaitMs = OpenWaitMs);

    ShellResult Execute(const ShellRequest& request) override;

  private:
    ShellResult Open(const ShellRequest& request) const;
    ShellResult Print(const ShellRequest& request) const;

    QString opener_;
    QString printer_;
    int openWaitMs_;
};
