#pragma once

#include "shell/app_main.h"

#include <QLibrary>
#include <QString>

// The application library in the data folder beside the program, loaded at run time.
class AppLibrary {
public:
    // Loads the library and resolves its entry point; on failure returns false and says why in `error`.
    bool load(const QString& dataFolder, QString* error);
    LarkmendAppMain entryPoint() const { return m_entryPoint; }

private:
    QLibrary m_library;
    LarkmendAppMain m_entryPoint = nullptr;
};
