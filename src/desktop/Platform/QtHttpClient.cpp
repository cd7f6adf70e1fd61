#include "Platform/QtHttpClient.hpp"

#include "Platform/Milliseconds.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace korvane {
namespace {

QNetworkRequest networkRequest(const HttpRequest& request) {
    QNetworkRequest result(QUrl(QString::fromStdString(request.url.absoluteString())));
    for (const auto& [name, value] : request.headers) {
        result.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    // A time-out of 0 means none.
    result.setTransferTimeout(toQtMilliseconds(request.timeoutSeconds));
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    result.setMaximumRedirectsAllowed(QtHttpClient::maxRedirects);
    return result;
}

// Set on a reply that was abandoned because its body grew past the cap.
constexpr const char* oversizeProperty = "korvaneOversize";

// A failure below HTTP (no connection, time-out, TLS, a broken exchange) has no usable answer,
// even when a status line arrived before it; an HTTP error status is an answer like any other.
HttpResult resultOf(QNetworkReply& reply) {
    if (reply.property(oversizeProperty).toBool()) {
        return {std::nullopt, "The response is larger than korvane accepts."};
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    const bool transportFailure =
        error != QNetworkReply::NoError && (!status.isValid() || error < QNetworkReply::ContentAccessDenied ||
                                            error == QNetworkReply::ProtocolFailure);
    if (transportFailure) {
        return {std::nullopt, reply.errorString().toStdString()};
    }
    HttpResponse response;
    if (status.isValid()) {
        response.statusCode = status.toInt();
    }
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        response.headers[name.toLower().toStdString()] = value.toStdString();
    }
    response.body = reply.readAll().toStdString();
    return {std::move(response), {}};
}

} // namespace

QtHttpClient::QtHttpClient() : manager_(std::make_unique<QNetworkAccessManager>()) {}

QtHttpClient::~QtHttpClient() = default;

void QtHttpClient::send(const HttpRequest& request, std::function<void(HttpResult)> completion) {
    const QByteArray method = QByteArray::fromStdString(request.method);
    QNetworkReply* reply = request.body.empty()
                               ? manager_->sendCustomRequest(networkRequest(request), method)
                               : manager_->sendCustomRequest(networkRequest(request), method,
                                                             QByteArray::fromStdString(request.body));
    const auto cap = static_cast<qint64>(request.maxResponseBytes);
    // The announced length or the bytes received so far: either past the cap ends the download.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, cap](qint64 received, qint64 total) {
                         if ((received > cap || total > cap) && !reply->property(oversizeProperty).toBool()) {
                             reply->setProperty(oversizeProperty, true);
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
        reply->deleteLater();
        completion(resultOf(*reply));
    });
}

} // namespace korvane
