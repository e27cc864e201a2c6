#pragma once
// One call to the running host's control interface and how its answer is shown.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

#include <string>
#include <vector>

namespace tidewell::ctl {

// Exit statuses of the control command.
constexpr int done = 0;
constexpr int failed = 1;  // no host, or the host refused and said why
constexpr int usage = 2;

// Calls METHOD of the host and waits for the answer.
QDBusMessage callHost(const QDBusConnection& bus, const QString& method, const QVariantList& arguments = {});

// Prints a reply: its lines on standard output, or its error on standard error. The exit status.
int shown(const QDBusMessage& reply);

// Runs the control command; `arguments` come after the program name.
int runControl(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace tidewell::ctl
