#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace korvane::test {

// The environment for a korvane started by a test: this process's, with the Qt platform
// `platform` and a home, XDG folders and runtime folder of its own under `home` (so parallel runs
// share neither records nor the single-instance lock).
QProcessEnvironment korvaneEnvironment(const QTemporaryDir& home, const QString& platform);

// Makes the korvane of that home a returning user: onboarding was finished, so no window opens
// over the docks. `moreEntries`: further keys and values of the preference list, in its XML form.
// False when the preferences could not be written.
bool completeOnboarding(const QTemporaryDir& home, const char* moreEntries = "");

// Has the korvane `process` will start add its log to `log` as it comes and pass it on to this
// process's standard error, so that a failing test still shows it.
void forwardLog(QProcess& process, std::string& log);

} // namespace korvane::test
