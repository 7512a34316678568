#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QNetworkAccessManager;

namespace larkmend::shell {

// What the update feed offers: the first "enclosure" element's version and address and the first
// "description" element's text, wherever they stand in the document.
struct AppcastOffer {
    QString latestVersion;
    QString downloadAddress;
    QString releaseNotes;
};

// The offer of an appcast document; none when it has no "enclosure" or no "description" element. A document
// that is not well-formed XML fails with an AppError.
std::optional<AppcastOffer> parseAppcast(const QByteArray& document);

// Whether `latest` is a newer version than `current`: the first three numbers compared in turn, missing ones
// read as 0; false when any part of either is not a whole number.
bool isNewerVersion(const QString& current, const QString& latest);

// Reads the update feed (at most 5 seconds) and, when it offers a newer version and the asking screen is still
// shown, shows the update dialog and waits until it is closed. Never fails: a problem is one console line.
QCoro::Task<void> checkForUpdate(QPointer<QWidget> context);

// The one network access manager of the update check and download, kept for the whole run.
QNetworkAccessManager& updateNetwork();

} // namespace larkmend::shell
