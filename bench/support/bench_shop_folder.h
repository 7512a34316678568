#pragma once

#include <QString>
#include <QTemporaryDir>

namespace larkmend::bench {

// The shop a benchmark program measures: the folder given as --shop=DIR, or a folder in `scratch` that the
// program builds the shop into (`build`).
struct ShopFolder {
    QString path;
    bool build = false;
};

// As the program does at its start on Linux: local times without re-reading /etc/localtime for each one. Call
// before the application object.
void useProgramTimeZone();

// Finds the shop's folder and points the drive roots at it, the standard folders into `scratch` and the console
// nowhere, as a benchmark's environment.
ShopFolder prepareShopFolder(int argc, char** argv, const QTemporaryDir& scratch);

} // namespace larkmend::bench
