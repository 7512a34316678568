/*
 * Packs a list of texts into one JSON array and unpacks it again, answering unusable input with an
 * empty list instead of an exception.
 */
#include "data/json_text.h"

#include <nlohmann/json.hpp>

namespace larkmend::data {

QString writeJsonList(const QStringList& texts)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return QString::fromStdString(list.dump());
}

QStringList readJsonList(const QString& text)
{
    // With exceptions switched off, broken JSON yields a discarded value, which is no array.
    const auto json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!json.is_array())
        return {};
    QStringList texts;
    for (const auto& element : json) {
        // One wrong element voids the whole list: ["a",1] gives nothing, not "a".
        if (!element.is_string())
            return {};
        texts.append(QString::fromStdString(element.get<std::string>()));
    }
    return texts;
}

} // namespace larkmend::data
