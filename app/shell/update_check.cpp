/*
 * Reads the update feed, compares its version with the running one and shows the update dialog
 * when the feed is ahead. checkForUpdate() chains the steps: fetchFeed() gets the document within
 * a time limit, parseAppcast() extracts the offer and isNewerVersion() decides. Missing elements
 * or an unreadable version end the check silently, while an HTTP status other than 200 or an
 * exception leaves a console line. The request goes through updateNetwork(), which the package
 * download shares.
 */
#include "shell/update_check.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/secure_address.h"
#include "platform/vendor_site.h"
#include "shell/update_available_dialog.h"
#include "ui/show_dialog.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QXmlStreamReader>

#include <array>

namespace larkmend::shell {

namespace {

constexpr int kFeedTimeLimitMs = 5000;

struct FeedAnswer {
    int status = 0;
    QByteArray body;
};

// GET with a limit on the whole response, not only on silences.
QCoro::Task<FeedAnswer> fetchFeed(QUrl address)
{
    QNetworkRequest request(address);
    request.setTransferTimeout(kFeedTimeLimitMs);
    QNetworkReply* reply = updateNetwork().get(request);
    // The transfer timeout starts over whenever data arrives, so a feed that trickles in a byte
    // per second would never meet it; this timer ends it after 5 seconds. abort() also emits
    // finished, which resumes the wait below. With the reply as context, the timer can't fire on a
    // deleted reply.
    QTimer::singleShot(kFeedTimeLimitMs, Qt::PreciseTimer, reply, [reply] { reply->abort(); });
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    FeedAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    const QString failure = reply->errorString();
    // Any HTTP status, such as 404, counts as an answer and is left to the caller. Only a request
    // without one throws.
    const bool answered = answer.status != 0;
    reply->deleteLater();
    if (!answered)
        throw platform::AppError(failure);
    co_return answer;
}

} // namespace

QNetworkAccessManager& updateNetwork()
{
    // The application object owns the manager and deletes it at its end. QPointer turns null then,
    // so no dangling reference is returned.
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

std::optional<AppcastOffer> parseAppcast(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    std::optional<AppcastOffer> offer = AppcastOffer{};
    bool enclosureFound = false;
    bool descriptionFound = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // In a feed with several entries the first one counts; later enclosures are passed over.
        if (!enclosureFound && reader.name() == QLatin1String("enclosure")) {
            enclosureFound = true;
            const QXmlStreamAttributes attributes = reader.attributes();
            // The attribute is looked up by its name as written, prefix included. If it is
            // missing, the version stays empty and isNewerVersion() answers false.
            offer->latestVersion = attributes.value(QLatin1String("sparkle:version")).toString();
            offer->downloadAddress = attributes.value(QLatin1String("url")).toString();
        } else if (!descriptionFound && reader.name() == QLatin1String("description")) {
            descriptionFound = true;
            // Nested markup is read through and its text kept; without this option a child element
            // would be an error.
            offer->releaseNotes = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    // The loop also ends on a parse error, so this has to be checked before the results are used,
    // even when both elements were found.
    if (reader.hasError())
        throw platform::AppError(QStringLiteral("the update feed is not valid XML: ") + reader.errorString());
    if (!enclosureFound || !descriptionFound)
        return std::nullopt;
    return offer;
}

bool isNewerVersion(const QString& current, const QString& latest)
{
    const auto numbers = [](const QString& version, std::array<int, 3>& first) {
        const QStringList parts = version.split(QLatin1Char('.'));
        for (qsizetype index = 0; index < parts.size(); ++index) {
            bool whole = false;
            const int number = parts.at(index).toInt(&whole, 10);
            if (!whole)
                return false;
            if (index < qsizetype(first.size()))
                first[index] = number;
        }
        return true;
    };
    std::array<int, 3> mine{};
    std::array<int, 3> theirs{};
    if (!numbers(current, mine) || !numbers(latest, theirs))
        return false;
    // The first difference decides, by number and not by text: 1.10.0 is newer than 1.9.5 because
    // 10 is greater than 9. Equal versions run through and give false.
    for (std::size_t index = 0; index < mine.size(); ++index) {
        if (mine[index] < theirs[index])
            return true;
        if (mine[index] > theirs[index])
            return false;
    }
    return false;
}

QCoro::Task<void> checkForUpdate(QPointer<QWidget> context)
{
    try {
        const QUrl feed = platform::updateFeedAddress();
        if (!platform::isSecureAddress(feed))
            throw platform::AppError(QStringLiteral("the update feed must be served over HTTPS: ") + feed.toString());
        auto fetching = fetchFeed(feed);
        const FeedAnswer answer = co_await fetching;
        if (answer.status != 200) {
            platform::consoleLine(
                QStringLiteral("Appcast not found (HTTP %1), skipping update check.").arg(answer.status));
            co_return;
        }
        const std::optional<AppcastOffer> offer = parseAppcast(answer.body);
        if (!offer)
            co_return;
        const QString ownVersion = QCoreApplication::applicationVersion();
        // The screen is checked only now because it may have been closed while the feed was
        // loading.
        if (!isNewerVersion(ownVersion, offer->latestVersion) || !context)
            co_return;
        auto* dialog = new UpdateAvailableDialog(*offer, context);
        auto showing = ui::showDialog(dialog);
        co_await showing;
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Windows custom auto updater error: ") + platform::describeError(error));
    }
}

} // namespace larkmend::shell
