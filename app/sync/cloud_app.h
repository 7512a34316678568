#pragma once

#include <QString>

#include <optional>

namespace larkmend::sync {

// The project settings the shop typed on the sync settings page. They name the shop's own cloud project; none
// of them is a secret.
struct CloudAppSettings {
    QString apiKey;
    QString projectId;
    QString appId;
    QString messagingSenderId;
};

// The cloud app of this run. It exists only once the sync settings were saved in cloud mode during this run:
// the stored settings are not enough, so after every start the cloud page asks for them to be saved again.
class CloudApp {
public:
    // Makes the run's cloud app from trimmed settings; nothing when one exists already. The reason when the
    // settings cannot make one.
    static std::optional<QString> initialise(const CloudAppSettings& settings);
    // The settings of the run's cloud app; nothing until `initialise` succeeded.
    static std::optional<CloudAppSettings> current();
    // Forgets the run's cloud app (tests start each case from a fresh run).
    static void reset();
};

} // namespace larkmend::sync
