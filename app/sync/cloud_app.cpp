/*
 * Keeps one optional settings value for the whole process: initialise fills it once, current
 * copies it out, and reset empties it.
 */
#include "sync/cloud_app.h"

namespace larkmend::sync {
namespace {

std::optional<CloudAppSettings>& runApp()
{
    static std::optional<CloudAppSettings> app;
    return app;
}

} // namespace

std::optional<QString> CloudApp::initialise(const CloudAppSettings& settings)
{
    // A second call also returns nothing, without checking its settings; the first ones stay in
    // force.
    if (runApp())
        return std::nullopt;
    if (settings.apiKey.isEmpty())
        return QStringLiteral("The API key is empty.");
    if (settings.projectId.isEmpty())
        return QStringLiteral("The project ID is empty.");
    if (settings.appId.isEmpty())
        return QStringLiteral("The app ID is empty.");
    runApp() = settings;
    return std::nullopt;
}

std::optional<CloudAppSettings> CloudApp::current()
{
    return runApp();
}

void CloudApp::reset()
{
    runApp().reset();
}

} // namespace larkmend::sync
