#pragma once

#include <QUrl>
#include <QWidget>
#include <QtPlugin>

#include <functional>

namespace larkmend::platform {

// Embedded web views: Qt WebEngine's, in the application part "web_view_part".
class WebViewPart {
public:
    virtual ~WebViewPart() = default;

    // A web view owned by `parent`; `loadingChanged` is told true when a page starts loading and false when it has
    // loaded or failed.
    virtual QWidget* createWebView(QWidget* parent, std::function<void(bool loading)> loadingChanged) = 0;
    // Loads `address` into a view that createWebView made.
    virtual void load(QWidget* view, const QUrl& address) = 0;
};

// The web view part, loaded on first use; throws AppError when it cannot be.
WebViewPart& webViewPart();

} // namespace larkmend::platform

Q_DECLARE_INTERFACE(larkmend::platform::WebViewPart, "org.larkmend.WebViewPart/1")
