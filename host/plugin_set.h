#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The plugins of the program in the order they are registered at start. Each names the native half that serves
// its channel here; a native half that needs files of its own (a Qt plugin, a helper program) is looked for at
// start, so a program deployed without it says so at once instead of at first use.
struct HostPlugin {
    QString name;
    // Empty when the native half is there; otherwise what is missing.
    std::function<QString()> missing;
};

std::vector<HostPlugin> pluginSet();

// "<plugin>: <what is missing>" for each plugin that cannot serve, in registration order.
QStringList missingPlugins();
