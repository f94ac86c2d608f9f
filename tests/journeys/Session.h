#pragma once
// A person's desktop session for one journey: a home of its own, a session bus with an unlocked
// keyring and the accessibility bus, openbox on the test display, the program started (and killed)
// as a person starts it, and the test output folder where each step's screenshot goes.

#include "Accessibility.h"
#include "XDesktop.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <filesystem>
#include <memory>
#include <vector>

namespace zelvo::journey {

class Session {
public:
    explicit Session(const QString& journey);
    ~Session();
    // Why the session could not start, or empty.
    QString failure() const { return failure_; }

    // Starts the program from `folder` (the home when empty) with these arguments.
    void start(const QStringList& arguments = {}, const QString& folder = {});
    // A second launch, as the desktop makes one to open a link or a file: it hands over and ends.
    bool launchAgain(const QStringList& arguments);
    bool isRunning() const;
    // Waits for the program to end by itself.
    bool waitForEnd(int milliseconds);
    void kill();

    // Writes the screen as "<nn>-<step>.png" to the journey's output folder.
    void shot(const QString& step);
    std::filesystem::path outputFolder() const { return output_; }
    QString home() const { return home_.path(); }
    QString programLog() const;

    // The newest sign-in link the cloud test server mailed to `email`, as its page hands it to the
    // program's URL handler ("zelvo://emailSignIn?link=...").
    QString mailedSignInLink(const QString& email, int milliseconds = 30000);

    XDesktop& desktop() { return *desktop_; }
    Accessibility& widgets() { return *widgets_; }
    // Clicks the centre of the first shown widget found; false when none showed in time.
    bool click(const QString& role, const QString& name, int milliseconds = 30000, bool prefix = false);

private:
    QProcess* startService(const QString& program, const QStringList& arguments, const QString& log);
    QProcessEnvironment programEnvironment() const;
    QString journey_;
    QString failure_;
    QTemporaryDir home_;
    std::filesystem::path output_;
    int step_ = 0;
    QString bus_;
    std::vector<std::unique_ptr<QProcess>> services_;
    std::unique_ptr<QProcess> program_;
    int launches_ = 0;
    std::unique_ptr<XDesktop> desktop_;
    std::unique_ptr<Accessibility> widgets_;
};

}  // namespace zelvo::journey
